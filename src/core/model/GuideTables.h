/*
 * Ties the guide names, which are strings, to the numeric sub-guide types. The array withSubGuide
 * is the link: subGuideType searches it and returns the index plus one, and contains searches it
 * after the four names that have no type. Everything is constexpr and stateless, so the order of
 * the array is the one thing to keep in step with GuideType.
 */
#pragma once
// Sub-guide type ids and the set of known guide names.
#include <array>
#include <optional>
#include <string_view>

namespace korvane {

namespace GuideType {
// GUIDE_SUBGUIDE_MAX is one past the last real type, 19, and has no name in withSubGuide. A new
// type needs an entry in the array at index type minus one.
enum Value : int {
    GUIDE_SUBGUIDE_COMMANDLAYER = 1,
    GUIDE_SUBGUIDE_FACTORYLAYER = 2,
    GUIDE_SUBGUIDE_MANUFACTORYLAYER = 3,
    GUIDE_SUBGUIDE_TANKFACTORYLAYER = 4,
    GUIDE_SUBGUIDE_PARTSLAYER = 5,
    GUIDE_SUBGUIDE_EQUIPLAYER = 6,
    GUIDE_SUBGUIDE_REFITLAYER = 7,
    GUIDE_SUBGUIDE_TECHNOLOGYLAYER = 8,
    GUIDE_SUBGUIDE_ARENALAYER = 9,
    GUIDE_SUBGUIDE_MILITARYSCHOOLLAYER = 10,
    GUIDE_SUBGUIDE_ARMYGROUPLAYER = 11,
    GUIDE_SUBGUIDE_LEGIONHALLLAYER = 12,
    GUIDE_SUBGUIDE_LEGIONSCIENCELAYER = 13,
    GUIDE_SUBGUIDE_LEGIONNEWSLAYER = 14,
    GUIDE_SUBGUIDE_LEGIONSTORELAYER = 15,
    GUIDE_SUBGUIDE_LEGIONWELFARELAYER = 16,
    GUIDE_SUBGUIDE_LEGIONINSTANCELAYER = 17,
    GUIDE_SUBGUIDE_WORLD = 18,
    GUIDE_SUBGUIDE_OUTSIDE = 19,
    GUIDE_SUBGUIDE_MAX = 20,
};
}  // namespace GuideType

namespace GuideName {
// Lookups compare the string, not the constant's name, and letter for letter. LegionListLayer
// holds "ArmyGroupLayer", so searching for "LegionListLayer" finds nothing; respelling a "Legoin"
// string would stop it matching callers that pass the present text.
inline constexpr std::string_view Novice = "Novice";
inline constexpr std::string_view Chapter = "Chapter";
inline constexpr std::string_view ChapterEnded = "ChapterEnded";
inline constexpr std::string_view World = "World";
inline constexpr std::string_view OutSide = "OutSide";
inline constexpr std::string_view LittleHelper = "LittleHelper";
inline constexpr std::string_view CommandLayer = "CommandLayer";
inline constexpr std::string_view FactoryLayer = "FactoryLayer";
inline constexpr std::string_view ManuFactoryLayer = "ManuFactoryLayer";
inline constexpr std::string_view TankFactoryLayer = "TankFactoryLayer";
inline constexpr std::string_view PartsLayer = "PartsLayer";
inline constexpr std::string_view EquipLayer = "EquipLayer";
inline constexpr std::string_view RefitLayer = "RefitLayer";
inline constexpr std::string_view TechnologyLayer = "TechnologyLayer";
inline constexpr std::string_view ArenaLayer = "ArenaLayer";
inline constexpr std::string_view MilitarySchoolLayer = "MilitarySchoolLayer";
inline constexpr std::string_view LegionListLayer = "ArmyGroupLayer";
inline constexpr std::string_view LegionHallLayer = "LegoinHallLayer";
inline constexpr std::string_view LegionScienceLayer = "LegoinScienceLayer";
inline constexpr std::string_view LegionNewsLayer = "LegoinNewsLayer";
inline constexpr std::string_view LegionStoreLayer = "LegoinStoreLayer";
inline constexpr std::string_view LegionWelfareLayer = "LegoinWelfareLayer";
inline constexpr std::string_view LegionInstanceLayer = "LegoinInstanceLayer";

// The screen guides in sub-guide type order (1 to 17), then the world and outside guides (18, 19).
inline constexpr std::array<std::string_view, 19> withSubGuide{
    CommandLayer,
    FactoryLayer,
    ManuFactoryLayer,
    TankFactoryLayer,
    PartsLayer,
    EquipLayer,
    RefitLayer,
    TechnologyLayer,
    ArenaLayer,
    MilitarySchoolLayer,
    LegionListLayer,
    LegionHallLayer,
    LegionScienceLayer,
    LegionNewsLayer,
    LegionStoreLayer,
    LegionWelfareLayer,
    LegionInstanceLayer,
    World,
    OutSide,
};

// These four names are tested by hand because they are not in withSubGuide; adding them there
// would shift or extend the type numbers.
constexpr bool contains(std::string_view name) {
    if (name == Novice || name == Chapter || name == ChapterEnded || name == LittleHelper) return true;
    for (auto n : withSubGuide)
        if (n == name) return true;
    return false;
}

// The sub-guide type of a guide name; none for "Novice", "Chapter", "ChapterEnded", "LittleHelper" and
// names that are no guide.
constexpr std::optional<int> subGuideType(std::string_view name) {
    // The index gives the type: "CommandLayer" at 0 yields 1 and "OutSide" at 18 yields 19.
    // Inserting or moving an entry renumbers the ones after it.
    for (std::size_t i = 0; i < withSubGuide.size(); ++i)
        if (withSubGuide[i] == name) return static_cast<int>(i) + 1;
    return std::nullopt;
}
}  // namespace GuideName

}  // namespace korvane
