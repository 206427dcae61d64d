// A run's recording as the run meets it: while keeping, what the loop, the
// Console and the scripts took goes into the file as it happens; while
// playing, the same questions get the recorded answers, and what the run
// does is compared with what the recording says it did. One plain object
// for both, owned by the run and reached by the loop's notes, the Console's
// tape and the script environment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"
#include "record/recording_events.h"
#include "record/recording_reader.h"
#include "record/recording_writer.h"

namespace recording {

// One pass of the recorded loop, as played back.
struct PlayedPass {
    PassKind kind = PassKind::Step;
    std::uint64_t ms = 0;  // since the clock started, as of the latest draw
    std::vector<INPUT_RECORD> records;
};

// How a played run compared with its recording.
struct Verdict {
    std::uint64_t draws = 0;     // draws played
    std::uint64_t lastMs = 0;    // the recorded time of the last pass played
    // The first draw (1-based) whose picture differs, and when; 0: none.
    std::uint64_t firstDifferentDraw = 0;
    std::uint64_t differentMs = 0;
    // The first file read whose content or presence differs.
    std::string changedFile;
    // The first box whose caption or text differs, and the run asking for
    // something where the recording has something else.
    bool boxDiffers = false;
    bool misaligned = false;
    // The recording's end: reached (with its status), or cut off.
    bool recordedEnd = false;
    int recordedStatus = 0;
    bool cutShort = false;
    std::string damage;  // where the recording's bytes went wrong, if they did
    // The run ended before the recording did, or went on past its end.
    bool endedEarly = false;
    bool wentOn = false;
    bool statusDiffers = false;

    bool Differs() const {
        return firstDifferentDraw != 0 || !changedFile.empty() || boxDiffers || endedEarly || wentOn ||
               statusDiffers;
    }
};

class RunTape {
public:
    RunTape();
    ~RunTape();
    RunTape(const RunTape&) = delete;
    RunTape& operator=(const RunTape&) = delete;

    // Starts keeping the run in `path`; false with the reason otherwise.
    // With `inMemory` the bytes are held in memory as the run goes and
    // written to the file only when it ends (a page's files last no longer
    // than its memory, and each write there would wait for the page).
    // In memory, no more than `memoryBound` bytes are kept: a run that
    // reaches it is kept up to there, as one cut off at that point.
    bool Keep(const std::string& path, const Header& header, std::string& problem, bool inMemory = false,
              std::size_t memoryBound = SIZE_MAX);
    // Whether the memory bound was reached: nothing after it is kept.
    bool Full() const { return full; }
    // The recording as it stands, repeats held back written out.
    const std::string& Snapshot();
    // Reads the recording in `path` for playing; false with the reason
    // when it is none (or one of a newer format).
    bool Play(const std::string& path, Header& header, std::string& problem);
    bool Keeping() const { return writer != nullptr; }
    bool Playing() const { return playing; }
    // While playing without a screen, boxes are not shown.
    bool headless = false;

    // The clock's first reading and frequency: pass times count from there.
    void StartClock(std::int64_t start, std::int64_t frequency);

    // The loop, keeping: a pass that polled (with the records it took) and
    // stepped, one that draws (the same pass when `now` is the same), and
    // the picture it presented.
    void Stepped(std::int64_t now, const std::vector<INPUT_RECORD>& records);
    void Drawing(std::int64_t now);
    void Presented(const CHAR_INFO* cells, std::size_t count);
    // The run's end: written (keeping) or compared (playing).
    void Ended(int status);
    // Keeping: when the latest draw came, in milliseconds since the clock
    // started, as the recording keeps it.
    std::uint64_t LastDrawMs() const { return lastDrawMs; }

    // The loop, playing: the next recorded pass; false once there is none.
    bool NextPass(PlayedPass& pass);

    // The scripts: a value a call returned (keeping), the recorded one for
    // a call (playing: null where the recording has none here), a file
    // read, and a box about to be shown (whether to show it).
    void KeepValue(ValueKind kind, std::vector<Value> values);
    const std::vector<Value>* PlayValue(ValueKind kind);
    void FileRead(const FileDigest& file);
    bool BoxShown(const char* caption, const char* text);

    const Verdict& Result() const { return verdict; }
    // A failed write, if one happened: the run goes on, unrecorded.
    const std::string& WriteProblem() const { return writeProblem; }

private:
    std::uint64_t Milliseconds(std::int64_t now) const;
    void Add(const Event& event);
    void ClosePass();
    void Drain();
    // Playing: the next event, read if need be; null at the recording's end.
    const Event* Peek();
    void Take() { haveNext = false; }
    // Passes over what the run did not ask for, up to the next pass.
    void SkipToPass();

    // Keeping.
    std::FILE* file = nullptr;
    bool inMemory = false;
    std::size_t memoryBound = SIZE_MAX;
    bool full = false;
    std::string kept;
    std::unique_ptr<RecordingWriter> writer;
    std::string writeProblem;
    std::int64_t clockStart = 0;
    std::int64_t frequency = 0;
    bool clockStarted = false;
    // The pass under way: its reading and its events, written when the
    // next one begins (a pass that steps may draw too).
    bool passOpen = false;
    std::int64_t passNow = 0;
    std::uint64_t lastDrawMs = 0;
    std::uint64_t repeatsEndedMs = 0;
    std::vector<Event> pending;
    bool pictureKnown = false;
    std::uint32_t lastPicture = 0;

    // Playing.
    bool playing = false;
    std::string bytes;
    std::unique_ptr<RecordingReader> reader;
    Event next;
    bool haveNext = false;
    bool readerDone = false;
    std::uint64_t playedMs = 0;
    bool recordedPictureKnown = false;
    std::uint32_t recordedPicture = 0;
    Verdict verdict;
};

}  // namespace recording
