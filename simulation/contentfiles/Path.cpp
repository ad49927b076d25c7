/*
 * Picks the content root from the environment; callers append names directly, so it must end with
 * '/'.
 */
#include "simulation/contentfiles/Path.h"

#include <cstdlib>

namespace Velmor {

std::string Path::ResourcesPath() {
    const char* value = std::getenv("RESOURCES_PATH");
    if (value != nullptr && *value != '\0') {
        return value;
    }
    return "Assets/Multiplayer/Resources/";
}

}  // namespace Velmor
