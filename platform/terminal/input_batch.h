// Splits waiting input records into polls so that no quick press is lost.
#pragma once

#include <cstddef>

#include "platform/console_api.h"

// How many of the `count` waiting records one poll should take: all of
// them, except that a record releasing a key (Enter, Escape) or a mouse
// button (left, right) pressed earlier in the same poll waits for the next
// poll, with everything after it, so that a quick press is seen rather than
// cancelled out within one poll. At least one when `count` is not zero;
// a backlog past a bound is taken whole.
std::size_t RecordsForOnePoll(const INPUT_RECORD* records, std::size_t count);
