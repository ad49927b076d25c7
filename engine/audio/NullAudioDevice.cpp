/*
 * Simulates playback by counting time, with no samples played. Each Source adds itself to the
 * device's list when built; Update moves every listed source forward, and a source asks the device
 * for the length of its sound. Lengths steer it all: zero means nothing to play, a negative one
 * means no known end. The device keeps raw pointers, so sources unlist themselves on destruction,
 * and the device detaches those left when it goes first.
 */
#include "engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/Logger.h"

namespace Velmor::Engine {

class NullAudioDevice::Source final : public IAudioSource {
public:
    Source(NullAudioDevice& device, double streamDuration, bool music)
        : device(&device), streamDuration(streamDuration), music(music) {
        device.sources.push_back(this);
    }
    ~Source() override {
        if (device != nullptr) {
            std::erase(device->sources, this);
        }
    }

    void SetSound(SoundHandle value) override {
        // Music keeps the length it was built with, so a sound handle has no use here.
        if (music) {
            return;
        }
        Stop();
        sound = value;
    }
    SoundHandle Sound() const override { return sound; }
    void Play(double delaySeconds) override {
        const double duration = Length();
        // No sound, a destroyed sound or an empty stream; a negative length passes and plays on.
        if (duration == 0.0) {
            Stop();
            return;
        }
        playing = true;
        delay = std::max(0.0, delaySeconds);
        position = 0.0;
    }
    void Stop() override {
        playing = false;
        delay = 0.0;
        position = 0.0;
    }
    bool IsPlaying() const override { return playing; }
    double PlaybackSeconds() const override { return playing ? position : 0.0; }
    void SetVolume(float value) override { volume = std::clamp(value, 0.0f, 1.0f); }
    float Volume() const override { return volume; }
    void SetPitch(float value) override {
        // Zero, negative, infinite and NaN values are ignored and the earlier pitch stays.
        if (value > 0.0f && std::isfinite(value)) {
            pitch = value;
        }
    }
    float Pitch() const override { return pitch; }
    void SetLoop(bool value) override { loop = value; }
    bool Loop() const override { return loop; }
    void SetSpatial(bool) override {}
    void SetPosition(const Vector3&) override {}

    void Advance(double seconds) {
        if (!playing) {
            return;
        }
        // Uses up the delay first and plays only the remainder: with 0.2 s of delay left, a 0.5 s
        // step at pitch 2 moves the position by 0.3 * 2 = 0.6 s.
        const double waited = std::min(delay, seconds);
        delay -= waited;
        position += (seconds - waited) * pitch;
        const double duration = Length();
        if (duration < 0.0 || position < duration) {
            return;
        }
        if (loop && duration > 0.0) {
            // Keeps the overshoot so loops stay in time: 0.6 s into a 0.5 s sound continues at 0.1
            // s.
            position = std::fmod(position, duration);
        } else {
            Stop();
        }
    }
    void Forget(SoundHandle gone) {
        if (sound == gone) {
            Stop();
            sound = {};
        }
    }
    void Detach() { device = nullptr; }

private:
    double Length() const {
        if (music) {
            return streamDuration;
        }
        return device != nullptr && sound ? device->Duration(sound) : 0.0;
    }

    NullAudioDevice* device;
    double streamDuration;
    bool music;
    SoundHandle sound;
    bool playing = false;
    double delay = 0.0;
    double position = 0.0;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

// Clears each remaining source's back pointer, so its destructor does not touch the freed list.
NullAudioDevice::~NullAudioDevice() {
    for (Source* source : sources) {
        source->Detach();
    }
}

SoundHandle NullAudioDevice::CreateSound(const SoundData& sound) {
    if (sound.Channels < 1 || sound.Channels > 2 || sound.SampleRate <= 0 || sound.Frames() == 0) {
        Logger::Error("Sound not created: it needs 1 or 2 channels, a sample rate and samples");
        return {};
    }
    // Numbering starts at 1, because Id 0 is the null handle.
    const SoundHandle handle{nextSound++};
    durations[handle.Id] = sound.DurationSeconds();
    return handle;
}

void NullAudioDevice::DestroySound(SoundHandle sound) {
    for (Source* source : sources) {
        source->Forget(sound);
    }
    durations.erase(sound.Id);
}

std::unique_ptr<IAudioSource> NullAudioDevice::CreateSource() {
    return std::make_unique<Source>(*this, 0.0, false);
}

// The stream is used only for its length and is freed on return: 441000 frames at 44100 Hz give 10
// s.
std::unique_ptr<IAudioSource> NullAudioDevice::CreateMusic(std::unique_ptr<ISoundStream> stream) {
    double duration = -1.0;
    if (stream != nullptr && stream->TotalFrames() >= 0 && stream->SampleRate() > 0) {
        duration = static_cast<double>(stream->TotalFrames()) / static_cast<double>(stream->SampleRate());
    } else if (stream == nullptr) {
        duration = 0.0;
    }
    return std::make_unique<Source>(*this, duration, true);
}

void NullAudioDevice::Update(double deltaSeconds) {
    // Written as a negated test so that NaN is turned away along with zero and negative steps.
    if (!(deltaSeconds > 0.0)) {
        return;
    }
    for (Source* source : sources) {
        source->Advance(deltaSeconds);
    }
}

// An unknown handle counts as 0 s, which makes Play stop the source.
double NullAudioDevice::Duration(SoundHandle sound) const {
    const auto found = durations.find(sound.Id);
    return found == durations.end() ? 0.0 : found->second;
}

}  // namespace Velmor::Engine
