#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmor::Gameplay {

struct Replay;

// The folder of saved replay files: "yyyy-MM-dd_HH-mm-ss.proto", named after the local time of
// the save, each written as a ".part" file and renamed once complete, so only complete files
// carry the ".proto" name.
class ReplayFolder {
public:
    // Complete files kept on the device.
    static constexpr std::size_t MaxKept = 20;
    // A ".part" file this old is a save cut short (a crash, a full disk), never to be finished.
    static constexpr std::chrono::hours StalePartAge{24};
    static constexpr const char* Extension = ".proto";
    static constexpr const char* PartExtension = ".part";

    explicit ReplayFolder(std::filesystem::path folder) : folder(std::move(folder)) {}

    const std::filesystem::path& Path() const { return folder; }
    bool Exists() const;

    // Writes the file's bytes under the name of `now` (local time), creating the folder when it
    // is missing. A second save of the same second takes "_2", "_3", ... rather than replacing
    // the first. Returns the complete file; throws std::runtime_error with the reason (a ".part"
    // file of a failed write is removed where it can be).
    std::filesystem::path Save(const std::string& bytes, std::chrono::system_clock::time_point now) const;

    // The complete replay files, newest first: by the time in their names, then their suffix;
    // files of other names come last.
    std::vector<std::filesystem::path> List() const;
    // Deletes the files listed past the first MaxKept; returns the rest. A file that cannot be
    // deleted is logged and left.
    std::vector<std::filesystem::path> Cap(std::vector<std::filesystem::path> newestFirst) const;
    // Deletes ".part" files last written more than StalePartAge before `now`.
    void RemoveStaleParts(std::filesystem::file_time_type now) const;

    // "yyyy-MM-dd_HH-mm-ss" of the local time.
    static std::string TimeStamp(std::chrono::system_clock::time_point time);

private:
    std::filesystem::path folder;
};

}  // namespace Velmor::Gameplay
