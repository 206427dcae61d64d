// Pictures of a run, made as its draws come, while it is kept or played
// back (the same either way): an animated GIF, a PNG of the last picture
// and an asciicast of the terminal's output. Each draw whose picture
// changed is a frame, shown until the next one; a pause longer than
// kIdleLimitMs is shortened to it, as asciinema's idle_time_limit does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/recording_options.h"
#include "picture/gif_writer.h"
#include "platform/api/windows_console_api.h"
#include "platform/terminal/render/renderer.h"

constexpr std::uint64_t kIdleLimitMs = 2000;

class RunPictures {
public:
    RunPictures();
    ~RunPictures();
    RunPictures(const RunPictures&) = delete;
    RunPictures& operator=(const RunPictures&) = delete;

    // Opens the files that `options` names; false, with the file and the
    // reason, when one cannot be written.
    bool Open(const RecordingOptions& options, std::string& problem);
    bool Wanted() const { return gif != nullptr || cast != nullptr || !pngPath.empty(); }
    // A picture presented `ms` after the clock started.
    void Picture(const CHAR_INFO* cells, int width, int height, std::uint64_t ms);
    // Writes what is still held: the last frame, the PNG.
    void Finish();
    // A failed write, if one happened.
    const std::string& Problem() const { return problem; }

private:
    void WriteGifFrame(std::uint64_t untilMs);
    void Write(std::FILE* file, std::string& bytes);

    std::FILE* gif = nullptr;
    std::FILE* cast = nullptr;
    std::string pngPath;
    std::string problem;
    std::string bytes;
    std::unique_ptr<GifWriter> gifWriter;
    Renderer renderer;
    bool castStarted = false;
    std::vector<CHAR_INFO> last;
    int width = 0;
    int height = 0;
    // The frame waiting for its delay: its pixels and when it came, both
    // in the run's time and in the GIF's, whose idle pauses are shortened.
    std::vector<std::uint8_t> pixels;
    bool holding = false;
    std::uint64_t heldMs = 0;
    std::uint64_t heldGifMs = 0;
    std::uint64_t gifCentiseconds = 0;
};
