/*
 * Turns encoded image bytes into four-channel pixels held by an ImageData, and such pixels back
 * into a PNG file. Load reads the file and hands its bytes to LoadBytes, which checks the header
 * before decoding; WritePng encodes in memory first and only then touches the disk. When a call
 * fails, the reason is left in error.
 */
#include "engine/media/ImageFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <limits>
#include <vector>

#include "engine/FileRead.h"
#include "engine/FileReplace.h"

namespace Velmor::Engine {

std::optional<ImageData> ImageFile::LoadBytes(std::span<const std::uint8_t> bytes, std::string& error) {
    // stb takes the length as an int, so a longer span is refused before the cast below could
    // overflow.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "not an image";
        return std::nullopt;
    }
    const auto length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // This reads the header only, so the size limit is checked before memory for the pixels is
    // taken.
    if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
        error = std::string("not an image: ") + stbi_failure_reason();
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
        error = "the image is " + std::to_string(width) + "x" + std::to_string(height) + "; at most " +
                std::to_string(MaxSide) + " on a side is loaded";
        return std::nullopt;
    }
    // The 4 asks stb for RGBA whatever the file holds, while channels still reports the file's own
    // count. At the limit of 8192x8192 that is 256 MiB.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (pixels == nullptr) {
        error = std::string("the image cannot be decoded: ") + stbi_failure_reason();
        return std::nullopt;
    }
    ImageData image;
    image.Width = width;
    image.Height = height;
    image.Pixels.assign(pixels,
                        pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // The pixels are copied by now; stb's buffer has to go back through its own free.
    stbi_image_free(pixels);
    return image;
}

std::optional<ImageData> ImageFile::Load(const std::filesystem::path& file, std::string& error) {
    // A file this large is no image we load, whatever its header claims.
    const auto bytes = ReadFileBytes(file, 256u * 1024u * 1024u, error);
    if (!bytes) {
        return std::nullopt;
    }
    auto image = LoadBytes(*bytes, error);
    if (!image) {
        error = file.string() + ": " + error;
    }
    return image;
}

bool ImageFile::WritePng(const std::filesystem::path& file, const ImageData& image, std::string& error) {
    if (!image.Valid()) {
        error = "the image is empty";
        return false;
    }
    std::vector<std::uint8_t> encoded;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), begin, begin + size);
    };
    if (stbi_write_png_to_func(append, &encoded, image.Width, image.Height, 4, image.Pixels.data(),
                               image.Width * 4) == 0) {
        error = "the image cannot be encoded";
        return false;
    }
    return ReplaceFile(file, std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()),
                       error);
}

}  // namespace Velmor::Engine
