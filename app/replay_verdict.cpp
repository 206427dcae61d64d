#include "app/replay_verdict.h"

#include <cstdio>

namespace {

std::string Seconds(std::uint64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(ms) / 1000.0);
    return text;
}

// The differences, each a clause, in the order they matter to an author.
std::string Differences(const recording::Verdict& v) {
    std::string what;
    auto add = [&what](const std::string& clause) {
        what += what.empty() ? "" : "; ";
        what += clause;
    };
    if (v.firstDifferentDraw != 0) {
        add("draw " + std::to_string(v.firstDifferentDraw) + " (" + Seconds(v.differentMs) +
            " into the run) is not the picture recorded");
    }
    if (!v.changedFile.empty()) {
        add("the game's file " + v.changedFile + " is not the one the recording was made with");
    }
    if (v.boxDiffers) {
        add("a message box is not the one recorded");
    }
    if (v.endedEarly) {
        add("the run ended after draw " + std::to_string(v.draws) + ", before the recording does");
    }
    if (v.wentOn) {
        add("the run went on where the recording ends");
    }
    if (v.statusDiffers) {
        add("the run ended with another exit status than the recorded " + std::to_string(v.recordedStatus));
    }
    if (!v.damage.empty()) {
        add("the recording is damaged (" + v.damage + "), so it was played only up to there");
    }
    return what;
}

}  // namespace

std::string DescribeVerdict(const recording::Verdict& v, bool check) {
    const bool differs = v.Differs() || !v.damage.empty();
    const std::string cut = v.cutShort ? " (the recording stops there: the recorded run was cut off)" : "";
    if (!check) {
        return differs ? "the replay diverged from the recording: " + Differences(v) + "; it played on" : "";
    }
    if (!differs) {
        return "the replay matches the recording: " + std::to_string(v.draws) + " draws, " + Seconds(v.lastMs) + cut;
    }
    return "the replay differs from the recording: " + Differences(v);
}
