// Random bytes as the player-prefs file a run finds in the writable folder: loaded, every key it
// holds read as each kind, then changed and written back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"

namespace {

// Made on first use and kept for the process. The process id in the name keeps fuzzers running in
// parallel from overwriting each other's files.
std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        auto made =
            std::filesystem::temp_directory_path() / ("velmor-fuzz-prefs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = Folder() / "prefs.json";
    // Clears what an earlier input may have left; removing a file that is not there is no error.
    std::filesystem::remove(Folder() / "prefs.json.bad");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // PlayerPrefs opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::vector<std::string> keys{"Name", "Level", ""};
    // Exceptions are off: malformed text gives a discarded value, which is not an object, and only
    // the fixed keys are tried.
    const auto parsed = nlohmann::json::parse(data, data + size, nullptr, false);
    if (parsed.is_object()) {
        for (const auto& [key, value] : parsed.items()) {
            keys.push_back(key);
        }
    }
    Velmor::Engine::PlayerPrefs prefs(file);
    for (const std::string& key : keys) {
        (void)prefs.GetInt(key, -1);
        (void)prefs.GetFloat(key, -1.0f);
        (void)prefs.GetString(key, "none");
        (void)prefs.HasKey(key);
    }
    prefs.SetString("Name", "fuzz");
    // The list is never empty, so back() is valid. For {"A":1,"B":2} this deletes "B"; if the last
    // key is "Name", it removes the value just set.
    prefs.DeleteKey(keys.back());
    prefs.Save();
    return 0;
}
