// The stand-in's screen buffers: each one's cells held in memory, looked up
// by the handle the Console was given.
#pragma once

#include <memory>
#include <vector>

#include "platform/api/windows_console_api.h"

// One screen buffer: the picture it holds.
struct StandInBuffer {
    StandInBuffer(int width, int height);
    std::vector<CHAR_INFO> cells;
    int width;
    int height;
};

class StandInBuffers {
public:
    StandInBuffer* Create(int width, int height);
    // Null for a handle that is none of ours: a stray one is refused.
    StandInBuffer* Find(const void* handle) const;
    void Destroy(StandInBuffer* picture);

private:
    std::vector<std::unique_ptr<StandInBuffer>> owned;
};
