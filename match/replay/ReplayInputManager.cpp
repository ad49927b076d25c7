/*
 * Answers lookups by tick from a single frame's inputs. Setup swaps in the whole list, so it must
 * run before that frame's ticks ask; lookups change nothing and can be repeated.
 */
#include "match/replay/ReplayInputManager.h"

#include <algorithm>
#include <utility>

namespace Velmor::Gameplay {

void ReplayInputManager::Setup(bool isReliable, std::int32_t lag, std::vector<GameInput> recorded) {
    reliable = isReliable;
    inputLag = lag;
    inputs = std::move(recorded);
}

GameInput ReplayInputManager::GetInput(std::int32_t tick) {
    const auto found = std::find_if(inputs.begin(), inputs.end(),
                                    [tick](const GameInput& input) { return input.Tick == tick; });
    if (found != inputs.end()) {
        return *found;
    }
    GameInput none;
    none.Tick = tick;
    return none;
}

}  // namespace Velmor::Gameplay
