#pragma once
// The language chooser: automatic, simplified Chinese, traditional Chinese or English. The choice is stored
// at once and applies from the next start; the running game keeps its language.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane::settings {

class CallMeLayer : public ViewClass<> {
public:
    explicit CallMeLayer(const engine::Value& args = {});

    // The stored value of a choice button ("auto", "cn", "tw", "en"), empty for any other name.
    static std::string_view choiceOf(std::string_view button);
    // The restart notice of a stored value: text 9622 for "auto" (in the running language), otherwise the
    // notice in the chosen language itself.
    static std::string noticeOf(std::string_view choice);

    // A switch within the run (nothing calls it yet): a confirm box with text 9622 on the popup's grandparent,
    // and the popup closes; Sure loads that language's texts, stores the choice, resets the client and runs
    // the main scene anew. Only "cn", "tw" and "en" are languages a run can take.
    std::shared_ptr<engine::Node> onChangeLanguage(const std::string& language = "cn");

protected:
    void chooseLanguage(std::string_view choice);

private:
    void close();
};

}  // namespace korvane::settings
