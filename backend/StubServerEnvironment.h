#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "backend/ServerEnvironment.h"

namespace Velmor {

// The local back end: its API URL is the path of its database file, which its service opens in
// WakeUp. The service itself lives in a layer above this one, which installs how to make it.
class StubServerEnvironment final : public ServerEnvironment {
public:
    using ServiceFactory = std::function<std::unique_ptr<DataService>()>;

    // The local back end's database file in the writable data folder.
    static constexpr std::string_view DatabaseFileName = "Stavrin19.db";

    explicit StubServerEnvironment(std::string apiUrl) : ServerEnvironment(std::move(apiUrl)) {}

    bool Stub() const override { return true; }
    // The installed factory's service; without one this is a programming error.
    std::unique_ptr<DataService> NewService() override;

    static void SetServiceFactory(ServiceFactory factory);
};

}  // namespace Velmor
