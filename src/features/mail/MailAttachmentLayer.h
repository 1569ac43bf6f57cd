#pragma once
// A system mail with its attachment: title, text and one card per rewarded thing, a claim button and a delete
// button that refuses while an attachment is unclaimed. It works on the store's detail record itself, so a
// claim shows on the next opening at once.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class MailAttachmentLayer : public ViewClass<> {
public:
    static constexpr float kCardWidth = 290, kCardHeight = 120, kRowWidth = 580;

    explicit MailAttachmentLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // What a card shows; an empty card shows nothing but keeps its place, a hidden one is not drawn.
    struct Card {
        std::string frame, icon, name, amount;
        std::optional<Rgb> colour;  // of name and amount; absent: white name, green amount
        bool empty = false, hidden = false, cutIcon = false;
    };
    static std::vector<Card> cardsOf(const proto::RewardProto& reward);
    static bool hasAttachment(const proto::RewardProto& reward);
    const std::vector<Card>& cards() const { return cards_; }
    const std::string& titleText() const { return title_; }
    const std::string& wordsText() const { return words_; }
    const std::shared_ptr<proto::MailProto>& mail() const { return mail_; }

private:
    void onGotten(std::int64_t mailId);
    // Unless its attachment is still to be taken.
    void deleteMail();
    void showClaimed();
    void close();
    void layOut(const std::vector<engine::NodePtr>& elements);
    static engine::NodePtr makeCard(const Card& card);

    std::shared_ptr<proto::MailProto> mail_;
    std::vector<Card> cards_;
    std::string title_, words_;
    bool attachment_ = false;
    Subscriptions events_;
};

}  // namespace korvane
