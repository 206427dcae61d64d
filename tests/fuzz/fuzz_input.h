// Reads a fuzzer's bytes as a sequence of small decisions; past the end
// every read gives zeros, so that any input is a whole program of calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data(data), size(size), at(0) {}

    bool Empty() const { return at >= size; }

    std::uint8_t Byte() { return at < size ? data[at++] : 0; }

    std::uint16_t Word() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }

    double Double() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits |= std::uint64_t{Byte()} << (8 * i);
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    std::string Bytes(std::size_t count) {
        std::string bytes;
        while (count-- > 0 && !Empty()) {
            bytes.push_back(static_cast<char>(Byte()));
        }
        return bytes;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};
