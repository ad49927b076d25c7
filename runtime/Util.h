#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Velmor {

// Facts about the device; the windowed backend fills them, tests set them.
struct DeviceFacts {
    std::optional<std::string> GraphicsDeviceName;
    int SupportedRenderTargetCount = 8;
    int SystemMemorySize = 8192;  // MB
    bool MousePresent = false;
};

struct Platform {
    // The identifier of the platform the app runs as (this build stands in for the phone).
    static constexpr std::string_view Name = "Android";
    static constexpr bool IOS = false;
    static constexpr bool Android = true;
    static constexpr bool AppleTV = false;
    static constexpr bool Mobile = true;
    static constexpr bool Standalone = false;
    static constexpr bool Linux = false;
    static constexpr bool OSX = false;
    static constexpr bool Windows = false;
    static constexpr bool LowPerformanceDevice = false;
    static bool MouseEnabled();
};

class Util {
public:
    enum class QualitySettings { Auto = 0, Low = 1, High = 2 };
    static inline QualitySettings Quality = QualitySettings::Auto;
    static constexpr std::array<std::string_view, 33> CrappyGPUs = {
        "Mali400",       "Adreno306",     "MaliT720",      "Adreno305",     "Mali450",       "Adreno405",
        "MaliT760",      "Adreno304",     "PowerVRSGX544", "MaliT830",      "PowerVRG62xx",  "Adreno505",
        "Adreno506",     "VivanteGC1000", "Adreno320",     "VideocoreIV",   "MaliT624",      "VivanteGC7000",
        "PowerVRSGX540", "Adreno203",     "MaliT628",      "PowerVRSGX531", "Adreno200",     "MaliT622",
        "PowerVRG64xx",  "Adreno225",     "Tegra2",        "Adreno308",     "VivanteGC2000", "Adreno220",
        "MaliG71",       "Mali300",       "Adreno205"};

    static constexpr bool IsIPhoneX = false;
    static bool UseMultipleRenderTargets();
    static const std::string& NormalizedGPUName();
    static bool IsLowPerformanceDevice();
    static std::string GetNiceTime(double time, bool withouthSeconds);
    static bool DebugPanelEnabled();

    static void SetDeviceFacts(DeviceFacts facts);
    static const DeviceFacts& Device();
    // The device's model as the platform reports it; on a desktop its system and processor
    // ("Linux x86_64").
    static std::string DeviceModel();
    static void ResetForTests();
};

}  // namespace Velmor
