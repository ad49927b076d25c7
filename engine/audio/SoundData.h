#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Velmor::Engine {

// A decoded sound: 16-bit samples, channels interleaved.
struct SoundData {
    int Channels = 1;
    int SampleRate = 44100;
    std::vector<std::int16_t> Samples;

    std::size_t Frames() const {
        return Channels > 0 ? Samples.size() / static_cast<std::size_t>(Channels) : 0;
    }
    double DurationSeconds() const {
        return SampleRate > 0 ? static_cast<double>(Frames()) / static_cast<double>(SampleRate) : 0.0;
    }
};

// A sound read piece by piece (music), so a long track never sits decoded in memory.
class ISoundStream {
public:
    virtual ~ISoundStream() = default;
    virtual int Channels() const = 0;
    virtual int SampleRate() const = 0;
    // Frames in the whole stream; -1 when unknown.
    virtual std::int64_t TotalFrames() const = 0;
    // Fills up to buffer.size() / Channels() frames; 0 at the end or on a read error.
    virtual std::size_t Read(std::span<std::int16_t> buffer) = 0;
    virtual bool Rewind() = 0;
};

}  // namespace Velmor::Engine
