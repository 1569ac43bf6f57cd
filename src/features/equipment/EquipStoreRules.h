#pragma once
// The rules of the storage, strengthening and draw screens that need no nodes: list orders, the experience a
// fodder item gives, the quick-choice boxes, the boxes' free state and the draw-again terms. Lists hold
// instance ids; everything is read from the player record when called.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/features/equipment/EquipRules.h"

namespace korvane::EquipStore {

inline constexpr int kExpCard = 99;
inline constexpr int kWindow = 20;  // rows built per pull
inline constexpr int kBatch = 100;  // ids per sale or strengthening
inline constexpr int kExpandGold = 50;
inline constexpr int kNineCount = 9;

bool isExpCard(const nlohmann::json& row);
int sellPrice(const nlohmann::json& row);
int expGrow(const nlohmann::json& row);

// Stored items: equipment by quality, highest first, then the experience cards the same way.
std::vector<EquipRules::Item> storageList(const Player& p);
// Fodder for `target`: experience cards by quality, lowest first, then equipment the same way; never the
// target nor a worn item.
std::vector<EquipRules::Item> fodderList(const Player& p, int target);
// The experience an item gives when fed (an experience card its own, equipment by quality and level).
int fodderExp(const EquipRules::Item& item);
// The experience a target of that quality needs from `level` to the next; 0 without a row.
int needExp(int quality, int level);
// The instance's accumulated experience; 0 when it is gone.
int experienceOf(const Player& p, int instId);
std::string counterText(const Player& p);

// An ordered choice of instance ids without repeats.
class Choice {
public:
    bool has(int id) const;
    void add(int id);
    void remove(int id);
    void clear() { ids_.clear(); }
    const std::vector<int>& ids() const { return ids_; }
    std::vector<int> first(std::size_t n) const;

private:
    std::vector<int> ids_;
};

// The strengthening screen's three quick-choice boxes over the fodder list.
struct QuickBoxes {
    bool white = false, green = false, all = false;
};
// Applies a tick change of the white (quality 1), green (2) or all box.
enum class Box { White, Green, All };
void tickBox(QuickBoxes& boxes, Box box, bool on, Choice& choice, const std::vector<EquipRules::Item>& list);

// The draw boxes, by their quality on the wire.
enum class DrawBox { Green = 1, Blue = 2, Purple = 3 };
const char* boxName(DrawBox box);
std::optional<DrawBox> boxByName(const std::string& name);
int freeInterval(DrawBox box);
int drawPrice(DrawBox box);
std::int64_t lastDrawMs(const Player& p, DrawBox box);
struct FreeState {
    bool free = false;
    int count = 0;               // free draws shown when free
    std::int64_t remaining = 0;  // seconds left when not free
};
FreeState freeState(DrawBox box, std::int64_t nowSeconds, std::int64_t lastDrawMs);
FreeState freeState(const Player& p, DrawBox box);
// "913" + count when free, else the remaining time and text 914.
std::string freeLabel(const FreeState& s);
// The box whose index is the middle index mod 3 (purple 0, blue 1, green 2).
DrawBox boxAt(int midIndex);

// What draw again offers on the result screen.
struct AgainTerms {
    bool free = false;
    int price = 0;
    int count = 1;
    std::string label;
};
AgainTerms againTerms(const Player& p, DrawBox box, std::size_t drawn);

}  // namespace korvane::EquipStore
