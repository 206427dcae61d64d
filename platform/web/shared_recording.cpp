// The kept run, copied for the page on its request: the page sets `asked`
// and waits; the program's thread, at its next update, copies the
// recording into `bytes`, publishes where it lies and sets `ready`; the
// page reads it and clears both. The copy stays until the next request.
#include "platform/api/shared_recording.h"

#include <emscripten/emscripten.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace {

struct SharedRecording {
    std::atomic<std::int32_t> asked;
    std::atomic<std::int32_t> ready;
    std::uint32_t address;
    std::uint32_t length;
};

SharedRecording shared;
std::vector<char> bytes;

}  // namespace

bool RecordingWanted() {
    return shared.asked.load(std::memory_order_acquire) != 0 && shared.ready.load(std::memory_order_acquire) == 0;
}

void ShareRecording(const std::string& recording) {
    bytes.assign(recording.begin(), recording.end());
    shared.address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bytes.data()));
    shared.length = static_cast<std::uint32_t>(bytes.size());
    shared.ready.store(1, std::memory_order_release);
}

// Called by the page's thread, which shares the program's memory.
extern "C" EMSCRIPTEN_KEEPALIVE SharedRecording* gridhost_recording() {
    return &shared;
}
