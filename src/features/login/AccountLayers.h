#pragma once
// Own accounts over the login scene: log in (LoginLayer), register (RegisterLayer), pick an account used
// before on this device (OldIDLayer). Passwords go only to the account service and the credential store.
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

// Builds the card buttons of the account and server lists: a touchable row of 500 by 100 units.
std::shared_ptr<engine::Node> makeListRow();
std::shared_ptr<engine::Node> makeCardButton(const std::string& image, const std::string& title, int tag,
                                             std::function<void(int tag)> onTap);

class LoginLayer : public ViewBase {
public:
    explicit LoginLayer(const engine::Value& args);
    // Fills both fields and logs in at once when both are given (the history picker's callback).
    void setLoginInfoCallback(const std::string& name, const std::string& password);
    void login();
    void closeIME();

private:
    void openRegister();
    // The sign-in history, whose pick fills this screen's fields.
    void openHistory();
    engine::Value callback_;
};

class RegisterLayer : public ViewBase {
public:
    explicit RegisterLayer(const engine::Value& args);
    void finish();
    // Letters, digits, "_", "(" and ")" only.
    static bool validAccountName(const std::string& name);

private:
    engine::Value callback_;
};

class OldIDLayer : public ViewBase {
public:
    explicit OldIDLayer(const engine::Value& args);
    // A tap on the row whose button has this tag (the entry's place in the history, from 1).
    void pick(int tag);

private:
    engine::Value callback_;
};

class ChooseServerLayer : public ViewBase {
public:
    explicit ChooseServerLayer(const engine::Value& args);
    void initView();
    void choose(int id);

private:
    engine::Value callback_;
};

}  // namespace korvane
