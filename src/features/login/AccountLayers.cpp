/*
 * Runs the sign-in dialogs: login, registration, the list of accounts used before, and the server
 * choice. Login and registration check their fields, then share postAccountPage, whose reply
 * either fills the account data in UtilTools and Global and closes the screen, or shows a refusal.
 * The account list hands its pick back to the login screen, which signs in with it at once. Each
 * screen gets the opener's action as the "callback" argument, and Global holds what they share:
 * login history, server list and last server chosen.
 */
#include "src/features/login/AccountLayers.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/net/LoginHelper.h"
#include "src/ui/layout_nodes/LoginLayer.h"
#include "src/ui/layout_nodes/RegisterLayer.h"
#include "src/ui/layout_nodes/OldIDLayer.h"
#include "src/ui/layout_nodes/ServerLayer.h"

namespace korvane {
namespace {

constexpr TextId kEmptyFieldText = txt::login::EnterAccountPassword;

// A field missing from the layout reads as empty, so login and finish answer it with the same
// notice as a field left blank.
std::string fieldText(const ViewBase& view, const std::string& name) {
    auto tf = view.child<engine::ui::TextField>(name);
    return tf ? tf->getString() : std::string{};
}

void setFieldText(const ViewBase& view, const std::string& name, const std::string& text) {
    if (auto tf = view.child<engine::ui::TextField>(name)) tf->setString(text);
}

// The name may belong to a text or to a button, so both lookups run and the one that finds its
// widget sets the title.
void setLabel(const ViewBase& view, const std::string& name, int text) {
    if (auto label = view.child<engine::ui::Text>(name)) label->setString(TT(text).text());
    if (auto button = view.child<engine::ui::Button>(name)) button->setTitleText(TT(text).text());
}

void noticeAccountLayers(ViewBase& view, int text) {
    LayerManager::createNotice({TT(text), "word", view.shared_from_this()});
}

// Placeholders: "|" while a field holds the keyboard, its own text after. `lift` raises the page while a
// keyboard on the screen would cover it; on a desktop the page stays under the pointer.
void watchPlaceholders(ViewBase& view, const std::vector<std::pair<std::string, int>>& fields, float lift) {
    // One value shared by the listeners of all the fields: a second field that takes the keyboard
    // while the page is up adds no second lift, and the page goes down by exactly the amount it
    // went up.
    auto lifted = std::make_shared<float>(0.f);
    for (auto& [name, text] : fields) {
        auto tf = view.child<engine::ui::TextField>(name);
        if (!tf) continue;
        // Copied because `text` refers into the caller's list, which no longer exists when the
        // listener runs.
        const int id = text;
        engine::Node* node = &view;
        tf->addEventListener([id, lift, node, lifted](engine::ui::TextField* f, engine::ui::TextField::EventType type) {
            using E = engine::ui::TextField::EventType;
            if (type == E::AttachWithIME) {
                f->setPlaceHolder("|");
                // A lift of 0, as the login page passes, never moves the page; registration passes
                // 150.
                if (lift != 0 && *lifted == 0 && engine::ui::SoftKeyboard::instance().onScreen()) {
                    *lifted = lift;
                    node->setPositionY(node->getPosition().y + lift);
                }
            } else if (type == E::DetachWithIME) {
                f->setPlaceHolder(TT(id).text());
                if (*lifted != 0) node->setPositionY(node->getPosition().y - *lifted);
                *lifted = 0;
            }
        });
    }
}

// The account pages' common reply: the signed-in account, or the refusal text for "-2".
struct AccountReply {
    // Set only for status "0" with a user object. With both flags false the reply was unreadable,
    // had another status or lacked the user, and the screen shows no text for it.
    bool ok = false;
    bool refused = false;
};

// Turns a reply into a result and, on success only, writes the signed-in account into UtilTools
// and Global. A refusal or a bad reply returns before the first assignment, so the previous
// account data stays untouched.
AccountReply applyAccountReply(const engine::HttpResponse& response, const char* what) {
    auto reply = LoginHelper::replyObject(response, what);
    if (!reply) return {};
    const std::string status = LoginHelper::replyStatus(*reply);
    if (status == "-2") return {false, true};
    // The conditional yields a temporary json value that the reference keeps alive to the end of
    // the function. A reply without "user" gives a null value, which the is_object test below
    // turns away.
    const auto& user = reply->contains("user") ? (*reply)["user"] : nlohmann::json();
    if (status != "0" || !user.is_object()) {
        engine::log().warn("{} reply with status {}", what, status);
        return {};
    }
    // Accepts ids sent as text or as numbers: "1024" and 1024 both come out as the string 1024. A
    // missing key gives an empty string.
    auto text = [&](const char* key) {
        auto it = user.find(key);
        if (it == user.end()) return std::string{};
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    UtilTools::userid = text("userid");
    UtilTools::username = text("username");
    Global.lastLoginPassport = UtilTools::userid;
    Global.lastLoginName = UtilTools::username;
    // The token is taken from the reply first and then kept under the user id, so
    // UtilTools::userid has to be assigned before this point.
    LoginHelper::takeSignInToken(user);
    LoginHelper::keepSignInToken(UtilTools::userid);
    return {true, false};
}

// After a successful login or registration: the opener's action, the history, the store, close.
void finishAccount(const engine::Value& callback, const std::string& screen, const std::string& name,
                   const std::string& password) {
    // The opener's action runs while the screen is still up and is told which screen finished. The
    // history entry must be added before save, or the store would miss this account.
    callback.call({engine::Value(screen)});
    Global.addLoginHistoryItem(name, password);
    Global.save();
    LayerManager::removeLoading();
    LayerManager::removeLayer(screen);
}

// What the reply handler needs to know of its screen, copied into the handler so that it stays
// usable after the screen has closed. `name` is copied as a pointer only, so it must outlive the
// request; the callers pass string literals.
struct AccountScreen {
    engine::Value callback;  // the opener's action
    const char* name;        // the screen's class name
    int refusedText;         // shown for the status "-2"
};

// Posts an account page under the plain mask. Success signs in and closes the screen; a refusal takes the
// mask away and shows its text; anything else leaves the mask to time out.
void postAccountPage(ViewBase& view, const char* page, const std::vector<std::pair<std::string, std::string>>& form,
                     AccountScreen screen, const std::string& name, const std::string& password) {
    LayerManager::showLoading();
    // The reply can arrive after the screen has gone. Sign-in then still completes from the
    // captured values; only the refusal notice needs the view, and it is left out when the view no
    // longer exists.
    std::weak_ptr<engine::Node> self = view.shared_from_this();
    UtilTools::sendHTTPRequest({Global.loginBaseUrl + page, LoginHelper::formBody(form),
                                [self, screen, name, password](const engine::HttpResponse& response) {
                                    auto result = applyAccountReply(response, screen.name);
                                    if (result.ok) {
                                        finishAccount(screen.callback, screen.name, name, password);
                                    } else if (result.refused) {
                                        LayerManager::removeLoading();
                                        if (auto v = std::dynamic_pointer_cast<ViewBase>(self.lock()))
                                            noticeAccountLayers(*v, screen.refusedText);
                                    }
                                }});
}

}  // namespace

// Rows are 500 by 100, and the callers place their cards by that size: one card at 250, 50 in the
// middle, or two at 130 and 370. A change of size here needs new positions there.
std::shared_ptr<engine::Node> makeListRow() {
    auto row = engine::ui::Layout::create();
    row->setContentSize({500, 100});
    row->setTouchEnabled(true);
    return row;
}

// The tag identifies the card: it is read from the widget at the tap and passed to onTap. The
// account list uses a 1-based history position as the tag, the server lists use the server id.
std::shared_ptr<engine::Node> makeCardButton(const std::string& image, const std::string& title, int tag,
                                             std::function<void(int)> onTap) {
    auto button = engine::ui::Button::create(image, "", "", engine::ui::ImageSource::Frame);
    button->setTitleFontName("Helvetica");
    button->setTitleFontSize(26);
    button->setTitleText(title);
    button->setTag(tag);
    button->setTouchEnabled(true);
    button->addTouchEventListener([onTap = std::move(onTap)](engine::ui::Widget* w, engine::ui::TouchEventType type) {
        if (type != engine::ui::TouchEventType::Ended) return;
        const int t = w->getTag();
        runGuarded("list card", [&] {
            UtilTools::playSoundByName("click");
            onTap(t);
        });
    });
    return button;
}

// ---- LoginLayer --------------------------------------------------------------------------------------

LoginLayer::LoginLayer(const engine::Value& args) : ViewBase("LoginLayer.csb"), callback_(args["callback"]) {
    onTap(nodes::LoginLayer::btnClose, [this] {
        // The same way out as a tap beside the dialog, but one a player can see.
        closeIME();
        LayerManager::removeLayer("LoginLayer");
    });
    onTap(nodes::LoginLayer::btnLogin, &LoginLayer::login);
    onTap(nodes::LoginLayer::btnRegister, &LoginLayer::openRegister);
    onTap(nodes::LoginLayer::btnOldID, &LoginLayer::openHistory);
    setLabel(*this, "labTitle", txt::login::LogIn);
    setLabel(*this, "btnLogin", txt::login::LogIn);
    setLabel(*this, "btnRegister", txt::login::Register);
    setLabel(*this, "btnOldID", txt::login::AccountsUsed);
    setLabel(*this, "labForget", txt::login::ForgotPassword);
    if (auto tf = child<engine::ui::TextField>(nodes::LoginLayer::tfID))
        tf->setPlaceHolder(TT(txt::login::Account2).text());
    if (auto tf = child<engine::ui::TextField>(nodes::LoginLayer::tfPass))
        tf->setPlaceHolder(TT(txt::login::Password3).text());
    // The placeholders set above show until a field is first used; from then on each field that
    // gives up the keyboard shows the text listed here.
    watchPlaceholders(*this, {{"tfID", txt::login::Account}, {"tfPass", txt::login::Password}}, 0);
    if (auto panel = child<engine::ui::Widget>(nodes::LoginLayer::Panel_1)) {
        panel->setTouchEnabled(true);
        panel->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type != engine::ui::TouchEventType::Ended) return;
            closeIME();
            LayerManager::removeLayer("LoginLayer");
        });
    }
    if (auto forget = child<engine::ui::Widget>(nodes::LoginLayer::labForget)) {
        forget->setTouchEnabled(true);
        forget->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::Ended) closeIME();
        });
    }
}

// Paths that remove the layer call this first, while the fields can still be found in it.
void LoginLayer::closeIME() {
    for (const char* name : {"tfID", "tfPass"})
        if (auto tf = child<engine::ui::TextField>(name)) tf->detachWithIME();
}

// Receives the account picked in the history list and signs in at once, without another tap on the
// login button. The fields are filled first because login reads its name and password from them.
// An empty name or password changes nothing.
void LoginLayer::setLoginInfoCallback(const std::string& name, const std::string& password) {
    if (name.empty() || password.empty()) return;
    setFieldText(*this, "tfID", name);
    setFieldText(*this, "tfPass", password);
    UtilTools::playSoundByName("click");
    login();
}

// The name and password go along twice: in the form for the server, and separately for the history
// entry that finishAccount adds once the server has accepted them.
void LoginLayer::login() {
    const std::string name = fieldText(*this, "tfID"), password = fieldText(*this, "tfPass");
    if (name.empty() || password.empty()) {
        noticeAccountLayers(*this, kEmptyFieldText);
        return;
    }
    closeIME();
    postAccountPage(*this, "login.php",
                    {{"key", LoginHelper::accountKey()}, {"username", name}, {"password", password}},
                    {callback_, "LoginLayer", txt::login::WrongAccountPassword}, name, password);
}

void LoginLayer::openRegister() {
    closeIME();
    // The opener's action moves on to the registration screen, so a successful registration ends
    // the same way as a login. It is read from this layer's member, so the new layer is created
    // before this one is removed.
    LayerManager::createLayer("RegisterLayer", nullptr, engine::Value::record({{"callback", callback_}}));
    LayerManager::removeLayer("LoginLayer");
}

void LoginLayer::openHistory() {
    // The history list keeps this callback and may outlast the login screen, so it holds the
    // screen weakly; a pick made after the screen has gone does nothing.
    std::weak_ptr<engine::Node> self = shared_from_this();
    engine::ValueCallable pick = [self](const engine::ValueList& a) {
        // Missing arguments become empty strings, which setLoginInfoCallback ignores.
        if (auto view = std::dynamic_pointer_cast<LoginLayer>(self.lock()))
            view->setLoginInfoCallback(a.size() > 0 ? a[0].asText() : "", a.size() > 1 ? a[1].asText() : "");
        return engine::Value();
    };
    LayerManager::createLayer("OldIDLayer", nullptr, engine::Value::record({{"callback", engine::Value(pick)}}));
    closeIME();
}

// ---- RegisterLayer -----------------------------------------------------------------------------------

RegisterLayer::RegisterLayer(const engine::Value& args) : ViewBase("RegisterLayer.csb"), callback_(args["callback"]) {
    onTap(nodes::RegisterLayer::btnFinish, &RegisterLayer::finish);
    onTap(nodes::RegisterLayer::btnBack, [] { LayerManager::removeLayer("RegisterLayer"); });
    setLabel(*this, "labTitle", txt::login::Register);
    setLabel(*this, "btnBack", txt::login::Back);
    setLabel(*this, "btnFinish", txt::login::Finish);
    if (auto tf = child<engine::ui::TextField>(nodes::RegisterLayer::tfID))
        tf->setPlaceHolder(TT(txt::login::Account3).text());
    if (auto tf = child<engine::ui::TextField>(nodes::RegisterLayer::tfPass))
        tf->setPlaceHolder(TT(txt::login::Password4).text());
    if (auto tf = child<engine::ui::TextField>(nodes::RegisterLayer::tfMail))
        tf->setPlaceHolder(TT(txt::login::MailOptional2).text());
    watchPlaceholders(*this,
                      {{"tfID", txt::login::AccountLettersDigits},
                       {"tfPass", txt::login::Password2},
                       {"tfMail", txt::login::MailOptional}},
                      150);
}

// Accepts ASCII letters, digits, underscore and round brackets: "Ann_1(b)" passes, "ann-1" and
// "ann 1" do not. The bytes are read as unsigned, so those of a non-ASCII character are 128 or
// more and fail too. An empty name passes, which is why finish tests for emptiness first.
bool RegisterLayer::validAccountName(const std::string& name) {
    for (unsigned char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '(' || c == ')';
        if (!ok) return false;
    }
    return true;
}

// Both checks run before anything is sent, and each failure shows its own notice and leaves the
// screen open. The mail is not checked, since it is optional, and is sent even when empty.
void RegisterLayer::finish() {
    const std::string name = fieldText(*this, "tfID"), password = fieldText(*this, "tfPass");
    const std::string mail = fieldText(*this, "tfMail");
    if (name.empty() || password.empty()) {
        noticeAccountLayers(*this, kEmptyFieldText);
        return;
    }
    if (!validAccountName(name)) {
        noticeAccountLayers(*this, txt::login::AccountNameHoldOnly);
        return;
    }
    postAccountPage(*this, "register.php",
                    {{"key", LoginHelper::accountKey()},
                     {"username", name},
                     {"password", password},
                     {"email", mail},
                     {"channel", "0"}},
                    {callback_, "RegisterLayer", txt::login::AccountNameTakenCannot}, name, password);
}

// ---- OldIDLayer --------------------------------------------------------------------------------------

OldIDLayer::OldIDLayer(const engine::Value& args) : ViewBase("OldIDLayer.csb"), callback_(args["callback"]) {
    setLabel(*this, "labTitle", txt::login::AccountsUsed);
    auto list = child<engine::ui::ListView>(nodes::OldIDLayer::lvOldIds);
    const auto& history = Global.getLoginHistoryTable();
    // Lists the last history entry first. The condition tests i before lowering it, so the
    // unsigned index never wraps: with three entries i runs 2, 1, 0 and the tags are 3, 2, 1, and
    // an empty history runs no pass.
    for (std::size_t i = history.size(); i-- > 0;) {
        auto row = makeListRow();
        auto card = makeCardButton("button4.png", history[i].name, static_cast<int>(i + 1),
                                   [this](int tag) { pick(tag); });
        card->setPosition(250, 50);
        row->addChild(card);
        if (list) list->pushBackCustomItem(std::static_pointer_cast<engine::ui::Widget>(row));
    }
    onTap(nodes::OldIDLayer::Panel_1, [] { LayerManager::removeLayer("OldIDLayer"); }, {.clickSound = false});
}

// Tags are one above the history index, so tag 3 means history[2], and a tag outside the current
// history is ignored.
void OldIDLayer::pick(int tag) {
    const auto& history = Global.getLoginHistoryTable();
    if (tag < 1 || static_cast<std::size_t>(tag) > history.size()) return;
    // The entry and the callback are copied before the layer goes, because callback_ belongs to
    // the layer and the sign-in that the callback starts can add to the history.
    const auto item = history[static_cast<std::size_t>(tag - 1)];
    auto callback = callback_;
    LayerManager::removeLayer("OldIDLayer");
    callback.call({engine::Value(item.name), engine::Value(item.password)});
}

// ---- ChooseServerLayer -------------------------------------------------------------------------------

ChooseServerLayer::ChooseServerLayer(const engine::Value& args)
    : ViewBase("ServerLayer.csb"), callback_(args["callback"]) {
    onTap(nodes::ServerLayer::btnClose, [] { LayerManager::removeLayer("ChooseServerLayer"); });
    setLabel(*this, "labTitle", txt::login::ChooseServer);
    setLabel(*this, "labNewest", txt::login::NewestSelected);
    setLabel(*this, "labServer", txt::login::Servers);
    // The two top cards may show the same server: each says which one it is.
    setLabel(*this, "labNewestCard", txt::login::Newest);
    setLabel(*this, "labSelectedCard", txt::login::Selected);
    initView();
    const auto& list = Global.servicesTable;
    // Without servers there is no first entry to show, so the screen stays open with its labels
    // and close button only.
    if (list.empty()) return;
    auto top = child(nodes::ServerLayer::pnlTop);
    auto card = [this](const nlohmann::json& s) {
        // A server entry without a name gives a card with no title, and one without an id gets the
        // tag -1.
        return makeCardButton("button12.png", s.value("name", ""), s.value("id", -1), [this](int id) { choose(id); });
    };
    if (top) {
        auto newest = card(list.front());
        newest->setPosition(130, 50);
        top->addChild(newest);
        // The last chosen server, or the first of the list while none has been chosen yet. The
        // first entry also serves as the newest one, so both cards can then start the same choice.
        auto selected = card(Global.latelyService.is_object() && !Global.latelyService.empty() ? Global.latelyService
                                                                                               : list.front());
        selected->setPosition(370, 50);
        top->addChild(selected);
    }
}

// Lays the servers out two to a row, left at 130 and right at 370. The inner bound stops at the
// end of the list: five servers give the rows 0 and 1, 2 and 3, and 4 alone on the left.
void ChooseServerLayer::initView() {
    auto list = child<engine::ui::ListView>(nodes::ServerLayer::lvServers);
    if (!list) return;
    const auto& servers = Global.servicesTable;
    for (std::size_t i = 0; i < servers.size(); i += 2) {
        auto row = makeListRow();
        for (std::size_t j = i; j < std::min(i + 2, servers.size()); ++j) {
            auto card = makeCardButton("button12.png", servers[j].value("name", ""), servers[j].value("id", -1),
                                       [this](int id) { choose(id); });
            card->setPosition(j == i ? 130 : 370, 50);
            row->addChild(card);
        }
        list->pushBackCustomItem(std::static_pointer_cast<engine::ui::Widget>(row));
    }
}

// The choice is stored and saved before the opener's action runs, so that action already finds the
// new server in Global.latelyService. An id that is not found keeps the earlier choice, yet the
// action still runs and the screen closes.
void ChooseServerLayer::choose(int id) {
    if (const auto* server = Global.getServiceInfoWithID(id)) {
        Global.latelyService = *server;
        Global.save();
    }
    // The local copy keeps the action alive even if running it closes this layer, which owns
    // callback_.
    auto callback = callback_;
    callback.call();
    LayerManager::removeLayer("ChooseServerLayer");
}

}  // namespace korvane
