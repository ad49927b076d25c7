#pragma once

#include <filesystem>
#include <string_view>

#include "platform/AnalyticsEvent.h"

namespace Velmor::Platform {

// The analytics service of the phone builds. The desktop has none: each event becomes one JSON line
// appended to "analytics.jsonl" in the writable data folder, so a developer can read what would have
// been reported, e.g. {"event":"match_start","parameters":{"battle_count":3}}.
class AnalyticsLog {
public:
    static constexpr std::string_view FileName = "analytics.jsonl";

    // Into the running engine's writable folder; without a running engine events are dropped, as
    // the service drops them before it is ready.
    AnalyticsLog() = default;
    explicit AnalyticsLog(std::filesystem::path folder) : folder(std::move(folder)) {}

    void LogEvent(const AnalyticsEvent& event);

    // The line an event is written as, without its line break.
    static std::string Line(const AnalyticsEvent& event);

private:
    std::filesystem::path folder;
    bool warned = false;
};

}  // namespace Velmor::Platform
