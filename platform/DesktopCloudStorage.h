#pragma once

#include <filesystem>
#include <string>

#include "platform/CloudStorage.h"

namespace Velmor::Engine {
class MainThreadQueue;
}

namespace Velmor::Platform {

// The cloud storage on a desktop: an upload is a copy into a local folder ("uploads" under the
// writable data folder), where a developer can look at what the app would have sent. The report
// comes on a later frame through the main-thread queue, as a real upload's does.
class DesktopCloudStorage : public CloudStorage {
public:
    static constexpr const char* FolderName = "uploads";

    // The queue must outlive the storage.
    DesktopCloudStorage(std::filesystem::path writableFolder, Engine::MainThreadQueue& mainThread);

    void UploadFile(const std::filesystem::path& file, const std::string& folder, Done done) override;

    const std::filesystem::path& Root() const { return root; }

private:
    std::filesystem::path root;
    Engine::MainThreadQueue& mainThread;
};

}  // namespace Velmor::Platform
