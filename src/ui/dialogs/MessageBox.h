#pragma once
// The message and confirmation box, built from "MessageBox.csb". It lays its text out itself, row by row,
// from measured character widths: 450 units a row, one-row texts centred, the panel growing with the text
// up to the screen's height and the text scrolling beyond. With buttons ("btnSure", "btnQuit") a tap on
// either closes the box and then runs that button's callback; without, a tap closes it. confirm(), cancel()
// and close() are those taps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/ui/ViewBase.h"
#include "src/core/tools/TextWrap.h"

namespace korvane {

class MessageBox : public ViewBase {
public:
    static constexpr float kAreaWidth = 500;
    static constexpr float kMargin = 25;
    static constexpr float kRowWidth = 450;
    static constexpr float kFontSize = 24;
    static constexpr float kMinTextHeight = 100;

    struct Params {
        engine::Value str;  // a text, a text id or a list of texts
        bool btnVisible = false;
        int align = 0;  // 0 left, 1 centred, 2 right
        std::function<void()> sureCall;
        TextEntry entry = {};  // a rich text in place of `str` (when `str` is null)
    };
    // One piece of a row: plain text, or a styled segment carrying only its part of the text.
    struct Piece {
        Segment seg;
        bool styled = false;
    };
    using Rows = std::vector<std::vector<Piece>>;

    explicit MessageBox(Params params);
    // From a record {str, btnVisible, align, sureCall (callable)}: how the registry opens it.
    explicit MessageBox(const engine::Value& args);
    static std::shared_ptr<MessageBox> create(Params params);
    static std::shared_ptr<MessageBox> create(const engine::Value& args);
    // Before a delete that empties a whole box in one request: asks on `parent`, naming how many go and how
    // many of them are unread, and runs `send` on "btnSure". With nothing to delete it sends at once.
    static void askBeforeDeleting(engine::Node& parent, std::int64_t count, std::int64_t unread,
                                  std::function<void()> send);

    // The text into rows of at most `rowWidth`; in "en" long parts are cut after their last space.
    static Rows stringReformat(const RichList& text, const CharWidths& widths, std::string_view language,
                               float rowWidth = kRowWidth);
    // A part cut at width `w`: the first half and the remainder.
    static std::pair<std::string, std::string> splitAt(std::string_view part, float w, const CharWidths& widths,
                                                       std::string_view language);
    // The widths every box lays out with, measured when the first box is built.
    static const CharWidths& widths();
    static float lineHeight();

    void setString(const engine::Value& str);
    void setString(const RichList& text);

    const std::string& text() const { return text_; }
    // The text as given, rich pieces and their colours included.
    const TextEntry& entry() const { return entry_; }
    const Rows& rows() const { return rows_; }
    float textHeight() const { return textHeight_; }
    bool btnVisible() const { return btnVisible_; }
    int align() const { return align_; }
    bool scrolls() const;

    MessageBox& setSureCall(std::function<void()> call);
    MessageBox& setCancelCall(std::function<void()> call);
    void setExitExtCallback(std::function<void()> call) { exitCall_ = std::move(call); }
    void shutLater();

    void confirm();
    void cancel();
    void close();
    void onExit() override;

    std::shared_ptr<engine::ui::Button> btnSure, btnQuit;

private:
    static Params paramsOf(const engine::Value& args);
    void closeThen(const std::function<void()>& call, const char* what);
    void placeRows();
    void resetPopHeight();

    TextEntry entry_;
    std::string text_;
    Rows rows_;
    float textHeight_ = kMinTextHeight;
    bool btnVisible_;
    int align_;
    std::function<void()> sureCall_, cancelCall_, exitCall_;
};

}  // namespace korvane
