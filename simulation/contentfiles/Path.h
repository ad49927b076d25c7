#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "simulation/content/GameDataHolder.h"

namespace Velmor {

// Where the content files lie. The root is read from RESOURCES_PATH on every call, so a
// test or tool can point it elsewhere.
class Path {
public:
    // RESOURCES_PATH when set and not empty, else "Assets/Multiplayer/Resources/" (relative
    // to the working folder).
    static std::string ResourcesPath();
    static std::string PlayerAction() { return ResourcesPath() + "Actions/"; }
    static std::string ColliderList() { return ResourcesPath() + "Colliders.json"; }
    static std::string Battle() { return ResourcesPath() + "Battle.json"; }
    static std::string GetBobotPath(std::string_view bobotName) {
        return ResourcesPath() + "Bobots/" + std::string(bobotName) + ".json";
    }
    static std::vector<std::string> Bobots() {
        return {GameDataHolder::BobotNames.begin(), GameDataHolder::BobotNames.end()};
    }
    // The replays folder below the app's persistent data folder.
    static std::string Replays(std::string_view persistentDataPath) {
        return std::string(persistentDataPath) + "/Data/Replays/";
    }
};

}  // namespace Velmor
