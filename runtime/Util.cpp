/*
 * Answers questions about the device and formats durations for display. SetDeviceFacts stores the
 * facts that the graphics and performance checks read, so it has to run before their answers mean
 * anything. The GPU name is normalised on first use and kept until the facts change.
 */
#include "runtime/Util.h"

#include <sys/utsname.h>

#include <cmath>

#include "engine/Host.h"
#include "engine/PlayerPrefs.h"
#include "runtime/Localization.h"

namespace Velmor {

namespace {

DeviceFacts facts;
std::optional<std::string> normalizedGpuName;

}  // namespace

bool Platform::MouseEnabled() {
    return Util::Device().MousePresent;
}

void Util::SetDeviceFacts(DeviceFacts value) {
    facts = std::move(value);
    // The cached name comes from the old facts; keeping it would judge a new device by the
    // previous GPU.
    normalizedGpuName.reset();
}

const DeviceFacts& Util::Device() {
    return facts;
}

std::string Util::DeviceModel() {
    utsname system{};
    if (uname(&system) != 0) {
        return "unknown";
    }
    return std::string(system.sysname) + " " + system.machine;
}

void Util::ResetForTests() {
    facts = DeviceFacts{};
    normalizedGpuName.reset();
    Quality = QualitySettings::Auto;
}

// The returned reference points into the cache, so it must not be held across SetDeviceFacts or
// ResetForTests.
const std::string& Util::NormalizedGPUName() {
    if (!normalizedGpuName) {
        std::string name = facts.GraphicsDeviceName.value_or("");
        for (auto at = name.find(" (TM) "); at != std::string::npos; at = name.find(" (TM) ")) {
            // Both spaces go with the mark: "Adreno (TM) 306" becomes "Adreno306", the spelling
            // used in CrappyGPUs.
            name.erase(at, 6);
        }
        normalizedGpuName = std::move(name);
    }
    return *normalizedGpuName;
}

bool Util::UseMultipleRenderTargets() {
    if (facts.SupportedRenderTargetCount < 2) {
        return false;
    }
    // Tests the raw name, not the normalised one. An unknown name counts as capable.
    return !facts.GraphicsDeviceName || !facts.GraphicsDeviceName->starts_with("Mali-");
}

bool Util::IsLowPerformanceDevice() {
    // An explicit Low or High overrides the hardware; memory and GPU decide only under Auto.
    switch (Quality) {
        case QualitySettings::Low:
            return true;
        case QualitySettings::High:
            return false;
        case QualitySettings::Auto:
            break;
    }
    if (facts.SystemMemorySize < 3000) {
        return true;
    }
    const std::string& gpu = NormalizedGPUName();
    for (std::string_view crappy : CrappyGPUs) {
        if (gpu.find(crappy) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Shows at most two neighbouring units and drops the rest without rounding: 93784 seconds is 1
// day, 2 hours, 3 minutes and 4 seconds, and gives days and hours only. Negative times count as
// zero.
std::string Util::GetNiceTime(double time, bool withouthSeconds) {
    auto total = static_cast<long long>(std::floor(std::max(0.0, time)));
    long long days = total / 86400;
    long long rest = total % 86400;
    long long hours = rest / 3600;
    rest %= 3600;
    long long minutes = rest / 60;
    long long seconds = rest % 60;
    auto unit = [](long long count, const char* term) {
        return std::to_string(count) + LocalizationManager::GetTranslation(term);
    };
    auto pair = [&](long long first, const char* firstTerm, long long second, const char* secondTerm,
                    bool withSecond) {
        std::string text = unit(first, firstTerm);
        if (second != 0 && withSecond) {
            text += " " + unit(second, secondTerm);
        }
        return text;
    };
    if (days > 0) {
        return pair(days, "DayAbbr", hours, "HourAbbr", true);
    }
    if (hours > 0) {
        return pair(hours, "HourAbbr", minutes, "MinuteAbbr", true);
    }
    if (minutes > 0) {
        return pair(minutes, "MinuteAbbr", seconds, "SecondAbbr", !withouthSeconds);
    }
    if (seconds > 0 && !withouthSeconds) {
        return unit(seconds, "SecondAbbr");
    }
    // Reached for zero, and for anything under a minute when seconds are unwanted.
    return {};
}

bool Util::DebugPanelEnabled() {
#ifndef NDEBUG
    return true;
#else
    Engine::Host* host = Engine::Host::Current();
    return host != nullptr && host->Prefs().GetInt("PlayerDebug", 0) == 1;
#endif
}

}  // namespace Velmor
