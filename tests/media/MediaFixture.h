/*
 * Helpers that find the media tests' files, read them whole and provide folders to write in.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Velmor::Engine::Testing {

// Without the variable, the tests have to be started from the source folder.
inline std::filesystem::path SourceDir() {
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    return source != nullptr ? std::filesystem::path(source) : std::filesystem::current_path();
}

inline std::filesystem::path Fixture(const std::string& name) {
    return SourceDir() / "tests" / "media" / "fixtures" / name;
}

inline std::filesystem::path ShippedFont() {
    return SourceDir() / "Assets" / "Fonts" / "DejaVuSans.ttf";
}

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder of this process, removed with the object.
struct ScratchFolder {
    // The process id keeps parallel runs apart. Two objects of one name in the same process would
    // share, and clear, one folder.
    explicit ScratchFolder(const std::string& name)
        : Path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(Path); }
    std::filesystem::path Path;
};

}  // namespace Velmor::Engine::Testing
