#include "bench/pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// Written after a frame to mark its end. Neither renderer writes NUL or
// these bytes; all four differ, so a plain scan finds it.
constexpr unsigned char kMarker[] = {0x00, 0xFE, 0x01, 0xFD};
constexpr std::size_t kMarkerSize = sizeof kMarker;

}  // namespace

bool WriteWhole(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

PseudoTerminal::PseudoTerminal(int columns, int rows)
    : master(-1), slave(-1), failed(false), markers(0), bytes(0), settledBytes(0), stopping(false) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        failed = true;
        return;
    }
    termios modes;
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave, TCSANOW, &modes);
    drain = std::thread([this] { Drain(); });
}

PseudoTerminal::~PseudoTerminal() {
    if (master < 0) {
        return;
    }
    stopping = true;
    drain.join();
    close(slave);
    close(master);
}

void PseudoTerminal::Write(const std::string& bytes) {
    if (!failed && !WriteWhole(slave, bytes.data(), bytes.size())) {
        failed = true;
    }
}

std::size_t PseudoTerminal::Settle() {
    if (failed) {
        return 0;
    }
    std::unique_lock<std::mutex> lock(mutex);
    const std::uint64_t wanted = markers + 1;
    lock.unlock();
    if (!WriteWhole(slave, reinterpret_cast<const char*>(kMarker), kMarkerSize)) {
        failed = true;
        return 0;
    }
    lock.lock();
    // The marker comes through at once unless something is badly wrong.
    if (!markerSeen.wait_for(lock, std::chrono::seconds(10), [&] { return markers >= wanted; })) {
        failed = true;
        return 0;
    }
    const std::size_t frame = static_cast<std::size_t>(bytes - settledBytes);
    settledBytes = bytes;
    return frame;
}

void PseudoTerminal::Drain() {
    unsigned char buffer[65536];
    std::size_t matched = 0;     // marker bytes matched so far
    std::uint64_t pending = 0;   // bytes since the last marker, marker excluded
    while (!stopping) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) {
            continue;
        }
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;  // EIO: the terminal side is closed
        }
        for (ssize_t i = 0; i < count; ++i) {
            const unsigned char byte = buffer[i];
            if (byte == kMarker[matched]) {
                ++matched;
            } else {
                pending += matched;
                matched = byte == kMarker[0] ? 1 : 0;
                if (matched == 0) {
                    ++pending;
                }
            }
            if (matched == kMarkerSize) {
                matched = 0;
                std::lock_guard<std::mutex> lock(mutex);
                bytes += pending;
                pending = 0;
                ++markers;
                markerSeen.notify_all();
            }
        }
    }
}
