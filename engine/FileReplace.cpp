/*
 * Replaces a file in strict order: write the temporary, fsync, close, rename. Each failing step
 * after creation removes the temporary and returns before the rename can touch the target.
 */
#include "engine/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Velmor::Engine {

namespace {

std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    auto temporary = file;
    // Staying in the target's folder keeps both names on one file system, which rename needs to
    // replace in a single step.
    temporary += ".tmp";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error = Reason("cannot create " + temporary.string());
        return false;
    }
    bool written = true;
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            written = false;
            break;
        }
        // A write may take only part: if 4 of 10 bytes went out, the loop goes on with the other
        // 6.
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    if (!written || ::fsync(descriptor) != 0) {
        // The reason is built before close and unlink, as either may overwrite errno.
        error = Reason("cannot write " + temporary.string());
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return false;
    }
    // Some file systems report a write error only at close, so the rename waits for it.
    if (::close(descriptor) != 0) {
        error = Reason("cannot write " + temporary.string());
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        error = Reason("cannot replace " + file.string());
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace Velmor::Engine
