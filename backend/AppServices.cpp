/*
 * Keeps one slot for each service the back-end layer needs from the app and answers each request
 * with the installed object or, when the slot is empty, with a built-in default. The slots share
 * ownership of what is installed, while the defaults live apart from them until the program ends.
 * Callers get plain references, so a reference must not be kept across a later Set call or Reset,
 * which may release the object behind it.
 */
#include "backend/AppServices.h"

#include "platform/AnalyticsLog.h"
#include "platform/CloudSave.h"
#include "platform/CrashReporter.h"
#include "records/MyData.h"

namespace Velmor {
namespace {

// Lets callers ask for the player without checking for a missing service: they see a null record,
// the same as before start-up has loaded one.
class NoPlayer : public ICurrentPlayer {
public:
    std::shared_ptr<Velmor::MyData> MyData() const override { return nullptr; }
    void SetMyData(std::shared_ptr<Velmor::MyData>) override {}
};

// Reports go to the platform's crash reporter under the current player's id, as the app's own
// crash reporting does once it is ready.
class PlatformCrashReporting : public ICrashReporting {
public:
    void LogException(std::string_view reason) override {
        // Without a record the reporter's user id is left as it was, and the error is still filed.
        if (const auto player = AppServices::CurrentPlayer().MyData()) {
            reporter.SetUserId(std::to_string(player->Id));
        }
        reporter.RecordNonFatal(reason);
    }

private:
    Platform::CrashReporter reporter;
};

class PlatformGameServices : public IGameServices {
public:
    bool Initialized() const override { return true; }
    // The filename is not passed on; the cloud save gets the bytes and the play time.
    void Save(std::span<const std::uint8_t> data, const std::string&, float playTime) override {
        cloud.Commit(data, playTime);
    }

private:
    Platform::CloudSave cloud;
};

// Events go to the platform's analytics stand-in, a file in the writable folder.
class PlatformAnalytics : public IAnalyticsService {
public:
    void LogEvent(const AnalyticsEvent& event) override { log.LogEvent(event); }

private:
    Platform::AnalyticsLog log;
};

struct Installed {
    std::shared_ptr<ICurrentPlayer> player;
    std::shared_ptr<ICrashReporting> crashReporting;
    std::shared_ptr<IGameServices> gameServices;
    std::shared_ptr<IAnalyticsService> analytics;
};

// A function-local static is built on first use, so services can be installed even while other
// static objects are being initialised.
Installed& Services() {
    static Installed services;
    return services;
}

// Each pair of interface and default has one fallback, built on the first request even when a
// service is installed. It keeps its state across Reset, which empties only the slots.
template <typename T, typename Default>
T& OrDefault(const std::shared_ptr<T>& installed) {
    static Default fallback;
    return installed ? *installed : static_cast<T&>(fallback);
}

}  // namespace

ICurrentPlayer& AppServices::CurrentPlayer() {
    return OrDefault<ICurrentPlayer, NoPlayer>(Services().player);
}
ICrashReporting& AppServices::CrashReporting() {
    return OrDefault<ICrashReporting, PlatformCrashReporting>(Services().crashReporting);
}
IGameServices& AppServices::GameServices() {
    return OrDefault<IGameServices, PlatformGameServices>(Services().gameServices);
}

IAnalyticsService& AppServices::Analytics() {
    return OrDefault<IAnalyticsService, PlatformAnalytics>(Services().analytics);
}

void AppServices::SetCurrentPlayer(std::shared_ptr<ICurrentPlayer> player) {
    Services().player = std::move(player);
}
void AppServices::SetCrashReporting(std::shared_ptr<ICrashReporting> reporting) {
    Services().crashReporting = std::move(reporting);
}
void AppServices::SetGameServices(std::shared_ptr<IGameServices> services) {
    Services().gameServices = std::move(services);
}
void AppServices::SetAnalytics(std::shared_ptr<IAnalyticsService> analytics) {
    Services().analytics = std::move(analytics);
}
void AppServices::Reset() {
    Services() = Installed{};
}

}  // namespace Velmor
