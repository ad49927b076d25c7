#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Vector2f.h"
#include "engine/input/Key.h"

namespace Velmor::Engine {

class Input;

// Game actions by number, bound to keys and mouse buttons, for named players: what the game asks
// of its controls ("is the guard action held?") without knowing which key a configuration gave it.
// The bindings come from a configuration that the app loads; until it says so the map is not ready.
// The host updates the map once a frame, right after the frame's input state, and then raises
// InputUpdate.
class ActionMap {
public:
    class Player {
    public:
        explicit Player(std::string name, const Input& input) : name(std::move(name)), input(&input) {}

        const std::string& Name() const { return name; }
        // An action may have several keys and buttons; any of them acts.
        void BindButton(int action, Key key);
        void BindButton(int action, MouseButton button);
        // An axis action reads 1 while its positive key is held, -1 for its negative one, 0 for both.
        void BindAxis(int action, Key positive, Key negative);

        // Held now.
        bool GetButton(int action) const;
        // Went down during the last frame.
        bool GetButtonDown(int action) const;
        float GetAxis(int action) const;
        // Two axis actions as one stick, no longer than 1 (a diagonal of two keys is not faster).
        Vector2f GetAxis2D(int xAction, int yAction) const;

    private:
        struct Binding {
            std::vector<Key> Keys;
            std::vector<MouseButton> Buttons;
            std::vector<std::pair<Key, Key>> Axes;
        };
        const Binding* Find(int action) const;
        // Whether a key or button bound to the action is in that state.
        bool AnyBound(int action, bool (Input::*keyState)(Key) const,
                      bool (Input::*buttonState)(MouseButton) const) const;

        std::string name;
        const Input* input;
        std::map<int, Binding> bindings;
    };

    explicit ActionMap(const Input& input) : input(input) {}
    ActionMap(const ActionMap&) = delete;
    ActionMap& operator=(const ActionMap&) = delete;

    // The player of that name, made empty when there is none.
    Player& AddPlayer(std::string_view name);
    // None when no player has that name.
    Player* GetPlayer(std::string_view name) const;
    void RemovePlayer(std::string_view name);

    // Whether a configuration has been loaded into the map.
    bool IsReady() const { return ready; }
    void SetReady(bool value) { ready = value; }

    // Raised once a frame after the input state has been read.
    Event<> InputUpdate;
    void Update() { InputUpdate.Invoke(); }

private:
    const Input& input;
    std::vector<std::unique_ptr<Player>> players;
    bool ready = false;
};

}  // namespace Velmor::Engine
