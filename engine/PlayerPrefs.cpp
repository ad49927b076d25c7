#include "engine/PlayerPrefs.h"

#include <fstream>
#include <sstream>

#include "engine/Logger.h"

namespace Velmor::Engine {

PlayerPrefs::PlayerPrefs(std::filesystem::path file) : file(std::move(file)) {
    std::ifstream in(this->file, std::ios::binary);
    if (!in) {
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_object()) {
        values = std::move(parsed);
        return;
    }
    // Keep the unreadable file for inspection instead of overwriting it on the next save.
    Logger::Error("Player prefs " + this->file.string() + " are unreadable; starting empty");
    std::error_code error;
    std::filesystem::rename(this->file, this->file.string() + ".bad", error);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = values.find(key);
    return it != values.end() && it->is_number_integer() ? it->get<int>() : defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values.find(key);
    return it != values.end() && it->is_number() ? it->get<float>() : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values.find(key);
    return it != values.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    values[key] = value;
    dirty = true;
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    values[key] = value;
    dirty = true;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    values[key] = value;
    dirty = true;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    dirty |= values.erase(key) > 0;
}

void PlayerPrefs::DeleteAll() {
    values = nlohmann::json::object();
    dirty = true;
}

bool PlayerPrefs::Save() {
    if (!dirty) {
        return true;
    }
    auto temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << values.dump(1);
        out.flush();
        if (!out) {
            Logger::Error("Cannot write player prefs " + temporary.string());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        Logger::Error("Cannot replace player prefs " + file.string() + ": " + error.message());
        return false;
    }
    dirty = false;
    return true;
}

}  // namespace Velmor::Engine
