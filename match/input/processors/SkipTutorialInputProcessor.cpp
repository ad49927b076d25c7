/*
 * Shows the skip button on activation if the tutorial is running and not in its third battle, then
 * matches taps to it by position; a hit also hides it, so further taps do nothing until the next
 * activation.
 */
#include "match/input/processors/SkipTutorialInputProcessor.h"

#include "core/Log.h"

namespace Velmor {

void SkipTutorialInputProcessor::OnActivated() {
    InputProcessor::OnActivated();
    if (SkipButton != nullptr) {
        SkipButton->SetShown(Tutorial != nullptr && Tutorial->InTutorial() &&
                             Tutorial->CurrentBattle() != ITutorialSteps::ThirdBattle);
    }
}

void SkipTutorialInputProcessor::OnDeactivated() {
    if (SkipButton != nullptr) {
        SkipButton->SetShown(false);
    }
    InputProcessor::OnDeactivated();
}

void SkipTutorialInputProcessor::OnInputUpdate(const ProcessedInput& input) {
    if (!input.Tapped || SkipButton == nullptr || !SkipButton->Shown() || Tutorial == nullptr ||
        !SkipButton->Contains(input.Origin)) {
        return;
    }
    const int battle = Tutorial->CurrentBattle();
    // Any other battle number jumps nowhere, but the button is still hidden and the skip still
    // logged.
    if (battle == ITutorialSteps::FirstBattle) {
        Tutorial->GoToStep(FirstBattleSkipStep);
    } else if (battle == ITutorialSteps::SecondBattle) {
        Tutorial->GoToStep(SecondBattleSkipStep);
    }
    SkipButton->SetShown(false);
    Log::Info("Skip Tutorial");
}

}  // namespace Velmor
