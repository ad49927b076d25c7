/*
 * Hands the state to GameStateValidator and returns its answer unchanged, so the rules themselves
 * live there.
 */
#include "match/packets/ReceivedState.h"

#include "simulation/snapshots/GameStateValidator.h"

namespace Velmor::Networking {

std::optional<std::string> CheckReceived(const GameState& state) {
    return GameStateValidator::Validate(state);
}

}  // namespace Velmor::Networking
