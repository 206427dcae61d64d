// A zip archive made in memory, its entries stored as they are (no
// compression): what a site's upload and a Windows zip need, readable by
// every unzip, Windows' own included. Reproducible: every entry carries the
// same time (1980-01-01 00:00), so the same files make the same bytes.
// Pure.
#pragma once

#include <cstdint>
#include <string>

std::uint32_t Crc32(const std::string& bytes);

class ZipWriter {
public:
    // `name` with '/' between folders; UTF-8 names are marked as such.
    void Add(const std::string& name, const std::string& bytes);
    // The archive; false when it passes what a zip without its 64-bit
    // extension holds (65,535 entries, 4 GiB).
    bool Finish(std::string& archive);

private:
    std::string entries;  // local headers and data
    std::string directory;
    std::uint64_t count = 0;
    bool tooLarge = false;
};
