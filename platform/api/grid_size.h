// The grid the console draws, in one place: the console's screen buffers,
// the scripts' WIDTH and HEIGHT, a new screen buffer of the stand-ins, the
// picture before any is shown, and the page's grid (the web build writes
// it into gridhost-constants.js).
#pragma once

constexpr int kGridColumns = 80;
constexpr int kGridRows = 25;
