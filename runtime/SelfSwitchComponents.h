#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Host.h"

namespace Velmor {

// The app controller's low-quality flag as seen from below it; the app installs its query at start-up.
struct AppQuality {
    static inline std::function<bool()> IsLow;
    static void ResetForTests() { IsLow = nullptr; }
};

// Removes its own object as soon as the object is first active.
class DestroyIfActive : public Engine::Component {
protected:
    void OnCreated() override { GetHost().Destroy(Object()); }
};

class DisableOnAwake : public Engine::Component {
protected:
    void OnCreated() override { Object().SetActive(false); }
};

class DisableOnLow : public Engine::Component {
protected:
    void OnFrame() override {
        if (AppQuality::IsLow && AppQuality::IsLow()) {
            Object().SetActive(false);
        }
    }
};

// Marks an object for the editor's folder layout; no behaviour.
class NoSubFolder : public Engine::Component {};

}  // namespace Velmor
