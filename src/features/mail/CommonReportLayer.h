#pragma once
// The simple report: one block of text and, for a troop back from collecting taxes at a castle (or sent home
// by the legion leader), the resources it brought back. Delete closes at once.
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class CommonReportLayer : public ViewClass<> {
public:
    // The mail record (a MailProto message).
    explicit CommonReportLayer(const engine::Value& args = {});

    // The text block's words for the mail; `resources` tells whether the resource block is filled.
    struct Words {
        std::string text;
        bool resources = false;
    };
    static Words wordsOf(const proto::MailProto& mail);
    const std::string& text() const { return text_; }
    const proto::MailProto& mail() const { return *mail_; }

private:
    void close();
    std::shared_ptr<proto::MailProto> mail_;
    std::string text_;
};

}  // namespace korvane
