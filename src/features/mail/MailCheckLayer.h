#pragma once
// The reader of one plain mail: a player's or the server's mail, or a short troop-return notice. The player
// can answer the sender through the composer or delete the mail.
#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class MailCheckLayer : public ViewClass<> {
public:
    // The mail's detail (a MailProto message).
    explicit MailCheckLayer(const engine::Value& args = {});

    const proto::MailProto& mail() const { return mail_; }

protected:
    void reply();

private:
    void close();
    proto::MailProto mail_;  // the reader's own copy
};

}  // namespace korvane
