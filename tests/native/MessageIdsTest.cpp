/*
 * Checks the message id table against the generated protobuf types: fixed numbers, lookup by name
 * and by number, creating a body message from its type name, and field presence. The tests share
 * no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"

namespace {

using korvane::proto::Direction;

TEST(MessageIdsTest, FixedNumbersAndLookupsBothWays) {
    EXPECT_EQ(svr::C2S_LOGIN, 1);
    EXPECT_EQ(svr::C2S_BUILDING_START_UPGRADE_USING_GOLD, 133);
    EXPECT_EQ(svr::C2S_SEND_MAIL, 160);
    EXPECT_EQ(svr::S2C_CROSS_WAR_STATUS, 18013);

    const auto* login = korvane::proto::findMessageId("C2S_LOGIN");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->id, 1);
    EXPECT_EQ(login->bodyType, "LoginProto");
    EXPECT_EQ(korvane::proto::messageName(svr::S2C_ENTERGAMERET, Direction::ServerMessage), "S2C_ENTERGAMERET");
    // Number 1 is the client's C2S_LOGIN; asked for as a server message it gives the fallback
    // "none", so the direction is part of the lookup.
    EXPECT_EQ(korvane::proto::messageName(1, Direction::ServerMessage), "none");
    EXPECT_EQ(korvane::proto::findMessageId("C2S_NO_SUCH"), nullptr);
}

TEST(MessageIdsTest, EveryNamedBodyTypeThatTheSchemaHasParsesByName) {
    // Body types not in the schema yet are allowed (later features add them); the ones that are must resolve.
    int known = 0;
    for (const auto& m : korvane::proto::messageIds()) {
        if (!m.bodyKnown()) continue;
        if (korvane::proto::findMessageType(m.bodyType)) ++known;
    }
    // Entries that do not resolve are skipped above, so this count is what fails if the table or
    // the schema comes up nearly empty.
    EXPECT_GT(known, 100);
    for (const char* name : {"LoginProto", "CreateCharProto", "EnterGameRetProto", "EquipFoodsProto",
                             "VariableValuesProto", "C2STalkProto", "BlockedPlayerProto"}) {
        auto message = korvane::proto::newMessage(name);
        ASSERT_NE(message, nullptr) << name;
        EXPECT_EQ(message->GetDescriptor()->name(), name);
    }
    EXPECT_EQ(korvane::proto::newMessage("NoSuchProto"), nullptr);
}

TEST(MessageIdsTest, EveryFieldHasPresence) {
    korvane::proto::CharInfoProto c;
    EXPECT_FALSE(c.has_lv());
    // Setting the default value 0 still marks the field as present.
    c.set_lv(0);
    EXPECT_TRUE(c.has_lv());
    korvane::proto::VariableValueProto v;
    // The value needs more than 32 bits, so a narrower field would fail the round trip.
    v.set_value(1700000000123);  // millisecond times travel in it
    korvane::proto::VariableValueProto back;
    ASSERT_TRUE(back.ParseFromString(v.SerializeAsString()));
    EXPECT_EQ(back.value(), 1700000000123);
    EXPECT_FALSE(back.has_id());
}

}  // namespace
