#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace Velmor::Engine {

class Component;

// Runs code the engine calls on someone's behalf (a hook, a task, a delayed call, a handler):
// an exception leaving it is caught and handed to `failed` as (message, exception or nullptr),
// so one failure never stops the work after it. Answers whether `work` finished.
template <class Work, class Failed>
bool Catching(Work&& work, Failed&& failed) {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception& error) {
        failed(std::string_view(error.what()), &error);
    } catch (...) {
        failed(std::string_view("unknown failure"), static_cast<const std::exception*>(nullptr));
    }
    return false;
}

// The log line of a failure: what failed and, when it ran for a component, whose it was:
// "OnFrame failed in Game::Hud on \"Canvas/Hud\": boom".
std::string FailureLine(std::string_view what, const Component* component, std::string_view message);

// The component's type and its object's place in the scene: "Game::Hud on \"Canvas/Hud\"".
std::string Describe(const Component& component);

void LogFailure(std::string_view what, const Component* component, std::string_view message);

// Catching, with the failure logged as FailureLine says.
template <class Work>
bool Guarded(std::string_view what, const Component* component, Work&& work) {
    return Catching(std::forward<Work>(work), [&](std::string_view message, const std::exception*) {
        LogFailure(what, component, message);
    });
}

// The same for work that runs for no component (a handler, a callback).
template <class Work>
bool Guarded(std::string_view what, Work&& work) {
    return Guarded(what, nullptr, std::forward<Work>(work));
}

}  // namespace Velmor::Engine
