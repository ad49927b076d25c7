/*
 * Keeps key and mouse bindings by action number for named players, and answers queries by reading
 * the shared Input at the moment of the call. No result is cached, so an answer follows what the
 * last BeginFrame left in that Input. Button queries look at Keys and Buttons and axis queries at
 * Axes, so an action bound only as an axis reads as not held through GetButton. An action without
 * bindings reads as false or 0.
 */
#include "engine/input/ActionMap.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"

namespace Velmor::Engine {

void ActionMap::Player::BindButton(int action, Key key) {
    bindings[action].Keys.push_back(key);
}

void ActionMap::Player::BindButton(int action, MouseButton button) {
    bindings[action].Buttons.push_back(button);
}

// The order in the pair matters: GetAxis unpacks the first key as the positive one.
void ActionMap::Player::BindAxis(int action, Key positive, Key negative) {
    bindings[action].Axes.emplace_back(positive, negative);
}

const ActionMap::Player::Binding* ActionMap::Player::Find(int action) const {
    const auto it = bindings.find(action);
    return it != bindings.end() ? &it->second : nullptr;
}

bool ActionMap::Player::AnyBound(int action, bool (Input::*keyState)(Key) const,
                                 bool (Input::*buttonState)(MouseButton) const) const {
    const Binding* binding = Find(action);
    if (binding == nullptr) {
        return false;
    }
    return std::any_of(binding->Keys.begin(), binding->Keys.end(),
                       [&](Key key) { return (input->*keyState)(key); }) ||
           std::any_of(binding->Buttons.begin(), binding->Buttons.end(),
                       [&](MouseButton button) { return (input->*buttonState)(button); });
}

bool ActionMap::Player::GetButton(int action) const {
    return AnyBound(action, &Input::GetKey, &Input::GetMouseButton);
}

bool ActionMap::Player::GetButtonDown(int action) const {
    return AnyBound(action, &Input::GetKeyDown, &Input::GetMouseButtonDown);
}

float ActionMap::Player::GetAxis(int action) const {
    const Binding* binding = Find(action);
    if (binding == nullptr) {
        return 0.0f;
    }
    float value = 0.0f;
    for (const auto& [positive, negative] : binding->Axes) {
        value += (input->GetKey(positive) ? 1.0f : 0.0f) - (input->GetKey(negative) ? 1.0f : 0.0f);
    }
    // Pairs are summed before the clamp: positive keys held in two pairs give 2, cut to 1, while a
    // positive and a negative one cancel to 0.
    return std::clamp(value, -1.0f, 1.0f);
}

Vector2f ActionMap::Player::GetAxis2D(int xAction, int yAction) const {
    Vector2f value{GetAxis(xAction), GetAxis(yAction)};
    const float length = std::sqrt(value.x * value.x + value.y * value.y);
    // Two full axes give (1, 1), length about 1.414, scaled to about (0.707, 0.707). Shorter
    // vectors, zero included, skip the division.
    if (length > 1.0f) {
        value = {value.x / length, value.y / length};
    }
    return value;
}

ActionMap::Player& ActionMap::AddPlayer(std::string_view name) {
    if (Player* existing = GetPlayer(name)) {
        return *existing;
    }
    // Players are held by pointer, so references handed out earlier survive growth of the vector,
    // until RemovePlayer destroys the player.
    players.push_back(std::make_unique<Player>(std::string(name), input));
    return *players.back();
}

ActionMap::Player* ActionMap::GetPlayer(std::string_view name) const {
    for (const auto& player : players) {
        if (player->Name() == name) {
            return player.get();
        }
    }
    return nullptr;
}

void ActionMap::RemovePlayer(std::string_view name) {
    std::erase_if(players, [name](const auto& player) { return player->Name() == name; });
}

}  // namespace Velmor::Engine
