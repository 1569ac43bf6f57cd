/*
 * Works out what the chat screens show from plain numbers and message fields, without touching a
 * widget. For a bubble, the head and the titles are chosen first; the caller then measures its
 * labels and passes the widths through flowLabels and lineCount to place them. Badges and the
 * outcome of a send are separate small decisions. The functions keep no state of their own and
 * take texts, colours and rows from the shared tables.
 */
#include "src/features/chat/ChatRules.h"

#include <fmt/format.h>

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/model/Enums.h"
#include "src/core/model/KorvaneConstants.h"
#include "src/core/data/GConfig.h"

namespace korvane::ChatRules {

namespace TC = mdl::TalkChannelType;

// For example 305 gives photo 5 and decoration 3, while 312 gives decoration 3 but photo 0,
// because 12 is above 9. Negative input counts as 0, and the cap of 1000 keeps the cast to int in
// range.
PhotoParts splitPhotos(std::int64_t raw) {
    PhotoParts p;
    if (raw < 0) raw = 0;
    p.photo = static_cast<int>(raw % 100);
    p.decoration = static_cast<int>(std::min<std::int64_t>(raw / 100, 1000));
    if (p.photo > 9) p.photo = 0;  // a peer's number without a head image
    return p;
}

float bubbleDecorationScale(int decoration) {
    if (decoration == 1 || decoration == 2) return 0.5f;
    if (decoration == 3) return 0.7f;
    return 0.8f;
}

Head bubbleHead(int channelType, std::optional<std::int64_t> photos, int textIcon) {
    Head h;
    if (channelType != TC::WORLDCHANNEL && channelType != TC::GUILDCHANNEL && channelType != TC::PRIVATECHANNEL) {
        h.image = "ChatSysIcon.png";
        return h;
    }
    const PhotoParts p = splitPhotos(photos ? *photos : textIcon);
    h.image = fmt::format("small_{}.png", UtilTools::getRealPhotoId(p.photo));
    // A decoration outside 1 to 9 leaves the head bare, with its scale at 1.
    if (p.decoration >= 1 && p.decoration <= 9) {
        h.decoration = UtilTools::getSubPhoto(p.decoration);
        h.decorationScale = bubbleDecorationScale(p.decoration);
    }
    return h;
}

std::int64_t bubbleVip(std::optional<std::int64_t> vip, std::int64_t textVip) { return vip ? *vip : textVip; }

namespace {

// flag2 picks the row and must be positive, so the cast to an unsigned position cannot wrap. flag3
// picks the column: 2 reads LegionTitle2, and without flag3 it is plain LegionTitle. A missing row
// or a field that is not text gives no title, and bubbleTitles puts the citizen title in its
// place.
std::optional<Title> legionTitle(const proto::S2CTalkProto& t) {
    if (!t.has_flag2() || t.flag2() <= 0) return std::nullopt;
    const auto* row = GConfig::getConfig("castleLocation").byPosition(static_cast<std::size_t>(t.flag2()));
    if (!row) return std::nullopt;
    const std::string field = t.has_flag3() ? "LegionTitle" + std::to_string(t.flag3()) : "LegionTitle";
    const auto it = row->find(field);
    if (it == row->end() || !it->is_string()) return std::nullopt;
    Title title{"[" + it->get<std::string>() + "]", CLR::WHITE};
    if (const auto q = row->find("quality"); q != row->end() && q->is_number_integer())
        if (const auto c = UtilTools::Q2CLR(q->get<std::int64_t>())) title.colour = *c;
    return title;
}

// Unlisted ranks give an empty white title instead of nullopt, which is what lets bubbleTitles
// dereference the result unchecked.
std::optional<Title> rankTitle(std::int64_t rank) {
    switch (rank) {
        case 100: return Title{TT(txt::social::Leader).text(), CLR::ORANGE};
        case 6: return Title{TT(txt::social::SeniorCommander).text(), CLR::PURPLE};
        case 4: return Title{TT(txt::social::Commander).text(), CLR::BLUE};
        case 2: return Title{TT(txt::social::SeniorSoldier).text(), CLR::GREEN};
        case 0: return Title{TT(txt::social::Soldier).text(), CLR::WHITE};
        default: return Title{"", CLR::WHITE};
    }
}

}  // namespace

std::vector<Title> bubbleTitles(const proto::S2CTalkProto& t) {
    std::vector<Title> out;
    if (t.has_flag1()) {
        // Up to 4 is a recruit, 5 to 8 a veteran and 9 a hero; 10 and above add no label.
        if (t.flag1() <= 4) out.push_back({TT(txt::social::Recruit).text(), CLR::GREEN});
        else if (t.flag1() <= 8) out.push_back({TT(txt::social::Veteran).text(), CLR::BLUE});
        else if (t.flag1() == 9) out.push_back({TT(txt::social::Hero).text(), CLR::PURPLE});
    }
    const int channel = t.channeltype();
    if (channel == TC::WORLDCHANNEL || channel == TC::PRIVATECHANNEL) {
        out.push_back(legionTitle(t).value_or(Title{TT(txt::social::Citizen).text(), CLR::WHITE}));
    } else if (channel == TC::GUILDCHANNEL && t.has_flag3()) {
        out.push_back(*rankTitle(t.flag3()));
    }
    return out;
}

std::vector<FlowPlace> flowLabels(const std::vector<float>& widths, float width, float gap) {
    std::vector<FlowPlace> places;
    float x = 0;
    int line = 0;
    for (float w : widths) {
        float at = x == 0 ? 0 : x + gap;
        if (x > 0 && at + w > width) {
            ++line;
            at = 0;
        }
        places.push_back({at, line});
        x = at + w;
    }
    return places;
}

// Line numbers never fall along the list, so the last place holds the highest; an empty list still
// takes up one line.
int lineCount(const std::vector<FlowPlace>& places) { return places.empty() ? 1 : places.back().line + 1; }

std::string badgeText(std::int64_t count) {
    if (count <= 0) return {};
    return count > 99 ? "99+" : std::to_string(count);
}

std::int64_t windowBadge(int channelType, const Unread& u) {
    switch (channelType) {
        case TC::WORLDCHANNEL: return u.guild + u.allPrivate;
        case TC::GUILDCHANNEL: return u.world + u.allPrivate;
        // allPrivate is expected to include the open peer's messages, so they are taken off again:
        // world 3, guild 2, allPrivate 7 and peer 4 give 8.
        case TC::PRIVATECHANNEL: return u.world + u.guild + u.allPrivate - u.peer;
        default: return 0;
    }
}

// Emptiness is tested first, so an empty line gives Empty even below the world level. The level
// matters in the world channel alone, and a line of spaces counts as text.
SendOutcome sendOutcome(int channelType, const std::string& line, std::int64_t level) {
    if (line.empty()) return SendOutcome::Empty;
    if (channelType == TC::WORLDCHANNEL && level < KVC::worldTalkLevel) return SendOutcome::LevelTooLow;
    return SendOutcome::Send;
}

}  // namespace korvane::ChatRules
