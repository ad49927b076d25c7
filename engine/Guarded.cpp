/*
 * Builds the text that names a failed piece of work and logs it as an error. FailureLine adds the
 * component's type and object path through Describe when there is a component, and leaves that
 * part out when it is null.
 */
#include "engine/Guarded.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/Logger.h"
#include "engine/SceneObject.h"

namespace Velmor::Engine {

namespace {

std::string TypeOf(const Component& component) {
    // Through a reference to a polymorphic class, typeid gives the derived type, not Component.
    const char* mangled = typeid(component).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. If demangling
    // fails, the raw name is used.
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable != nullptr ? readable.get() : mangled;
}

std::string PathOf(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    // Walks from the object up to its root, then joins in reverse: Hud under Canvas collects Hud,
    // Canvas and gives "Canvas/Hud".
    for (const SceneObject* node = &object; node != nullptr; node = node->Parent()) {
        chain.push_back(node);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += (path.empty() ? "" : "/") + (*it)->Name();
    }
    return path;
}

}  // namespace

std::string Describe(const Component& component) {
    std::string text = TypeOf(component);
    // Object() dereferences the pointer, so a component not yet attached is described by its type
    // alone.
    if (component.HasObject()) {
        text += " on \"" + PathOf(component.Object()) + "\"";
    }
    return text;
}

std::string FailureLine(std::string_view what, const Component* component, std::string_view message) {
    std::string line = std::string(what) + " failed";
    if (component != nullptr) {
        line += " in " + Describe(*component);
    }
    return line + ": " + std::string(message);
}

void LogFailure(std::string_view what, const Component* component, std::string_view message) {
    Logger::Error(FailureLine(what, component, message));
}

}  // namespace Velmor::Engine
