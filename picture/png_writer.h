// A PNG of a picture in the 16 console colours: 4 bits a pixel against
// their palette, compressed by picture/deflate. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `pixels`: width x height colour indices, 0 to 15, row by row.
std::string EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height);
