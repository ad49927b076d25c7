/*
 * Decodes sounds to 16-bit samples through libsndfile, from a path or from bytes in memory. Decode
 * and DecodeBytes open a source, let ReadAll check the header and read everything at once, then
 * close the handle before returning. OpenStream applies the same header check but passes the open
 * handle to a FileStream, which reads on demand and closes it when destroyed. Failures come back
 * as an empty result with the reason in error.
 */
#include "engine/media/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace Velmor::Engine {

namespace {

// Reads from a byte span, for sounds that come from resources rather than files.
struct MemoryReader {
    // The span owns nothing, so the bytes have to outlive the libsndfile handle that reads through
    // it.
    std::span<const std::uint8_t> Bytes;
    sf_count_t Position = 0;

    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Self(user).Bytes.size()); }
    // The target is clamped to the data, which keeps Position within 0 and the size, so the
    // subtraction in Read cannot go negative. With 100 bytes, -10 from the end gives 90, and +50
    // from 80 stops at 100.
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        MemoryReader& self = Self(user);
        const sf_count_t size = static_cast<sf_count_t>(self.Bytes.size());
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self.Position : size;
        self.Position = std::clamp<sf_count_t>(base + offset, 0, size);
        return self.Position;
    }
    // Near the end this hands out fewer bytes than asked for, and 0 at the end: with 100 bytes and
    // Position 96, a request for 16 copies 4.
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        MemoryReader& self = Self(user);
        const sf_count_t left = static_cast<sf_count_t>(self.Bytes.size()) - self.Position;
        const sf_count_t taken = std::clamp<sf_count_t>(count, 0, left);
        if (taken > 0) {
            std::memcpy(out, self.Bytes.data() + self.Position, static_cast<std::size_t>(taken));
        }
        self.Position += taken;
        return taken;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return Self(user).Position; }
    static MemoryReader& Self(void* user) { return *static_cast<MemoryReader*>(user); }
};

// Checks what the header claims before anything is allocated for it.
bool CheckInfo(const SF_INFO& info, std::string& error) {
    // The channel count is later a divisor in FileStream::Read, so zero has to be refused here.
    if (info.channels < 1 || info.channels > 2) {
        error = "only mono and stereo sounds are played (this one has " + std::to_string(info.channels) +
                " channels)";
        return false;
    }
    // The lower bound also keeps the length check in ReadAll from dividing by zero.
    if (info.samplerate < 1000 || info.samplerate > 192000) {
        error = "the sample rate " + std::to_string(info.samplerate) + " is not a sound's";
        return false;
    }
    if (info.frames < 0) {
        error = "the sound's length is unknown";
        return false;
    }
    return true;
}

std::optional<SoundData> ReadAll(SNDFILE* file, const SF_INFO& info, std::string& error) {
    if (!CheckInfo(info, error)) {
        return std::nullopt;
    }
    // This comes before the resize, so the header's frame count bounds the allocation: 600 seconds
    // of 48000 Hz stereo is 57.6 million samples, about 115 MB.
    if (static_cast<double>(info.frames) / info.samplerate > SoundFile::MaxDecodedSeconds) {
        error = "the sound is longer than " + std::to_string(static_cast<int>(SoundFile::MaxDecodedSeconds)) +
                " seconds; stream it instead";
        return std::nullopt;
    }
    SoundData sound;
    sound.Channels = info.channels;
    sound.SampleRate = info.samplerate;
    sound.Samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    // libsndfile counts frames here, one sample for each channel, so the sizes around this call
    // multiply by the channel count.
    const sf_count_t read = sf_readf_short(file, sound.Samples.data(), info.frames);
    if (read < 0 || sf_error(file) != SF_ERR_NO_ERROR) {
        error = std::string("the sound cannot be decoded: ") + sf_strerror(file);
        return std::nullopt;
    }
    // A file cut short keeps what could be read; its header promised more.
    sound.Samples.resize(static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels));
    if (sound.Samples.empty()) {
        error = "the sound has no samples";
        return std::nullopt;
    }
    return sound;
}

// Takes over the open handle and closes it in the destructor; nobody else may close it.
class FileStream final : public ISoundStream {
public:
    FileStream(SNDFILE* file, const SF_INFO& info) : file(file), info(info) {}
    ~FileStream() override { sf_close(file); }

    int Channels() const override { return info.channels; }
    int SampleRate() const override { return info.samplerate; }
    std::int64_t TotalFrames() const override { return info.frames; }
    // The result is in frames, not samples. A stereo buffer of 1025 values asks for 512 frames and
    // leaves the last value untouched. The end of the sound and a read error both give 0.
    std::size_t Read(std::span<std::int16_t> buffer) override {
        const sf_count_t frames =
            static_cast<sf_count_t>(buffer.size() / static_cast<std::size_t>(info.channels));
        const sf_count_t read = sf_readf_short(file, buffer.data(), frames);
        return read > 0 ? static_cast<std::size_t>(read) : 0;
    }
    bool Rewind() override { return sf_seek(file, 0, SEEK_SET) == 0; }

private:
    SNDFILE* file;
    SF_INFO info;
};

}  // namespace

std::optional<SoundData> SoundFile::Decode(const std::filesystem::path& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // There is no handle to ask after a failed open, so the null argument fetches the
        // library's last open error.
        error = path.string() + ": " + sf_strerror(nullptr);
        return std::nullopt;
    }
    auto sound = ReadAll(file, info, error);
    sf_close(file);
    if (!sound) {
        error = path.string() + ": " + error;
    }
    return sound;
}

std::optional<SoundData> SoundFile::DecodeBytes(std::span<const std::uint8_t> bytes, std::string& error) {
    // The reader and the callback table can live on the stack because the handle is closed before
    // this method returns.
    MemoryReader reader{bytes, 0};
    SF_VIRTUAL_IO io{&MemoryReader::Length, &MemoryReader::Seek, &MemoryReader::Read, &MemoryReader::Write,
                     &MemoryReader::Tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return std::nullopt;
    }
    auto sound = ReadAll(file, info, error);
    sf_close(file);
    return sound;
}

std::unique_ptr<ISoundStream> SoundFile::OpenStream(const std::filesystem::path& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = path.string() + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    if (!CheckInfo(info, error)) {
        // No FileStream owns the handle yet, so it is closed by hand.
        sf_close(file);
        error = path.string() + ": " + error;
        return nullptr;
    }
    return std::make_unique<FileStream>(file, info);
}

}  // namespace Velmor::Engine
