#pragma once

#include "engine/Component.h"
#include "match/input/InputServices.h"
#include "match/input/MeasureVariable.h"
#include "records/ServiceRecords.h"
#include "runtime/FloatVariable.h"

namespace Velmor {

// Keeps the recognizer's thresholds in step with the back end's game variables: from the start of
// the scene it asks for them every PollingTime seconds of real time while Sync is set.
class VarsSync : public Engine::Component {
public:
    // The ranges a threshold from the back end is held to: a value outside is brought to the
    // nearest bound, and one that is not a finite number is not taken.
    struct Range {
        float Min;
        float Max;
    };
    static constexpr Range TapDistanceCm{0.01f, 2.0f};
    static constexpr Range SwipeDistanceCm{0.1f, 10.0f};
    static constexpr Range TapTime{0.05f, 2.0f};
    static constexpr Range SwipeTime{0.1f, 5.0f};

    bool Sync = true;
    float PollingTime = 1.0f;
    IGameVarsSource* Server = nullptr;
    MeasureVariable* MaxTapDistance = nullptr;
    MeasureVariable* MinSwipeDistance = nullptr;
    FloatVariable* MaxTapTime = nullptr;
    FloatVariable* MaxSwipeTime = nullptr;

    // Takes the back end's values, each within its range.
    void Apply(const GameVarsData& vars);

protected:
    void OnSceneStart() override;

private:
    Engine::Task Poll();
};

}  // namespace Velmor
