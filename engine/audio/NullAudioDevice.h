#pragma once

#include <map>
#include <vector>

#include "engine/audio/IAudioDevice.h"

namespace Velmor::Engine {

// Plays nothing, but keeps every source's timing: a sound of 0.5 s at pitch 1 is playing for 0.5 s of
// Update time after its delay, then stops unless it loops. Used headless and when no sound card exists.
class NullAudioDevice final : public IAudioDevice {
public:
    NullAudioDevice() = default;
    ~NullAudioDevice() override;
    NullAudioDevice(const NullAudioDevice&) = delete;
    NullAudioDevice& operator=(const NullAudioDevice&) = delete;

    SoundHandle CreateSound(const SoundData& sound) override;
    void DestroySound(SoundHandle sound) override;
    std::unique_ptr<IAudioSource> CreateSource() override;
    std::unique_ptr<IAudioSource> CreateMusic(std::unique_ptr<ISoundStream> stream) override;
    void SetListener(const AudioListener& value) override { listener = value; }
    void Update(double deltaSeconds) override;
    bool IsSilent() const override { return true; }

    const AudioListener& Listener() const { return listener; }

private:
    class Source;
    friend class Source;

    // Seconds of a sound; a negative value plays until stopped.
    double Duration(SoundHandle sound) const;

    std::uint32_t nextSound = 1;
    std::map<std::uint32_t, double> durations;
    std::vector<Source*> sources;
    AudioListener listener;
};

}  // namespace Velmor::Engine
