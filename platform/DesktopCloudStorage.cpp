/*
 * An upload does its file work on the calling thread: make the folder, copy under a partial name,
 * rename to the final one. One error code runs through these steps, so the first failure skips the
 * rest. Whatever the outcome, the callback is posted to the main-thread queue and not called from
 * here.
 */
#include "platform/DesktopCloudStorage.h"

#include <system_error>
#include <utility>

#include "engine/Logger.h"
#include "engine/MainThreadQueue.h"

namespace Velmor::Platform {

DesktopCloudStorage::DesktopCloudStorage(std::filesystem::path writableFolder, Engine::MainThreadQueue& queue)
    : root(std::move(writableFolder) / FolderName), mainThread(queue) {}

void DesktopCloudStorage::UploadFile(const std::filesystem::path& file, const std::string& folder,
                                     Done done) {
    const std::filesystem::path target = root / folder / file.filename();
    // Copied under a temporary name first: a copy cut short never looks like an upload.
    std::filesystem::path partial = target;
    // Appends to the whole name, so "a.bin" becomes "a.bin.part" in the same folder and the rename
    // stays within one directory.
    partial += ".part";
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (!error) {
        std::filesystem::copy_file(file, partial, std::filesystem::copy_options::overwrite_existing, error);
    }
    if (!error) {
        std::filesystem::rename(partial, target, error);
    }
    const bool failed = static_cast<bool>(error);
    if (failed) {
        Engine::Logger::Error("Upload of " + file.string() + " to " + target.string() +
                              " failed: " + error.message());
        // A separate error code keeps a failed cleanup from throwing; the result to report is
        // already fixed in `failed`.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
    } else {
        Engine::Logger::Log("Uploaded " + file.string() + " to " + target.string());
    }
    mainThread.Post([done = std::move(done), failed] { done(failed); });
}

}  // namespace Velmor::Platform
