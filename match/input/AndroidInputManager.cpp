/*
 * Places touch gestures on match ticks and hands each tick's input to the caller of GetInput. A
 * setter turns its plug-in time into a tick through the averaged clock offset and edits that
 * tick's slot in the ring; GetInput adds an offset sample, carries guard and stick forward to the
 * requested tick and returns a copy of its slot. Both paths share lastProcessedTick, the point
 * from which held values are carried on. Initialize has to seed the offsets before gesture times
 * convert to meaningful ticks.
 */
#include "match/input/AndroidInputManager.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <sstream>

#include "core/Log.h"
#include "match/input/AndroidInputPlugin.h"
#include "match/input/AndroidTouchInput.h"

namespace Velmor {

void AndroidInputManager::OnCreated() {
    if (Plugin == nullptr) {
        Plugin = AndroidInputPlugin::Instance();
    }
    if (Plugin == nullptr) {
        Log::Error("Input: no touch plug-in; the touch input stays silent");
    }
    // The cast gives null for any other kind of touch input, and ProcessInput then does nothing.
    source = dynamic_cast<AndroidTouchInput*>(TouchInput);
    if (source != nullptr) {
        source->Plugin = Plugin;
        source->InputManager = this;
    }
}

double AndroidInputManager::PluginTime() const {
    return Plugin != nullptr ? static_cast<double>(Plugin->GetTimeBase()) / 1000.0 : 0.0;
}

double AndroidInputManager::Time() const {
    return PluginTime();
}

double AndroidInputManager::CurrentOffset() const {
    const double running =
        ClientGameTime != nullptr ? static_cast<double>(ClientGameTime->RunningTimeMs()) / 1000.0 : 0.0;
    return running - PluginTime();
}

void AndroidInputManager::Initialize(const std::string& /*controlName*/, double runningTime) {
    runningTimeOnInitialization = runningTime;
    offsetFromRunningToPlugin = runningTime - PluginTime();
    // Seeding every sample makes the average equal this offset at once; leftover zeros would pull
    // it down until 15 reads had replaced them.
    timeOffsetQueue.fill(offsetFromRunningToPlugin);
    SetInputActive(true);
}

void AndroidInputManager::Reset() {
    runningTimeOnInitialization = -1.0;
    offsetFromRunningToPlugin = -1.0;
    timeOffsetQueue.fill(0.0);
    SetInputActive(false);
}

void AndroidInputManager::ProcessInput() {
    if (source != nullptr) {
        source->ProcessInput();
    }
}

double AndroidInputManager::AverageTimeOffset() const {
    return std::accumulate(timeOffsetQueue.begin(), timeOffsetQueue.end(), 0.0) /
           static_cast<double>(OffsetSamples);
}

// With inputLag 2, a touch whose shifted time falls in tick 180 lands on 183. The sum is 64-bit,
// so adding the lag cannot overflow before the clamp.
std::int32_t AndroidInputManager::GetTickFromTime(double time) const {
    // The plug-in's stamp is outside input: a wild one saturates the tick and must not overflow it.
    const std::int64_t tick = static_cast<std::int64_t>(Gameplay::GameTime::TimeTick(
                                  static_cast<float>(AverageTimeOffset() + time))) +
                              inputLag + 1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(tick, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// C++ remainders keep the sign of the tick, so the second step brings negatives into range: -1
// gives slot 499.
std::size_t AndroidInputManager::Slot(std::int32_t tick) {
    return static_cast<std::size_t>(((tick % RingSize) + RingSize) % RingSize);
}

// Even a lookup can discard data: asking for tick 503 clears slot 3 if it still holds tick 3. The
// reference is good only until another tick claims the slot.
GameInput& AndroidInputManager::FindInput(std::int32_t tick) {
    GameInput& slot = inputs[Slot(tick)];
    if (slot.Tick != tick) {
        // Left over from RingSize ticks earlier (or never written): that tick is gone.
        slot = GameInput{};
        slot.Tick = tick;
    }
    return slot;
}

void AndroidInputManager::SetInput(GameInput input) {
    input.Present = true;
    inputs[Slot(input.Tick)] = input;
}

void AndroidInputManager::FillMissingInput(std::int32_t upTo) {
    if (upTo < 0) {
        return;
    }
    // The first call has no earlier tick to carry from, so it only marks the starting point.
    if (lastProcessedTick < 0) {
        lastProcessedTick = upTo;
        return;
    }
    // A copy, because a long fill can reuse this slot while the loop still needs its values. From
    // tick 10 to 1000 the loop starts at 501 and writes exactly 500 slots.
    const GameInput prev = FindInput(lastProcessedTick);
    // Only the last RingSize ticks have a slot: filling older ones would be overwritten in this
    // very loop, and a far jump (a wild time stamp) would spin for billions of ticks.
    const std::int64_t first =
        std::max<std::int64_t>(std::int64_t{lastProcessedTick} + 1, std::int64_t{upTo} - RingSize + 1);
    for (std::int64_t t = first; t <= upTo; ++t) {
        // Starting from the stored input keeps attacks and moves already placed on this tick; only
        // guard and stick are replaced.
        GameInput filled = FindInput(static_cast<std::int32_t>(t));
        filled.Hold = prev.Hold;
        filled.Axis2D = prev.Axis2D;
        SetInput(filled);
    }
    lastProcessedTick = std::max(lastProcessedTick, upTo);
}

void AndroidInputManager::AfterProcessingInput(double time) {
    const std::int32_t p = GetTickFromTime(time) - 1;
    FindInput(p + 1);
    FillMissingInput(p);
    // Counting the event's own tick as processed stops a later fill from overwriting the guard or
    // stick just set there, and makes them the values carried onward.
    lastProcessedTick = std::max(lastProcessedTick, p + 1);
}

GameInput AndroidInputManager::GetInput(std::int32_t tick) {
    // A clock not handed over yet gives no sample: the seeded offsets stand.
    if (ClientGameTime != nullptr) {
        timeOffsetQueue[currentTimeOffset] = CurrentOffset();
        currentTimeOffset = (currentTimeOffset + 1) % OffsetSamples;
    }
    lastGottenTick = tick;
    // Filling must come before the lookup, or a tick without events would lose the held guard and
    // stick.
    FillMissingInput(tick);
    return FindInput(tick);
}

// Edits a copy and stores it through SetInput, so a changed tick is also marked Present.
template <class ChangeField>
void AndroidInputManager::Change(double time, ChangeField change) {
    GameInput input = FindInput(GetTickFromTime(time));
    change(input);
    SetInput(input);
}

void AndroidInputManager::SetAttackLeft(double time, bool value) {
    Change(time, [&](GameInput& input) { AddOneShot(input.AttackLeft, value); });
}

void AndroidInputManager::SetAttackRight(double time, bool value) {
    const std::int32_t tick = GetTickFromTime(time);
    if (value && tick <= lastGottenTick) {
        std::ostringstream line;
        line << "Past Tick " << tick << ' ' << lastGottenTick << ' ' << offsetFromRunningToPlugin << ' '
             << CurrentOffset();
        // Kept all the same: the driver has sent that tick, so it is simply never sent.
        Log::Error(line.str());
    }
    Change(time, [&](GameInput& input) { AddOneShot(input.AttackRight, value); });
}

void AndroidInputManager::SetAttackRanged(double time, bool value) {
    Change(time, [&](GameInput& input) { AddOneShot(input.AttackRanged, value); });
}

// Within one tick the last call wins, and later ticks inherit the value through FillMissingInput.
void AndroidInputManager::SetHold(double time, bool value) {
    Change(time, [&](GameInput& input) { input.Hold = value; });
}

void AndroidInputManager::SetMoveAction(double time, PlayerAction action) {
    Change(time, [&](GameInput& input) { AddMove(input.MoveAction, action); });
}

void AndroidInputManager::SetAxis2D(double time, Vector2 vector) {
    Change(time, [&](GameInput& input) { input.Axis2D = vector; });
}

}  // namespace Velmor
