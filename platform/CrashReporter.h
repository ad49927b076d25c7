#pragma once

#include <string>
#include <string_view>

namespace Velmor::Platform {

// The crash-reporting service of the phone builds. On the desktop a non-fatal report is a log line
// naming the user it was filed for.
class CrashReporter {
public:
    void SetUserId(std::string id) { userId = std::move(id); }
    const std::string& UserId() const { return userId; }
    void RecordNonFatal(std::string_view message) const;

private:
    std::string userId;
};

}  // namespace Velmor::Platform
