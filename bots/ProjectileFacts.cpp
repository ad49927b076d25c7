#include "bots/ProjectileFacts.h"

#include "simulation/fighter/Player.h"

namespace Velmor::Ai {

std::vector<ProjectileFacts> ProjectileFacts::Of(const Player&) {
    return {};
}

float ProjectileFacts::GrenadeExplodeTick(float, float) {
    return 0.0f;
}

}  // namespace Velmor::Ai
