#pragma once
// The three-reel slot machine both slot screens own, and the reward icon card every symbol shows. The server
// picks each spin's symbols; the machine runs reel n through 20 + 3n steps of 0.1 s, recycling the symbol that
// falls off the bottom to the top with a fresh filler, and hands the result to the symbol that lands on the
// centre slot (slot 3) when the reel stops. The screen is told when the third reel has stopped.
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace korvane::slots {

enum SlotState : int { kSlotWaiting = 2, kSlotSpin = 3, kSlotSpinBegin = 7 };
enum ReelState : int { kReelInit = 1, kReelWaiting = 2, kReelSpinInit = 3, kReelSpin = 4, kReelSpinEnd = 5 };
enum SymbolMoveType : int { kMoveStart = 1, kMoveNormal = 2, kMoveStop = 3 };

inline constexpr float kSymbolSize = 100;
inline constexpr float kStepSeconds = 0.1f;
inline constexpr int kBaseReelLength = 20;
inline constexpr int kSymbolsPerReel = 5;
inline constexpr int kCentreSlot = 3;

// Steps per spin of reel 1, 2 or 3: 23, 26, 29.
constexpr int reelLength(int reelId) { return kBaseReelLength + 3 * reelId; }

// The daily slot's plain cards, or the 3x3 slot's with names and green counts.
enum class CardStyle { Daily, Slot3X3 };

// The card of one reward-text entry ("Gold:100", "item:9001:2", ...), from the layout "DailyRewardIcon.csb".
// An unknown kind or a missing data row keeps the layout's empty card, with a log line.
engine::NodePtr createRewardIcon(const std::string& info, CardStyle style);

// A made-up tank entry "tank:100a0b:1" with a from 0 to 3 and b from 1 to 8.
std::string madeUpTankEntry(std::mt19937& random);

struct MachineParams {
    float gap = 20;                              // between two symbols of a reel
    std::function<int()> filler;                 // a random filler symbol id
    std::function<std::string(int)> rewardText;  // a symbol id's reward-text entry
    bool bringToFront = false;                   // 3x3: a highlighted result draws above the others
    CardStyle card = CardStyle::Daily;
};

class Reel;

// A symbol: a node whose only child is its reward icon card.
class Symbol : public engine::Node {
public:
    Symbol(std::weak_ptr<Reel> reel, int symbolId, const MachineParams& params);
    int symbolId() const { return id_; }
    SymbolMoveType moveType() const { return moveType_; }
    void setMoveType(SymbolMoveType type) { moveType_ = type; }
    // The card is replaced by a new card for that id.
    void translateWithID(int symbolId);
    // Pulses (and, with bringToFront, is re-added to draw above its siblings) until setNormal.
    void setOutstanding();
    void setNormal();
    bool outstanding() const { return pulse_ != nullptr; }

private:
    std::weak_ptr<Reel> reel_;
    const MachineParams* params_;
    int id_ = 0;
    SymbolMoveType moveType_ = kMoveNormal;
    engine::ActionPtr pulse_;
};

class SlotMachine;

class Reel : public std::enable_shared_from_this<Reel> {
public:
    Reel(SlotMachine& machine, int reelId, engine::Vec2 position);
    int reelID() const { return id_; }
    ReelState state() const { return state_; }
    int symbolStep() const { return step_; }
    engine::Vec2 reelPosition() const { return position_; }
    // Bottom first; index i rests at slot i + 1.
    const std::vector<std::shared_ptr<Symbol>>& symbolsArray() const { return symbols_; }
    const std::shared_ptr<Symbol>& resultSymbol() const { return result_; }
    // Where slot 1 to 5 lies: the reel's centre moved up by (slot - 3) step distances.
    engine::Vec2 slotPosition(int slot) const;

private:
    friend class SlotMachine;
    friend class Symbol;
    void build(engine::Node& reelsNode);
    void beginSpin();
    void stepBegin();
    void onSymbolMoveEnd();
    void stepEnd();

    SlotMachine& machine_;
    int id_;
    engine::Vec2 position_;
    std::vector<std::shared_ptr<Symbol>> symbols_;
    int step_ = 0, moveEndCount_ = 0;
    std::shared_ptr<Symbol> result_;
    ReelState state_ = kReelInit;
};

class SlotMachine {
public:
    // The reels' centres come from "reel1Pos" to "reel3Pos" under `reelsNode`; the symbols become its
    // children. `onSpinEnd` runs once the third reel has stopped (the machine is waiting again by then).
    SlotMachine(engine::Node& reelsNode, MachineParams params, std::function<void()> onSpinEnd);
    SlotMachine(const SlotMachine&) = delete;
    SlotMachine& operator=(const SlotMachine&) = delete;

    SlotState state() const { return state_; }
    float stepDistance() const { return kSymbolSize + params_.gap; }
    const MachineParams& params() const { return params_; }
    const std::vector<std::shared_ptr<Reel>>& reels() const { return reels_; }
    // The symbol id reel 1, 2 or 3 lands on next.
    void setResults(const std::array<int, 3>& ids) { resultId_ = ids; }
    int resultId(int reelId) const { return resultId_[static_cast<std::size_t>(reelId - 1)]; }
    int reelSpinEndCount() const { return spinEndCount_; }
    // Starts a spin when waiting; false (and nothing changes) in any other state.
    bool slotSpin();
    // Every reel's result symbol highlighted, or back to normal.
    void highlightResults();
    void resetHighlights();
    int getSymbolIDRandom(int reelId) const;

private:
    friend class Reel;
    void onReelSpinEndCallback();

    engine::Node& reelsNode_;
    MachineParams params_;
    std::function<void()> onSpinEnd_;
    std::vector<std::shared_ptr<Reel>> reels_;
    std::array<int, 3> resultId_{1, 1, 1};
    SlotState state_ = kSlotWaiting;
    int spinEndCount_ = 0;
};

}  // namespace korvane::slots
