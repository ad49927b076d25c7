#pragma once

#include <cstdint>
#include <memory>

#include "engine/Vector3.h"
#include "engine/audio/SoundData.h"

namespace Velmor::Engine {

struct SoundHandle {
    std::uint32_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const SoundHandle&) const = default;
};

// Where the ears are; spatial sources are heard relative to it.
struct AudioListener {
    Vector3 Position;
    Vector3 Forward{0.0f, 0.0f, 1.0f};
    Vector3 Up{0.0f, 1.0f, 0.0f};
    float Gain = 1.0f;
};

// One voice: a sound (or a music stream) with its volume, pitch, loop and place. It belongs to whoever
// created it and must go before its device.
class IAudioSource {
public:
    virtual ~IAudioSource() = default;

    // Stops the source; a null handle leaves it silent.
    virtual void SetSound(SoundHandle sound) = 0;
    virtual SoundHandle Sound() const = 0;
    // Starts from the beginning after delaySeconds (also when already playing).
    virtual void Play(double delaySeconds = 0.0) = 0;
    virtual void Stop() = 0;
    // True from Play until the sound ends or is stopped, the delay included.
    virtual bool IsPlaying() const = 0;
    // Seconds of the sound played so far (0 while the delay runs).
    virtual double PlaybackSeconds() const = 0;

    // Volume from 0 (silent) to 1; pitch above 0 (2 plays an octave up, twice as fast).
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual float Pitch() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool Loop() const = 0;
    // A spatial source is heard from its position; a flat one (the default) plays as is.
    virtual void SetSpatial(bool spatial) = 0;
    virtual void SetPosition(const Vector3& position) = 0;
};

// The sound output. The headless backend's null device plays silently in engine time, so what
// code asks of a source (is it still playing, how far along is it) has the same answers without a
// sound card.
class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;

    // A null handle, with a log line, for a sound that cannot be played.
    virtual SoundHandle CreateSound(const SoundData& sound) = 0;
    // Sources playing it stop and lose it.
    virtual void DestroySound(SoundHandle sound) = 0;
    virtual std::unique_ptr<IAudioSource> CreateSource() = 0;
    // A source that plays the stream, read as it plays; SetSound does nothing on it.
    virtual std::unique_ptr<IAudioSource> CreateMusic(std::unique_ptr<ISoundStream> stream) = 0;
    virtual void SetListener(const AudioListener& listener) = 0;
    // Once a frame: runs delayed starts, refills streams, ends finished sounds.
    virtual void Update(double deltaSeconds) = 0;
    // No sound reaches a speaker.
    virtual bool IsSilent() const = 0;
};

}  // namespace Velmor::Engine
