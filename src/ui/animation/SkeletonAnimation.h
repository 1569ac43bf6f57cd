#pragma once
// The interface's animated characters (commanders, the secretary, the dialog speakers), made from their
// skeleton and atlas files. One service for the whole process.
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/Standins.h"

namespace korvane {

class SkeletonAnimation {
public:
    struct Character {
        int id;
        const char* skeleton;
        const char* atlas;
        float scale;  // used when the caller gives none
    };

    static SkeletonAnimation& instance();

    // A figure made from the two files at `scale`. A missing file still gives a figure (a still frame)
    // with one log line, so the screen keeps its layout.
    std::shared_ptr<engine::ui::SkeletonFigure> newAnimation(const std::string& skeletonFile,
                                                             const std::string& atlasFile, float scale);
    // Characters 1 to 5; none for any other id (the caller shows a still image).
    std::shared_ptr<engine::ui::SkeletonFigure> newCharacterAni(int id, std::optional<float> scale = std::nullopt);
    // The character's files and default scale; nullptr for an unknown id.
    static const Character* character(int id);
};

}  // namespace korvane
