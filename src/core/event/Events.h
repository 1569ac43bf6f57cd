#pragma once
// What each event carries, one line per id (the form is in src/core/event/TypedEvent.h). An id not listed
// here carries nothing a typed listener reads. The records are the parsed bodies of the server's messages,
// declared here only by name so that this table does not pull in the protocol's types.
#include <cstdint>
#include <string>

#include "proto/MessageIds.h"
#include "src/core/event/TypedEvent.h"

namespace korvane {

namespace proto {
class CrossWarStatusInfo;
class GuildFullInfoProto;
class SparePartProto;
class VipProto;
class MailListProto;
class MailNumProto;
class MailProto;
class MapFavoritesProto;
class SearchPlayerResultsProto;
}  // namespace proto

// The character. Currencies carry (new value, change from the value before).
KORVANE_EVENT(svr::S2C_ENERGY_CHANGE, void(int energy, std::int64_t change));
KORVANE_EVENT(svr::S2C_TOKEN_CHANGE, void(int token, std::int64_t change));
KORVANE_EVENT(svr::S2C_EXPERIENCE_CHANGE, void(int experience, std::int64_t change));
KORVANE_EVENT(svr::S2C_SILVER_CHANGE, void(int silver, std::int64_t change));
KORVANE_EVENT(svr::S2C_GOLD1_CHANGE, void(int gold, std::int64_t change));
KORVANE_EVENT(svr::S2C_GOLD2_CHANGE, void(int gold, std::int64_t change));
// The changes of the five resources; `show` is null when the message did not say whether to show them.
KORVANE_EVENT(svr::S2C_RESOURCE_CHANGED, void(std::int64_t iron, std::int64_t copper, std::int64_t oil,
                                              std::int64_t silicon, std::int64_t diamond, const engine::Value& show));
KORVANE_EVENT(svr::S2C_RANK_EXPERIENCE_CHANGE, void(std::int64_t prestige, std::int64_t gained));
KORVANE_EVENT(svr::S2C_MAX_POWER_CHANGED, void(int power, std::int64_t change));
KORVANE_EVENT(svr::S2C_LEVELUP, void(int level));
KORVANE_EVENT(svr::S2C_VIP_CHANGE, void(const proto::VipProto& vip, std::int64_t levelChange));
// `status` 0: the name was taken.
KORVANE_EVENT(svr::S2C_NAME_CHANGED, void(int status, const std::string& name));

// Possessions. `showFlying` is null when the message did not say.
KORVANE_EVENT(svr::S2C_ITEM_NUM_CHANGE,
              void(int item, int count, std::int64_t change, const engine::Value& showFlying));
KORVANE_EVENT(svr::S2C_EQUIP_ADD, void(int equip, std::int64_t instId, int level, int star));
KORVANE_EVENT(svr::S2C_SPAREPART_ADDED, void(const proto::SparePartProto& part));
// `card`: the model's copy of the card, null when the model has none.
KORVANE_EVENT(svr::S2C_GENERAL_CARD_ADD,
              void(int general, int level, std::int64_t instId, std::int64_t troopId, const engine::Value& card));

// Buildings, research and production.
KORVANE_EVENT(svr::S2C_BUILDING_UPGRADE_STARTED, void(std::int64_t building, std::int64_t start, std::int64_t end));
KORVANE_EVENT(svr::S2C_BUILDING_UPGRADE_CANCELED, void(std::int64_t building));
KORVANE_EVENT(svr::S2C_BUILDING_UPGRADE_FINISHED, void(std::int64_t building, int newLevel, int oldLevel));
KORVANE_EVENT(svr::S2C_TECH_UPGRADE_FINISHED, void(int tech, int level));
// A tank job: what it makes, in which factory, and its times (ms).
KORVANE_EVENT(svr::S2C_TANK_CREATE_STARTED,
              void(int tank, int count, int factory, std::int64_t start, std::int64_t end));
KORVANE_EVENT(svr::S2C_TANK_CREATE_CANCELED,
              void(int tank, int count, int factory, std::int64_t start, std::int64_t end));
KORVANE_EVENT(svr::S2C_TANK_UPGRADE_STARTED,
              void(int tank, int count, int factory, std::int64_t start, std::int64_t end));
KORVANE_EVENT(svr::S2C_TANK_UPGRADE_CANCELED,
              void(int tank, int count, int factory, std::int64_t start, std::int64_t end));
// A queued job moved: its times before, then after.
KORVANE_EVENT(svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED,
              void(int tank, int count, int factory, std::int64_t start, std::int64_t end, std::int64_t newStart,
                   std::int64_t newEnd));
KORVANE_EVENT(svr::S2C_TANK_CREATE_FINISHED,
              void(int tank, int count, int factory, std::int64_t start, std::int64_t end));
KORVANE_EVENT(svr::S2C_TANK_UPGRADE_FINISHED,
              void(int tank, int count, int factory, std::int64_t start, std::int64_t end));
KORVANE_EVENT(svr::S2C_SPEEDUP_SUCCEEDED, void(int kind, std::int64_t target, std::int64_t end, std::int64_t change));
// The day's activity points after and before the change, and the boxes claimed.
KORVANE_EVENT(svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED, void(int points, int claimedBoxes, int oldPoints));
KORVANE_EVENT(svr::S2C_SHOW_TANK_COUNT_REMINDER, void(int tank, int count, int flag));

// Troops: the message's numbers (troop id, new status, ...) and the status before, null for a troop not known.
KORVANE_EVENT(svr::S2C_TROOP_STATUS_CHANGED, void(const engine::ValueList& numbers, const engine::Value& oldStatus));

// Mail.
KORVANE_EVENT(svr::S2C_MAIL_NUM_CHANGE, void(const proto::MailNumProto& counts));
// `newLegionMails`: legion mails counted as newly arrived (for the gain pop-ups' sign).
KORVANE_EVENT(svr::S2C_MAIL_LIST, void(const proto::MailListProto& list, int newLegionMails));
KORVANE_EVENT(svr::S2C_MAIL_INFO, void(const proto::MailProto& mail));
KORVANE_EVENT(svr::S2C_GLOBAL_PVP_GET_INFO, void(const proto::MailProto& mail));
KORVANE_EVENT(svr::S2C_SHARED_MAIL_REPORT_INFO, void(const proto::MailProto& mail));
KORVANE_EVENT(svr::S2C_MAIL_GOTTEN, void(std::int64_t mailId));
KORVANE_EVENT(svr::S2C_MAIL_REMOVE, void(std::int64_t mailId));
KORVANE_EVENT(svr::S2C_MAIL_REPORT_SHARED, void(std::int64_t mailId));
// The briefs of the list, each a MailBriefProto sharing the body's lifetime.
KORVANE_EVENT(svr::S2C_GLOBAL_PVP_GET_LIST, void(const engine::ValueList& briefs));

// Legion, map and people.
KORVANE_EVENT(svr::S2C_GUILD_FULL_INFO, void(const proto::GuildFullInfoProto& legion));
KORVANE_EVENT(svr::S2C_FAVORITE_LIST, void(const proto::MapFavoritesProto& favorites));
KORVANE_EVENT(svr::S2C_CROSS_WAR_STATUS, void(const proto::CrossWarStatusInfo& war));
KORVANE_EVENT(svr::S2C_SEARCH_PLAYER_BY_NAME, void(const proto::SearchPlayerResultsProto& found));

}  // namespace korvane
