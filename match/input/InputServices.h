#pragma once

#include <optional>

#include "engine/Task.h"
#include "records/ServiceRecords.h"

namespace Velmor {

// What the battle's input asks of the layers above it; the app fills these in.

// The player's control setting from the save game.
class IGestureSetting {
public:
    virtual ~IGestureSetting() = default;
    virtual bool ControlWithGestures() const = 0;
};

// The tutorial, as the skip button uses it.
class ITutorialSteps {
public:
    // The tutorial's battles, numbered as the save game keeps them.
    static constexpr int FirstBattle = 0;
    static constexpr int SecondBattle = 1;
    static constexpr int ThirdBattle = 2;

    virtual ~ITutorialSteps() = default;
    // Whether the player record is still in the tutorial.
    virtual bool InTutorial() const = 0;
    virtual int CurrentBattle() const = 0;
    // Continues the tutorial at that step.
    virtual void GoToStep(int stepIndex) = 0;
};

// The back end's game variables. The task ends with the reply's data, or with nothing when the
// request failed or no reply came; it always ends.
class IGameVarsSource {
public:
    virtual ~IGameVarsSource() = default;
    virtual Engine::Task Vars(std::optional<GameVarsData>& reply) = 0;
};

}  // namespace Velmor
