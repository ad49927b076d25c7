/*
 * Turns a resource name into a file under the root and reads it whole as bytes. Locate checks the
 * name and tries the extensions; LoadText builds on it and logs only when a located file cannot be
 * opened.
 */
#include "engine/Resources.h"

#include <fstream>
#include <sstream>

#include "engine/Logger.h"

namespace Velmor::Engine {

std::optional<std::filesystem::path> Resources::Locate(std::string_view name) const {
    std::filesystem::path relative{std::string(name)};
    // Resource names come from content; they must never leave the resources root.
    if (name.empty() || relative.is_absolute()) {
        return std::nullopt;
    }
    // Any ".." part is refused, even in "a/../b", which would stay inside the root.
    for (const auto& part : relative) {
        if (part == "..") {
            Logger::Warning("Resource name leaves the resources folder: " + std::string(name));
            return std::nullopt;
        }
    }
    // The order decides ties: with both config.txt and config.json present, "config" gives the
    // .txt. The empty entry comes first, so a name already carrying its extension matches as
    // written.
    for (const char* extension : {"", ".txt", ".ini", ".json", ".bytes", ".csv"}) {
        auto candidate = root / relative;
        candidate += extension;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
    auto path = Locate(name);
    if (!path) {
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        Logger::Error("Cannot read resource " + path->string());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace Velmor::Engine
