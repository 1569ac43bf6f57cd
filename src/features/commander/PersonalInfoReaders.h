#pragma once
// Readers the commander page's two source files share.
#include <cstdint>
#include <memory>
#include <string>

#include "src/core/app/TextTable.h"
#include "src/core/model/Player.h"

namespace korvane::commander {

// A plain text piece of a styled line.
inline Segment seg(std::string text) {
    Segment s;
    s.text = std::move(text);
    return s;
}

inline const std::shared_ptr<proto::CharInfoProto>& record() { return Player::instance().charInfo; }

}  // namespace korvane::commander
