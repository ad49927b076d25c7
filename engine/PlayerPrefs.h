#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace Velmor::Engine {

// The player-preference store: one JSON object in the writable folder, written to a temporary file
// and renamed over the old one, so a crash mid-write never loses the previous prefs.
class PlayerPrefs {
public:
    explicit PlayerPrefs(std::filesystem::path file);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values.contains(key); }
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes when something changed; the host also saves on shutdown.
    bool Save();

private:
    std::filesystem::path file;
    nlohmann::json values = nlohmann::json::object();
    bool dirty = false;
};

}  // namespace Velmor::Engine
