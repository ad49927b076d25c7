/*
 * Runs uploads against a storage that copies files into a local folder. The outcome goes through
 * the main-thread queue, so a callback runs when the test drains it and not during UploadFile.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/MainThreadQueue.h"
#include "platform/DesktopCloudStorage.h"

using namespace Velmor;
namespace fs = std::filesystem;

namespace {

class DesktopCloudStorageTest : public ::testing::Test {
protected:
    DesktopCloudStorageTest() {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~DesktopCloudStorageTest() override { fs::remove_all(root); }

    // Declared ahead of the queue and the storage, because members are built in this order and the
    // storage takes both.
    const fs::path root = fs::temp_directory_path() / ("velmor-uploads-" + std::to_string(::getpid()));
    Engine::MainThreadQueue queue;
    Platform::DesktopCloudStorage storage{root / "Data", queue};
    // Empty means that no callback has run yet, which a plain bool could not tell from success.
    std::optional<bool> failed;
};

TEST_F(DesktopCloudStorageTest, CopiesTheFileIntoTheUploadsFolderAndReportsOnALaterFrame) {
    std::ofstream(root / "replay.proto") << "bytes";
    storage.UploadFile(root / "replay.proto", "replays3/device", [this](bool f) { failed = f; });
    EXPECT_FALSE(failed.has_value()) << "never inside the call";
    queue.Drain();
    // An empty optional does not equal false, so this also fails if the callback never ran.
    ASSERT_EQ(failed, false);
    const fs::path copy = root / "Data" / "uploads" / "replays3" / "device" / "replay.proto";
    std::ifstream in(copy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes");
    EXPECT_TRUE(fs::exists(root / "replay.proto")) << "the caller decides what becomes of its file";
}

TEST_F(DesktopCloudStorageTest, AFileThatCannotBeCopiedReportsAFailureAndLeavesNothing) {
    storage.UploadFile(root / "missing.proto", "replays3/device", [this](bool f) { failed = f; });
    queue.Drain();
    ASSERT_EQ(failed, true);
    // The target folder is created even when the copy fails; is_empty would throw if it were
    // absent.
    EXPECT_TRUE(fs::is_empty(root / "Data" / "uploads" / "replays3" / "device"));
}

}  // namespace
