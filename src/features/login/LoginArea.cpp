// The login area's front door: the login scene and the account, server, name, settings and web screens.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/core/app/MyApp.h"
#include "src/features/login/AccountLayers.h"
#include "src/features/login/AnnouncementLayer.h"
#include "src/features/login/CallMeLayer.h"
#include "src/features/login/HtmlView.h"
#include "src/features/login/InputNameLayer.h"
#include "src/features/login/LoginScene.h"
#include "src/features/login/SettingLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerLoginArea() {
    MyApp::registerScene("LoginScene", [](MyApp&) { LoginScene::create(); });
    using L = LayerManager;
    L::add<LoginLayer>("LoginLayer", "LoginLayer.csb");
    L::add<RegisterLayer>("RegisterLayer", "RegisterLayer.csb");
    L::add<OldIDLayer>("OldIDLayer", "OldIDLayer.csb");
    L::add<ChooseServerLayer>("ChooseServerLayer", "ServerLayer.csb");
    L::add<InputNameLayer>("InputNameLayer", "InputNameLayer.csb");
    L::add<settings::SettingLayer>("SettingLayer", "SettingLayer.csb");
    L::add<settings::HtmlView>("HtmlView", L::kInCode);
    L::add<settings::WebView>("WebView", L::kInCode);
    L::add<settings::CallMeLayer>("CallMeLayer", "CallMeLayer.csb");
    L::add<settings::AnnouncementLayer>("AnnouncementLayer", "AnnouncementLayer.csb");
}

}  // namespace korvane
