#pragma once
// The chat screens' rules without nodes: a bubble's head, VIP level and titles, the flow of its name line,
// the unread badges, and what a send does before anything is sent.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"

namespace korvane::ChatRules {

// A head image and its decoration frame.
struct Head {
    std::string image;                      // a small head image, or the system icon
    std::optional<std::string> decoration;  // the frame; none without a decoration
    float decorationScale = 1;
    bool operator==(const Head&) const = default;
};
// Photo + 100 x decoration split into the two; stored head numbers outside 0 to 9 show head 0.
struct PhotoParts {
    int photo = 0;
    int decoration = 0;
};
PhotoParts splitPhotos(std::int64_t raw);
// The decoration scales of the chat bubble (0.5 for 1 and 2, 0.7 for 3, 0.8 for 4 to 9).
float bubbleDecorationScale(int decoration);
// The head of a bubble: the system icon for other channels, else `photos` when carried, else the text's icon.
Head bubbleHead(int channelType, std::optional<std::int64_t> photos, int textIcon);
// The message's own VIP level, else the text's.
std::int64_t bubbleVip(std::optional<std::int64_t> vip, std::int64_t textVip);

// One label of the name line after the name and the VIP mark.
struct Title {
    std::string text;
    Rgb colour = CLR::WHITE;
    bool operator==(const Title&) const = default;
};
std::vector<Title> bubbleTitles(const proto::S2CTalkProto& talk);

// The name line: labels of these widths flowed across `width` with `gap` between neighbours, 26 a line.
struct FlowPlace {
    float x = 0;  // distance from the line's start edge to the label's near edge
    int line = 0;
};
inline constexpr float kNameLineWidth = 450, kNameGap = 10, kNameLineHeight = 26;
std::vector<FlowPlace> flowLabels(const std::vector<float>& widths, float width = kNameLineWidth, float gap = kNameGap);
int lineCount(const std::vector<FlowPlace>& places);

// Badge text: hidden (empty) for 0 or less, the number up to 99, "99+" above.
std::string badgeText(std::int64_t count);
// The chat window's badge: what waits in the other channels (system messages count nowhere).
struct Unread {
    std::int64_t world = 0, guild = 0, allPrivate = 0, peer = 0;
};
std::int64_t windowBadge(int channelType, const Unread& unread);

// What a send in the chat window does with a typed line.
enum class SendOutcome { Empty, LevelTooLow, Send };
SendOutcome sendOutcome(int channelType, const std::string& line, std::int64_t level);

}  // namespace korvane::ChatRules
