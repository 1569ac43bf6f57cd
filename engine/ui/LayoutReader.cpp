#include "engine/ui/LayoutReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <span>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Special.h"
#include "engine/ui/Standins.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

using nlohmann::json;

namespace {

LayoutReader::NodeHook& nodeHook() {
    static LayoutReader::NodeHook hook;
    return hook;
}

// Property names are short: compared in at most two overlapping 8-byte loads each, without a call.
inline bool sameKey(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    if (n > 16) return a == b;
    std::uint64_t x0, y0, x1, y1;
    std::memcpy(&x0, a.data(), 8);
    std::memcpy(&y0, b.data(), 8);
    std::memcpy(&x1, a.data() + n - 8, 8);
    std::memcpy(&y1, b.data() + n - 8, 8);
    return x0 == y0 && x1 == y1;
}

// The keys of one node object as a flat list: lookups compare views, no key strings are built.
struct Props {
    std::vector<std::pair<std::string_view, const json*>> kv;
    explicit Props(const json& o) {
        kv.reserve(o.size());
        for (auto it = o.begin(); it != o.end(); ++it) kv.emplace_back(it.key(), &it.value());
    }
    const json* find(std::string_view k) const {
        for (auto& [key, v] : kv)
            if (sameKey(key, k)) return v;
        return nullptr;
    }
    bool contains(std::string_view k) const { return find(k) != nullptr; }
    const json& operator[](std::string_view k) const { return *find(k); }
};

inline const json* lookup(const json& o, std::string_view k) {
    auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
}
inline const json* lookup(const Props& p, std::string_view k) { return p.find(k); }

// Reading one node: the file and the node's path name every fault.
struct Reader {
    const std::string& file;
    // Names from the root down to the node being read; joined only when a fault needs them.
    std::vector<std::string> parts;
    std::string joined(std::size_t from) const {
        std::string out;
        for (std::size_t i = from; i < parts.size(); ++i) out += (i > from ? "/" : "") + parts[i];
        return out;
    }
    std::shared_ptr<Timeline> timeline;

    [[noreturn]] void fail(const std::string& what) const {
        throw LayoutError(file + ": " + (parts.empty() ? "root" : joined(0)) + ": " + what);
    }
    const json& get(const json& o, const char* key) const { return o.find(key).value(); }
    float number(const json& v, const char* key) const {
        if (!v.is_number()) fail(std::string("\"") + key + "\" must be a number");
        const double d = v.get<double>();
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) fail(std::string("\"") + key + "\" is out of range");
        return static_cast<float>(d);
    }
    int integer(const json& v, const char* key) const {
        if (!v.is_number_integer()) fail(std::string("\"") + key + "\" must be a whole number");
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                                   : v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                         v.get<std::int64_t>() > std::numeric_limits<int>::max())
            fail(std::string("\"") + key + "\" is out of range");
        return v.get<int>();
    }
    bool boolean(const json& v, const char* key) const {
        if (!v.is_boolean()) fail(std::string("\"") + key + "\" must be true or false");
        return v.get<bool>();
    }
    const std::string& text(const json& v, const char* key) const {
        if (!v.is_string()) fail(std::string("\"") + key + "\" must be a text");
        return v.get_ref<const std::string&>();
    }
    // Up to four numbers, kept on the stack: every node has a position or a size.
    std::array<float, 4> numbers(const json& v, const char* key, std::size_t n) const {
        if (!v.is_array() || v.size() != n) fail(std::string("\"") + key + "\" must be a list of " + std::to_string(n) + " numbers");
        std::array<float, 4> out{};
        std::size_t i = 0;
        for (auto& x : v) out[i++] = number(x, key);
        return out;
    }
    Vec2 vec2(const json& v, const char* key) const {
        auto n = numbers(v, key, 2);
        return {n[0], n[1]};
    }
    Size size(const json& v, const char* key) const {
        auto n = numbers(v, key, 2);
        if (n[0] < 0 || n[1] < 0) fail(std::string("\"") + key + "\" must not be negative");
        return {n[0], n[1]};
    }
    Rect rect(const json& v, const char* key) const {
        auto n = numbers(v, key, 4);
        return {n[0], n[1], n[2], n[3]};
    }
    // [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa".
    Color4B color(const json& v, const char* key) const {
        auto byte = [&](float f) {
            if (f < 0 || f > 255) fail(std::string("\"") + key + "\" parts must be 0 to 255");
            return static_cast<std::uint8_t>(f);
        };
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            auto n = numbers(v, key, v.size());
            return {byte(n[0]), byte(n[1]), byte(n[2]), v.size() == 4 ? byte(n[3]) : std::uint8_t{255}};
        }
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                auto part = [&](std::size_t i) { return static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
                return {part(1), part(3), part(5), s.size() == 9 ? part(7) : std::uint8_t{255}};
            }
        }
        fail(std::string("\"") + key + "\" must be [r, g, b], [r, g, b, a] or \"#rrggbb\"");
    }
    Color3B color3(const json& v, const char* key) const {
        Color4B c = color(v, key);
        return {c.r, c.g, c.b};
    }
    template <class E>
    E choice(const json& v, const char* key, std::initializer_list<std::pair<const char*, E>> options) const {
        const std::string& s = text(v, key);
        std::string all;
        for (auto& [name, value] : options) {
            if (s == name) return value;
            all += std::string(all.empty() ? "" : ", ") + name;
        }
        fail("\"" + std::string(key) + "\" is \"" + s + "\"; one of " + all + " was expected");
    }
    template <class O>
    ImageSource source(const O& o, const char* key) const {
        const json* v = lookup(o, key);
        if (!v) return ImageSource::File;
        return choice<ImageSource>(*v, key, {{"file", ImageSource::File}, {"frame", ImageSource::Frame}});
    }
    void checkKeys(const json& o, std::span<const std::string_view> common,
                   std::initializer_list<std::string_view> own) const {
        for (auto it = o.begin(); it != o.end(); ++it) checkKey(it.key(), common, own);
    }
    void checkKeys(const Props& p, std::span<const std::string_view> common,
                   std::initializer_list<std::string_view> own) const {
        for (auto& [k, v] : p.kv) checkKey(k, common, own);
    }
    // A short scan with sameKey beats hashing: the lists hold a few dozen short names.
    void checkKey(std::string_view k, std::span<const std::string_view> common,
                  std::initializer_list<std::string_view> own) const {
        auto is = [k](std::string_view name) { return sameKey(k, name); };
        if (std::any_of(common.begin(), common.end(), is) || std::any_of(own.begin(), own.end(), is)) return;
        fail("unknown property \"" + std::string(k) + "\"");
    }
};

constexpr std::string_view kCommonKeys[] = {
    "kind", "name", "tag", "position", "anchor", "size", "scale", "rotation", "visible", "opacity", "color",
    "z", "touch", "enabled", "bright", "layout", "children", "frames", "comment"};
std::span<const std::string_view> commonKeys() { return kCommonKeys; }
bool isCommonKey(std::string_view k) {
    return std::any_of(std::begin(kCommonKeys), std::end(kCommonKeys),
                       [k](std::string_view c) { return sameKey(k, c); });
}

const std::initializer_list<std::string_view> kPanelKeys = {
    "layoutType", "backgroundColor", "backgroundImage", "backgroundImageSource", "backgroundScale9",
    "backgroundCapInsets", "clipping"};

template <class... L>
std::vector<std::string_view> join(L... lists) {
    std::vector<std::string_view> out;
    (out.insert(out.end(), lists.begin(), lists.end()), ...);
    return out;
}

void readLayoutSettings(const Reader& r, const json& o, LayoutSettings& s) {
    if (!o.is_object()) r.fail("\"layout\" must be an object");
    for (auto& [k, v] : o.items()) {
        if (sameKey(k, "left")) s.left = r.number(v, "left");
        else if (sameKey(k, "right")) s.right = r.number(v, "right");
        else if (sameKey(k, "top")) s.top = r.number(v, "top");
        else if (sameKey(k, "bottom")) s.bottom = r.number(v, "bottom");
        else if (sameKey(k, "stretchWidth")) s.stretchWidth = r.boolean(v, "stretchWidth");
        else if (sameKey(k, "stretchHeight")) s.stretchHeight = r.boolean(v, "stretchHeight");
        else if (sameKey(k, "percentPosition")) s.percentPosition = r.vec2(v, "percentPosition");
        else if (sameKey(k, "percentSize")) s.percentSize = r.size(v, "percentSize");
        else if (sameKey(k, "centerX")) s.centerX = r.boolean(v, "centerX");
        else if (sameKey(k, "centerY")) s.centerY = r.boolean(v, "centerY");
        else if (sameKey(k, "margin")) {
            auto m = r.numbers(v, "margin", 4);
            s.marginLeft = m[0], s.marginTop = m[1], s.marginRight = m[2], s.marginBottom = m[3];
        } else if (sameKey(k, "align")) {
            using A = LayoutSettings::Align;
            s.align = r.choice<A>(v, "align",
                                  {{"left", A::Left}, {"right", A::Right}, {"top", A::Top}, {"bottom", A::Bottom},
                                   {"center", A::Center}, {"topLeft", A::TopLeft}, {"topRight", A::TopRight},
                                   {"bottomLeft", A::BottomLeft}, {"bottomRight", A::BottomRight},
                                   {"centerLeft", A::CenterLeft}, {"centerRight", A::CenterRight},
                                   {"centerTop", A::CenterTop}, {"centerBottom", A::CenterBottom},
                                   {"aboveLeft", A::AboveLeft}, {"above", A::AboveCenter}, {"aboveRight", A::AboveRight},
                                   {"belowLeft", A::BelowLeft}, {"below", A::BelowCenter}, {"belowRight", A::BelowRight},
                                   {"leftOfTop", A::LeftOfTop}, {"leftOf", A::LeftOfCenter},
                                   {"leftOfBottom", A::LeftOfBottom}, {"rightOfTop", A::RightOfTop},
                                   {"rightOf", A::RightOfCenter}, {"rightOfBottom", A::RightOfBottom}});
        } else if (sameKey(k, "relativeTo")) {
            s.relativeTo = r.text(v, "relativeTo");
            if (s.relativeTo.empty()) r.fail("\"relativeTo\" must name a sibling");
        } else {
            r.fail("unknown layout setting \"" + k + "\"");
        }
    }
    if (s.alignsToSibling() && s.relativeTo.empty()) r.fail("a sibling-relative \"align\" needs \"relativeTo\"");
    if (!s.relativeTo.empty() && !s.alignsToSibling())
        r.fail("\"relativeTo\" needs a sibling-relative \"align\" (above, below, leftOf, rightOf ...)");
}

// Sibling-relative settings only mean something in relative panels, and only for a sibling that exists.
void checkSiblings(Reader& r, const Node& parent) {
    auto* panel = dynamic_cast<const Layout*>(&parent);
    const bool relative = panel && panel->getLayoutType() == Layout::Type::Relative;
    std::size_t index = 0;
    for (const auto& c : parent.getChildren()) {
        auto* w = dynamic_cast<const Widget*>(c.get());
        const std::string& to = w ? w->layoutSettings().relativeTo : std::string();
        if (!to.empty()) {
            r.parts.push_back(c->getName().empty() ? std::string("#").append(std::to_string(index)) : c->getName());
            if (!relative) r.fail("\"relativeTo\" works only in a panel with \"layoutType\": \"relative\"");
            if (to == c->getName()) r.fail("\"relativeTo\" names the node itself");
            if (!parent.getChildByName(to)) r.fail("\"relativeTo\": no sibling is named \"" + to + "\"");
            r.parts.pop_back();
        }
        ++index;
    }
}

void readFrames(Reader& r, const json& o, const std::string& nodePath) {
    if (!o.is_object()) r.fail("\"frames\" must be an object of property to keyframes");
    using P = Timeline::Property;
    for (auto& [k, v] : o.items()) {
        Timeline::Track t;
        t.nodePath = nodePath;
        t.property = r.choice<P>(json(k), "frames",
                                 {{"position", P::Position}, {"scale", P::Scale}, {"rotation", P::Rotation},
                                  {"opacity", P::Opacity}, {"visible", P::Visible}, {"image", P::Image}});
        if (!v.is_array()) r.fail("keyframes of \"" + k + "\" must be a list");
        for (auto& key : v) {
            if (!key.is_object() || !key.contains("frame") || !key.contains("value"))
                r.fail("a keyframe of \"" + k + "\" needs \"frame\" and \"value\"");
            Timeline::Key kf;
            for (auto& [kk, kv] : key.items())
                if (kk != "frame" && kk != "value" && kk != "ease") r.fail("unknown keyframe property \"" + kk + "\"");
            kf.frame = r.integer(key["frame"], "frame");
            if (kf.frame < 0) r.fail("\"frame\" must not be negative");
            const json& val = key["value"];
            switch (t.property) {
            case P::Position: {
                Vec2 p = r.vec2(val, "value");
                kf.a = p.x, kf.b = p.y;
                break;
            }
            case P::Scale:
                if (val.is_number()) kf.a = kf.b = r.number(val, "value");
                else {
                    Vec2 s = r.vec2(val, "value");
                    kf.a = s.x, kf.b = s.y;
                }
                break;
            case P::Rotation: kf.a = r.number(val, "value"); break;
            case P::Opacity: kf.a = r.number(val, "value"); break;
            case P::Visible: kf.a = r.boolean(val, "value") ? 1 : 0, kf.ease = Timeline::Ease::Step; break;
            case P::Image: kf.image = r.text(val, "value"), kf.ease = Timeline::Ease::Step; break;
            }
            if (key.contains("ease")) {
                using E = Timeline::Ease;
                kf.ease = r.choice<E>(key["ease"], "ease",
                                      {{"linear", E::Linear}, {"in", E::In}, {"out", E::Out}, {"inOut", E::InOut},
                                       {"step", E::Step}});
            }
            t.keys.push_back(std::move(kf));
        }
        r.timeline->addTrack(std::move(t));
    }
}

void readPanel(const Reader& r, const Props& o, Layout& l) {
    using T = Layout::Type;
    if (const json* v = o.find("layoutType"))
        l.setLayoutType(r.choice<T>(*v, "layoutType", {{"absolute", T::Absolute}, {"vertical", T::Vertical},
                                                       {"horizontal", T::Horizontal}, {"relative", T::Relative}}));
    if (const json* v = o.find("backgroundColor")) l.setBackgroundColor(r.color(*v, "backgroundColor"));
    if (const json* v = o.find("backgroundScale9")) l.setBackgroundImageScale9Enabled(r.boolean(*v, "backgroundScale9"));
    if (const json* v = o.find("backgroundCapInsets")) l.setBackgroundImageCapInsets(r.rect(*v, "backgroundCapInsets"));
    if (const json* v = o.find("backgroundImage"))
        l.setBackgroundImage(r.text(*v, "backgroundImage"), r.source(o, "backgroundImageSource") == ImageSource::Frame);
    if (const json* v = o.find("clipping")) l.setClippingEnabled(r.boolean(*v, "clipping"));
}

template <class O>
std::string str(const Reader& r, const O& o, const char* key, const std::string& fallback = "") {
    const json* v = lookup(o, key);
    return v ? r.text(*v, key) : fallback;
}

template <class O, class F>
void with(const O& o, const char* key, F f) {
    if (const json* v = lookup(o, key)) f(*v);
}

void checkKeysList(const Reader& r, const Props& o, const std::vector<std::string_view>& own) {
    for (const auto& entry : o.kv) {
        const auto& k = entry.first;  // a named reference: clang 14 cannot capture a structured binding
        if (!isCommonKey(k) &&
            std::none_of(own.begin(), own.end(), [&k](std::string_view c) { return sameKey(k, c); }))
            r.fail("unknown property \"" + std::string(k) + "\"");
    }
}

// The node for a kind with its own properties read; the common ones follow in makeNode.
NodePtr makeKind(Reader& r, const Props& o, std::string_view kind) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    if (kind == "Node") {
        check({});
        return Widget::create();
    }
    if (kind == "Panel") {
        check(kPanelKeys);
        auto l = Layout::create();
        readPanel(r, o, *l);
        return l;
    }
    if (kind == "Button") {
        check({"normal", "pressed", "disabled", "imageSource", "scale9", "capInsets", "title", "titleFont",
               "titleSize", "titleColor", "titleFitWidth", "pressedZoom"});
        auto b = std::make_shared<Button>();
        with(o, "scale9", [&](auto& v) { b->setScale9Enabled(r.boolean(v, "scale9")); });
        with(o, "capInsets", [&](auto& v) { b->setCapInsets(r.rect(v, "capInsets")); });
        if (o.contains("size")) b->setSize(r.size(o["size"], "size"));
        b->loadTextures(str(r, o, "normal"), str(r, o, "pressed"), str(r, o, "disabled"), r.source(o, "imageSource"));
        // Font and size before the text: the title is measured once.
        with(o, "titleFont", [&](auto& v) { b->setTitleFontName(r.text(v, "titleFont")); });
        with(o, "titleSize", [&](auto& v) { b->setTitleFontSize(r.number(v, "titleSize")); });
        with(o, "title", [&](auto& v) { b->setTitleText(r.text(v, "title")); });
        with(o, "titleColor", [&](auto& v) { b->setTitleColor(r.color3(v, "titleColor")); });
        with(o, "titleFitWidth", [&](auto& v) { b->setTitleFitWidth(r.number(v, "titleFitWidth")); });
        with(o, "pressedZoom", [&](auto& v) { b->setPressedZoom(r.number(v, "pressedZoom")); });
        return b;
    }
    if (kind == "Image") {
        check({"image", "imageSource", "scale9", "capInsets"});
        auto v = std::make_shared<ImageView>();
        with(o, "scale9", [&](auto& x) { v->setScale9Enabled(r.boolean(x, "scale9")); });
        with(o, "capInsets", [&](auto& x) { v->setCapInsets(r.rect(x, "capInsets")); });
        if (o.contains("size")) v->setSize(r.size(o["size"], "size"));
        v->loadTexture(str(r, o, "image"), r.source(o, "imageSource"));
        return v;
    }
    if (kind == "Text") {
        check({"text", "font", "fontSize", "textColor", "outline", "shadow", "hAlign", "vAlign", "box", "wrapWidth"});
        auto t = Text::create(str(r, o, "text"), str(r, o, "font"),
                              o.contains("fontSize") ? r.number(o["fontSize"], "fontSize") : 24);
        with(o, "textColor", [&](auto& v) { t->setTextColor(r.color(v, "textColor")); });
        with(o, "outline", [&](auto& v) {
            if (!v.is_object()) r.fail("\"outline\" must be an object with \"color\" and \"size\"");
            r.checkKeys(v, {}, {"color", "size"});
            t->enableOutline(v.contains("color") ? r.color(v["color"], "color") : Color4B{0, 0, 0, 255},
                             v.contains("size") ? r.integer(v["size"], "size") : 1);
        });
        with(o, "shadow", [&](auto& v) {
            if (!v.is_object()) r.fail("\"shadow\" must be an object with \"color\" and \"offset\"");
            r.checkKeys(v, {}, {"color", "offset"});
            t->enableShadow(v.contains("color") ? r.color(v["color"], "color") : Color4B{0, 0, 0, 128},
                            v.contains("offset") ? r.vec2(v["offset"], "offset") : Vec2{2, -2});
        });
        with(o, "hAlign", [&](auto& v) {
            t->setTextHorizontalAlignment(r.choice<TextHAlign>(
                v, "hAlign", {{"left", TextHAlign::Left}, {"center", TextHAlign::Center}, {"right", TextHAlign::Right}}));
        });
        with(o, "vAlign", [&](auto& v) {
            t->setTextVerticalAlignment(r.choice<TextVAlign>(
                v, "vAlign", {{"top", TextVAlign::Top}, {"center", TextVAlign::Center}, {"bottom", TextVAlign::Bottom}}));
        });
        with(o, "wrapWidth", [&](auto& v) { t->setWrapWidth(r.number(v, "wrapWidth")); });
        with(o, "box", [&](auto& v) { t->setTextAreaSize(r.size(v, "box")); });
        return t;
    }
    if (kind == "BitmapText") {
        check({"text", "fnt"});
        return TextBMFont::create(str(r, o, "text"), str(r, o, "fnt"));
    }
    if (kind == "RichText") {
        check({"wrapWidth", "verticalSpace", "hAlign", "elements"});
        auto t = RichText::create();
        with(o, "wrapWidth", [&](auto& v) { t->setWrapWidth(r.number(v, "wrapWidth")); });
        with(o, "verticalSpace", [&](auto& v) { t->setVerticalSpace(r.number(v, "verticalSpace")); });
        with(o, "hAlign", [&](auto& v) {
            t->setHorizontalAlignment(r.choice<TextHAlign>(
                v, "hAlign", {{"left", TextHAlign::Left}, {"center", TextHAlign::Center}, {"right", TextHAlign::Right}}));
        });
        with(o, "elements", [&](auto& list) {
            if (!list.is_array()) r.fail("\"elements\" must be a list");
            for (auto& e : list) {
                if (!e.is_object()) r.fail("each rich-text element must be an object");
                using K = RichElement::Kind;
                K k = r.choice<K>(e.contains("type") ? e["type"] : json("text"), "type",
                                  {{"text", K::Text}, {"image", K::Image}, {"newline", K::NewLine}});
                r.checkKeys(e, {}, {"type", "text", "color", "opacity", "font", "size", "underline", "strike",
                                    "outline", "outlineColor", "tag", "image", "imageSize"});
                RichElement el;
                el.kind = k;
                with(e, "tag", [&](auto& v) { el.tag = r.integer(v, "tag"); });
                with(e, "color", [&](auto& v) { el.color = r.color3(v, "color"); });
                with(e, "opacity", [&](auto& v) { el.opacity = static_cast<std::uint8_t>(std::clamp(r.number(v, "opacity"), 0.f, 255.f)); });
                with(e, "text", [&](auto& v) { el.text = r.text(v, "text"); });
                with(e, "image", [&](auto& v) { el.text = r.text(v, "image"); });
                with(e, "imageSize", [&](auto& v) { el.imageSize = r.size(v, "imageSize"); });
                with(e, "font", [&](auto& v) { el.font = r.text(v, "font"); });
                with(e, "size", [&](auto& v) { el.fontSize = r.number(v, "size"); });
                with(e, "underline", [&](auto& v) { el.underline = r.boolean(v, "underline"); });
                with(e, "strike", [&](auto& v) { el.strikethrough = r.boolean(v, "strike"); });
                with(e, "outline", [&](auto& v) { el.outlineSize = r.integer(v, "outline"); });
                with(e, "outlineColor", [&](auto& v) { el.outlineColor = r.color(v, "outlineColor"); });
                t->pushBackElement(std::move(el));
            }
        });
        return t;
    }
    if (kind == "TextField") {
        check({"placeholder", "text", "font", "fontSize", "textColor", "placeholderColor", "maxLength", "password",
               "passwordChar", "box"});
        auto f = TextField::create(str(r, o, "placeholder"), str(r, o, "font"),
                                   o.contains("fontSize") ? r.number(o["fontSize"], "fontSize") : 24);
        with(o, "textColor", [&](auto& v) { f->setTextColor(r.color(v, "textColor")); });
        with(o, "placeholderColor", [&](auto& v) { f->setPlaceHolderColor(r.color(v, "placeholderColor")); });
        with(o, "maxLength", [&](auto& v) {
            f->setMaxLengthEnabled(true);
            f->setMaxLength(r.integer(v, "maxLength"));
        });
        with(o, "password", [&](auto& v) { f->setPasswordEnabled(r.boolean(v, "password")); });
        with(o, "passwordChar", [&](auto& v) { f->setPasswordStyleText(r.text(v, "passwordChar")); });
        with(o, "box", [&](auto& v) { f->setTextAreaSize(r.size(v, "box")); });
        with(o, "text", [&](auto& v) { f->setString(r.text(v, "text")); });
        return f;
    }
    if (kind == "CheckBox") {
        check({"background", "backgroundSelected", "cross", "backgroundDisabled", "crossDisabled", "imageSource",
               "selected"});
        auto c = std::make_shared<CheckBox>();
        c->loadTextures(str(r, o, "background"), str(r, o, "backgroundSelected"), str(r, o, "cross"),
                        str(r, o, "backgroundDisabled"), str(r, o, "crossDisabled"), r.source(o, "imageSource"));
        with(o, "selected", [&](auto& v) { c->setSelected(r.boolean(v, "selected")); });
        return c;
    }
    if (kind == "Slider") {
        check({"bar", "progressBar", "ball", "ballPressed", "ballDisabled", "imageSource", "percent"});
        auto s = std::make_shared<Slider>();
        auto src = r.source(o, "imageSource");
        if (o.contains("size")) s->setSize(r.size(o["size"], "size"));
        s->loadBarTexture(str(r, o, "bar"), src);
        with(o, "progressBar", [&](auto& v) { s->loadProgressBarTexture(r.text(v, "progressBar"), src); });
        s->loadSlidBallTextures(str(r, o, "ball"), str(r, o, "ballPressed"), str(r, o, "ballDisabled"), src);
        with(o, "percent", [&](auto& v) { s->setPercent(r.integer(v, "percent")); });
        return s;
    }
    if (kind == "LoadingBar") {
        check({"image", "imageSource", "percent", "direction", "scale9"});
        auto b = std::make_shared<LoadingBar>();
        with(o, "scale9", [&](auto& v) { b->setScale9Enabled(r.boolean(v, "scale9")); });
        if (o.contains("size")) b->setSize(r.size(o["size"], "size"));
        b->loadTexture(str(r, o, "image"), r.source(o, "imageSource"));
        with(o, "percent", [&](auto& v) { b->setPercent(r.number(v, "percent")); });
        with(o, "direction", [&](auto& v) {
            b->setDirection(r.choice<LoadingBar::Direction>(
                v, "direction", {{"left", LoadingBar::Direction::Left}, {"right", LoadingBar::Direction::Right}}));
        });
        return b;
    }
    if (kind == "ScrollView" || kind == "ListView" || kind == "PageView") {
        std::vector<std::string_view> own = join(kPanelKeys, std::initializer_list<std::string_view>{"direction", "bounce", "innerSize", "inertia"});
        if (kind == "ListView") own.insert(own.end(), {"itemsMargin", "gravity"});
        if (kind == "PageView") own.insert(own.end(), {"turnThreshold"});
        checkKeysList(r, o, own);
        std::shared_ptr<ScrollView> s = kind == "ListView"   ? std::make_shared<ListView>()
                                        : kind == "PageView" ? std::static_pointer_cast<ScrollView>(std::make_shared<PageView>())
                                                             : std::make_shared<ScrollView>();
        readPanel(r, o, *s);
        using D = ScrollView::Direction;
        with(o, "direction", [&](auto& v) {
            D d = r.choice<D>(v, "direction", {{"vertical", D::Vertical}, {"horizontal", D::Horizontal},
                                               {"both", D::Both}, {"none", D::None}});
            if (auto* lv = dynamic_cast<ListView*>(s.get())) lv->setDirection(d);
            else s->setDirection(d);
        });
        with(o, "bounce", [&](auto& v) { s->setBounceEnabled(r.boolean(v, "bounce")); });
        with(o, "innerSize", [&](auto& v) { s->setInnerContainerSize(r.size(v, "innerSize")); });
        with(o, "inertia", [&](auto& v) { s->setInertiaScrollEnabled(r.boolean(v, "inertia")); });
        with(o, "itemsMargin", [&](auto& v) { static_cast<ListView&>(*s).setItemsMargin(r.number(v, "itemsMargin")); });
        with(o, "gravity", [&](auto& v) {
            using G = ListView::Gravity;
            static_cast<ListView&>(*s).setGravity(r.choice<G>(
                v, "gravity", {{"left", G::Left}, {"right", G::Right}, {"center", G::CenterHorizontal},
                               {"top", G::Top}, {"bottom", G::Bottom}, {"middle", G::CenterVertical}}));
        });
        with(o, "turnThreshold", [&](auto& v) { static_cast<PageView&>(*s).setCustomScrollThreshold(r.number(v, "turnThreshold")); });
        return s;
    }
    if (kind == "ClippingNode") {
        check({"stencil", "inverted", "alphaThreshold"});
        auto c = ClippingNode::create();
        with(o, "stencil", [&](auto& v) {
            if (!v.is_object()) r.fail("\"stencil\" must be an object");
            r.checkKeys(v, {}, {"shape", "rect", "center", "radius", "image", "imageSource", "position"});
            std::string shape = v.contains("image") ? "image" : str(r, v, "shape", "rect");
            if (shape == "image") {
                auto img = makeImageNode(r.text(v["image"], "image"), r.source(v, "imageSource") == ImageSource::Frame,
                                         false, {}, {});
                if (v.contains("position")) img->setPosition(r.vec2(v["position"], "position"));
                c->setStencil(img);
            } else if (shape == "rect") {
                Rect rc = v.contains("rect") ? r.rect(v["rect"], "rect") : Rect{};
                auto d = DrawNode::create();
                d->drawSolidRect(rc.origin, {rc.maxX(), rc.maxY()}, {255, 255, 255, 255});
                c->setStencil(d);
            } else if (shape == "circle") {
                auto d = DrawNode::create();
                d->drawSolidCircle(v.contains("center") ? r.vec2(v["center"], "center") : Vec2{},
                                   v.contains("radius") ? r.number(v["radius"], "radius") : 50, {255, 255, 255, 255}, 64);
                c->setStencil(d);
            } else {
                r.fail("\"shape\" is \"" + shape + "\"; one of rect, circle was expected");
            }
        });
        with(o, "inverted", [&](auto& v) { c->setInverted(r.boolean(v, "inverted")); });
        with(o, "alphaThreshold", [&](auto& v) { c->setAlphaThreshold(r.number(v, "alphaThreshold")); });
        return c;
    }
    if (kind == "DrawNode") {
        check({"shapes"});
        auto d = DrawNode::create();
        with(o, "shapes", [&](auto& list) {
            if (!list.is_array()) r.fail("\"shapes\" must be a list");
            for (auto& s : list) {
                if (!s.is_object()) r.fail("each shape must be an object");
                r.checkKeys(s, {}, {"type", "from", "to", "width", "color", "points", "fill", "borderWidth", "border",
                                    "at", "radius"});
                std::string type = str(r, s, "type");
                Color4B col = s.contains("color") ? r.color(s["color"], "color") : Color4B{255, 255, 255, 255};
                if (type == "line") {
                    d->drawSegment(r.vec2(s.value("from", json::array({0, 0})), "from"),
                                   r.vec2(s.value("to", json::array({0, 0})), "to"),
                                   s.contains("width") ? r.number(s["width"], "width") / 2 : 1, col);
                } else if (type == "polygon") {
                    std::vector<Vec2> pts;
                    if (!s.contains("points") || !s["points"].is_array()) r.fail("a polygon needs \"points\"");
                    for (auto& p : s["points"]) pts.push_back(r.vec2(p, "points"));
                    d->drawPolygon(pts, s.contains("fill") ? r.color(s["fill"], "fill") : Color4B{0, 0, 0, 0},
                                   s.contains("borderWidth") ? r.number(s["borderWidth"], "borderWidth") : 0,
                                   s.contains("border") ? r.color(s["border"], "border") : col);
                } else if (type == "dot") {
                    d->drawDot(r.vec2(s.value("at", json::array({0, 0})), "at"),
                               s.contains("radius") ? r.number(s["radius"], "radius") : 4, col);
                } else {
                    r.fail("shape \"type\" is \"" + type + "\"; one of line, polygon, dot was expected");
                }
            }
        });
        return d;
    }
    if (kind == "ProgressTimer") {
        check({"image", "imageSource", "type", "percent", "midpoint", "barChangeRate", "reverse"});
        Size intended = o.contains("size") ? r.size(o["size"], "size") : Size{};
        auto p = ProgressTimer::create(
            makeImageNode(str(r, o, "image"), r.source(o, "imageSource") == ImageSource::Frame, false, {}, intended));
        with(o, "type", [&](auto& v) {
            p->setType(r.choice<ProgressTimer::Type>(v, "type", {{"radial", ProgressTimer::Type::Radial},
                                                                 {"bar", ProgressTimer::Type::Bar}}));
        });
        with(o, "percent", [&](auto& v) { p->setPercentage(r.number(v, "percent")); });
        with(o, "midpoint", [&](auto& v) { p->setMidpoint(r.vec2(v, "midpoint")); });
        with(o, "barChangeRate", [&](auto& v) { p->setBarChangeRate(r.vec2(v, "barChangeRate")); });
        with(o, "reverse", [&](auto& v) { p->setReverseDirection(r.boolean(v, "reverse")); });
        return p;
    }
    if (kind == "TiltedLayer") {
        check({"tilt"});
        return TiltedLayer::create(o.contains("tilt") ? r.number(o["tilt"], "tilt") : 0);
    }
    if (kind == "Skeleton") {
        check({"figure", "animations", "play", "loop", "timeScale"});
        std::map<std::string, float> anims;
        with(o, "animations", [&](auto& v) {
            if (!v.is_object()) r.fail("\"animations\" must map names to seconds");
            for (auto& [k, sec] : v.items()) anims[k] = r.number(sec, "animations");
        });
        auto s = SkeletonFigure::create(str(r, o, "figure"), anims);
        with(o, "timeScale", [&](auto& v) { s->setTimeScale(r.number(v, "timeScale")); });
        with(o, "play", [&](auto& v) {
            s->setAnimation(0, r.text(v, "play"), o.contains("loop") ? r.boolean(o["loop"], "loop") : true);
        });
        return s;
    }
    if (kind == "Particle") {
        check({"system", "duration", "rate", "life"});
        std::optional<float> duration;  // absent: the effect file's own
        if (o.contains("duration")) duration = r.number(o["duration"], "duration");
        auto p = ParticleSystem::create(str(r, o, "system"), duration);
        with(o, "rate", [&](auto& v) { p->setEmissionRate(r.number(v, "rate")); });
        with(o, "life", [&](auto& v) { p->setLife(r.number(v, "life")); });
        return p;
    }
    if (kind == "WebView") {
        check({"url"});
        auto w = WebView::create();
        with(o, "url", [&](auto& v) { w->loadURL(r.text(v, "url")); });
        return w;
    }
    if (kind == "Video") {
        check({"file"});
        auto v = VideoPlayer::create();
        with(o, "file", [&](auto& x) { v->setFileName(r.text(x, "file")); });
        return v;
    }
    r.fail("unknown kind \"" + std::string(kind) + "\"");
}

NodePtr makeNode(Reader& r, const Props& o) {
    std::string_view kind = "Node";
    if (const json* v = o.find("kind")) kind = r.text(*v, "kind");
    NodePtr n = makeKind(r, o, kind);
    auto* w = dynamic_cast<Widget*>(n.get());
    for (auto& [k, vp] : o.kv) {
        const json& v = *vp;
        if (sameKey(k, "name")) n->setName(r.text(v, "name"));
        else if (sameKey(k, "tag")) n->setTag(r.integer(v, "tag"));
        else if (sameKey(k, "anchor")) n->setAnchorPoint(r.vec2(v, "anchor"));
        else if (sameKey(k, "position")) n->setPosition(r.vec2(v, "position"));
        else if (sameKey(k, "size")) {
            Size s = r.size(v, "size");
            if (w) w->setSize(s);
            else n->setContentSize(s);
        } else if (sameKey(k, "scale")) {
            if (v.is_number()) n->setScale(r.number(v, "scale"));
            else {
                Vec2 s = r.vec2(v, "scale");
                n->setScale(s.x, s.y);
            }
        } else if (sameKey(k, "rotation")) n->setRotation(r.number(v, "rotation"));
        else if (sameKey(k, "visible")) n->setVisible(r.boolean(v, "visible"));
        else if (sameKey(k, "opacity")) {
            float op = r.number(v, "opacity");
            if (op < 0 || op > 255) r.fail("\"opacity\" must be 0 to 255");
            n->setOpacity(static_cast<std::uint8_t>(op));
        } else if (sameKey(k, "color")) n->setColor(r.color3(v, "color"));
        else if (sameKey(k, "z")) n->setLocalZOrder(r.integer(v, "z"));
        else if (sameKey(k, "enabled") && w) w->setEnabled(r.boolean(v, "enabled"));
        else if (sameKey(k, "bright") && w) w->setBright(r.boolean(v, "bright"));
        else if (sameKey(k, "touch") && w) {
            if (v.is_boolean()) {
                w->setTouchEnabled(v.get<bool>());
            } else if (v.is_object()) {
                r.checkKeys(v, {}, {"enabled", "swallow"});
                if (v.contains("enabled")) w->setTouchEnabled(r.boolean(v["enabled"], "enabled"));
                if (v.contains("swallow")) w->setSwallowTouches(r.boolean(v["swallow"], "swallow"));
            } else {
                r.fail("\"touch\" must be true, false or {\"enabled\", \"swallow\"}");
            }
        } else if (sameKey(k, "layout") && w) readLayoutSettings(r, v, w->layoutSettings());
    }
    return n;
}

NodePtr readTree(Reader& r, const json& obj) {
    if (!obj.is_object()) r.fail("a node must be an object");
    const Props o(obj);  // one flat list of the keys serves every lookup of the node
    NodePtr n = makeNode(r, o);
    if (const json* frames = o.find("frames")) readFrames(r, *frames, r.joined(1));
    if (const json* it = o.find("children")) {
        if (!it->is_array()) r.fail("\"children\" must be a list");
        auto* pages = dynamic_cast<PageView*>(n.get());
        auto* list = pages ? nullptr : dynamic_cast<ListView*>(n.get());
        std::size_t index = 0;
        for (auto& c : *it) {
            const json* name = c.is_object() ? lookup(c, "name") : nullptr;
            r.parts.push_back(name && name->is_string() ? name->get<std::string>() : "#" + std::to_string(index));
            NodePtr child = readTree(r, c);
            r.parts.pop_back();
            auto widget = (pages || list) ? std::dynamic_pointer_cast<Widget>(child) : nullptr;
            if (pages && widget) pages->addPage(widget);
            else if (list && widget) list->pushBackCustomItem(widget);
            else n->addChild(child, child->getLocalZOrder());
            ++index;
        }
        checkSiblings(r, *n);
    }
    if (nodeHook() && !n->getName().empty()) nodeHook()(*n);
    return n;
}

// Line and column (from 1) of a byte offset.
std::pair<int, int> lineColumn(std::string_view text, std::size_t offset) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') ++line, col = 1;
        else ++col;
    }
    return {line, col};
}

}  // namespace

void LayoutReader::setNodeHook(NodeHook hook) { nodeHook() = std::move(hook); }

std::string LayoutReader::fileFor(const std::string& name) {
    std::string base = name;
    for (const char* ext : {".csb", ".json"})
        if (base.size() > std::string_view(ext).size() && base.ends_with(ext)) base.resize(base.size() - std::string_view(ext).size());
    if (base.starts_with("layouts/")) base = base.substr(8);
    return "layouts/" + base + ".json";
}

LoadedLayout LayoutReader::build(const json& doc, const std::string& file) {
    Reader r{file, {}, Timeline::create()};
    if (!doc.is_object()) r.fail("the file must hold an object with \"root\"");
    for (auto& [k, v] : doc.items())
        if (k != "root" && k != "timelines" && k != "version" && k != "comment")
            throw LayoutError(file + ": unknown top-level property \"" + k + "\"");
    if (auto it = doc.find("version"); it != doc.end() && (!it->is_number_integer() || it->get<int>() != 1))
        throw LayoutError(file + ": \"version\" must be 1");
    auto root = doc.find("root");
    if (root == doc.end()) throw LayoutError(file + ": no \"root\" node");
    LoadedLayout out;
    std::string rootName = root->is_object() && root->contains("name") && (*root)["name"].is_string()
                               ? (*root)["name"].get<std::string>()
                               : "root";
    r.parts.push_back(rootName);
    out.root = readTree(r, *root);
    r.parts.clear();
    if (auto it = doc.find("timelines"); it != doc.end()) {
        if (!it->is_object()) throw LayoutError(file + ": \"timelines\" must map names to [start, end] frames");
        for (auto& [name, range] : it->items()) {
            if (!range.is_array() || range.size() != 2 || !range[0].is_number_integer() || !range[1].is_number_integer())
                throw LayoutError(file + ": timeline \"" + name + "\" must be [start, end] in whole frames");
            int a = range[0].get<int>(), b = range[1].get<int>();
            if (a < 0 || b < a) throw LayoutError(file + ": timeline \"" + name + "\" must have 0 <= start <= end");
            r.timeline->addRange(name, {a, b});
        }
    }
    out.timeline = r.timeline;
    return out;
}

LoadedLayout LayoutReader::parse(std::string_view text, const std::string& file) {
    json doc;
    if (jsonNestsDeeperThan(text, kJsonMaxDepth))
        throw LayoutError(file + ": nests deeper than " + std::to_string(kJsonMaxDepth) + " levels");
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        auto [line, col] = lineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // nlohmann's message carries its own prefix; keep the part after "parse error ...: ".
        if (auto p = what.find(": "); p != std::string::npos) what = what.substr(p + 2);
        throw LayoutError(file + ": line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + what);
    } catch (const json::exception& e) {  // a number out of range, for one
        throw LayoutError(file + ": " + e.what());
    }
    try {
        return build(doc, file);
    } catch (const json::exception& e) {
        throw LayoutError(file + ": " + e.what());
    }
}

LoadedLayout LayoutReader::loadWithTimeline(const std::string& name) {
    std::string file = fileFor(name);
    auto text = FileUtils::instance().getStringFromFile(file);
    if (!text) throw LayoutError(file + ": no such layout file in the search paths");
    return parse(*text, file);
}

NodePtr LayoutReader::load(const std::string& name) { return loadWithTimeline(name).root; }

std::shared_ptr<Timeline> LayoutReader::createTimeline(const std::string& name) {
    return loadWithTimeline(name).timeline;
}

NodePtr LayoutReader::tryLoad(const std::string& name, std::string* error) {
    try {
        return load(name);
    } catch (const LayoutError& e) {
        engine::log().error("layout: {}", e.what());
        if (error) *error = e.what();
        return nullptr;
    }
}

}  // namespace engine::ui
