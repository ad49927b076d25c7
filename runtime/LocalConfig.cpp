/*
 * Builds the configuration on the first Instance call and returns that same object until it is
 * reset. One mutex guards both the object and the loader.
 */
#include "runtime/LocalConfig.h"

#include <memory>
#include <mutex>

#include "engine/Host.h"
#include "engine/Resources.h"

namespace Velmor {

namespace {

std::mutex mutex;
std::unique_ptr<LocalConfig> instance;
LocalConfig::TextLoader loader;

std::optional<std::string> Load(std::string_view name) {
    if (loader) {
        return loader(name);
    }
    Engine::Host* host = Engine::Host::Current();
    return host != nullptr ? host->GetResources().LoadText(name) : std::nullopt;
}

}  // namespace

LocalConfig& LocalConfig::Instance() {
    std::lock_guard lock(mutex);
    if (!instance) {
        instance = std::make_unique<LocalConfig>();
        // The loader runs with the mutex held, so it must not call back into Instance or
        // SetTextLoader.
        auto text = Load("config");
        // An empty "config" still counts as found; with neither text, Get returns its defaults.
        if (!text) {
            text = Load("config-default");
        }
        if (text) {
            instance->ini = IniText::Parse(*text);
        }
    }
    return *instance;
}

void LocalConfig::SetTextLoader(TextLoader value) {
    std::lock_guard lock(mutex);
    loader = std::move(value);
}

void LocalConfig::ResetForTests() {
    std::lock_guard lock(mutex);
    instance.reset();
    loader = nullptr;
}

}  // namespace Velmor
