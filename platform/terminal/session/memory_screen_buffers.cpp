#include "platform/terminal/session/memory_screen_buffers.h"

#include <algorithm>

StandInBuffer::StandInBuffer(int width, int height)
    : cells(static_cast<std::size_t>(width) * height, CHAR_INFO{{L' '}, 0}),
      width(width),
      height(height) {}

StandInBuffer* StandInBuffers::Create(int width, int height) {
    owned.push_back(std::make_unique<StandInBuffer>(width, height));
    return owned.back().get();
}

StandInBuffer* StandInBuffers::Find(const void* handle) const {
    for (const std::unique_ptr<StandInBuffer>& picture : owned) {
        if (picture.get() == handle) {
            return picture.get();
        }
    }
    return nullptr;
}

void StandInBuffers::Destroy(StandInBuffer* picture) {
    owned.erase(std::find_if(owned.begin(), owned.end(),
                             [picture](const std::unique_ptr<StandInBuffer>& p) { return p.get() == picture; }));
}
