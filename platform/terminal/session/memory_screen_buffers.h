// The screen buffers of the Windows console calls over the terminal: each
// one's cells held in memory, looked up by the handle the Console was given.
#pragma once

#include <memory>
#include <vector>

#include "platform/api/windows_console_api.h"

// One screen buffer: the picture it holds.
struct MemoryScreenBuffer {
    MemoryScreenBuffer(int width, int height);
    std::vector<CHAR_INFO> cells;
    int width;
    int height;
};

class MemoryScreenBuffers {
public:
    MemoryScreenBuffer* Create(int width, int height);
    // Null for a handle that is none of ours: a stray one is refused.
    MemoryScreenBuffer* Find(const void* handle) const;
    void Destroy(MemoryScreenBuffer* picture);

private:
    std::vector<std::unique_ptr<MemoryScreenBuffer>> owned;
};
