#pragma once
// The mail composer: receivers, title and body. It checks what was typed, finds each receiver's player id by
// an exact name search (one name at a time), sends the mail and records the receivers as recent contacts.
// Its contact picker fills the receivers from the legion's members, the recent contacts and the player
// bases among the map bookmarks.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/features/mail/MailInfoHelper.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Button;
class ListView;
class TextField;
}  // namespace engine::ui

namespace korvane {

// At most this many receivers take one mail.
inline constexpr std::size_t kMailMaxReceivers = 6;

class MailChooseContacts : public ViewBase {
public:
    static constexpr int kCorps = 1, kRecent = 2, kCollection = 3;
    using Chosen = std::function<void(const std::vector<std::string>& names)>;
    explicit MailChooseContacts(Chosen chosen);
    void onEnter() override;
    void onExit() override;

    void showTab(int tab);
    int tab() const { return tab_; }
    const std::vector<InfoHelper::Contact>& rows() const { return rows_; }
    // Ticks the row (0 first).
    void tick(std::size_t row, bool on);
    void sure();

private:
    void showRows(std::vector<InfoHelper::Contact> rows);
    void onGuildInfo(const proto::GuildFullInfoProto& info);
    void onFavorites(const proto::MapFavoritesProto& list);

    Chosen chosen_;
    int tab_ = 0;
    std::vector<engine::ui::Button*> tabs_;
    std::shared_ptr<engine::ui::ListView> list_;
    std::vector<InfoHelper::Contact> rows_;
    Subscriptions events_;
};

class MailComposeLayer : public ViewBase {
public:
    struct Receiver {
        std::string senderName;
        std::optional<int> senderid;  // -1 once searched and while unresolved
    };
    // A list of receiver records {senderName, senderid}; the field starts with the first one's name.
    explicit MailComposeLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // The field's pieces between ";" in order, each name once (the first occurrence counts).
    static std::vector<std::string> parseReceivers(const std::string& field);
    const std::vector<Receiver>& receivers() const { return receivers_; }
    bool resolving() const { return resolving_; }
    void send();
    // The picker's choice: the field holds exactly these names.
    void setChosenNames(const std::vector<std::string>& names);
    // The open contact picker, or null.
    std::shared_ptr<MailChooseContacts> picker() const;
    // What the body field shows: its text (or placeholder) wrapped to the field's width from the field's top.
    std::shared_ptr<engine::ui::Text> bodyShown() const { return bodyShown_; }
    void openPicker();

private:
    void bindField(NodeName name, int idleText, bool* flag);
    void showBodyAtTop();
    void refreshBody();
    void resolveNext();
    void deliver();
    void notice(int text);
    void close();
    void onSearch(const proto::SearchPlayerResultsProto& reply);

    std::vector<Receiver> receivers_;
    std::string title_, body_;
    bool bannedTo_ = false, bannedSubject_ = false, bannedContent_ = false;
    bool resolving_ = false;
    std::weak_ptr<MailChooseContacts> picker_;
    std::shared_ptr<engine::ui::Text> bodyShown_;
    Subscriptions events_;
};

}  // namespace korvane
