// The bytes of a recording. A file opens with kMagic, then the header
// record, then one record per event, each led by its tag byte. Numbers are
// varints (see byte_coding.h); a text is its length and its bytes. The
// guide's "The recording's bytes" says the same for other tools.
#pragma once

#include <cstdint>

namespace recording {

// Like PNG's: a transfer that changes line ends or stops at Ctrl-Z shows.
constexpr unsigned char kMagic[8] = {0x89, 'G', 'H', 'R', 0x0D, 0x0A, 0x1A, 0x0A};

// A pass of the loop. A pass that only steps carries no time (nothing of
// it shows); one that draws carries the milliseconds since the previous
// draw (since the clock started, for the first): 0x10 + delay and, for a
// pass that steps and then draws, 0x40 + delay, for delays below 48; above,
// kLongDraw or kLongStepAndDraw followed by the delay as a varint.
constexpr unsigned char kStep = 0x00;
constexpr unsigned char kDraw = 0x10;
constexpr unsigned char kStepAndDraw = 0x40;
constexpr unsigned char kShortDelays = 48;
constexpr unsigned char kLongDraw = 0x88;
constexpr unsigned char kLongStepAndDraw = 0x89;
// 0x70 + kind: the call returned just what the previous one of its kind
// did.
constexpr unsigned char kSameValue = 0x70;
// The header: format version, program version, platform, game, flags
// (bit 0: traced), then the random, clock and time divisors.
constexpr unsigned char kHeader = 0x80;
// The records of one poll: their count, then each as its event type and
// its fields (see recording_writer.cpp).
constexpr unsigned char kInput = 0x81;
// A value in general: kind, count, then each value as a type byte and its
// payload.
constexpr unsigned char kValue = 0x82;
// A picture's digest: 4 bytes, little-endian.
constexpr unsigned char kPicture = 0x83;
// A file read: path, then 0 (could not be opened) or 1, size and the
// 8-byte digest.
constexpr unsigned char kFile = 0x84;
// The next N events repeat, in order, those that start L events back
// (N may exceed L: the copies count as events too). Varints L, N.
constexpr unsigned char kRepeat = 0x85;
// A message box: caption, text.
constexpr unsigned char kBox = 0x86;
// The run's end: the exit status as a varint.
constexpr unsigned char kEnd = 0x87;
// 0x90 + kind: one number, n / divisor of its kind, n given as the
// zigzag difference from the n of the previous such value of that kind.
constexpr unsigned char kScaledNumber = 0x90;
// 0xA0 + kind: one number as its 8 bytes, little-endian IEEE 754.
constexpr unsigned char kRawNumber = 0xA0;

// Value types inside kValue.
enum class ValueTag : unsigned char { Nil = 0, False = 1, True = 2, Number = 3, String = 4, Table = 5 };

// How far back a repeat may reach, and how long one may run: a writer
// ends its repeats far sooner, a reader refuses more.
constexpr std::uint64_t kRepeatWindow = 64;
constexpr std::uint64_t kLongestRepeat = 1 << 20;
// The most records one poll may hold, bytes a text, fields a table.
constexpr std::uint64_t kMostRecords = 1 << 20;
constexpr std::uint64_t kLongestText = 1 << 26;
constexpr std::uint64_t kMostValues = 256;

}  // namespace recording
