#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Velmor::Engine {

// Writes the bytes to a temporary file beside `file`, flushes them to the disk and renames the
// temporary over `file`: a crash at any moment leaves either the old file or the new one, whole.
// On failure `error` says why and `file` is untouched.
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace Velmor::Engine
