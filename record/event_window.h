// The latest events of a recording as they were written, which a repeat
// reaches back into: the writer and the reader keep the same. A ring of
// kRepeatWindow strings whose room is kept, so that after the first
// minute or so keeping it allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "record/recording_format.h"

namespace recording {

class EventWindow {
public:
    void Push(const std::string& encoded) {
        slots[next].assign(encoded);
        next = (next + 1) % slots.size();
        count += count < slots.size() ? 1 : 0;
    }
    std::size_t Size() const { return count; }
    // 1 for the newest, up to Size().
    const std::string& Back(std::size_t back) const { return slots[(next + slots.size() - back) % slots.size()]; }

private:
    std::array<std::string, kRepeatWindow> slots;
    std::size_t next = 0;
    std::size_t count = 0;
};

}  // namespace recording
