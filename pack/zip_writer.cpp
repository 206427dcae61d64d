/*
 * Grows the two halves of a zip side by side: Add puts a local header, the name and the bytes into
 * `entries` and a matching record into `directory`, and Finish joins them and appends the end
 * record. An entry's offset is the size of `entries` before it is added, which stays true in the
 * archive because `entries` comes first. Once an Add does not fit, `tooLarge` stays set and Finish
 * refuses.
 */
#include "pack/zip_writer.h"

namespace {

constexpr std::uint16_t kVersion = 20;       // 2.0
constexpr std::uint16_t kMadeOnUnix = 3 << 8;
constexpr std::uint16_t kUtf8Names = 1 << 11;
// Years since 1980 from bit 9, the month from bit 5, the day below: 0, 1 and 1 make 33.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
// The Unix mode goes in the upper 16 bits; readers look for it there because the record says it
// was made on Unix.
constexpr std::uint32_t kRegularFile = 0100644u << 16;

void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// Low half first, and Put16 puts the low byte first: 0x04034b50 becomes the bytes 50 4b 03 04,
// "PK" and two numbers.
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

bool Ascii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::uint32_t Crc32(const std::string& bytes) {
    static std::uint32_t table[256];
    // Entry 1 is not zero once filled, so it tells whether the table has been made.
    if (table[1] == 0) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            table[i] = c;
        }
    }
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc = table[(crc ^ byte) & 0xff] ^ (crc >> 8);
    }
    return crc ^ 0xffffffffu;
}

void ZipWriter::Add(const std::string& name, const std::string& bytes) {
    const std::uint64_t offset = entries.size();
    // Summed in 64 bits, so the test itself cannot wrap; 30 is the local header's length without
    // the name. An entry that fails leaves both halves as they were.
    if (offset + bytes.size() + name.size() + 30 > 0xffffffffu || name.size() > 0xffff || count >= 0xffff) {
        tooLarge = true;
        return;
    }
    const std::uint32_t crc = Crc32(bytes);
    // ASCII names read the same in the old code page and in UTF-8, so they need no mark.
    const std::uint16_t flags = Ascii(name) ? 0 : kUtf8Names;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    const auto nameLength = static_cast<std::uint32_t>(name.size());

    Put32(entries, 0x04034b50);
    Put16(entries, kVersion);
    Put16(entries, flags);
    Put16(entries, 0);  // stored
    Put16(entries, 0);  // 00:00
    Put16(entries, kDosDate);
    Put32(entries, crc);
    // The packed and the unpacked size, equal since the bytes are stored.
    Put32(entries, size);
    Put32(entries, size);
    Put16(entries, nameLength);
    Put16(entries, 0);
    entries += name;
    entries += bytes;

    Put32(directory, 0x02014b50);
    Put16(directory, kMadeOnUnix | kVersion);
    Put16(directory, kVersion);
    Put16(directory, flags);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, kDosDate);
    Put32(directory, crc);
    Put32(directory, size);
    Put32(directory, size);
    Put16(directory, nameLength);
    Put16(directory, 0);  // extra
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, kRegularFile);
    Put32(directory, static_cast<std::uint32_t>(offset));
    directory += name;
    ++count;
}

bool ZipWriter::Finish(std::string& archive) {
    // Add watches `entries` alone, so the directory's share is checked here. On failure `archive`
    // is left as it was.
    if (tooLarge || entries.size() + directory.size() > 0xffffffffu) {
        return false;
    }
    archive = entries + directory;
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    // The entries on this disk and in all, the same for a single-part zip.
    Put16(archive, static_cast<std::uint32_t>(count));
    Put16(archive, static_cast<std::uint32_t>(count));
    Put32(archive, static_cast<std::uint32_t>(directory.size()));
    // Where the directory starts, right behind the entries.
    Put32(archive, static_cast<std::uint32_t>(entries.size()));
    Put16(archive, 0);
    return true;
}
