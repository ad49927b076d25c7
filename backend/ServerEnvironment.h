#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/EnumNames.h"
#include "engine/Task.h"

namespace Velmor {

class DataService;

// One back end: where its endpoints are, whether the app treats it as local, and the service that
// talks to it (made on first use and kept). A static registry holds the app's four environments; the
// local configuration chooses the current one once per run.
class ServerEnvironment {
public:
    enum class Name : std::int32_t { Stub = 0, Config = 1, Localhost = 2, Staging = 3 };

    // The endpoints of the developer's own machine, also the configured environment's defaults.
    static constexpr std::string_view LocalhostApiUrl = "http://localhost:3000";
    static constexpr std::string_view LocalhostAdminUrl = "http://localhost:5000";
    static constexpr std::string_view StagingApiUrl = "https://api.staging.velmorgames.com";
    static constexpr std::string_view StagingAdminUrl = "https://admin.staging.velmorgames.com";

    ServerEnvironment(std::string apiUrl, std::string adminUrl);
    explicit ServerEnvironment(std::string apiUrl) : ServerEnvironment(std::move(apiUrl), std::string()) {}
    ServerEnvironment(const ServerEnvironment&) = delete;
    ServerEnvironment& operator=(const ServerEnvironment&) = delete;
    virtual ~ServerEnvironment();

    virtual std::string ApiUrl() const { return apiUrl; }
    virtual std::string AdminUrl() const { return adminUrl; }
    // Local: battles are fought on the device. Every environment is, but a configured remote one.
    virtual bool Stub() const { return true; }
    // The remote back end's REST client.
    virtual std::unique_ptr<DataService> NewService();

    DataService& Service();
    // Makes the service when there is none yet, then wakes it with the API URL.
    Engine::Task WakeUp();

    static const std::map<Name, std::unique_ptr<ServerEnvironment>>& Environments();
    // Read from the local configuration ("environment" in section "server", default "Staging") on
    // the first read and fixed for the run. A name that is not an environment's is reported once
    // and the default is used.
    static Name CurrentName();
    static ServerEnvironment& Current();

    // Forgets the registry, its services and the current name.
    static void ResetForTests();

protected:
    std::string apiUrl;
    std::string adminUrl;

private:
    std::unique_ptr<DataService> service;
};

template <>
struct EnumNames<ServerEnvironment::Name> {
    static constexpr std::array<std::string_view, 4> Names{"Stub", "Config", "Localhost", "Staging"};
};

}  // namespace Velmor
