#include "platform/AnalyticsLog.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Host.h"
#include "engine/Logger.h"

namespace Velmor::Platform {

std::string AnalyticsLog::Line(const AnalyticsEvent& event) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& parameter : event.Parameters) {
        std::visit([&](const auto& value) { parameters[parameter.Name] = value; }, parameter.Value);
    }
    nlohmann::ordered_json line;
    line["event"] = event.Name;
    line["parameters"] = std::move(parameters);
    // Names come from the app, but a part name from the database may hold anything: never throw on
    // a text that is not UTF-8.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void AnalyticsLog::LogEvent(const AnalyticsEvent& event) {
    std::filesystem::path into = folder;
    if (into.empty()) {
        const Engine::Host* host = Engine::Host::Current();
        if (host == nullptr) {
            return;
        }
        into = host->WritableFolder();
    }
    const std::filesystem::path path = into / FileName;
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << Line(event) << '\n';
    out.flush();
    if (!out && !warned) {
        // Reported once: losing analytics must not flood the log.
        warned = true;
        Engine::Logger::Warning("Analytics events cannot be written to " + path.string() +
                                "; they are dropped");
    }
}

}  // namespace Velmor::Platform
