/*
 * Keeps a directory in which a file's extension alone tells a finished save from an unfinished
 * one. Save writes under a temporary name and renames at the end, List sorts the finished files by
 * a key parsed from their names, and Cap trims the tail of such a list, so it relies on List's
 * order. Nothing is remembered between calls: each one looks at the disk afresh, and the names,
 * not the file times, decide which save is newest.
 */
#include "match/replay/ReplayFolder.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "core/Log.h"

namespace Velmor::Gameplay {

namespace {

namespace fs = std::filesystem;

// Renames without replacing what is there; false when the name is taken.
bool RenameNew(const fs::path& from, const fs::path& to) {
    // The check for a taken name and the rename are one step here, so no other writer can slip in
    // between.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system that cannot refuse to replace: the saves come from one job thread, so the
        // name seen free stays free.
        if (fs::exists(to)) {
            return false;
        }
        // Plain rename would replace an existing file, hence the check before it. Its failure
        // throws filesystem_error, which is a std::runtime_error as well.
        fs::rename(from, to);
        return true;
    }
    throw std::runtime_error("cannot rename " + from.string() + " to " + to.string() + ": " +
                             std::strerror(errno));
}

// How a file's name sorts: time-stamped names by their time and suffix, others before them.
struct Key {
    bool Stamped = false;
    // Fixed width with the largest unit first, so comparing the text compares the times.
    std::string Stamp;
    // A name without a suffix counts as 1 and so sorts before "_2" of the same second.
    long Suffix = 1;
    std::string Name;

    bool operator<(const Key& other) const {
        // False sorts before true, which puts unstamped names lowest. The name comes last to
        // separate equal suffixes such as "_2" and "_02".
        return std::tie(Stamped, Stamp, Suffix, Name) <
               std::tie(other.Stamped, other.Stamp, other.Suffix, other.Name);
    }
};

// Every early return leaves Stamped false with only the name set, so a half-matching name sorts
// like a foreign one.
Key KeyOf(const fs::path& file) {
    Key key;
    key.Name = file.filename().string();
    const std::string stem = file.stem().string();
    constexpr std::size_t stampLength = 19;  // yyyy-MM-dd_HH-mm-ss
    if (stem.size() < stampLength) {
        return key;
    }
    const std::string stamp = stem.substr(0, stampLength);
    for (std::size_t i = 0; i < stampLength; ++i) {
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        const char expected = i == 10 ? '_' : '-';
        if (separator ? stamp[i] != expected : (stamp[i] < '0' || stamp[i] > '9')) {
            return key;
        }
    }
    const std::string rest = stem.substr(stampLength);
    if (!rest.empty()) {
        // An underscore and one to seven digits: "_12" gives 12, and the largest value, 9999999,
        // cannot overflow the stol below.
        if (rest.size() < 2 || rest.size() > 8 || rest[0] != '_' ||
            !std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return key;
        }
        key.Suffix = std::stol(rest.substr(1));
    }
    key.Stamped = true;
    key.Stamp = stamp;
    return key;
}

}  // namespace

bool ReplayFolder::Exists() const {
    std::error_code error;
    return fs::is_directory(folder, error);
}

std::string ReplayFolder::TimeStamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // Fills the caller's struct, not a static buffer shared between threads; saves run on a job
    // thread.
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

fs::path ReplayFolder::Save(const std::string& bytes, std::chrono::system_clock::time_point now) const {
    fs::create_directories(folder);
    const std::string stamp = TimeStamp(now);
    for (int n = 1;; ++n) {
        const fs::path file = folder / (stamp + (n == 1 ? "" : "_" + std::to_string(n)) + Extension);
        fs::path part = file;
        part += PartExtension;
        // The part name is checked too, because opening it with trunc would wipe another save's
        // unfinished bytes.
        if (fs::exists(file) || fs::exists(part)) {
            continue;
        }
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Closed by hand because the last buffered bytes may fail to reach the disk only now,
            // and the destructor would hide that.
            out.close();
            if (!out) {
                std::error_code ignored;
                fs::remove(part, ignored);
                throw std::runtime_error("cannot write " + part.string());
            }
        }
        if (RenameNew(part, file)) {
            return file;
        }
    }
}

std::vector<fs::path> ReplayFolder::List() const {
    std::vector<std::pair<Key, fs::path>> found;
    std::error_code error;
    // A missing folder gives an empty list. An entry whose type cannot be read is skipped, as
    // increment sets the error anew.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == Extension && it->is_regular_file(error)) {
            found.emplace_back(KeyOf(it->path()), it->path());
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    std::vector<fs::path> files;
    files.reserve(found.size());
    for (auto& [key, file] : found) {
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<fs::path> ReplayFolder::Cap(std::vector<fs::path> newestFirst) const {
    while (newestFirst.size() > MaxKept) {
        std::error_code error;
        // remove also returns false for a file already gone, but without an error, so that case is
        // not logged.
        if (!fs::remove(newestFirst.back(), error) && error) {
            Log::Warning("Cannot delete the replay " + newestFirst.back().string() + ": " + error.message());
        }
        // Dropped even when the deletion failed; otherwise the loop would never end.
        newestFirst.pop_back();
    }
    return newestFirst;
}

void ReplayFolder::RemoveStaleParts(fs::file_time_type now) const {
    // Collected first and deleted after the walk, so the directory does not change under the
    // iterator.
    std::vector<fs::path> stale;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code age;
        if (it->path().extension() == PartExtension) {
            const fs::file_time_type written = it->last_write_time(age);
            // A file whose age cannot be read is kept, and a younger one may belong to a save
            // still being written.
            if (!age && now - written > StalePartAge) {
                stale.push_back(it->path());
            }
        }
    }
    for (const fs::path& file : stale) {
        std::error_code removed;
        if (fs::remove(file, removed)) {
            Log::Info("Removed the unfinished replay " + file.string());
        }
    }
}

}  // namespace Velmor::Gameplay
