/*
 * Reads a file in one go, after checking its size against the limit; a file of exactly the limit
 * is accepted.
 */
#include "engine/FileRead.h"

#include <fstream>

namespace Velmor::Engine {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& file,
                                                       std::uintmax_t maxBytes, std::string& error) {
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code) {
        error = "cannot read " + file.string() + ": " + code.message();
        return std::nullopt;
    }
    if (size > maxBytes) {
        error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Also catches a file that could not be opened or that shrank since it was measured. An empty
    // file reads zero bytes and gives an empty vector, not a failure.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace Velmor::Engine
