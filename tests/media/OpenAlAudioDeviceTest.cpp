#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/media/OpenAlAudioDevice.h"
#include "engine/media/SoundFile.h"
#include "tests/media/MediaFixture.h"

namespace Velmor::Engine::Testing {
namespace {

using Clock = std::chrono::steady_clock;

// OpenAL Soft's wave-file backend is a real device without a sound card: it mixes in real time
// into a file, so what the sound card would be asked to play can be checked here and in CI.
class OpenAlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto config = folder.Path / "alsoft.conf";
        std::ofstream(config) << "[general]\ndrivers=wave\n[wave]\nfile="
                              << (folder.Path / "out.wav").string() << "\n";
        ::setenv("ALSOFT_CONF", config.c_str(), 1);
        std::string error;
        device = OpenAlAudioDevice::TryOpen(error);
        ASSERT_NE(device, nullptr) << error;
        EXPECT_FALSE(device->IsSilent());
    }
    void TearDown() override {
        device.reset();
        ::unsetenv("ALSOFT_CONF");
    }

    // Frames of 10 ms until the condition holds; the seconds it took, or a negative number past the bound.
    double UpdateUntil(IAudioSource& source, bool playing, double boundSeconds) {
        const auto start = Clock::now();
        while (source.IsPlaying() != playing) {
            const double spent = std::chrono::duration<double>(Clock::now() - start).count();
            if (spent > boundSeconds) {
                return -1.0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            device->Update(0.01);
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    ScratchFolder folder{"velmor-openal"};
    std::unique_ptr<IAudioDevice> device;
};

TEST_F(OpenAlAudioDeviceTest, ASoundPlaysAfterItsDelayForItsLength) {
    std::string error;
    const auto beep = SoundFile::Decode(Fixture("beep.wav"), error);
    ASSERT_TRUE(beep) << error;
    const SoundHandle sound = device->CreateSound(*beep);
    ASSERT_TRUE(sound);
    auto source = device->CreateSource();
    source->SetSound(sound);
    source->SetVolume(0.5f);
    source->SetSpatial(true);
    source->SetPosition({1, 0, 2});
    source->Play(0.1);
    EXPECT_TRUE(source->IsPlaying());
    const double took = UpdateUntil(*source, false, 5.0);
    ASSERT_GE(took, 0.0) << "the sound never ended";
    // Never shorter than its delay and its 0.25 s; a busy machine may make it longer.
    EXPECT_GE(took, 0.3);

    // Destroying a sound a source plays stops the source first; the sound card would refuse otherwise.
    source->Play();
    device->DestroySound(sound);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->Sound());
}

TEST_F(OpenAlAudioDeviceTest, MusicStreamsLoopsAndEnds) {
    std::string error;
    auto stream = SoundFile::OpenStream(Fixture("tone.ogg"), error);
    ASSERT_NE(stream, nullptr) << error;
    auto music = device->CreateMusic(std::move(stream));
    music->SetLoop(true);
    music->Play();
    // Past the track's 0.5 s, still playing from the top again.
    EXPECT_LT(UpdateUntil(*music, false, 1.0), 0.0);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_LT(music->PlaybackSeconds(), 0.5 + 1e-6);
    music->SetLoop(false);
    EXPECT_GE(UpdateUntil(*music, false, 5.0), 0.0) << "the music never ended";
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
}

}  // namespace
}  // namespace Velmor::Engine::Testing
