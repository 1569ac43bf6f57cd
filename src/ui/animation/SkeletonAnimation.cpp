/*
 * Builds skeleton figures from a skeleton file and its atlas, either from given paths or for a
 * character id. newCharacterAni() looks the id up in a fixed table and passes the row's paths and
 * scale to newAnimation(), which loads the data, creates the figure and scales it.
 */
#include "src/ui/animation/SkeletonAnimation.h"

#include <filesystem>

#include "engine/core/Log.h"

namespace korvane {
namespace {

// character() matches ids by value, so the rows may stand in any order, but ids must be unique:
// the first match wins.
constexpr SkeletonAnimation::Character kCharacters[] = {
    {1, "spine/eff_UI_Main_nanjunguan/eff_UI_Main_nanjunguan.json",
     "spine/eff_UI_Main_nanjunguan/eff_UI_Main_nanjunguan.atlas", 1.2f},
    {2, "spine/eff_UI_Main_nvjunguan/eff_UI_Main_nvjunguan.json",
     "spine/eff_UI_Main_nvjunguan/eff_UI_Main_nvjunguan.atlas", 1.2f},
    {3, "spine/eff_UI_Main_nvmishu/eff_UI_Main_nvmishu.json", "spine/eff_UI_Main_nvmishu/eff_UI_Main_nvmishu.atlas",
     1.2f},
    {4, "spine/eff_UI_Main_canmou/eff_UI_Main_canmou.json", "spine/eff_UI_Main_canmou/eff_UI_Main_canmou.atlas", 1.f},
    {5, "spine/eff_UI_Main_heiguafu/eff_UI_Main_heiguafu.json", "spine/eff_UI_Main_heiguafu/eff_UI_Main_heiguafu.atlas",
     1.f},
};

}  // namespace

SkeletonAnimation& SkeletonAnimation::instance() {
    static SkeletonAnimation service;
    return service;
}

// The pointer leads into the static table, so it stays valid and must not be freed. An unknown id
// gives null.
const SkeletonAnimation::Character* SkeletonAnimation::character(int id) {
    for (const auto& c : kCharacters)
        if (c.id == id) return &c;
    return nullptr;
}

std::shared_ptr<engine::ui::SkeletonFigure> SkeletonAnimation::newAnimation(const std::string& skeletonFile,
                                                                            const std::string& atlasFile, float scale) {
    // The figure is named after the file without folder and extension: "spine/a/b.json" gives "b".
    const std::string name = std::filesystem::path(skeletonFile).stem().string();
    auto data = engine::ui::SkeletonData::load(skeletonFile, atlasFile);
    auto figure = engine::ui::SkeletonFigure::createWithData(name, std::move(data));
    figure->setScale(scale);
    return figure;
}

std::shared_ptr<engine::ui::SkeletonFigure> SkeletonAnimation::newCharacterAni(int id, std::optional<float> scale) {
    const auto* c = character(id);
    // Callers must expect null for an id outside the table. A given scale replaces the row's value
    // and is not multiplied with it.
    if (!c) return nullptr;
    return newAnimation(c->skeleton, c->atlas, scale.value_or(c->scale));
}

}  // namespace korvane
