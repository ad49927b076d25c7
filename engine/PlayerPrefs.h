#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace Velmor::Engine {

// The player-preference store: one JSON object in the writable folder. Every change is written
// through at once (to a temporary file renamed over the old one), so a value that names a file,
// such as the installation id, survives a crash or a killed process the moment it is set.
class PlayerPrefs {
public:
    explicit PlayerPrefs(std::filesystem::path file);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    // Each writes the store at once; a failed write is logged and tried again by the next change,
    // Save() or the host's shutdown.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values.contains(key); }
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes what a failed write left unsaved; true when nothing is left. Never throws.
    bool Save();

private:
    void Changed();

    std::filesystem::path file;
    nlohmann::json values = nlohmann::json::object();
    bool dirty = false;
};

}  // namespace Velmor::Engine
