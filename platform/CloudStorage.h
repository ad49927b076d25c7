#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace Velmor::Platform {

// The app's cloud file storage (replays go there).
class CloudStorage {
public:
    // True when the upload could not start, faulted or was cancelled.
    using Done = std::function<void(bool failed)>;

    virtual ~CloudStorage() = default;

    // Uploads the local file to the storage's root + folder + "/" + the file's name and calls
    // `done` on the main thread once it has finished; when it cannot start (the service not
    // ready, no local-area network) it calls back at once, on the caller's thread, with true.
    // Never throws to the caller.
    virtual void UploadFile(const std::filesystem::path& file, const std::string& folder, Done done) = 0;
};

}  // namespace Velmor::Platform
