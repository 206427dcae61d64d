// The screen buffers' pictures, held in memory and looked up by handle.
#pragma once

#include <memory>
#include <vector>

#include "platform/console_api.h"

// One screen buffer's picture.
struct Picture {
    Picture(int width, int height);
    std::vector<CHAR_INFO> cells;
    int width;
    int height;
};

class Pictures {
public:
    Picture* Create(int width, int height);
    // Null for a handle that is none of ours: a stray one is refused.
    Picture* Find(const void* handle) const;
    void Destroy(Picture* picture);

private:
    std::vector<std::unique_ptr<Picture>> owned;
};
