// The grid the console draws, as the platform side knows it: the size of a
// new screen buffer, and of the picture before any is shown.
#pragma once

constexpr int kGridColumns = 80;
constexpr int kGridRows = 25;
