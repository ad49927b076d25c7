#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/Color.h"

namespace Velmor::Engine {

// An 8-bit RGBA image, rows from the top down.
struct ImageData {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;

    ImageData() = default;
    ImageData(int width, int height, Color fill = Color::Clear());

    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool Valid() const {
        return Width > 0 && Height > 0 &&
               Pixels.size() == static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4;
    }
    // Nothing outside the image.
    void SetPixel(int x, int y, Color color);
    // The four bytes at (x, y); x and y must be inside.
    std::uint32_t PixelRgba(int x, int y) const;
    const std::uint8_t* Row(int y) const { return Pixels.data() + static_cast<std::size_t>(y) * Width * 4; }
};

}  // namespace Velmor::Engine
