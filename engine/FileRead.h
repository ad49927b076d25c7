#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Velmor::Engine {

// The whole of `file`, refused before anything is read when it holds more than `maxBytes`: a file
// from outside never makes the reader allocate what its size claims. On failure `error` says why.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& file,
                                                       std::uintmax_t maxBytes, std::string& error);

}  // namespace Velmor::Engine
