#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "runtime/CallbackList.h"

namespace Velmor {

class SaveGame;

// Owner of the one current save game and of its file in the writable data folder, named by the
// installation id kept in the player prefs. Every save rewrites the whole fixed-size buffer, to a
// temporary file renamed over the save file and then the same way over the backup beside it.
// Main thread only: the buffer is shared by every save.
class SaveManager {
public:
    static constexpr std::size_t SaveBufferSize = 409'600;
    static constexpr std::string_view INSTALLATION_ID_KEY = "";

    // Loaded from the files on first use.
    static SaveGame& Current();
    // Replaces the current save game and saves it at once, without the cloud hand-off.
    static void SetCurrent(std::unique_ptr<SaveGame> saveGame);
    // Writes the file and the backup; with remoteSave, also hands the buffer to the game service's
    // cloud save. A failed write is logged and raises OnSaveError with both files left as they were;
    // a game that does not fit the buffer does too, before any file is touched and without the cloud
    // hand-off. A record that cannot be written throws to the caller, before any file is touched.
    static void Save(bool remoteSave);
    // Deletes the save file (the backup stays) and forgets the current save game: the next use
    // starts from the defaults.
    static void ClearSaveGame();

    static const std::string& InstallationId();
    static const std::filesystem::path& SaveGamePath();
    static std::filesystem::path SaveGamePathBackup();
    static std::string SaveGameKey();
    static CallbackList& OnSaveError();

    // Forgets every cached value, the current save game and the subscribers.
    static void ResetForTests();

private:
    static std::unique_ptr<SaveGame> LoadLocal();
    // Writes the whole buffer; the bytes past `used` are zeros.
    static void SaveLocal(std::span<const std::uint8_t> buffer, std::size_t used);
};

}  // namespace Velmor
