#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// In namespace Velmor, not Platform: the app-wide headers that name it also see the runtime's
// Velmor::Platform facts.
namespace Velmor {

// One analytics event as the phone's analytics service takes it: a name and its parameters, in the
// order they were given. Integers are sent as integers, names as texts.
struct AnalyticsParameter {
    std::string Name;
    std::variant<std::int64_t, std::string> Value;

    bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
    std::string Name;
    std::vector<AnalyticsParameter> Parameters;

    bool operator==(const AnalyticsEvent&) const = default;
};

}  // namespace Velmor
