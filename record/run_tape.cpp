/*
 * Records a run's events to a file or to memory, or plays such a recording back and notes in one
 * verdict where the run departs from it. While keeping, the events of a pass gather in `pending`
 * until the next pass begins or the run ends, then go through the writer and Drain. While playing,
 * NextPass, Presented, FileRead and the rest look at a single event of lookahead through Peek and
 * consume it with Take. Keep or Play must have succeeded first; without either, the calls that
 * note or compare do nothing.
 */
#include "record/run_tape.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace recording {

namespace {

// Repeats held back end this often: a run cut off loses no more.
constexpr std::uint64_t kRepeatsEndEveryMs = 1000;

Event PassEvent(PassKind kind, std::uint64_t delayMs) {
    Event event;
    event.type = Event::Type::Pass;
    event.pass = kind;
    event.delayMs = delayMs;
    return event;
}

bool ReadWhole(const std::string& path, std::string& bytes, std::string& problem) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        problem = std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes.append(buffer, got);
    }
    // fread returns 0 at the end of the file and on an error alike, so only ferror tells them
    // apart, and it must be asked before the file is closed.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        problem = "it cannot be read";
    }
    return !failed;
}

}  // namespace

RunTape::RunTape() = default;

RunTape::~RunTape() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

bool RunTape::Keep(const std::string& path, const Header& header, std::string& problem, bool memory,
                   std::size_t bound) {
    inMemory = memory;
    memoryBound = bound;
    // The file is opened even when the bytes stay in memory, so a bad path is reported at the
    // start and not when the run ends. The writer is made only after this succeeds, so a failure
    // leaves Keeping() false.
    file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        problem = std::strerror(errno);
        return false;
    }
    writer = std::make_unique<RecordingWriter>(header);
    Drain();
    return true;
}

bool RunTape::Play(const std::string& path, Header& header, std::string& problem) {
    if (!ReadWhole(path, bytes, problem)) {
        return false;
    }
    reader = std::make_unique<RecordingReader>(bytes.data(), bytes.size());
    const RecordingReader::Status status = reader->Start(header);
    if (status != RecordingReader::Status::Event) {
        problem = reader->Problem();
        return false;
    }
    playing = true;
    return true;
}

// While keeping, this must come before the first Drawing: Milliseconds divides by `frequency`,
// which is 0 until set here and at least 1 afterwards.
void RunTape::StartClock(std::int64_t start, std::int64_t ticksPerSecond) {
    clockStart = start;
    frequency = ticksPerSecond > 0 ? ticksPerSecond : 1;
    clockStarted = true;
}

// A reading before the start counts as 0. With 10,000,000 ticks a second, 25,000,000 ticks give 2
// * 1000 for the whole seconds plus 5,000,000 * 1000 / 10,000,000 = 500, so 2500.
std::uint64_t RunTape::Milliseconds(std::int64_t now) const {
    const std::int64_t ticks = now > clockStart ? now - clockStart : 0;
    // Whole seconds apart first: no overflow for any run of this world.
    return static_cast<std::uint64_t>(ticks / frequency) * 1000 +
           static_cast<std::uint64_t>((ticks % frequency) * 1000 / frequency);
}

// Events of a pass still open wait in `pending` and are not included. After Ended the writer is
// gone and this returns what was kept.
const std::string& RunTape::Snapshot() {
    if (writer != nullptr) {
        writer->EndRepeat();
        Drain();
    }
    return kept;
}

void RunTape::Drain() {
    std::string& out = writer->Bytes();
    // The inner min keeps the unsigned subtraction from wrapping. With a bound of 100 and 90 bytes
    // kept, 10 more fit; a batch of 12 is dropped and sets `full`, and a later batch of 5 is then
    // dropped too.
    if (inMemory) {
        // Whole records or none, and none once one was left out: what is
        // kept stays a recording, cut off where the bound came.
        if (!full && out.size() <= memoryBound - std::min(memoryBound, kept.size())) {
            kept += out;
        } else {
            full = true;
        }
        out.clear();
        return;
    }
    if (out.empty() || file == nullptr) {
        return;
    }
    // Flushed on every drain, so bytes already drained do not sit in the stdio buffer if the
    // process dies. On failure the file is closed and nulled, and the run goes on.
    if (std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fflush(file) != 0) {
        writeProblem = std::strerror(errno);
        std::fclose(file);
        file = nullptr;
    }
    out.clear();
}

void RunTape::Add(const Event& event) {
    if (passOpen) {
        pending.push_back(event);
        return;
    }
    writer->Add(event);
    Drain();
}

void RunTape::ClosePass() {
    if (!passOpen) {
        return;
    }
    passOpen = false;
    for (const Event& event : pending) {
        writer->Add(event);
    }
    pending.clear();
    Drain();
}

void RunTape::Stepped(std::int64_t now, const std::vector<INPUT_RECORD>& records) {
    if (!Keeping()) {
        return;
    }
    ClosePass();
    // Noted as a plain Step for now; Drawing may still turn it into StepAndDraw, because the pass
    // is not encoded until it closes.
    pending.push_back(PassEvent(PassKind::Step, 0));
    passOpen = true;
    passNow = now;
    if (!records.empty()) {
        Event input;
        input.type = Event::Type::Input;
        input.records = records;
        pending.push_back(std::move(input));
    }
}

void RunTape::Drawing(std::int64_t now) {
    if (!Keeping()) {
        return;
    }
    const std::uint64_t ms = Milliseconds(now);
    // An open pass has its Pass event at the front of `pending`, so front() is valid once passOpen
    // holds. A second draw at the same reading finds StepAndDraw there and so starts a pass of its
    // own.
    const bool sameSteppingPass = passOpen && passNow == now && pending.front().pass == PassKind::Step;
    if (!sameSteppingPass) {
        ClosePass();
        pending.push_back(PassEvent(PassKind::Draw, 0));
        passOpen = true;
        passNow = now;
    }
    pending.front().pass = sameSteppingPass ? PassKind::StepAndDraw : PassKind::Draw;
    // Delays run from draw to draw: draws at 16 and 33 ms store 16 and 17, which NextPass adds up
    // again.
    pending.front().delayMs = ms - lastDrawMs;
    lastDrawMs = ms;
    if (ms >= repeatsEndedMs + kRepeatsEndEveryMs) {
        writer->EndRepeat();
        repeatsEndedMs = ms;
    }
}

void RunTape::Presented(const CHAR_INFO* cells, std::size_t count) {
    const std::uint32_t digest = PictureDigest(cells, count);
    if (Keeping()) {
        // A picture is written only when it differs from the last. Pictures A, A, B leave events
        // for A and B alone; playing the second draw finds none and compares with A, still held in
        // recordedPicture.
        if (!pictureKnown || digest != lastPicture) {
            Event picture;
            picture.type = Event::Type::Picture;
            picture.picture = digest;
            Add(picture);
        }
        pictureKnown = true;
        lastPicture = digest;
        return;
    }
    if (!playing) {
        return;
    }
    ++verdict.draws;
    // What the run's Draw asked for is behind it: the picture comes next.
    const Event* event = Peek();
    while (event != nullptr && event->type != Event::Type::Picture && event->type != Event::Type::Pass &&
           event->type != Event::Type::End) {
        verdict.misaligned = true;
        Take();
        event = Peek();
    }
    if (event != nullptr && event->type == Event::Type::Picture) {
        recordedPicture = event->picture;
        recordedPictureKnown = true;
        Take();
    }
    if ((!recordedPictureKnown || digest != recordedPicture) && verdict.firstDifferentDraw == 0) {
        verdict.firstDifferentDraw = verdict.draws;
        verdict.differentMs = playedMs;
    }
}

// While keeping, the order matters: the open pass, the end event, then any repeat held back, and
// only then the bytes. Memory mode writes its file here, in one go. Resetting the writer ends
// keeping, so a second call writes nothing.
void RunTape::Ended(int status) {
    if (Keeping()) {
        ClosePass();
        Event end;
        end.type = Event::Type::End;
        end.status = status;
        writer->Add(end);
        writer->EndRepeat();
        Drain();
        if (inMemory && file != nullptr &&
            (std::fwrite(kept.data(), 1, kept.size(), file) != kept.size() || std::fflush(file) != 0)) {
            writeProblem = std::strerror(errno);
        }
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
        writer.reset();
        return;
    }
    if (!playing) {
        return;
    }
    SkipToPass();
    const Event* event = Peek();
    if (event != nullptr && event->type == Event::Type::Pass) {
        verdict.endedEarly = true;
    } else if (event != nullptr && event->type == Event::Type::End) {
        // Take only clears a flag; `event` still points at `next`, so its status can be read
        // afterwards.
        Take();
        verdict.recordedEnd = true;
        verdict.recordedStatus = event->status;
    }
    if (verdict.recordedEnd && verdict.recordedStatus != status) {
        verdict.statusDiffers = true;
    }
}

const Event* RunTape::Peek() {
    if (haveNext) {
        return &next;
    }
    if (readerDone) {
        return nullptr;
    }
    const RecordingReader::Status status = reader->Next(next);
    if (status == RecordingReader::Status::Event) {
        haveNext = true;
        return &next;
    }
    readerDone = true;
    if (status == RecordingReader::Status::Truncated) {
        verdict.cutShort = true;
    } else if (status != RecordingReader::Status::End) {
        verdict.damage = reader->Problem();
    }
    return nullptr;
}

void RunTape::SkipToPass() {
    const Event* event = Peek();
    while (event != nullptr && event->type != Event::Type::Pass && event->type != Event::Type::End) {
        verdict.misaligned = true;
        Take();
        event = Peek();
    }
}

bool RunTape::NextPass(PlayedPass& pass) {
    SkipToPass();
    const Event* event = Peek();
    if (event == nullptr) {
        // A recording cut off before its end event: the run it kept ended
        // there, as far as anyone can tell.
        if (!verdict.recordedEnd) {
            verdict.cutShort = verdict.cutShort || verdict.damage.empty();
        }
        return false;
    }
    if (event->type == Event::Type::End) {
        // The end event is not taken, so that Ended can still find it and compare the status.
        verdict.wentOn = true;
        return false;
    }
    pass.kind = event->pass;
    // A pass that only stepped adds no time, so it reports the time of the latest draw.
    playedMs += event->pass == PassKind::Step ? 0 : event->delayMs;
    pass.ms = playedMs;
    verdict.lastMs = playedMs;
    Take();
    pass.records.clear();
    event = Peek();
    // Input is consumed here, with its pass, so the next event waiting is what the scripts
    // recorded.
    if (pass.kind != PassKind::Draw && event != nullptr && event->type == Event::Type::Input) {
        pass.records = event->records;
        Take();
    }
    return true;
}

void RunTape::KeepValue(ValueKind kind, std::vector<Value> values) {
    if (!Keeping()) {
        return;
    }
    Event event;
    event.type = Event::Type::Value;
    event.kind = kind;
    event.values = std::move(values);
    Add(event);
}

const std::vector<Value>* RunTape::PlayValue(ValueKind kind) {
    if (!playing) {
        return nullptr;
    }
    const Event* event = Peek();
    if (event == nullptr || event->type != Event::Type::Value || event->kind != kind) {
        // Asked where the recording asked nothing, or something else: the
        // run answers itself from here to its next pass.
        verdict.misaligned = verdict.misaligned || event != nullptr;
        // The event that did not match stays in place: a later question may still match it, or
        // SkipToPass drops it.
        return nullptr;
    }
    Take();
    // `next` keeps the values until the next event is read.
    return &next.values;
}

void RunTape::FileRead(const FileDigest& read) {
    if (Keeping()) {
        Event event;
        event.type = Event::Type::File;
        event.file = read;
        Add(event);
        return;
    }
    if (!playing) {
        return;
    }
    const Event* event = Peek();
    if (event == nullptr || event->type != Event::Type::File || event->file.path != read.path) {
        verdict.misaligned = verdict.misaligned || event != nullptr;
        // Only the first differing file is named. A read past the recording's end names none.
        if (verdict.changedFile.empty() && event != nullptr) {
            verdict.changedFile = read.path;
        }
        return;
    }
    const FileDigest& recorded = event->file;
    if (verdict.changedFile.empty() &&
        (recorded.present != read.present || recorded.size != read.size || recorded.digest != read.digest)) {
        verdict.changedFile = read.path;
    }
    Take();
}

bool RunTape::BoxShown(const char* caption, const char* text) {
    if (Keeping()) {
        Event event;
        event.type = Event::Type::Box;
        event.caption = caption;
        event.text = text;
        Add(event);
        return true;
    }
    if (!playing) {
        return true;
    }
    const Event* event = Peek();
    if (event == nullptr || event->type != Event::Type::Box) {
        verdict.boxDiffers = true;
        verdict.misaligned = verdict.misaligned || event != nullptr;
    } else {
        verdict.boxDiffers = verdict.boxDiffers || event->caption != caption || event->text != text;
        Take();
    }
    // Headless, the caller is told not to show the box, but it has been compared all the same.
    return !headless;
}

}  // namespace recording
