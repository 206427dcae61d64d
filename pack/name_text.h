// Small judgements of text shared by the packer and GameInfo.txt. Pure.
#pragma once

#include <cstddef>
#include <string>

// `text` without the white space around it.
std::string Trimmed(const std::string& text);

// The length of the well-formed UTF-8 sequence at `at`, or 0 for a stray
// byte, a cut sequence or one whose code is a control character (C0, DEL,
// C1).
std::size_t PrintableSequence(const std::string& text, std::size_t at);
