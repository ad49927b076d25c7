/*
 * Advances the time by scaled DeltaTime while playing; on reaching Asset.Duration it holds that
 * time and stops without rewinding.
 */
#include "engine/TimelinePlayer.h"

#include "engine/Host.h"
#include "engine/Time.h"

namespace Velmor::Engine {

void TimelinePlayer::OnCreated() {
    if (PlayOnAwake) {
        Play();
    }
}

void TimelinePlayer::OnFrame() {
    if (!playing) {
        return;
    }
    time += GetHost().GetTime().DeltaTime();
    if (time >= Asset.Duration) {
        time = Asset.Duration;
        playing = false;
    }
}

}  // namespace Velmor::Engine
