#pragma once
// The text table of the run's language and the lookups TT, TF and TT_FORMAT.
// An entry is a plain text, a rich-string list, a colour-run list or a page list; the caller knows which.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextFormat.h"

namespace korvane {

struct Segment;

// What touching a segment does: nothing, a handler the caller supplies later (the marker), an action
// that the table names and code registers (TextActions), or a handler set in code.
struct SegmentCall {
    enum class Kind { None, Marker, Action, Handler };
    Kind kind = Kind::None;
    std::string action;             // Kind::Action
    std::function<void()> handler;  // Kind::Handler; shared, not copied, by the rich-string operations

    bool present() const { return kind != Kind::None; }
    void run(const Segment& segment) const;  // runs the handler or the registered action
};

struct Segment {
    std::string text;
    std::optional<Rgb> color;  // absent: the renderer's default
    std::optional<bool> strike, outline, underline;
    SegmentCall call;
    std::string callText;  // words the action shows (in the table's language), e.g. a refusal notice
};

using RichItem = std::variant<std::string, Segment>;
using RichList = std::vector<RichItem>;

struct ColourRun {
    std::string text;
    std::optional<std::uint32_t> colour;  // absent: white
};
using ColourRunList = std::vector<ColourRun>;
using PageList = std::vector<std::vector<std::string>>;
// A sentence of a page given as pieces, each with its own colour and size (absent: the reader's own).
struct PagePiece {
    std::string text;
    std::optional<Rgb> color;
    std::optional<float> size;
};
using PagePieces = std::vector<std::vector<std::vector<PagePiece>>>;  // page, sentence, piece

class TextEntry {
public:
    enum class Form { Text, Rich, ColourRuns, Pages };

    TextEntry() = default;
    TextEntry(std::string text) : v_(std::move(text)) {}
    TextEntry(RichList items);
    TextEntry(ColourRunList runs);
    TextEntry(PageList pages, PagePieces pieces = {});

    Form form() const { return static_cast<Form>(v_.index()); }
    bool isText() const { return form() == Form::Text; }
    // The text to show on a plain label: the text itself, or the texts of a list joined in order.
    const std::string& text() const { return isText() ? std::get<std::string>(v_) : joined_; }
    operator const std::string&() const { return text(); }
    // The list forms; an empty list when the entry has another form.
    const RichList& rich() const;
    const ColourRunList& colourRuns() const;
    const PageList& pages() const;
    // The pieces of each page's sentences, as pages() lays them out; a sentence given as one text has none.
    const PagePieces& pagePieces() const { return pieces_; }

    // Fills the placeholders of the plain text or of the list's strings (segments stay as they are).
    void fill(PlaceholderFiller& filler);

private:
    void rejoin();
    std::variant<std::string, RichList, ColourRunList, PageList> v_;
    std::string joined_;
    PagePieces pieces_;
};

// The entry of `id` in the run's table, or an entry holding the id's digits (with a warning) when the
// table has none. Throws std::logic_error when no table is loaded.
const TextEntry& TT(int id);
// A copy of the entry with its placeholders filled; the stored entry keeps its placeholders.
TextEntry TF(int id, const TextArgs& values);
// Fills the list in place (apply it to copies only).
TextEntry& TT_FORMAT(TextEntry& entry, const TextArgs& values);

namespace UtilTools {
inline const TextEntry& getStringByKey(int id) { return TT(id); }
const std::string& language();  // the run's language, set when the table is loaded
}  // namespace UtilTools

class TextTables {
public:
    // Loads the table of `language` ("cn", "tw", "en") from "texts/WordConfig<CN|TW|EN>.json" through
    // the search paths, replacing any table loaded before. A missing or broken file logs one line and
    // leaves the table empty, so every id shows itself. Returns false then.
    static bool load(const std::string& language);
    static bool loadFromText(const std::string& language, std::string_view json, const std::string& origin);
    static std::string fileFor(std::string_view language);
    static bool loaded();
    static std::size_t size();
    static std::vector<int> ids();  // ascending
    static void reset();

private:
    static void usePageTexts();
};

// Actions that table segments name under "call": code registers them by id.
class TextActions {
public:
    using Action = std::function<void(const Segment&)>;
    static void registerAction(const std::string& id, Action action);
    static bool run(const std::string& id, const Segment& segment);  // false (and a log line) when unknown
    static void reset();
};

}  // namespace korvane
