#include <cstdint>
#include <new>

#include "console/console.h"

namespace {

Cell* NewCells(std::int32_t width, std::int32_t height) {
    // A size in bytes that does not fit in 32 bits fails like any other
    // allocation failure; it never wraps round to a shorter array.
    const std::int64_t count = std::int64_t{width} * std::int64_t{height};
    if (count < 0 || count > std::int64_t{UINT32_MAX} / std::int64_t{sizeof(Cell)}) {
        throw std::bad_array_new_length();
    }
    Cell* cells = new Cell[static_cast<std::size_t>(count)];
    // A picture never drawn into shows black spaces rather than leftovers.
    for (std::int64_t i = 0; i < count; ++i) {
        cells[i].Char.UnicodeChar = L' ';
        cells[i].Attributes = 0;
    }
    return cells;
}

}  // namespace

ScreenBuffer::ScreenBuffer(std::int32_t width, std::int32_t height)
    : cells(nullptr), handle(nullptr), width(width), height(height) {
    handle = CreateConsoleScreenBuffer(GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        handle = nullptr;  // drawn into all the same, never shown (see Present)
    }
    cells = NewCells(width, height);
}

ScreenBuffer::~ScreenBuffer() {
    delete[] cells;
    if (handle != nullptr) {
        // Fails only for a handle not ours: nothing is left to release.
        (void)CloseHandle(handle);
    }
}
