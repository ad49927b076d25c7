#pragma once

#include "match/input/processors/InputProcessor.h"

namespace Velmor {

// The tutorial's skip button, shown in its first two battles: a tap on it jumps the tutorial to
// the end of that battle's steps.
class SkipTutorialInputProcessor : public InputProcessor {
public:
    static constexpr int FirstBattleSkipStep = 29;
    static constexpr int SecondBattleSkipStep = 30;

    InputControl* SkipButton = nullptr;
    ITutorialSteps* Tutorial = nullptr;

    void OnInputUpdate(const ProcessedInput& input) override;

protected:
    void OnActivated() override;
    void OnDeactivated() override;
};

}  // namespace Velmor
