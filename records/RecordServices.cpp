/*
 * Hands out the process-wide services that records depend on: card counts, remote settings, the
 * current account, translation and the clock. Each getter returns the installed service or, when
 * there is none, a built-in fallback, so callers never face a null service. The setters and Reset
 * change one shared set without a lock, so they must not run while another thread uses it. A
 * reference from a getter should not be kept across a replacement, which may destroy the service
 * behind it.
 */
#include "records/RecordServices.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <vector>

#include "core/Log.h"

namespace Velmor {
namespace {

// The built-in defaults, in force until remote values arrive. A key not listed reads 0.
class DefaultRemoteConfig : public IRemoteConfig {
public:
    std::int64_t GetLongValue(std::string_view name) const override {
        // The fraction is cut off, so the 0.6 default for "max_bot_difficulty" reads as 0 through
        // this method.
        return static_cast<std::int64_t>(GetDoubleValue(name));
    }
    double GetDoubleValue(std::string_view name) const override {
        struct Default {
            std::string_view Name;
            double Value;
        };
        // A real default is single precision, as the remote configuration keeps it.
        static constexpr std::array<Default, 6> defaults{{{"battle_length_in_seconds", 60},
                                                          {"max_bot_difficulty", double{0.6f}},
                                                          {"first_battle_with_difficulty", 30},
                                                          {"finish_battle_score_k", 59},
                                                          {"ads_per_silver_chest", 4},
                                                          {"ads_per_gold_chest", 8}}};
        for (const Default& entry : defaults) {
            if (entry.Name == name) {
                return entry.Value;
            }
        }
        return 0;
    }
};

class NoAccount : public ICurrentAccount {
public:
    // Callers must handle a null account even though the service itself is always there.
    std::shared_ptr<const MyData> Current() const override { return nullptr; }
};

class TermAsText : public ILocalization {
public:
    std::string GetTranslation(std::string_view term) const override { return std::string(term); }
};

class SystemClock : public IRecordClock {
public:
    DateTime UtcNow() const override {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // A tick is 100 nanoseconds, so one second of 1,000,000,000 ns becomes 10,000,000 ticks.
        const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
        return DateTime(DateTime::UnixEpochTicks + ticks, DateTime::Kind::Utc);
    }
    DateTime ToLocal(DateTime utc) const override {
        // Whole seconds serve only to look up the offset; it is added to the full tick count
        // below, so the sub-second part survives.
        const std::int64_t seconds = (utc.Ticks - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond;
        std::time_t t = static_cast<std::time_t>(seconds);
        std::tm local{};
        if (localtime_r(&t, &local) == nullptr) {
            // When the system cannot break the time down, the ticks stay unshifted but are still
            // marked as local.
            return DateTime(utc.Ticks, DateTime::Kind::Local);
        }
        // tm_gmtoff is in seconds east of UTC and includes daylight saving at that moment; one
        // hour ahead is 3600.
        const std::int64_t offset = static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond;
        // Near either end of the range the offset could push the ticks outside what DateTime
        // holds.
        const std::int64_t ticks = std::clamp<std::int64_t>(utc.Ticks + offset, 0, DateTime::MaxTicks);
        return DateTime(ticks, DateTime::Kind::Local);
    }
};

// An empty pointer means that the fallback is in force for that service.
struct Services {
    std::shared_ptr<const ICardCountTable> cardCounts;
    std::shared_ptr<const IRemoteConfig> remoteConfig;
    std::shared_ptr<const ICurrentAccount> account;
    std::shared_ptr<const ILocalization> localization;
    std::shared_ptr<const IRecordClock> clock;
};

Services& Installed() {
    // Being local to the function, the set is built on first use, so it is ready even for calls
    // made during static initialization elsewhere.
    static Services services;
    return services;
}

template <typename T, typename Default>
const T& OrDefault(const std::shared_ptr<const T>& installed) {
    // One fallback per pair of types, built on the first call and kept for the rest of the
    // process.
    static const Default fallback;
    return installed ? *installed : static_cast<const T&>(fallback);
}

}  // namespace

std::int32_t DefaultCardCountTable::CardCount(ChestKind kind, std::int32_t rank) const {
    // Rows follow ChestKind and columns follow rank from 1: Silver at rank 3 reads 7. A rank past
    // the end takes the last column, so Free at rank 20 reads 14, and Wood's single column gives 3
    // at every rank.
    static const std::array<std::vector<std::int32_t>, 8> rows{{
        {3},
        {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 16, 18},
        {8, 11, 14, 16, 18, 21, 23, 26, 28, 30, 33, 35},
        {10, 16, 21, 26, 31, 36, 40, 45, 50, 55, 60, 64},
        {10, 16, 21, 26, 31, 36, 40, 45, 50, 55, 60, 64},
        {0, 0, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15},
        {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    }};
    // A negative kind turns into a huge index here, so the one test below catches both ends.
    const auto index = static_cast<std::size_t>(kind);
    if (index >= rows.size()) {
        Log::Warning("CardCount: no row for chest kind " + std::to_string(index));
        return 0;
    }
    // This must come before the unsigned subtraction below: rank 0 would wrap around there and
    // pick the last column instead of the first.
    if (rank < 1) {
        Log::Warning("CardCount: rank " + std::to_string(rank) + " below 1, reading rank 1");
        rank = 1;
    }
    const auto& row = rows[index];
    return row[std::min(row.size() - 1, static_cast<std::size_t>(rank) - 1)];
}

const ICardCountTable& RecordServices::CardCounts() {
    return OrDefault<ICardCountTable, DefaultCardCountTable>(Installed().cardCounts);
}
const IRemoteConfig& RecordServices::RemoteConfig() {
    return OrDefault<IRemoteConfig, DefaultRemoteConfig>(Installed().remoteConfig);
}
const ICurrentAccount& RecordServices::CurrentAccount() {
    return OrDefault<ICurrentAccount, NoAccount>(Installed().account);
}
const ILocalization& RecordServices::Localization() {
    return OrDefault<ILocalization, TermAsText>(Installed().localization);
}
const IRecordClock& RecordServices::Clock() {
    return OrDefault<IRecordClock, SystemClock>(Installed().clock);
}

void RecordServices::SetCardCounts(std::shared_ptr<const ICardCountTable> table) {
    // Passing null brings the fallback back, and the same holds for the other setters.
    Installed().cardCounts = std::move(table);
}
void RecordServices::SetRemoteConfig(std::shared_ptr<const IRemoteConfig> config) {
    Installed().remoteConfig = std::move(config);
}
void RecordServices::SetCurrentAccount(std::shared_ptr<const ICurrentAccount> account) {
    Installed().account = std::move(account);
}
void RecordServices::SetLocalization(std::shared_ptr<const ILocalization> localization) {
    Installed().localization = std::move(localization);
}
void RecordServices::SetClock(std::shared_ptr<const IRecordClock> clock) {
    Installed().clock = std::move(clock);
}
void RecordServices::Reset() {
    // Releases all five installed services at once; the getters then return fallbacks until
    // something is installed again.
    Installed() = Services{};
}

}  // namespace Velmor
