// A zlib stream (RFC 1950) of DEFLATE data (RFC 1951): LZ77 over a 32 KiB
// window with hash chains, in blocks of the fixed Huffman codes. Small and
// enough for pictures of text, where rows and glyphs repeat; what PNG
// needs on every platform without a library. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string Deflate(const std::vector<std::uint8_t>& data);

// The checksums both formats use: CRC-32 (PNG's chunks) and Adler-32
// (zlib's trailer).
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const std::vector<std::uint8_t>& data);
