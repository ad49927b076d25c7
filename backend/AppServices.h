#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/AnalyticsEvent.h"

namespace Velmor {

class MyData;

// What the back-end layer calls of the app flow above it. Each has a default that works before the
// app exists; the app installs its own at start-up and tests install fakes. AppServices::Reset
// restores the defaults.

// The app controller's current player record (Game::MyData): none until start-up has loaded or
// created it. Replies patch it in place, so it is handed out writable. The local back end installs
// each record it rebuilds; the default before the app exists holds none and keeps none.
class ICurrentPlayer {
public:
    virtual ~ICurrentPlayer() = default;
    virtual std::shared_ptr<Velmor::MyData> MyData() const = 0;
    virtual void SetMyData(std::shared_ptr<Velmor::MyData> record) = 0;
    // The battle the local back end has just made (Game::gameId), which the matchmaking waits for.
    // Holders of the record alone ignore it.
    virtual void SetGameId(std::int32_t) {}
};

// Crash reporting (FirebaseInit::LogException): files a non-fatal error for the current player.
class ICrashReporting {
public:
    virtual ~ICrashReporting() = default;
    virtual void LogException(std::string_view reason) = 0;
};

// The phone's game service as far as the save game uses it (GameServices).
class IGameServices {
public:
    virtual ~IGameServices() = default;
    virtual bool Initialized() const = 0;
    // Hands a copy of the save buffer to the cloud save; returns at once. The data is only valid
    // during the call.
    virtual void Save(std::span<const std::uint8_t> data, const std::string& filename, float playTime) = 0;
};

// The analytics service (FirebaseInit::LogEvent): takes one built event.
class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    virtual void LogEvent(const AnalyticsEvent& event) = 0;
};

class AppServices {
public:
    static ICurrentPlayer& CurrentPlayer();
    static ICrashReporting& CrashReporting();
    static IGameServices& GameServices();
    static IAnalyticsService& Analytics();

    // nullptr puts the default back.
    static void SetCurrentPlayer(std::shared_ptr<ICurrentPlayer> player);
    static void SetCrashReporting(std::shared_ptr<ICrashReporting> reporting);
    static void SetGameServices(std::shared_ptr<IGameServices> services);
    static void SetAnalytics(std::shared_ptr<IAnalyticsService> analytics);
    static void Reset();
};

}  // namespace Velmor
