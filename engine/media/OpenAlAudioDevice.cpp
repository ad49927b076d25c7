/*
 * Plays sounds and streamed music through OpenAL, or hands out a silent device when none can be
 * opened. Device owns the context and the sound buffers; each Source registers with it on
 * construction and removes itself on destruction. Device::Update has to be called regularly, since
 * it counts down delayed starts and refills the music queues. The AL calls act on the current
 * context, which TryOpen sets before it makes a Device.
 */
#include "engine/media/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/Logger.h"
#include "engine/audio/NullAudioDevice.h"

namespace Velmor::Engine {

namespace {

ALenum FormatOf(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

class Device;

// One OpenAL source; a delayed start waits in the device's Update.
class Source : public IAudioSource {
public:
    Source(Device& device, ALuint id, std::unique_ptr<ISoundStream> stream);
    ~Source() override;

    void SetSound(SoundHandle value) override;
    SoundHandle Sound() const override { return sound; }
    void Play(double delaySeconds) override;
    void Stop() override;
    bool IsPlaying() const override;
    double PlaybackSeconds() const override;
    void SetVolume(float value) override {
        volume = std::clamp(value, 0.0f, 1.0f);
        Set(AL_GAIN, volume);
    }
    float Volume() const override { return volume; }
    void SetPitch(float value) override {
        // Zero, negative, infinite and NaN values are ignored and the earlier pitch stays.
        if (value > 0.0f && std::isfinite(value)) {
            pitch = value;
            Set(AL_PITCH, pitch);
        }
    }
    float Pitch() const override { return pitch; }
    void SetLoop(bool value) override {
        loop = value;
        // A stream loops by rewinding itself, never through the queued buffers.
        if (id != 0 && stream == nullptr) {
            alSourcei(id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        }
    }
    bool Loop() const override { return loop; }
    void SetSpatial(bool value) override {
        spatial = value;
        if (id != 0) {
            // A source that is not spatial sits at the listener's own position: relative, with
            // offset zero. The stored position is kept and applied again when the source turns
            // spatial.
            alSourcei(id, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
            const Vector3 p = spatial ? position : Vector3{};
            alSource3f(id, AL_POSITION, p.x, p.y, p.z);
        }
    }
    void SetPosition(const Vector3& value) override {
        position = value;
        if (id != 0 && spatial) {
            alSource3f(id, AL_POSITION, value.x, value.y, value.z);
        }
    }

    void Update(double deltaSeconds);
    void Forget(SoundHandle gone) {
        if (sound == gone) {
            SetSound({});
        }
    }
    void Detach() { device = nullptr; }

private:
    void Set(ALenum parameter, float value) {
        if (id != 0) {
            alSourcef(id, parameter, value);
        }
    }
    void StartNow();
    bool Refill(ALuint buffer);

    Device* device;
    ALuint id;
    std::unique_ptr<ISoundStream> stream;
    std::vector<ALuint> streamBuffers;
    // The queued buffers, oldest first, with the stream frame each starts at: the playback position.
    std::deque<std::pair<ALuint, std::int64_t>> queue;
    // The stream frame the next refill starts at; back to 0 on each rewind.
    std::int64_t streamFrame = 0;
    bool streamEnded = false;
    SoundHandle sound;
    double delay = -1.0;  // seconds until a delayed start; negative when none waits
    // Set by StartNow and cleared by Stop alone, so it stays true when a sound runs out by itself.
    bool started = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool spatial = false;
    Vector3 position;
};

class Device final : public IAudioDevice {
public:
    Device(ALCdevice* device, ALCcontext* context) : device(device), context(context) {}
    ~Device() override {
        // Sources may outlive the device, so they are cut loose first. The buffers go while the
        // context is still current; the context must be released before it is destroyed, and the
        // device is closed last.
        for (Source* source : sources) {
            source->Detach();
        }
        for (const auto& [handle, buffer] : buffers) {
            alDeleteBuffers(1, &buffer);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

    SoundHandle CreateSound(const SoundData& sound) override {
        if (sound.Channels < 1 || sound.Channels > 2 || sound.SampleRate <= 0 || sound.Frames() == 0) {
            Logger::Error("Sound not created: it needs 1 or 2 channels, a sample rate and samples");
            return {};
        }
        ALuint buffer = 0;
        // Clears an earlier error, so that the check below speaks only for these calls.
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, FormatOf(sound.Channels), sound.Samples.data(),
                     static_cast<ALsizei>(sound.Samples.size() * sizeof(std::int16_t)), sound.SampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            Logger::Error("Sound not created: the sound card refused it");
            return {};
        }
        // Ids count up from 1 instead of repeating OpenAL's own names, so until the counter wraps
        // a stale handle does not find a newer sound's buffer.
        const SoundHandle handle{next++};
        buffers[handle.Id] = buffer;
        return handle;
    }
    void DestroySound(SoundHandle sound) override {
        const auto found = buffers.find(sound.Id);
        if (found == buffers.end()) {
            return;
        }
        // OpenAL refuses to delete a buffer a source still holds.
        for (Source* source : sources) {
            source->Forget(sound);
        }
        alDeleteBuffers(1, &found->second);
        buffers.erase(found);
    }
    std::unique_ptr<IAudioSource> CreateSource() override { return MakeSource(nullptr); }
    std::unique_ptr<IAudioSource> CreateMusic(std::unique_ptr<ISoundStream> stream) override {
        return MakeSource(std::move(stream));
    }
    void SetListener(const AudioListener& listener) override {
        alListener3f(AL_POSITION, listener.Position.x, listener.Position.y, listener.Position.z);
        const float orientation[6] = {listener.Forward.x, listener.Forward.y, listener.Forward.z,
                                      listener.Up.x,      listener.Up.y,      listener.Up.z};
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, std::max(0.0f, listener.Gain));
    }
    void Update(double deltaSeconds) override {
        for (Source* source : sources) {
            source->Update(deltaSeconds);
        }
    }
    bool IsSilent() const override { return false; }

    ALuint BufferOf(SoundHandle sound) const {
        const auto found = buffers.find(sound.Id);
        // 0 is OpenAL's name for no buffer, so setting an unknown handle detaches whatever a
        // source held.
        return found == buffers.end() ? 0 : found->second;
    }
    void Add(Source* source) { sources.push_back(source); }
    void Remove(Source* source) { std::erase(sources, source); }

private:
    std::unique_ptr<IAudioSource> MakeSource(std::unique_ptr<ISoundStream> stream) {
        ALuint id = 0;
        alGetError();
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR) {
            // Id 0 stands for a source without a voice: its volume, pitch and other settings are
            // still remembered, but it makes no OpenAL calls and never plays.
            id = 0;
            if (!sourcesExhaustedReported) {
                Logger::Warning("The sound card has no more voices; new sources stay silent");
                sourcesExhaustedReported = true;
            }
        }
        return std::make_unique<Source>(*this, id, std::move(stream));
    }

    ALCdevice* device;
    ALCcontext* context;
    std::uint32_t next = 1;
    std::map<std::uint32_t, ALuint> buffers;
    std::vector<Source*> sources;
    bool sourcesExhaustedReported = false;
};

// Four buffers of 8192 frames are 32768 frames, about 0.74 seconds at 44100 Hz and normal pitch; a
// longer gap between updates drains the queue.
constexpr int StreamBufferCount = 4;
constexpr std::size_t StreamBufferFrames = 8192;

Source::Source(Device& device, ALuint id, std::unique_ptr<ISoundStream> stream)
    : device(&device), id(id), stream(std::move(stream)) {
    device.Add(this);
    if (id != 0) {
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    if (id != 0 && this->stream != nullptr) {
        streamBuffers.resize(StreamBufferCount);
        alGenBuffers(StreamBufferCount, streamBuffers.data());
    }
}

Source::~Source() {
    if (device != nullptr) {
        device->Remove(this);
        if (id != 0) {
            alSourceStop(id);
            alSourcei(id, AL_BUFFER, 0);
            alDeleteSources(1, &id);
        }
        if (!streamBuffers.empty()) {
            alDeleteBuffers(static_cast<ALsizei>(streamBuffers.size()), streamBuffers.data());
        }
    }
}

void Source::SetSound(SoundHandle value) {
    if (stream != nullptr) {
        return;
    }
    // OpenAL does not change the buffer of a playing source, so it is stopped first; the new sound
    // therefore needs a new Play.
    Stop();
    sound = value;
    if (id != 0 && device != nullptr) {
        alSourcei(id, AL_BUFFER, static_cast<ALint>(device->BufferOf(value)));
    }
}

void Source::Play(double delaySeconds) {
    // This also cancels a start that is still waiting, so the latest Play wins.
    Stop();
    if (id == 0 || (stream == nullptr && !sound)) {
        return;
    }
    if (delaySeconds > 0.0) {
        delay = delaySeconds;
    } else {
        StartNow();
    }
}

void Source::StartNow() {
    delay = -1.0;
    if (stream != nullptr) {
        stream->Rewind();
        streamFrame = 0;
        streamEnded = false;
        // Detaching releases all the stream buffers at once, so each can be filled again; the
        // queue that mirrors them is cleared with it.
        alSourcei(id, AL_BUFFER, 0);
        queue.clear();
        for (ALuint buffer : streamBuffers) {
            // A short stream may end before all the buffers are filled; the rest stay unused until
            // the next start.
            if (!Refill(buffer)) {
                break;
            }
        }
    }
    alSourcePlay(id);
    started = true;
}

bool Source::Refill(ALuint buffer) {
    std::vector<std::int16_t> samples(StreamBufferFrames * static_cast<std::size_t>(stream->Channels()));
    std::size_t frames = stream->Read(samples);
    // At the end a looping stream is rewound and read once more, so the next loop follows without
    // a gap. A stream that still gives nothing then ends instead of being tried for ever.
    if (frames == 0 && loop && stream->Rewind()) {
        streamFrame = 0;
        frames = stream->Read(samples);
    }
    if (frames == 0) {
        streamEnded = true;
        return false;
    }
    alBufferData(
        buffer, FormatOf(stream->Channels()), samples.data(),
        static_cast<ALsizei>(frames * static_cast<std::size_t>(stream->Channels()) * sizeof(std::int16_t)),
        stream->SampleRate());
    alSourceQueueBuffers(id, 1, &buffer);
    queue.emplace_back(buffer, streamFrame);
    streamFrame += static_cast<std::int64_t>(frames);
    return true;
}

void Source::Stop() {
    delay = -1.0;
    started = false;
    if (id != 0) {
        alSourceStop(id);
        // Only a stream gives up its buffers; a plain source keeps its sound attached for the next
        // Play.
        if (stream != nullptr) {
            alSourcei(id, AL_BUFFER, 0);
            queue.clear();
        }
    }
}

bool Source::IsPlaying() const {
    if (delay >= 0.0) {
        return true;
    }
    if (id == 0 || !started) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    // A stream whose queue ran dry still counts as playing until its data has ended; after that
    // OpenAL's state lets the last buffers finish.
    return state == AL_PLAYING || (stream != nullptr && !streamEnded);
}

double Source::PlaybackSeconds() const {
    if (id == 0 || delay >= 0.0) {
        return 0.0;
    }
    if (stream != nullptr) {
        if (queue.empty()) {
            return 0.0;
        }
        ALint offset = 0;
        alGetSourcei(id, AL_SAMPLE_OFFSET, &offset);
        // The offset counts from the oldest queued buffer. Take a looping stream of 100000 frames
        // whose front buffer starts at 98304 and holds the last 1696: at offset 3000 the sum is
        // 101304, which wraps to frame 1304 of the next loop.
        std::int64_t frame = queue.front().second + offset;
        // The queue may already hold the start of the next loop.
        if (const std::int64_t total = stream->TotalFrames(); total > 0) {
            frame %= total;
        }
        return static_cast<double>(frame) / static_cast<double>(stream->SampleRate());
    }
    ALfloat seconds = 0.0f;
    alGetSourcef(id, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void Source::Update(double deltaSeconds) {
    if (delay >= 0.0) {
        // The start falls on the first update that uses up the delay: 0.05 seconds with updates of
        // 0.016 begin at the fourth, 0.014 late.
        delay -= deltaSeconds;
        if (delay <= 0.0) {
            StartNow();
        }
        return;
    }
    if (stream == nullptr || id == 0 || !started) {
        return;
    }
    ALint processed = 0;
    alGetSourcei(id, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL gives processed buffers back oldest first, so popping the front keeps queue in step.
    // Once the stream has ended they are not refilled, and the source stops when the last one has
    // played.
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(id, 1, &buffer);
        if (!queue.empty()) {
            queue.pop_front();
        }
        if (!streamEnded) {
            Refill(buffer);
        }
    }
    ALint state = AL_STOPPED;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    ALint queued = 0;
    alGetSourcei(id, AL_BUFFERS_QUEUED, &queued);
    // A frame that came too late let the queue run dry: carry on rather than fall silent.
    if (state != AL_PLAYING && queued > 0) {
        // The processed buffers were taken off above, so playing again does not repeat them.
        alSourcePlay(id);
    }
}

}  // namespace

std::unique_ptr<IAudioDevice> OpenAlAudioDevice::TryOpen(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        error = "no sound device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        error = "the sound device does not start";
        return nullptr;
    }
    return std::make_unique<Device>(device, context);
}

std::unique_ptr<IAudioDevice> OpenAlAudioDevice::Open() {
    // The value null chooses silence without opening the sound hardware; any other value is
    // ignored.
    if (const char* choice = std::getenv("VELMOR_AUDIO");
        choice != nullptr && std::string(choice) == "null") {
        return std::make_unique<NullAudioDevice>();
    }
    std::string error;
    if (auto device = TryOpen(error)) {
        return device;
    }
    // A device is returned even now, so callers need no null check.
    Logger::Log("Sound is off: " + error);
    return std::make_unique<NullAudioDevice>();
}

}  // namespace Velmor::Engine
