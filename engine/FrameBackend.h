#pragma once

namespace Velmor::Engine {

class Host;

// What a backend adds to every frame of the host, around the components' hooks. The headless
// backend has none: input is injected, the draw list is left for tests to read, audio is null.
class IFrameBackend {
public:
    virtual ~IFrameBackend() = default;
    // First in the frame: operating-system events into the host's input, focus and pause.
    virtual void PollEvents(Host& host) = 0;
    // After the late-frame hooks: the frame's draw list into pixels.
    virtual void Render(Host& host) = 0;
    // Around the immediate-mode GUI hooks, when they run.
    virtual void BeginImmediateGui() {}
    virtual void EndImmediateGui() {}
    // Last in the frame: shows what was drawn.
    virtual void Present(Host& host) = 0;
};

}  // namespace Velmor::Engine
