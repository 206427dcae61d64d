/*
 * Holds the one instance of each block of memory shared with the page: C++ code reaches it by
 * reference, the page by address through the exported C functions.
 */
#include "platform/web/page_link.h"

#include <emscripten/emscripten.h>

namespace {

SharedDisplay display;
SharedInput input;
PageVisibility visibility;

}  // namespace

SharedDisplay& PageDisplay() {
    return display;
}

SharedInput& PageInput() {
    return input;
}

PageVisibility& PageShown() {
    return visibility;
}

// Called by the page's thread, which shares the program's memory.
extern "C" EMSCRIPTEN_KEEPALIVE SharedDisplay* gridhost_display() {
    return &display;
}

extern "C" EMSCRIPTEN_KEEPALIVE SharedInput* gridhost_input() {
    return &input;
}

extern "C" EMSCRIPTEN_KEEPALIVE PageVisibility* gridhost_visibility() {
    return &visibility;
}
