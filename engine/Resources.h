#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Velmor::Engine {

// Text resources by name under the read-only resources root. A name is a relative path without an
// extension ("config", "Bobots/Easy"); the first of the known extensions that exists is read.
class Resources {
public:
    explicit Resources(std::filesystem::path root) : root(std::move(root)) {}

    const std::filesystem::path& Root() const { return root; }
    std::optional<std::string> LoadText(std::string_view name) const;
    std::optional<std::filesystem::path> Locate(std::string_view name) const;

private:
    std::filesystem::path root;
};

}  // namespace Velmor::Engine
