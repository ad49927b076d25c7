#pragma once

#include <filesystem>
#include <string>

namespace Velmor::Engine {

// This device's unique identifier for the app: 32 lower-case hexadecimal digits, drawn at random
// the first time it is asked for and kept in its own file beside the player prefs, so clearing
// the prefs leaves it as it was. It is written through before it is handed out.
class DeviceIdentifier {
public:
    explicit DeviceIdentifier(std::filesystem::path file) : file(std::move(file)) {}

    const std::string& Value();

private:
    std::filesystem::path file;
    std::string value;
};

}  // namespace Velmor::Engine
