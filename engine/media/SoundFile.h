#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/audio/SoundData.h"

namespace Velmor::Engine {

// Sound files through libsndfile: WAV and Ogg Vorbis (and the other formats it reads), mono or stereo.
class SoundFile {
public:
    // Longer sounds are music: stream them instead.
    static constexpr double MaxDecodedSeconds = 600.0;

    // Nothing, with the reason in error, for a missing, broken or unsupported file.
    static std::optional<SoundData> Decode(const std::filesystem::path& file, std::string& error);
    static std::optional<SoundData> DecodeBytes(std::span<const std::uint8_t> bytes, std::string& error);
    // A stream that reads the file as it plays; null with the reason in error.
    static std::unique_ptr<ISoundStream> OpenStream(const std::filesystem::path& file, std::string& error);
};

}  // namespace Velmor::Engine
