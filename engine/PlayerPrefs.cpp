/*
 * Holds the preferences as a JSON object in memory, loaded once by the constructor and written
 * back whole after a change. The setters and deletes go through Changed, which marks the store
 * dirty and calls Save; Save clears the mark only once the file has been replaced. There is no
 * lock here, so callers on several threads must take turns.
 */
#include "engine/PlayerPrefs.h"

#include <fstream>
#include <sstream>

#include "engine/FileReplace.h"
#include "engine/Logger.h"

namespace Velmor::Engine {

PlayerPrefs::PlayerPrefs(std::filesystem::path file) : file(std::move(file)) {
    std::ifstream in(this->file, std::ios::binary);
    // A file that cannot be opened, as on a first run, leaves the store empty without logging.
    if (!in) {
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value. That fails is_object,
    // as does valid JSON of another kind such as an array, so both take the unreadable path.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_object()) {
        values = std::move(parsed);
        return;
    }
    // Keep the unreadable file for inspection instead of overwriting it on the next save.
    Logger::Error("Player prefs " + this->file.string() + " are unreadable; starting empty");
    std::error_code error;
    // The error_code overload does not throw when the rename fails, so construction goes on with
    // an empty store.
    std::filesystem::rename(this->file, this->file.string() + ".bad", error);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = values.find(key);
    // A value of another type counts as missing: a stored 2.5 gives the default here, while
    // GetFloat accepts a stored integer 3 and returns 3.0.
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
    Changed();
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    values[key] = value;
    Changed();
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    values[key] = value;
    Changed();
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    // erase returns how many keys went, so deleting an absent key does not touch the disk.
    if (values.erase(key) > 0) {
        Changed();
    }
}

void PlayerPrefs::DeleteAll() {
    values = nlohmann::json::object();
    Changed();
}

void PlayerPrefs::Changed() {
    // Set before saving, so a failed write leaves the mark for a later Save to act on.
    dirty = true;
    Save();
}

bool PlayerPrefs::Save() {
    if (!dirty) {
        return true;
    }
    try {
        std::string text;
        try {
            text = values.dump(1);
        } catch (const nlohmann::json::type_error&) {
            // Text that is not UTF-8 cannot be stored as it is; keep the rest of the store.
            Logger::Warning(
                "Player prefs hold text that is not UTF-8; it is stored with replacement characters");
            // Only the written text gets the replacement characters; the values in memory keep
            // their original bytes until the file is loaded again.
            text = values.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        std::string error;
        if (!ReplaceFile(file, text, error)) {
            Logger::Error("Cannot save player prefs: " + error);
            return false;
        }
    } catch (const std::exception& error) {
        Logger::Error(std::string("Cannot save player prefs: ") + error.what());
        return false;
    }
    dirty = false;
    return true;
}

}  // namespace Velmor::Engine
