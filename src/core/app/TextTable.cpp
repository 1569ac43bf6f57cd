/*
 * Holds the text table of the run's language and turns its JSON into the entries the lookups hand
 * out. load reads the file and loadFromText parses it: each key becomes an integer id, each value
 * goes through parseEntry to a TextEntry, and refused entries are counted while the rest load. TT
 * returns references into one shared state, so a table has to be loaded first, and a reload or
 * reset ends the references given out before. TF fills a copy through TT_FORMAT, which leaves the
 * stored placeholders alone. Segment actions live in a separate registry that a table reload does
 * not touch.
 */
#include "src/core/app/TextTable.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/WebView.h"

namespace korvane {

namespace {

// Both maps rely on std::unordered_map keeping element references valid while it grows: TT may add
// to `missing` while callers still hold earlier results.
struct TextState {
    bool loaded = false;
    std::string language;
    std::unordered_map<int, TextEntry> entries;
    std::unordered_map<int, TextEntry> missing;  // the id's own digits, handed out by reference
};

// The state is built on the first call, so lookups from other static initialisers find it ready;
// actions() works the same way.
TextState& textState() {
    static TextState s;
    return s;
}

std::map<std::string, TextActions::Action, std::less<>>& actions() {
    static std::map<std::string, TextActions::Action, std::less<>> a;
    return a;
}

// The list accessors return references, so they need lasting empty lists to point at when the
// entry has another form.
const RichList kNoRich;
const ColourRunList kNoRuns;
const PageList kNoPages;

// A rich item given as an object: its text, colour, style flags and call.
std::variant<Segment, std::string> parseSegmentItem(const nlohmann::json& item) {
    if (!item.is_object() || !item.contains("text") || !item["text"].is_string())
        return std::string("a rich item is a text or a segment with a text");
    Segment seg;
    seg.text = item["text"].get<std::string>();
    if (auto c = item.find("color"); c != item.end()) {
        if (c->is_string()) {
            seg.color = CLR::byName(c->get<std::string>());
            if (!seg.color) return "unknown colour name " + c->get<std::string>();
        } else if (c->is_array() && c->size() == 3) {
            seg.color = Rgb{(*c)[0].get<std::uint8_t>(), (*c)[1].get<std::uint8_t>(), (*c)[2].get<std::uint8_t>()};
        } else {
            return std::string("a colour is a name or three bytes");
        }
    }
    // A missing or non-boolean flag leaves the optional empty, which keeps "not given" distinct
    // from an explicit false.
    auto flag = [&](const char* name, std::optional<bool>& out) {
        if (auto f = item.find(name); f != item.end() && f->is_boolean()) out = f->get<bool>();
    };
    flag("strike", seg.strike);
    flag("outline", seg.outline);
    flag("underline", seg.underline);
    if (auto c = item.find("call"); c != item.end()) {
        // `true` gives a marker whose handler the caller supplies later; `false` leaves the
        // segment without a call.
        if (c->is_boolean() && c->get<bool>()) {
            seg.call.kind = SegmentCall::Kind::Marker;
        } else if (c->is_string()) {
            // The action id is not checked here, so a table can load before the code registers its
            // actions; an unknown id shows up only when the segment is run.
            seg.call.kind = SegmentCall::Kind::Action;
            seg.call.action = c->get<std::string>();
        }
    }
    if (auto t = item.find("callText"); t != item.end() && t->is_string()) seg.callText = t->get<std::string>();
    return seg;
}

// Plain strings stay strings instead of becoming segments without style, because TextEntry::fill
// replaces placeholders only in the strings. One bad item refuses the whole entry.
std::variant<TextEntry, std::string> parseRichEntry(const nlohmann::json& list) {
    RichList items;
    for (auto& item : list) {
        if (item.is_string()) {
            items.emplace_back(item.get<std::string>());
            continue;
        }
        auto seg = parseSegmentItem(item);
        if (auto* error = std::get_if<std::string>(&seg)) return std::move(*error);
        items.emplace_back(std::move(std::get<Segment>(seg)));
    }
    return TextEntry(std::move(items));
}

std::variant<TextEntry, std::string> parseRunsEntry(const nlohmann::json& list) {
    ColourRunList runs;
    // A number colours the text just before it: ["a", 5, "b"] gives "a" with colour 5 and "b" with
    // none. A number in first place, a second number in a row or a negative one refuses the entry.
    for (auto& item : list) {
        if (item.is_string()) runs.push_back({item.get<std::string>(), std::nullopt});
        else if (item.is_number_unsigned() && !runs.empty() && !runs.back().colour)
            runs.back().colour = item.get<std::uint32_t>();
        else return std::string("runs are texts, each followed by at most one colour id");
    }
    return TextEntry(std::move(runs));
}

// A piece of a sentence: a text, or a text with its colour and size.
std::variant<PagePiece, std::string> parsePagePiece(const nlohmann::json& piece) {
    PagePiece p;
    if (piece.is_string()) {
        p.text = piece.get<std::string>();
    } else if (piece.is_object() && piece.contains("tx") && piece["tx"].is_string()) {
        p.text = piece["tx"].get<std::string>();
        if (auto c = piece.find("color"); c != piece.end()) {
            if (!c->is_number_unsigned()) return std::string("a piece's color is a colour number");
            // The colour is packed as red, green, blue from the high byte down: 16744448 is
            // 0xFF8000 and gives 255, 128, 0. Bits above the lowest 24 are dropped.
            const auto v = c->get<std::uint32_t>();
            p.color = Rgb{static_cast<std::uint8_t>(v >> 16 & 255), static_cast<std::uint8_t>(v >> 8 & 255),
                          static_cast<std::uint8_t>(v & 255)};
        }
        if (auto z = piece.find("size"); z != piece.end()) {
            if (!z->is_number() || z->get<double>() <= 0) return std::string("a piece's size is a number above 0");
            p.size = z->get<float>();
        }
    } else {
        return std::string("a piece is a text or {\"tx\", \"color\", \"size\"}");
    }
    return p;
}

// Pages of sentences; the pieces are kept only when some sentence is given in pieces.
std::variant<TextEntry, std::string> parsePagesEntry(const nlohmann::json& list) {
    // `pieces` mirrors `pages` index by index. Each page and sentence gets its slot there even
    // when it is plain text, so that pieces[p][s] belongs to pages[p][s].
    PageList pages;
    PagePieces pieces;
    bool anyPieces = false;
    for (auto& page : list) {
        if (!page.is_array()) return std::string("a page is a list of sentences");
        auto& out = pages.emplace_back();
        auto& outPieces = pieces.emplace_back();
        for (auto& s : page) {
            auto& sentencePieces = outPieces.emplace_back();
            if (s.is_string()) {
                out.push_back(s.get<std::string>());
                continue;
            }
            if (!s.is_array()) return std::string("a sentence is a text or a list of pieces");
            // The joined sentence goes into `pages` too, so callers that know nothing of pieces
            // still see the full text.
            std::string whole;
            for (auto& piece : s) {
                auto p = parsePagePiece(piece);
                if (auto* error = std::get_if<std::string>(&p)) return std::move(*error);
                whole += std::get<PagePiece>(p).text;
                sentencePieces.push_back(std::move(std::get<PagePiece>(p)));
            }
            anyPieces = true;
            out.push_back(std::move(whole));
        }
    }
    // Without any sentence in pieces the mirror is emptied, so callers must check pagePieces() for
    // emptiness before they index it by page.
    if (!anyPieces) pieces.clear();
    return TextEntry(std::move(pages), std::move(pieces));
}

// Reads one entry of the file; an error message when it has no form we know.
std::variant<TextEntry, std::string> parseEntry(const nlohmann::json& j) {
    if (j.is_string()) return TextEntry(j.get<std::string>());
    // Exactly one member is allowed, so an entry cannot mix forms. A known name whose value is not
    // an array falls through to the same error at the end.
    if (!j.is_object() || j.size() != 1)
        return std::string("an entry is a text or an object with one of rich, runs, pages");
    if (auto it = j.find("rich"); it != j.end() && it->is_array()) return parseRichEntry(*it);
    if (auto it = j.find("runs"); it != j.end() && it->is_array()) return parseRunsEntry(*it);
    if (auto it = j.find("pages"); it != j.end() && it->is_array()) return parsePagesEntry(*it);
    return std::string("an entry is a text or an object with one of rich, runs, pages");
}

}  // namespace

// Marker and None do nothing here, and an empty handler is skipped, since calling an empty
// std::function would throw.
void SegmentCall::run(const Segment& segment) const {
    if (kind == Kind::Handler && handler) handler();
    else if (kind == Kind::Action) TextActions::run(action, segment);
}

// The list forms build their joined text up front because text() returns a reference. A plain text
// needs no such copy, as text() reads it straight from the variant.
TextEntry::TextEntry(RichList items) : v_(std::move(items)) { rejoin(); }
TextEntry::TextEntry(ColourRunList runs) : v_(std::move(runs)) { rejoin(); }
TextEntry::TextEntry(PageList pages, PagePieces pieces) : v_(std::move(pages)), pieces_(std::move(pieces)) { rejoin(); }

// form() casts the variant's index, so the Form values and the alternatives of v_ must keep the
// same order.
const RichList& TextEntry::rich() const { return form() == Form::Rich ? std::get<RichList>(v_) : kNoRich; }
const ColourRunList& TextEntry::colourRuns() const {
    return form() == Form::ColourRuns ? std::get<ColourRunList>(v_) : kNoRuns;
}
const PageList& TextEntry::pages() const { return form() == Form::Pages ? std::get<PageList>(v_) : kNoPages; }

// Has to run after every change to a list in v_, or text() would return the old words. Rich items
// and runs join without a separator, sentences with a line break: [["a","b"],["c"]] gives three
// lines.
void TextEntry::rejoin() {
    joined_.clear();
    if (auto* r = std::get_if<RichList>(&v_)) {
        for (auto& item : *r)
            joined_ += std::holds_alternative<std::string>(item) ? std::get<std::string>(item)
                                                                 : std::get<Segment>(item).text;
    } else if (auto* c = std::get_if<ColourRunList>(&v_)) {
        for (auto& run : *c) joined_ += run.text;
    } else if (auto* p = std::get_if<PageList>(&v_)) {
        for (auto& page : *p)
            for (auto& s : page) {
                // The break depends on what is joined so far, so empty sentences at the very start
                // add no blank lines.
                if (!joined_.empty()) joined_ += '\n';
                joined_ += s;
            }
    }
}

// One filler serves all strings of the entry, so values carry on from item to item: runs "%d/" and
// "%d" with 3 and 5 become "3/" and "5". Segments and page lists take no values.
void TextEntry::fill(PlaceholderFiller& filler) {
    if (auto* s = std::get_if<std::string>(&v_)) {
        filler.fill(*s);
        return;
    }
    if (auto* r = std::get_if<RichList>(&v_)) {
        for (auto& item : *r)
            if (auto* str = std::get_if<std::string>(&item)) filler.fill(*str);
    } else if (auto* c = std::get_if<ColourRunList>(&v_)) {
        for (auto& run : *c) filler.fill(run.text);
    }
    rejoin();
}

const TextEntry& TT(int id) {
    auto& s = textState();
    if (!s.loaded) throw std::logic_error("Target language config and Default language config are all missed!");
    if (auto it = s.entries.find(id); it != s.entries.end()) return it->second;
    engine::log().warn("Not found then word key={} in language {}", id, s.language);
    auto [it, inserted] = s.missing.try_emplace(id);
    if (inserted) it->second = TextEntry(std::to_string(id));
    return it->second;
}

TextEntry TF(int id, const TextArgs& values) {
    TextEntry copy = TT(id);
    return TT_FORMAT(copy, values);
}

TextEntry& TT_FORMAT(TextEntry& entry, const TextArgs& values) {
    PlaceholderFiller filler(values);
    entry.fill(filler);
    // Reported after filling, so the quoted text is the filled one, with gaps where values were
    // lacking.
    filler.reportMissing(fmt::format("\"{}\"", entry.text()));
    return entry;
}

const std::string& UtilTools::language() { return textState().language; }

std::string TextTables::fileFor(std::string_view language) {
    // Any code other than "cn" and "tw" reads the EN table, while language() still returns the
    // code as it was passed.
    std::string code = language == "cn" ? "CN" : language == "tw" ? "TW" : "EN";
    return "texts/WordConfig" + code + ".json";
}

bool TextTables::load(const std::string& language) {
    std::string file = fileFor(language);
    auto text = engine::FileUtils::instance().getStringFromFile(file);
    if (!text) {
        reset();
        // An absent file still counts as loaded, so TT answers with ids instead of throwing. This
        // must follow reset(), which clears the flag.
        textState().loaded = true;
        textState().language = language;
        engine::log().error("text table {}: file not found; every text shows its id", file);
        return false;
    }
    return loadFromText(language, *text, file);
}

bool TextTables::loadFromText(const std::string& language, std::string_view json, const std::string& origin) {
    // Clearing first means a text that fails to parse leaves no entries of the previous language
    // behind.
    reset();
    auto& s = textState();
    s.loaded = true;
    s.language = language;
    auto doc = engine::parseJson(json);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("texts") || !doc["texts"].is_object()) {
        engine::log().error("text table {}: not a JSON object with a \"texts\" object; every text shows its id",
                            origin);
        return false;
    }
    std::size_t bad = 0;
    std::string firstFault;
    for (auto& [key, value] : doc["texts"].items()) {
        int id = 0;
        // The whole key must be a positive number that fits an int: "12a", "0" and "-5" are
        // refused. The end pointer is compared because from_chars accepts "12a" and stops at the
        // letter.
        auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
        std::variant<TextEntry, std::string> parsed = (ec != std::errc() || ptr != key.data() + key.size() || id <= 0)
                                                          ? std::string("the key is not a text id")
                                                          : parseEntry(value);
        if (auto* e = std::get_if<TextEntry>(&parsed)) {
            // Different keys can name one id, such as "7" and "07"; the one visited later replaces
            // the other.
            s.entries.insert_or_assign(id, std::move(*e));
        } else if (bad++ == 0) {
            firstFault = "\"" + key + "\": " + std::get<std::string>(parsed);
        }
    }
    if (bad > 0) engine::log().error("text table {}: {} entries skipped, first {}", origin, bad, firstFault);
    usePageTexts();
    // False also covers a table with only some entries skipped; the others are in use by then.
    return bad == 0;
}

namespace {
// The page widget's texts (tools/texts/webview.json), at ids no screen text uses (the legion editor has 9979 to 9981).
enum PageText {
    // The ids count up by one from here to 29987, so a name inserted in the middle would shift all
    // those after it away from their texts in the table.
    kPageLoading = 29980,
    kPageCannotShow,
    kPageNotAllowed,
    kPageMissing,
    kPageServerAnswered,
    kPageNoAnswer,
    kPageTooLarge,
    kPageTooDeep,
};
}  // namespace

// The page widget's own loading and error pages speak the table's language; a text the table lacks stays
// in English.
void TextTables::usePageTexts() {
    engine::ui::WebView::PageTexts t;
    auto& s = textState();
    t.lang = s.language == "cn" || s.language == "tw" ? "zh" : "en";
    const std::pair<int, std::string*> ids[] = {{kPageLoading, &t.loading},
                                                {kPageCannotShow, &t.cannotShow},
                                                {kPageNotAllowed, &t.notAllowed},
                                                {kPageMissing, &t.missing},
                                                {kPageServerAnswered, &t.serverAnswered},
                                                {kPageNoAnswer, &t.noAnswer},
                                                {kPageTooLarge, &t.tooLarge},
                                                {kPageTooDeep, &t.tooDeep}};
    for (auto [id, text] : ids) {
        // Looks in the map directly instead of through TT, which would log a warning and return
        // the id's digits where the widget's own text should stay.
        auto it = s.entries.find(id);
        if (it != s.entries.end() && !it->second.text().empty()) *text = it->second.text();
    }
    engine::ui::WebView::setPageTexts(std::move(t));
}

bool TextTables::loaded() { return textState().loaded; }
std::size_t TextTables::size() { return textState().entries.size(); }

std::vector<int> TextTables::ids() {
    std::vector<int> out;
    out.reserve(textState().entries.size());
    for (auto& [id, entry] : textState().entries) out.push_back(id);
    std::sort(out.begin(), out.end());
    return out;
}

// Ends all references that TT returned; until the next load TT throws. The page widget goes back
// to its default texts, while registered actions stay.
void TextTables::reset() {
    auto& s = textState();
    s.loaded = false;
    s.language.clear();
    s.entries.clear();
    s.missing.clear();
    engine::ui::WebView::setPageTexts({});
}

void TextActions::registerAction(const std::string& id, Action action) { actions()[id] = std::move(action); }

bool TextActions::run(const std::string& id, const Segment& segment) {
    auto it = actions().find(id);
    // An id registered with an empty function counts as unregistered, since calling it would
    // throw.
    if (it == actions().end() || !it->second) {
        engine::log().warn("text action \"{}\" is not registered", id);
        return false;
    }
    it->second(segment);
    return true;
}

void TextActions::reset() { actions().clear(); }

}  // namespace korvane
