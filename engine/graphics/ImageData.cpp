/*
 * Fills, writes and reads an image stored as four bytes per pixel in r, g, b, a order, with pixel
 * (x, y) starting at byte (y * Width + x) * 4. Float colours pass through ToByte on the way in.
 */
#include "engine/graphics/ImageData.h"

#include <algorithm>
#include <cmath>

namespace Velmor::Engine {

namespace {

std::uint8_t ToByte(float value) {
    // Clamping comes first so the result fits a byte; rounding turns 0.5 into 128 rather than 127.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

ImageData::ImageData(int width, int height, Color fill)
    : Width(std::max(width, 0)), Height(std::max(height, 0)) {
    Pixels.resize(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4);
    for (std::size_t i = 0; i < Pixels.size(); i += 4) {
        Pixels[i] = ToByte(fill.r);
        Pixels[i + 1] = ToByte(fill.g);
        Pixels[i + 2] = ToByte(fill.b);
        Pixels[i + 3] = ToByte(fill.a);
    }
}

void ImageData::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) {
        return;
    }
    std::uint8_t* p = Pixels.data() + (static_cast<std::size_t>(y) * Width + x) * 4;
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

std::uint32_t ImageData::PixelRgba(int x, int y) const {
    const std::uint8_t* p = Pixels.data() + (static_cast<std::size_t>(y) * Width + x) * 4;
    // Red lands in the top byte, so opaque red reads as 0xFF0000FF.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace Velmor::Engine
