#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/DateTime.h"
#include "records/RecordEnums.h"

namespace Velmor {

class MyData;

// What the records read from the subsystems above them. Each has a built-in default; the app
// installs its own at start-up and tests install fakes. RecordServices::Reset restores them.

// Cards a chest of a kind holds at a player's rank (the local back end's table).
class ICardCountTable {
public:
    virtual ~ICardCountTable() = default;
    virtual std::int32_t CardCount(ChestKind kind, std::int32_t rank) const = 0;
};

// Remote-configuration values by key, typed by the getter: an integer key read as a double widens, a
// real key read as an integer truncates.
class IRemoteConfig {
public:
    virtual ~IRemoteConfig() = default;
    virtual std::int64_t GetLongValue(std::string_view name) const = 0;
    virtual double GetDoubleValue(std::string_view name) const = 0;
};

// The player record of the running app (Game::MyData); none before start-up loaded it.
class ICurrentAccount {
public:
    virtual ~ICurrentAccount() = default;
    virtual std::shared_ptr<const MyData> Current() const = 0;
};

// Localized text of a term in the current language.
class ILocalization {
public:
    virtual ~ILocalization() = default;
    virtual std::string GetTranslation(std::string_view term) const = 0;
};

// Wall-clock time for chest and shop timers and for converting zoned texts to local time.
class IRecordClock {
public:
    virtual ~IRecordClock() = default;
    virtual DateTime UtcNow() const = 0;
    // The local time of a UTC instant.
    virtual DateTime ToLocal(DateTime utc) const = 0;
};

// The default card-count table: one row per chest kind, indexed by rank - 1 and clamped to
// the row's last element. A rank below 1 reads the first element and logs a warning.
class DefaultCardCountTable : public ICardCountTable {
public:
    std::int32_t CardCount(ChestKind kind, std::int32_t rank) const override;
};

class RecordServices {
public:
    static const ICardCountTable& CardCounts();
    static const IRemoteConfig& RemoteConfig();
    static const ICurrentAccount& CurrentAccount();
    static const ILocalization& Localization();
    static const IRecordClock& Clock();

    // nullptr puts the default back.
    static void SetCardCounts(std::shared_ptr<const ICardCountTable> table);
    static void SetRemoteConfig(std::shared_ptr<const IRemoteConfig> config);
    static void SetCurrentAccount(std::shared_ptr<const ICurrentAccount> account);
    static void SetLocalization(std::shared_ptr<const ILocalization> localization);
    static void SetClock(std::shared_ptr<const IRecordClock> clock);
    static void Reset();
};

}  // namespace Velmor
