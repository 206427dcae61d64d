// UTF-8 both ways for what a cell holds: one UTF-16 code unit, so code
// points below U+10000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"

// Appends the UTF-8 form of `codePoint` (below U+10000, no surrogate).
void AppendUtf8(std::uint32_t codePoint, std::string& out);

// The code units of `text` read as UTF-8 (code points past U+FFFF and
// invalid bytes as U+FFFD).
std::vector<WCHAR> DecodeUtf8(const std::string& text);

// Of every code unit below U+10000, its UTF-8 form as one word: the bytes
// in memory order from the lowest, their number in the top byte, so that
// a writer stores the word and moves on by that number. Built once.
const std::uint32_t* Utf8Forms();
