#pragma once
// Sound roles to sound files, and particle names to particle files.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace korvane {

namespace _AN {
inline constexpr std::string_view basePlane = "basePlane.mp3";
inline constexpr std::string_view building = "jianzao.mp3";
inline constexpr std::string_view click = "dianjianniu.mp3";
inline constexpr std::string_view constructionComplete = "caozuowancheng.mp3";
inline constexpr std::string_view electricPower = "jinrujidi.mp3";
inline constexpr std::string_view getItem = "huodewupin.mp3";
inline constexpr std::string_view levelUp = "shengji.mp3";
inline constexpr std::string_view missionComplete = "shengchanwancheng.mp3";
inline constexpr std::string_view newTechnologyAcquire = "shengjikeji.mp3";
inline constexpr std::string_view powerUp = "powerUp.mp3";
inline constexpr std::string_view putStar = "huodexingxing.mp3";
inline constexpr std::string_view selectTarget = "xuanzemubiao.mp3";
inline constexpr std::string_view training = "kejiwancheng.mp3";
inline constexpr std::string_view unitReady = "jianzaochenggong.mp3";

// Every role with its file, for preloading and for playing a sound by role name.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 14> all{{
    {"basePlane", basePlane},
    {"building", building},
    {"click", click},
    {"constructionComplete", constructionComplete},
    {"electricPower", electricPower},
    {"getItem", getItem},
    {"levelUp", levelUp},
    {"missionComplete", missionComplete},
    {"newTechnologyAcquire", newTechnologyAcquire},
    {"powerUp", powerUp},
    {"putStar", putStar},
    {"selectTarget", selectTarget},
    {"training", training},
    {"unitReady", unitReady},
}};

constexpr std::optional<std::string_view> file(std::string_view role) {
    for (auto& [r, f] : all)
        if (r == role) return f;
    return std::nullopt;
}
}  // namespace _AN

// Role to the handle of a playing sound. Nothing stores a handle yet; the base screens stop "planeSound"
// when one is there.
std::map<std::string, unsigned, std::less<>>& _SoundID();

namespace PSQN {
inline constexpr std::string_view spark1 = "baokaihuoxing.plist";
inline constexpr std::string_view spark2 = "baokaiguangyun.plist";
}  // namespace PSQN

}  // namespace korvane
