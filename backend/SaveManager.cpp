#include "backend/SaveManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_generators.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "backend/AppServices.h"
#include "backend/SaveGame.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "engine/Host.h"
#include "engine/Logger.h"
#include "engine/PlayerPrefs.h"

namespace Velmor {
namespace {

struct State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::unique_ptr<SaveGame> current;
    std::optional<std::string> installationId;
    std::optional<std::filesystem::path> saveGamePath;
    std::vector<std::uint8_t> saveBuffer = std::vector<std::uint8_t>(SaveManager::SaveBufferSize, 0);
    Serialization::Serializer serializer{saveBuffer};
    Serialization::KeyBasedSerializer keyBasedSerializer{serializer};
    CallbackList onSaveError;
};

// Made on first use; the serializers point into the buffer, so the state never moves.
std::unique_ptr<State>& SavesSlot() {
    static std::unique_ptr<State> state;
    return state;
}

State& Saves() {
    auto& state = SavesSlot();
    if (!state) {
        state = std::make_unique<State>();
    }
    return *state;
}

Engine::Host& RequireHost() {
    Engine::Host* host = Engine::Host::Current();
    if (host == nullptr) {
        throw std::logic_error("The save game needs the engine host (its prefs and data folder)");
    }
    return *host;
}

// The installation id names the save file, so only the text form of a GUID is taken from the prefs.
bool IsGuidText(const std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : std::isxdigit(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
    }
    return true;
}

// The header keeps the whole part of the play time; one out of the int32 range saturates.
std::int32_t TruncatedPlayTime(float playTime) {
    if (std::isnan(playTime)) {
        return 0;
    }
    const float limit = 2147483648.0f;
    if (playTime >= limit) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (playTime <= -limit) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(playTime);
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

std::string Describe(const std::filesystem::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

// Writes the file whole; only a complete copy is ever renamed over a save, so a crash or a kill of
// the app mid-save leaves the old file or the new one, never half of one. It is not flushed to the
// disk: saves run on the main thread between frames. Owner-only: the account copy holds the token.
// The file is `bytes` extended with zeros to `fileSize`: the zeros after the save game's block are
// not written out, which halves the cost of a save for the same bytes on the disk.
bool WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::size_t fileSize, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Describe(path, errno);
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = Describe(path, n < 0 ? errno : EIO);
            ::close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (fileSize > bytes.size() && ::ftruncate(fd, static_cast<off_t>(fileSize)) != 0) {
        error = Describe(path, errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = Describe(path, errno);
        return false;
    }
    return true;
}

void SetAside(const std::filesystem::path& path) {
    std::error_code code;
    if (!std::filesystem::exists(path, code)) {
        return;
    }
    const auto aside = WithSuffix(path, ".bad");
    std::filesystem::rename(path, aside, code);
    if (code) {
        Engine::Logger::Error("Cannot keep the damaged save file " + path.string() +
                              " aside: " + code.message());
    }
}

void SaveFailed(const std::string& what) {
    Engine::Logger::Error("Saving the game failed: " + what);
    Saves().onSaveError.Invoke();
}

}  // namespace

SaveGame& SaveManager::Current() {
    State& state = Saves();
    if (!state.current) {
        state.current = LoadLocal();
    }
    return *state.current;
}

void SaveManager::SetCurrent(std::unique_ptr<SaveGame> saveGame) {
    if (!saveGame) {
        throw std::invalid_argument("SaveManager::SetCurrent needs a save game");
    }
    Saves().current = std::move(saveGame);
    Save(false);
}

void SaveManager::Save(bool remoteSave) {
    SaveGame& game = Current();
    State& state = Saves();
    Serialization::Serializer& writer = state.serializer;
    writer.Offset = 0;
    try {
        writer.AddInt(SaveGame::CURRENT_VERSION);
        writer.AddInt(TruncatedPlayTime(game.PlayTime));
        state.keyBasedSerializer.Start();
        game.Serialize(state.keyBasedSerializer);
        state.keyBasedSerializer.Finish();
    } catch (const Serialization::SerializationError& error) {
        SaveFailed("the save game does not fit its " + std::to_string(SaveBufferSize) + "-byte buffer (" +
                   error.what() + ")");
        return;
    }
    // Nothing of an earlier, longer save (an old token) stays behind the block.
    std::fill(state.saveBuffer.begin() + writer.Size(), state.saveBuffer.end(), std::uint8_t{0});
    // A complete save goes to the cloud even when the disk refused it: the cloud copy then keeps the
    // progress, and the longer play time wins it back on a later start.
    SaveLocal(state.saveBuffer, static_cast<std::size_t>(writer.Size()));
    IGameServices& services = AppServices::GameServices();
    if (remoteSave && services.Initialized()) {
        services.Save(state.saveBuffer, SaveGamePath().string(), game.PlayTime);
    }
}

void SaveManager::SaveLocal(std::span<const std::uint8_t> buffer, std::size_t used) {
    const std::filesystem::path& main = SaveGamePath();
    const std::filesystem::path backup = SaveGamePathBackup();
    const auto mainTemporary = WithSuffix(main, ".tmp");
    const auto backupTemporary = WithSuffix(backup, ".tmp");
    std::error_code ignored;
    std::string error;
    // Both copies are complete on the disk before either name changes.
    const auto block = buffer.first(used);
    if (!WriteWholeFile(mainTemporary, block, buffer.size(), error) ||
        !WriteWholeFile(backupTemporary, block, buffer.size(), error)) {
        std::filesystem::remove(mainTemporary, ignored);
        std::filesystem::remove(backupTemporary, ignored);
        SaveFailed(error);
        return;
    }
    std::error_code code;
    std::filesystem::rename(mainTemporary, main, code);
    if (code) {
        std::filesystem::remove(mainTemporary, ignored);
        std::filesystem::remove(backupTemporary, ignored);
        SaveFailed(main.string() + ": " + code.message());
        return;
    }
    std::filesystem::rename(backupTemporary, backup, code);
    if (code) {
        std::filesystem::remove(backupTemporary, ignored);
        SaveFailed(backup.string() + ": " + code.message());
        return;
    }
}

std::unique_ptr<SaveGame> SaveManager::LoadLocal() {
    const std::filesystem::path& main = SaveGamePath();
    std::error_code code;
    if (!std::filesystem::exists(main, code)) {
        return SaveGame::Default();
    }
    bool error = false;
    std::string why;
    auto game = SaveGame::FromFile(main, error, &why);
    if (!error) {
        return game;
    }
    Engine::Logger::Warning("The save file " + main.string() + " is unreadable (" + why +
                            "); reading the backup");
    const std::filesystem::path backup = SaveGamePathBackup();
    game = SaveGame::FromFile(backup, error, &why);
    if (!error) {
        return game;
    }
    // Starting over must not overwrite what might still be recovered by hand.
    Engine::Logger::Error(
        "The save backup " + backup.string() + " is unreadable too (" + why +
        "); starting from the defaults, both files kept with \".bad\" added to their names");
    SetAside(main);
    SetAside(backup);
    return SaveGame::Default();
}

void SaveManager::ClearSaveGame() {
    std::error_code code;
    std::filesystem::remove(SaveGamePath(), code);
    if (code) {
        Engine::Logger::Error("Cannot delete the save file " + SaveGamePath().string() + ": " +
                              code.message());
    }
    Saves().current.reset();
}

const std::string& SaveManager::InstallationId() {
    State& state = Saves();
    if (!state.installationId) {
        Engine::PlayerPrefs& prefs = RequireHost().Prefs();
        const std::string key(INSTALLATION_ID_KEY);
        std::string id = prefs.GetString(key, "");
        if (!IsGuidText(id)) {
            if (!id.empty()) {
                Engine::Logger::Error(
                    "The installation id in the player prefs is not an id; making a new one");
            }
            id = boost::uuids::to_string(boost::uuids::random_generator()());
            prefs.SetString(key, id);
            // The id names the save file: it must be on the disk before anything is saved under it.
            if (!prefs.Save()) {
                Engine::Logger::Error("The new installation id could not be written to the player prefs");
            }
        }
        state.installationId = std::move(id);
    }
    return *state.installationId;
}

const std::filesystem::path& SaveManager::SaveGamePath() {
    State& state = Saves();
    if (!state.saveGamePath) {
        state.saveGamePath = RequireHost().WritableFolder() / ("savegame-" + InstallationId());
    }
    return *state.saveGamePath;
}

std::filesystem::path SaveManager::SaveGamePathBackup() {
    return WithSuffix(SaveGamePath(), "-backup");
}

std::string SaveManager::SaveGameKey() {
    return "SaveGame-" + InstallationId();
}

CallbackList& SaveManager::OnSaveError() {
    return Saves().onSaveError;
}

void SaveManager::ResetForTests() {
    SavesSlot().reset();
}

}  // namespace Velmor
