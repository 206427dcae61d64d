// The memory the program shares with the page: the displayed picture and
// the input ring, one of each, like the one console of a process. The page
// finds them through the exported functions of page_link.cpp.
#pragma once

#include "platform/web/page_visibility.h"
#include "platform/web/shared_display.h"
#include "platform/web/shared_input.h"

SharedDisplay& PageDisplay();
SharedInput& PageInput();
PageVisibility& PageShown();
