#include "app/run_pictures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "picture/asciicast_writer.h"
#include "picture/cell_picture.h"
#include "picture/png_writer.h"

namespace {

// The last frame stays at least this long before the GIF starts again.
constexpr std::uint64_t kLastFrameMs = 1000;

bool SameCells(const std::vector<CHAR_INFO>& a, const CHAR_INFO* b, std::size_t count) {
    if (a.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i].Char.UnicodeChar != b[i].Char.UnicodeChar || a[i].Attributes != b[i].Attributes) {
            return false;
        }
    }
    return true;
}

}  // namespace

RunPictures::RunPictures() {
    renderer.SetEncoding(CellEncoding());
    renderer.SetErasesInBackground(false);
}

RunPictures::~RunPictures() {
    if (gif != nullptr) {
        std::fclose(gif);
    }
    if (cast != nullptr) {
        std::fclose(cast);
    }
}

bool RunPictures::Open(const RecordingOptions& options, std::string& why) {
    auto open = [&why](const std::string& path, std::FILE*& file) {
        if (path.empty()) {
            return true;
        }
        file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            why = "cannot write '" + path + "': " + std::strerror(errno);
            return false;
        }
        return true;
    };
    pngPath = options.png;
    return open(options.gif, gif) && open(options.cast, cast);
}

void RunPictures::Write(std::FILE* file, std::string& out) {
    if (file != nullptr && !out.empty() && std::fwrite(out.data(), 1, out.size(), file) != out.size() &&
        problem.empty()) {
        problem = std::strerror(errno);
    }
    out.clear();
}

void RunPictures::WriteGifFrame(std::uint64_t untilMs) {
    // The GIF's clock runs with the run's, but never more than the idle
    // limit from one frame to the next; delays are rounded on that clock,
    // so that they do not drift.
    const std::uint64_t gifMs = heldGifMs + std::min(untilMs - heldMs, kIdleLimitMs);
    const std::uint64_t until = (gifMs + 5) / 10;
    if (gifWriter == nullptr) {
        gifWriter = std::make_unique<GifWriter>(width * CellPixelWidth(), height * CellPixelHeight(), bytes);
    }
    gifWriter->Frame(pixels, static_cast<int>(until - gifCentiseconds));
    gifCentiseconds = until;
    heldGifMs = gifMs;
    Write(gif, bytes);
}

void RunPictures::Picture(const CHAR_INFO* cells, int columns, int rows, std::uint64_t ms) {
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (!Wanted() || SameCells(last, cells, count)) {
        return;
    }
    last.assign(cells, cells + count);
    width = columns;
    height = rows;
    if (cast != nullptr) {
        if (!castStarted || renderer.Columns() != columns || renderer.Rows() != rows) {
            castStarted = true;
            renderer.Resize(columns, rows);
            bytes = CastHeader(columns, rows, static_cast<double>(kIdleLimitMs) / 1000.0);
            Write(cast, bytes);
        }
        std::string frame = holding ? "" : "\x1b[?25l";  // the cursor stays hidden, as in the terminal
        renderer.Render(cells, columns, rows, frame);
        bytes = CastOutput(static_cast<double>(ms) / 1000.0, frame);
        Write(cast, bytes);
    }
    if (gif != nullptr) {
        if (holding) {
            WriteGifFrame(ms);
        }
        DrawCells(cells, columns, rows, pixels);
    }
    holding = true;
    heldMs = ms;
}

void RunPictures::Finish() {
    if (gif != nullptr && holding) {
        WriteGifFrame(heldMs + kLastFrameMs);
        gifWriter->End();
        Write(gif, bytes);
    }
    if (gif != nullptr) {
        std::fclose(gif);
        gif = nullptr;
    }
    if (cast != nullptr) {
        std::fclose(cast);
        cast = nullptr;
    }
    if (!pngPath.empty() && !last.empty()) {
        std::vector<std::uint8_t> picture;
        DrawCells(last.data(), width, height, picture);
        const std::string png = EncodePng(picture, width * CellPixelWidth(), height * CellPixelHeight());
        std::FILE* file = std::fopen(pngPath.c_str(), "wb");
        if (file == nullptr || std::fwrite(png.data(), 1, png.size(), file) != png.size()) {
            problem = "cannot write '" + pngPath + "': " + std::strerror(errno);
        }
        if (file != nullptr) {
            std::fclose(file);
        }
    }
}
