#include "platform/terminal/pictures.h"

#include <algorithm>

Picture::Picture(int width, int height)
    : cells(static_cast<std::size_t>(width) * height, CHAR_INFO{{L' '}, 0}),
      width(width),
      height(height) {}

Picture* Pictures::Create(int width, int height) {
    owned.push_back(std::make_unique<Picture>(width, height));
    return owned.back().get();
}

Picture* Pictures::Find(const void* handle) const {
    for (const std::unique_ptr<Picture>& picture : owned) {
        if (picture.get() == handle) {
            return picture.get();
        }
    }
    return nullptr;
}

void Pictures::Destroy(Picture* picture) {
    owned.erase(std::find_if(owned.begin(), owned.end(),
                             [picture](const std::unique_ptr<Picture>& p) { return p.get() == picture; }));
}
