/*
 * Polls the back end and writes its values into the shared threshold variables. The scene start
 * launches Poll, which awaits a reply, passes it through Apply and then waits, so its requests do
 * not overlap. Take guards each variable on its own, so one bad value does not hold back the
 * others.
 */
#include "match/input/VarsSync.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/Log.h"

namespace Velmor {

namespace {

void Take(FloatVariable* variable, float value, VarsSync::Range range, const char* key) {
    if (variable == nullptr) {
        return;
    }
    // This has to come before the clamp: NaN compares false with both bounds and would pass
    // through it unchanged.
    if (!std::isfinite(value)) {
        Log::Warning(std::string("Game variables: ") + key + " is not a finite number; kept " +
                     std::to_string(variable->Value()));
        return;
    }
    const float held = std::clamp(value, range.Min, range.Max);
    if (held != value) {
        Log::Warning(std::string("Game variables: ") + key + " " + std::to_string(value) +
                     " is out of range; " + std::to_string(held) + " used");
    }
    variable->SetValue(held);
}

}  // namespace

void VarsSync::Apply(const GameVarsData& vars) {
    Take(MaxTapDistance, vars.MaxTapDistanceCm, TapDistanceCm, "max_tap_distance_cm");
    Take(MinSwipeDistance, vars.MinSwipeDistanceCm, SwipeDistanceCm, "min_swipe_distance_cm");
    Take(MaxTapTime, vars.MaxTapTime, TapTime, "max_tap_time");
    Take(MaxSwipeTime, vars.MaxSwipeTime, SwipeTime, "max_swipe_time");
}

void VarsSync::OnSceneStart() {
    StartTask(Poll());
}

Engine::Task VarsSync::Poll() {
    for (;;) {
        if (Sync && Server != nullptr) {
            // A fresh optional each round keeps a failed request from applying the previous reply
            // again.
            std::optional<GameVarsData> reply;
            co_await Server->Vars(reply);
            if (reply) {
                Apply(*reply);
            }
        }
        // The wait also runs while Sync is off, so setting it later takes effect at the next
        // round.
        co_await Engine::WaitRealSeconds(std::max(0.0f, PollingTime));
    }
}

}  // namespace Velmor
