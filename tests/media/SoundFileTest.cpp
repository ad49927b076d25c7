/*
 * Decodes the WAV and Ogg fixtures in one go, from a file or from memory, and as a stream read
 * piece by piece, and checks that the routes agree on length. A table of known properties drives
 * the first two tests. The last one feeds in damaged data and separates input that is refused with
 * a reason from input that is merely cut short and still yields sound.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/media/SoundFile.h"
#include "tests/media/MediaFixture.h"

namespace Velmor::Engine::Testing {
namespace {

struct Expected {
    const char* File;
    int Channels;
    int SampleRate;
    // A frame is one sample for each channel, so tone.ogg with 22050 frames holds 44100 samples.
    // At 44100 frames a second it lasts 0.5 s.
    std::size_t Frames;
};

const Expected Files[] = {
    {"beep.wav", 1, 22050, 5512},
    {"tone.ogg", 2, 44100, 22050},
};

TEST(SoundFileTest, WavAndOggDecodeToTheirLengthFromAFileOrFromBytes) {
    for (const Expected& e : Files) {
        SCOPED_TRACE(e.File);
        std::string error;
        const auto fromFile = SoundFile::Decode(Fixture(e.File), error);
        ASSERT_TRUE(fromFile) << error;
        EXPECT_EQ(fromFile->Channels, e.Channels);
        EXPECT_EQ(fromFile->SampleRate, e.SampleRate);
        EXPECT_EQ(fromFile->Frames(), e.Frames);
        const auto bytes = ReadBytes(Fixture(e.File));
        const auto fromBytes = SoundFile::DecodeBytes(bytes, error);
        ASSERT_TRUE(fromBytes) << error;
        EXPECT_EQ(fromBytes->Samples, fromFile->Samples);
        // A sine at half volume: loud, never clipped.
        const auto [low, high] = std::minmax_element(fromFile->Samples.begin(), fromFile->Samples.end());
        // Half of the 16-bit range is about 16384, so a peak beyond 10000 on both sides shows real
        // sound and not silence or noise near zero.
        EXPECT_LT(*low, -10000);
        EXPECT_GT(*high, 10000);
    }
}

TEST(SoundFileTest, AStreamReadsTheWholeSoundAndRewinds) {
    for (const Expected& e : Files) {
        SCOPED_TRACE(e.File);
        std::string error;
        auto stream = SoundFile::OpenStream(Fixture(e.File), error);
        ASSERT_NE(stream, nullptr) << error;
        EXPECT_EQ(stream->TotalFrames(), static_cast<std::int64_t>(e.Frames));
        // Room for 1000 frames: 1000 samples in mono, 2000 in stereo. Neither fixture's length is
        // a multiple of 1000, so a pass also covers a partial read.
        std::vector<std::int16_t> buffer(1000 * static_cast<std::size_t>(e.Channels));
        // The second pass must count the same frames again, which it can only do if Rewind
        // returned to the start.
        for (int pass = 0; pass < 2; ++pass) {
            std::size_t frames = 0;
            // Read returns frames, not samples, and 0 at the end of the sound, which ends the
            // loop.
            while (const std::size_t read = stream->Read(buffer)) {
                frames += read;
            }
            EXPECT_EQ(frames, e.Frames) << "pass " << pass;
            EXPECT_TRUE(stream->Rewind());
        }
    }
}

TEST(SoundFileTest, BrokenFilesGiveAReasonAndCutFilesKeepWhatTheyHold) {
    const ScratchFolder folder("velmor-sound");
    const auto wav = ReadBytes(Fixture("beep.wav"));
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    };
    // Twenty bytes of a WAV end before its sample data begins, so there is nothing to keep, unlike
    // the half file further down.
    const Case broken[] = {
        {"empty", {}},
        {"header cut", std::vector<std::uint8_t>(wav.begin(), wav.begin() + 20)},
        {"not a sound", std::vector<std::uint8_t>(300, 0x5a)},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.Name);
        const auto file = folder.Path / "broken.wav";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before Decode opens the file. Each case overwrites the one before.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.Bytes.data()),
                   static_cast<std::streamsize>(c.Bytes.size()));
        std::string error;
        EXPECT_FALSE(SoundFile::Decode(file, error));
        EXPECT_NE(error.find("broken.wav"), std::string::npos) << error;
        EXPECT_FALSE(SoundFile::DecodeBytes(c.Bytes, error));
        // Bytes have no file name to report, so a reason of any kind is enough.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(SoundFile::OpenStream(file, error), nullptr);
    }
    std::string error;
    EXPECT_FALSE(SoundFile::Decode(folder.Path / "missing.ogg", error));
    EXPECT_NE(error.find("missing.ogg"), std::string::npos);

    const std::vector<std::uint8_t> half(wav.begin(),
                                         wav.begin() + static_cast<std::ptrdiff_t>(wav.size() / 2));
    const auto cut = SoundFile::DecodeBytes(half, error);
    ASSERT_TRUE(cut) << error;
    // Half the file holds somewhat less than half of the 5512 frames, about 2750. The bounds leave
    // room for the header and for how the decoder treats the cut.
    EXPECT_GT(cut->Frames(), 2000u);
    EXPECT_LT(cut->Frames(), 5512u);
}

}  // namespace
}  // namespace Velmor::Engine::Testing
