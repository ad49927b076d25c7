/*
 * Checks that the device without output keeps the same time as one that plays sound. Time moves
 * only when a test calls Update, so a source's playing state and position follow from sound
 * length, delay and pitch alone. The remaining tests cover refused sounds, range limits, and what
 * sources do once their sound or device has gone.
 */
#include <gtest/gtest.h>

#include "engine/audio/NullAudioDevice.h"

namespace Velmor::Engine::Testing {
namespace {

// Makes a sound of a given length from zero samples. Half a second at the default rate gives 0.5 *
// 8000 = 4000 of them.
SoundData Silence(double seconds, int rate = 8000) {
    SoundData sound;
    sound.SampleRate = rate;
    sound.Samples.assign(static_cast<std::size_t>(seconds * rate), 0);
    return sound;
}

struct Timing {
    const char* Name;
    double Delay;
    float Pitch;
    bool Loop;
    // After 0.3 s, 0.6 s and 1.2 s of updates.
    bool Playing[3];
};

TEST(NullAudioDeviceTest, SourcesKeepTheTimingOfTheirSound) {
    // The sound lasts 0.5 s. With a delay of 0.5 s it ends at 1.0 s, at double pitch at 0.25 s and
    // at half pitch at 1.0 s, which gives the flags at 0.3, 0.6 and 1.2 s.
    const Timing cases[] = {
        {"plays its length", 0.0, 1.0f, false, {true, false, false}},
        {"waits for its delay first", 0.5, 1.0f, false, {true, true, false}},
        {"twice the pitch, half the time", 0.0, 2.0f, false, {false, false, false}},
        {"half the pitch, twice the time", 0.0, 0.5f, false, {true, true, false}},
        {"loops until stopped", 0.0, 1.0f, true, {true, true, true}},
    };
    for (const Timing& c : cases) {
        SCOPED_TRACE(c.Name);
        NullAudioDevice device;
        const SoundHandle sound = device.CreateSound(Silence(0.5));
        ASSERT_TRUE(sound);
        auto source = device.CreateSource();
        source->SetSound(sound);
        source->SetPitch(c.Pitch);
        source->SetLoop(c.Loop);
        source->Play(c.Delay);
        EXPECT_TRUE(source->IsPlaying());
        // These are increments, not totals: 0.3, then 0.6, then 1.2 s.
        const double steps[3] = {0.3, 0.3, 0.6};
        for (int i = 0; i < 3; ++i) {
            // Frames of 0.1 s, as a frame loop would.
            for (double t = 0.0; t < steps[i] - 1e-9; t += 0.1) {
                device.Update(0.1);
            }
            EXPECT_EQ(source->IsPlaying(), c.Playing[i]) << "after update " << i;
        }
    }
}

TEST(NullAudioDeviceTest, PlaybackPositionStopAndRestart) {
    NullAudioDevice device;
    auto source = device.CreateSource();
    source->Play();
    EXPECT_FALSE(source->IsPlaying()) << "a source without a sound stays silent";
    source->SetSound(device.CreateSound(Silence(1.0)));
    source->Play(0.25);
    // The delay uses up the first 0.25 s of this update, which leaves a position of 0.5 - 0.25 =
    // 0.25 s.
    device.Update(0.5);
    EXPECT_NEAR(source->PlaybackSeconds(), 0.25, 1e-9);
    source->Play();
    EXPECT_DOUBLE_EQ(source->PlaybackSeconds(), 0.0) << "play starts over";
    device.Update(0.1);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    device.Update(2.0);
    EXPECT_FALSE(source->IsPlaying());
}

TEST(NullAudioDeviceTest, DestroyingASoundSilencesItsSourcesAndBadSoundsAreRefused) {
    NullAudioDevice device;
    const SoundHandle sound = device.CreateSound(Silence(1.0));
    auto a = device.CreateSource();
    auto b = device.CreateSource();
    a->SetSound(sound);
    b->SetSound(sound);
    a->Play();
    // Both sources lose their handle, including the one that was not playing, so a later Play has
    // nothing to start.
    device.DestroySound(sound);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FALSE(b->Sound());
    b->Play();
    EXPECT_FALSE(b->IsPlaying());

    SoundData noChannels = Silence(1.0);
    noChannels.Channels = 0;
    SoundData sixChannels = Silence(1.0);
    sixChannels.Channels = 6;
    // A default-made sound and ones with zero or six channels yield an empty handle instead of an
    // exception.
    for (const SoundData& bad : {SoundData{}, noChannels, sixChannels}) {
        EXPECT_FALSE(device.CreateSound(bad));
    }
}

TEST(NullAudioDeviceTest, SettingsAreKeptWithinTheirRangeAndSourcesMayOutliveTheDevice) {
    auto device = std::make_unique<NullAudioDevice>();
    auto source = device->CreateSource();
    source->SetVolume(3.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    source->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
    // Volume is clamped into 0 to 1, but a pitch of zero or below is ignored and the previous
    // value, here 1, remains.
    source->SetPitch(0.0f);
    source->SetPitch(-2.0f);
    EXPECT_FLOAT_EQ(source->Pitch(), 1.0f);
    device.reset();
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
}  // namespace Velmor::Engine::Testing
