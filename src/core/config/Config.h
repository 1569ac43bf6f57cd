#pragma once
// Build configuration: code version, design resolution, build switches and store channel names.
#include <string>
#include <string_view>

namespace korvane {

inline constexpr int CodeVersion = 20220804;

inline constexpr int DesignWidth = 640;
inline constexpr int DesignHeight = 960;

namespace InAppBillingType {
inline constexpr std::string_view Google = "google";
inline constexpr std::string_view IOS = "IOS";
inline constexpr std::string_view Varsel = "Varsel";
}  // namespace InAppBillingType

// Build switches. Only BillingType changes at run time (the device bridge sets it on iOS); tests may flip
// the others and call reset() afterwards.
struct ControlConstantsTable {
    std::string DefaultLanguage = "en";
    int FirstChargeGeneral = 500005;
    bool OpenNoviceComic = true;
    bool OpenNoviceVideo = false;
    std::string RechargeCenterType = "google";
    bool ShowLanguageSwitchButton = true;
    bool ShowTestEntrance = false;
    std::string BillingType = std::string(InAppBillingType::Google);

    void reset() { *this = ControlConstantsTable{}; }
};

inline ControlConstantsTable ControlConstants;

}  // namespace korvane
