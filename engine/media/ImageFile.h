#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/graphics/ImageData.h"

namespace Velmor::Engine {

// Images through stb: PNG, JPEG, TGA, BMP in; PNG out (screenshots, bug reports).
class ImageFile {
public:
    // Larger images are refused before they are decoded.
    static constexpr int MaxSide = 8192;

    // Nothing, with the reason in error, for a missing, broken or oversized file.
    static std::optional<ImageData> Load(const std::filesystem::path& file, std::string& error);
    static std::optional<ImageData> LoadBytes(std::span<const std::uint8_t> bytes, std::string& error);
    // Written to a temporary name and renamed, so a reader never sees half a file; false with the reason.
    static bool WritePng(const std::filesystem::path& file, const ImageData& image, std::string& error);
};

}  // namespace Velmor::Engine
