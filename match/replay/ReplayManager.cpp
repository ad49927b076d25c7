/*
 * Moves recorded matches between memory, local files and cloud storage. Saving hands a shared
 * constant replay to a job that encodes and writes it, while loading runs on the caller's thread.
 * A coroutine started with the scene wakes at intervals and tries one upload, and a flag holds off
 * the next until the storage has called back. Saving and uploading meet only in the folder: a pass
 * finds finished files by listing it, not by word from the job.
 */
#include "match/replay/ReplayManager.h"

#include <google/protobuf/stubs/common.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "core/Log.h"
#include "engine/Host.h"
#include "match/replay/ReplayFile.h"
#include "match/replay/ReplayFolder.h"
#include "platform/DesktopCloudStorage.h"
#include "records/BattleData.h"
#include "records/RecordError.h"
#include "runtime/JobRunner.h"

namespace Velmor::Gameplay {

namespace {

namespace fs = std::filesystem;

// The writer reads the cannons' attack chains, which the records build on first read: built here
// on the main thread, the job thread only reads them.
void BuildChains(const std::shared_ptr<const BattleData>& battle) {
    if (battle == nullptr) {
        return;
    }
    for (const auto& user : {battle->UserData1, battle->UserData2}) {
        if (user && user->EquippedCannonData) {
            try {
                user->EquippedCannonData->RangedAttackChain();
            } catch (const RecordError&) {
                // No chain to build: the writer leaves it out.
            }
        }
    }
}

}  // namespace

void ReplayManager::RegisterProtoBufSubClasses() {
    static std::once_flag once;
    // Callers on other threads wait here until the first has finished. A library that does not
    // match the generated code's headers ends the process.
    std::call_once(once, [] {
        Log::Info("going to register protbuf headers");
        GOOGLE_PROTOBUF_VERIFY_VERSION;
    });
}

fs::path ReplayManager::ReplaysFolder(const fs::path& writableFolder) {
    return writableFolder / "Data" / "Replays";
}

void ReplayManager::SaveReplay(Replay replay) {
    Engine::Host* host = Engine::Host::Current();
    if (host == nullptr) {
        throw std::logic_error("ReplayManager::SaveReplay needs a running host for its folder");
    }
    SaveReplay(std::move(replay), ReplaysFolder(host->WritableFolder()));
}

void ReplayManager::SaveReplay(Replay replay, fs::path folder) {
    RegisterProtoBufSubClasses();
    Log::Info("saving repla to " + folder.string());
    // Must come before the move below, which empties the replay, and before the job is queued, so
    // that no chain is built on the job thread.
    BuildChains(replay.BattleData);
    // Shared, so copying the job's closure does not copy the recorded frames.
    auto owned = std::make_shared<const Replay>(std::move(replay));
    JobRunner::AddJob([owned, folder = std::move(folder)] {
        // The time is taken when the job runs, so the file is named after the writing, not after
        // the call to SaveReplay.
        const fs::path file =
            ReplayFolder(folder).Save(ReplayFile::Write(*owned), std::chrono::system_clock::now());
        Log::Info("saved replay " + file.string());
    });
}

Replay ReplayManager::LoadReplay(const fs::path& path, std::shared_ptr<const GameDataHolder> content) {
    RegisterProtoBufSubClasses();
    const auto refuse = [&path](const std::string& why) {
        throw ReplayFileError("cannot read the replay " + path.string() + ": " + why);
    };
    std::error_code error;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        refuse(error.message());
    }
    if (size > ReplayFile::MaxFileBytes) {
        refuse("it takes " + std::to_string(size) + " bytes, more than " +
               std::to_string(ReplayFile::MaxFileBytes));
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The file may change after its size was taken: a shorter one fails the read, a longer one
    // leaves a byte for peek. A file that could not be opened ends up here too.
    if (!in || in.peek() != std::ifstream::traits_type::eof()) {
        refuse("it could not be read whole");
    }
    try {
        return ReplayFile::Read(bytes, std::move(content));
    } catch (const ReplayFileError& damaged) {
        refuse(damaged.what());
    }
    // Not reached, since refuse throws whenever it is called; the compiler cannot tell that from
    // the lambda.
    return {};
}

void ReplayManager::OnSceneStart() {
    RegisterProtoBufSubClasses();
    // A storage set before the scene start is kept. The default is owned by ownStorage, and
    // Storage only points to it; it must be set before the loop starts, as UploadPass uses it
    // unchecked.
    if (Storage == nullptr) {
        ownStorage = std::make_unique<Platform::DesktopCloudStorage>(GetHost().WritableFolder(),
                                                                     GetHost().MainThread());
        Storage = ownStorage.get();
    }
    StartTask(UploadLoop());
}

Engine::Task ReplayManager::UploadLoop() {
    for (;;) {
        // The wait comes first, so the first pass runs one interval after the scene start.
        co_await Engine::WaitSeconds(UploadInterval);
        try {
            UploadPass();
        } catch (const std::exception& error) {
            // The folder went away or cannot be read; the next pass tries again.
            Log::Error(std::string("Replay upload pass failed: ") + error.what());
        }
    }
}

void ReplayManager::UploadPass() {
    // An empty BattleRunning would throw when called, so it is tested first.
    if ((BattleRunning && BattleRunning()) || uploading) {
        return;
    }
    const ReplayFolder folder(ReplaysFolder(GetHost().WritableFolder()));
    if (!folder.Exists()) {
        return;
    }
    folder.RemoveStaleParts(fs::file_time_type::clock::now());
    std::vector<fs::path> files = folder.List();
    Log::Info("files to upload " + std::to_string(files.size()) + " to firebase");
    if (files.empty()) {
        return;
    }
    // Cap deletes from the back and the upload takes the front: of 23 files the last three go and
    // the newest is sent.
    files = folder.Cap(std::move(files));
    // Set before the call, so a callback that runs at once is not overwritten afterwards.
    uploading = true;
    const fs::path file = files.front();
    // The file goes once uploaded, whether or not the manager is still there to hear it.
    Storage->UploadFile(
        file, StorageFolder + GetHost().DeviceUniqueIdentifier(),
        [this, life = LifeToken(), file](bool failed) {
            Log::Info(std::string("finished uploading ") + (failed ? "true" : "false"));
            // With the token expired the manager is gone and its members must not be touched; the
            // captured path still allows the deletion.
            if (!life.expired()) {
                uploading = false;
            }
            std::error_code error;
            // A failed upload leaves the file in place for a later pass to find.
            if (!failed && !fs::remove(file, error) && error) {
                Log::Warning("Cannot delete the uploaded replay " + file.string() + ": " + error.message());
            }
        });
}

}  // namespace Velmor::Gameplay
