/*
 * Checks the order in which a host drives a pluggable frame backend, and that sound timing needs
 * no sound card. The backend and a drawing component append to one shared list, so a single
 * comparison shows how backend stages and component hooks interleave. The backend also injects
 * input while polling and counts quads while rendering, which ties both ends of a frame to what
 * the hooks did between them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/FrameBackend.h"
#include "engine/audio/IAudioDevice.h"
#include "engine/graphics/DrawList.h"
#include "engine/input/Input.h"
#include "tests/engine/EngineFixture.h"

namespace Velmor::Engine::Testing {
namespace {

using ::testing::ElementsAre;

// Stands in for the window: polls one click a frame and remembers what each stage saw.
class RecordingBackend : public IFrameBackend {
public:
    explicit RecordingBackend(std::vector<std::string>& log) : log(log) {}
    void PollEvents(Host& host) override {
        log.push_back("poll");
        // Press and release arrive in the same poll, so the key is up again before the next frame
        // and every frame brings a new press. Without the release the second frame would find the
        // key already held.
        host.GetInput().Inject(KeyChanged{Key::Space, true, false});
        host.GetInput().Inject(KeyChanged{Key::Space, false, false});
    }
    void Render(Host& host) override {
        log.push_back("render");
        renderedQuads.push_back(host.Draw().Quads().size());
    }
    void BeginImmediateGui() override { log.push_back("gui begin"); }
    void EndImmediateGui() override { log.push_back("gui end"); }
    void Present(Host&) override { log.push_back("present"); }

    std::vector<std::string>& log;
    std::vector<std::size_t> renderedQuads;
};

class Drawer : public Component {
public:
    explicit Drawer(std::vector<std::string>& log) : log(log) {}
    std::vector<std::string>& log;
    int framesSeenKey = 0;

protected:
    void OnFrame() override {
        log.push_back("frame");
        if (GetHost().GetInput().GetKeyDown(Key::Space)) {
            ++framesSeenKey;
        }
        GetHost().Draw().DrawRect({0, 0, 10, 10}, Color::Red());
    }
    void OnLateFrame() override { log.push_back("late"); }
    void OnImmediateGui() override { log.push_back("gui"); }
};

class FrameBackendTest : public EngineFixture {
protected:
    FrameBackendTest() {
        // The fixture has already built a host without a backend. It is dropped first so that two
        // hosts do not share the same folders.
        runner.reset();
        HostOptions options{root / "Assets", root / "Data", nullptr};
        options.Backend = &backend;
        runner = std::make_unique<HeadlessRunner>(options, 0.1);
    }
    // Must stay above the backend, which binds a reference to it while being constructed.
    std::vector<std::string> stages;
    RecordingBackend backend{stages};
};

TEST_F(FrameBackendTest, TheBackendWrapsEveryFrameInItsStages) {
    Drawer& drawer = host().CreateObject("drawer").AddComponent<Drawer>(stages);
    host().ImmediateGuiEnabled = true;
    runner->Step();
    EXPECT_THAT(stages,
                ElementsAre("poll", "frame", "late", "render", "gui begin", "gui", "gui end", "present"));
    runner->Step();
    // What was polled is seen by the same frame's hooks; each frame's drawing starts empty.
    EXPECT_EQ(drawer.framesSeenKey, 2);
    EXPECT_THAT(backend.renderedQuads, ElementsAre(1u, 1u));
}

using HeadlessHostTest = EngineFixture;

TEST_F(HeadlessHostTest, AudioFollowsTheFrameClockWithoutASoundCard) {
    IAudioDevice& audio = host().Audio();
    EXPECT_TRUE(audio.IsSilent());
    SoundData sound;
    sound.SampleRate = 1000;
    // 450 samples at 1000 a second last 0.45 s. Four steps of 0.1 s reach 0.4 s and the source
    // still plays; the fifth passes the end.
    sound.Samples.assign(450, 0);
    auto source = audio.CreateSource();
    source->SetSound(audio.CreateSound(sound));
    source->Play();
    runner->Step(4);
    EXPECT_TRUE(source->IsPlaying());
    runner->Step(1);
    EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
}  // namespace Velmor::Engine::Testing
