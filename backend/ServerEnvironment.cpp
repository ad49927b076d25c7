/*
 * Builds the table of back ends on first use, picks one by the configured name and hands out its
 * service. Current() joins two values cached in one static state, the registry and the chosen
 * name. The engine host must exist by the time the registry is first needed.
 */
#include "backend/ServerEnvironment.h"

#include <optional>
#include <stdexcept>

#include "backend/ConfigServerEnvironment.h"
#include "backend/DataService.h"
#include "backend/StubServerEnvironment.h"
#include "engine/Host.h"
#include "engine/Logger.h"
#include "runtime/LocalConfig.h"

namespace Velmor {
namespace {

using Registry = std::map<ServerEnvironment::Name, std::unique_ptr<ServerEnvironment>>;

// An empty member means not worked out yet; each is filled on its own, by Environments() and
// CurrentName().
struct State {
    std::unique_ptr<Registry> environments;
    std::optional<ServerEnvironment::Name> currentName;
};

State& Registered() {
    static State state;
    return state;
}

// Throws when there is no host; Environments() has then stored nothing, so a later call tries
// again.
std::unique_ptr<Registry> BuildRegistry() {
    const Engine::Host* host = Engine::Host::Current();
    if (host == nullptr) {
        throw std::logic_error("The server environments need the engine host (the local database's folder)");
    }
    using Name = ServerEnvironment::Name;
    auto registry = std::make_unique<Registry>();
    registry->emplace(Name::Config, std::make_unique<ConfigServerEnvironment>());
    registry->emplace(Name::Localhost,
                      std::make_unique<ServerEnvironment>(std::string(ServerEnvironment::LocalhostApiUrl),
                                                          std::string(ServerEnvironment::LocalhostAdminUrl)));
    registry->emplace(Name::Staging,
                      std::make_unique<ServerEnvironment>(std::string(ServerEnvironment::StagingApiUrl),
                                                          std::string(ServerEnvironment::StagingAdminUrl)));
    registry->emplace(Name::Stub, std::make_unique<StubServerEnvironment>(
                                      host->WritableFolder().string() + "/" +
                                      std::string(StubServerEnvironment::DatabaseFileName)));
    return registry;
}

}  // namespace

ServerEnvironment::ServerEnvironment(std::string apiUrl, std::string adminUrl)
    : apiUrl(std::move(apiUrl)), adminUrl(std::move(adminUrl)) {}

// Defined here because the header only forward-declares DataService, and destroying the unique_ptr
// needs the complete type.
ServerEnvironment::~ServerEnvironment() = default;

std::unique_ptr<DataService> ServerEnvironment::NewService() {
    return std::make_unique<DataService>();
}

DataService& ServerEnvironment::Service() {
    // Left until first use because a virtual call in the constructor would not reach a derived
    // class's NewService.
    if (!service) {
        service = NewService();
    }
    return *service;
}

Engine::Task ServerEnvironment::WakeUp() {
    DataService& awake = Service();
    // The temporary URL string lives in the coroutine until the await ends.
    co_await awake.WakeUp(ApiUrl());
}

const std::map<ServerEnvironment::Name, std::unique_ptr<ServerEnvironment>>&
ServerEnvironment::Environments() {
    State& state = Registered();
    if (!state.environments) {
        state.environments = BuildRegistry();
    }
    return *state.environments;
}

ServerEnvironment::Name ServerEnvironment::CurrentName() {
    State& state = Registered();
    if (!state.currentName) {
        const std::string configured = LocalConfig::Instance().Get("server", "environment", "Staging");
        auto name = ParseEnum<Name>(configured);
        if (!name) {
            // Reported here, once; the app goes on with the default environment, which keeps every
            // battle on the device.
            Engine::Logger::Error("The local configuration names the server environment \"" + configured +
                                  "\", which is none of Stub, Config, Localhost, Staging; using Staging");
            name = Name::Staging;
        }
        // The fallback is stored like a parsed name, so later calls skip the lookup and the error.
        state.currentName = name;
    }
    return *state.currentName;
}

ServerEnvironment& ServerEnvironment::Current() {
    // at() throws std::out_of_range for a name without an entry, so a new Name value also needs
    // one in BuildRegistry.
    return *Environments().at(CurrentName());
}

void ServerEnvironment::ResetForTests() {
    // Destroys the environments with their services, so references obtained earlier from Current()
    // or Service() dangle afterwards.
    Registered() = State{};
}

}  // namespace Velmor
