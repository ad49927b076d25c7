#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"

namespace Velmor::Testing {

// Takes every log line (from any thread) for the life of a test, then gives the log back.
class LogRecorder {
public:
    struct Line {
        LogLevel Level;
        std::string Text;
    };

    LogRecorder() {
        Log::SetSink([this](LogLevel level, std::string_view text) {
            std::lock_guard guard(lock);
            lines.push_back({level, std::string(text)});
        });
    }
    ~LogRecorder() { Log::Reset(); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<Line> Lines() const {
        std::lock_guard guard(lock);
        return lines;
    }
    // Lines that contain `part`.
    std::vector<Line> Containing(std::string_view part) const {
        std::vector<Line> found;
        for (const Line& line : Lines()) {
            if (line.Text.find(part) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

private:
    mutable std::mutex lock;
    std::vector<Line> lines;
};

}  // namespace Velmor::Testing
