// Whether the page is hidden (another tab, a phone's screen off): the
// page's thread writes it as the document's visibility changes and wakes
// the program's thread, which waits while it is set.
#pragma once

#include <atomic>
#include <cstdint>

struct PageVisibility {
    std::atomic<std::uint32_t> hidden;
};
static_assert(sizeof(PageVisibility) == 4, "the page writes one word");

// Returns at once while the page is shown; else when it is shown again.
void WaitWhileHidden(PageVisibility& visibility);
