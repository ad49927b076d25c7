#pragma once

#include <memory>

#include "engine/audio/IAudioDevice.h"

namespace Velmor::Engine {

// The sound card through OpenAL Soft. Open() gives the null device, with a log line, when there is
// no sound card to open (a server, CI) or VELMOR_AUDIO is "null", so nothing fails for want of sound.
class OpenAlAudioDevice {
public:
    static std::unique_ptr<IAudioDevice> Open();
    // Null when OpenAL has no device; the reason in error.
    static std::unique_ptr<IAudioDevice> TryOpen(std::string& error);
};

}  // namespace Velmor::Engine
