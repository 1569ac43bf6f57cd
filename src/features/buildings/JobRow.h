#pragma once
// One row of the tank, refit and item queues: picture, name, bar with its time label, speed-up and cancel.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"

namespace korvane {

struct JobRow {
    static constexpr float kWidth = 600, kHeight = 110;

    std::shared_ptr<engine::ui::Widget> root;  // the row made by make(); empty for a row laid out on its own widget
    std::shared_ptr<engine::ui::Text> name, time;
    std::shared_ptr<engine::ui::ImageView> icon, bar;
    std::shared_ptr<engine::ui::Button> speed, cancel;

    // A new row, its bar at 1 %. `frame` is a quality frame behind the icon, or empty.
    static JobRow make(const std::string& icon, const std::string& frame, const std::string& name,
                       std::optional<Rgb> colour);
    // The row's parts laid out on `on`, which takes the row's size.
    static JobRow fill(engine::ui::Widget& on, const std::string& icon, const std::string& frame,
                       const std::string& name, std::optional<Rgb> colour);
    // The bar's share of its length, as it is drawn.
    float barFraction() const { return bar ? bar->getScaleX() : 0; }
    // The buttons' taps, with the click sound; a later call replaces the earlier actions.
    void onTaps(std::function<void()> speedUp, std::function<void()> cancelJob) const;
    // One step of the countdown of a started job ending at `endMs` (whole `firstTime` seconds long): the time
    // left, and the bar while its share lies within 0..1. Once the time has run out `endMs` becomes 0 and the
    // row counts no more; a job not started yet is left alone.
    void countDown(std::int64_t startMs, std::int64_t& endMs, std::int64_t firstTime, std::int64_t now) const;
    // Takes the row off its list, which then says so when it is left empty.
    void takeOff(engine::ui::ListView& list) const;
};

// A queue list without rows says that it is empty (a hint on the list itself, shown with its page); call it
// after every change of the list's rows.
void showEmptyQueueHint(engine::ui::ListView& list);

// A queue's entries made again from the model, in end-time order: each keeps the row of the entry that stood
// at its place, so the rows stay and only the jobs they stand for change.
template <class Entry>
void replaceKeepingRows(std::vector<Entry>& entries, std::vector<Entry> fresh) {
    if (fresh.size() >= 2)
        std::stable_sort(fresh.begin(), fresh.end(),
                         [](const Entry& a, const Entry& b) { return a.endTime < b.endTime; });
    for (std::size_t i = 0; i < fresh.size() && i < entries.size(); ++i) fresh[i].row = entries[i].row;
    entries = std::move(fresh);
}

// The refit and item factories' offer, when resources are short, to start building for the row's gold.
// Returns false (so the plain refusal shows) when the level has no upgrade row.
bool offerGoldStart(engine::Node& screen, int buildingType, int level, int instId);

}  // namespace korvane
