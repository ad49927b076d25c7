#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/Task.h"
#include "match/replay/Replay.h"
#include "runtime/SceneSingleton.h"

namespace Velmor {
class GameDataHolder;
}

namespace Velmor::Platform {
class CloudStorage;
}

namespace Velmor::Gameplay {

// Keeps the replays of finished battles: writes them to files on the job runner, reads files
// back, and every 10 s of game time while no battle runs uploads the newest saved file to the
// cloud storage, deleting it once uploaded and keeping at most 20 on the device.
class ReplayManager : public SceneSingleton<ReplayManager> {
public:
    // Scaled seconds: the loop stands while the game is paused.
    static constexpr double UploadInterval = 10.0;
    // Followed by the device's unique identifier.
    static constexpr const char* StorageFolder = "replays3/";

    // Whether a battle runs that has not ended; none: no battle. The battle scene sets it.
    std::function<bool()> BattleRunning;
    // Where replays are uploaded; none by the scene start: the desktop stand-in of the host.
    Platform::CloudStorage* Storage = nullptr;

    // Once per process, before a replay is written or read; later calls do nothing. The part
    // kinds are nested messages of the schema, so there is nothing to register beyond making
    // sure the library is the one the schema was compiled for.
    static void RegisterProtoBufSubClasses();
    // Queues the writing of a replay file on the job runner and returns at once; the job owns
    // its copy. Into the replays folder of the running host, or into `folder`.
    static void SaveReplay(Replay replay);
    static void SaveReplay(Replay replay, std::filesystem::path folder);
    // Throws ReplayFileError with the reason for a file that cannot be read, is damaged, too
    // large or no replay. The battle record gets `content`, which the file does not keep.
    static Replay LoadReplay(const std::filesystem::path& path,
                             std::shared_ptr<const GameDataHolder> content = nullptr);

    // The writable data folder's "Data/Replays".
    static std::filesystem::path ReplaysFolder(const std::filesystem::path& writableFolder);

    bool Uploading() const { return uploading; }

protected:
    void OnSceneStart() override;

private:
    Engine::Task UploadLoop();
    // One pass, when no battle runs and no upload is in progress.
    void UploadPass();

    bool uploading = false;
    std::unique_ptr<Platform::CloudStorage> ownStorage;
};

}  // namespace Velmor::Gameplay
