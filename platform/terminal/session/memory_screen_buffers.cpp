/*
 * Owns each screen buffer through a unique_ptr, so the address Create returns stays valid while
 * the list grows; that address is also the handle, which Find compares without dereferencing it,
 * until Destroy frees the buffer.
 */
#include "platform/terminal/session/memory_screen_buffers.h"

#include <algorithm>

MemoryScreenBuffer::MemoryScreenBuffer(int width, int height)
    : cells(static_cast<std::size_t>(width) * height, CHAR_INFO{{L' '}, 0}),
      width(width),
      height(height) {}

MemoryScreenBuffer* MemoryScreenBuffers::Create(int width, int height) {
    owned.push_back(std::make_unique<MemoryScreenBuffer>(width, height));
    return owned.back().get();
}

MemoryScreenBuffer* MemoryScreenBuffers::Find(const void* handle) const {
    for (const std::unique_ptr<MemoryScreenBuffer>& picture : owned) {
        if (picture.get() == handle) {
            return picture.get();
        }
    }
    return nullptr;
}

void MemoryScreenBuffers::Destroy(MemoryScreenBuffer* picture) {
    // The picture must still be in the list, since erase needs an element to remove.
    owned.erase(std::find_if(owned.begin(), owned.end(),
                             [picture](const std::unique_ptr<MemoryScreenBuffer>& p) { return p.get() == picture; }));
}
