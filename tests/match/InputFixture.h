#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Host.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "match/input/InputManager.h"
#include "match/input/TouchInput.h"
#include "tests/engine/EngineFixture.h"

namespace Velmor::Testing {

// An input manager that keeps every setter call, for the processors' tests.
class RecordingManager : public InputManager {
public:
    struct Call {
        std::string Field;
        double Time;
        // The value set: a flag as 0 or 1, an action by number, a vector in X and Y.
        float X;
        float Y = 0.0f;
        bool operator==(const Call&) const = default;
    };

    std::vector<Call> Calls;
    double ManagerTime = 7.5;

    bool Initialized() const override { return true; }
    void Initialize(const std::string&, double) override {}
    GameInput GetInput(std::int32_t tick) override {
        GameInput input;
        input.Tick = tick;
        return input;
    }
    bool Reliable() const override { return true; }
    double Time() const override { return ManagerTime; }
    void SetAttackLeft(double time, bool value) override {
        Calls.push_back({"AttackLeft", time, value ? 1.0f : 0.0f});
    }
    void SetAttackRight(double time, bool value) override {
        Calls.push_back({"AttackRight", time, value ? 1.0f : 0.0f});
    }
    void SetAttackRanged(double time, bool value) override {
        Calls.push_back({"AttackRanged", time, value ? 1.0f : 0.0f});
    }
    void SetHold(double time, bool value) override { Calls.push_back({"Hold", time, value ? 1.0f : 0.0f}); }
    void SetMoveAction(double time, PlayerAction action) override {
        Calls.push_back({"MoveAction", time, static_cast<float>(action)});
    }
    void SetAxis2D(double time, Vector2 vector) override {
        Calls.push_back({"Axis2D", time, vector.x, vector.y});
    }

    // The calls of one field, in order.
    std::vector<Call> Of(const std::string& field) const {
        std::vector<Call> found;
        for (const Call& call : Calls) {
            if (call.Field == field) {
                found.push_back(call);
            }
        }
        return found;
    }
};

// A headless engine whose screen has about 480 dpi, so that one pixel is exactly one gesture unit.
class InputTest : public Engine::Testing::EngineFixture {
protected:
    InputTest() { SetDpi(UnitDpi()); }

    static float UnitDpi() {
        float dpi = 480.0f;
        while (TouchInput::GestureUnitsPerCm / TouchInput::ScreenPixelsPerCm(dpi) != 1.0f) {
            dpi = std::nextafter(dpi, 481.0f);
        }
        return dpi;
    }

    void SetDpi(float dpi) {
        host().GetInput().Inject(Engine::ScreenChanged{1280, 720, dpi});
        runner->Step();
    }
    Engine::SceneObject& NewObject(const std::string& name) {
        return host().Scenes().ActiveScene().CreateObject(name);
    }
};

// A recognizer with its processors under one manager, laid out as the battle's input screen is:
// the manager on the root, the recognizer and the processors on two children.
class GestureRig {
public:
    explicit GestureRig(Engine::SceneObject& root) : Root(root) {
        Manager = &root.AddComponent<RecordingManager>();
        Touch = &root.CreateChild("Touch Input").AddComponent<TouchInput>();
        Touch->MaxTapDistance.ConstantValue = 10.0f;
        Touch->MinSwipeDistance.ConstantValue = 100.0f;
        Processors = &root.CreateChild("Processors");
        Processors->SetActive(false);
        Manager->TouchInput = Touch;
        Manager->Processors = Processors;
    }
    // The processors let go of the controls while those still exist.
    ~GestureRig() { Root.SetActive(false); }
    GestureRig(const GestureRig&) = delete;
    GestureRig& operator=(const GestureRig&) = delete;

    template <class P>
    P& Add() {
        return Processors->AddComponent<P>();
    }
    void Activate() { Processors->SetActive(true); }

    // Processes the samples as a source does, announcing each to the processors.
    ProcessedInput Sample(double time, Vector2 position, TouchInput::Phase phase) {
        const ProcessedInput processed = Touch->ProcessTouch(time, position, phase);
        Touch->OnInputUpdate.Invoke(processed);
        return processed;
    }

    Engine::SceneObject& Root;
    RecordingManager* Manager = nullptr;
    TouchInput* Touch = nullptr;
    Engine::SceneObject* Processors = nullptr;
};

}  // namespace Velmor::Testing
