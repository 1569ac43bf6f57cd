/*
 * Turns sprite sheet property lists into frames that share one texture, and hands frames and
 * animations out by name. Loading a sheet parses its text, reads the metadata for layout and
 * texture name, then builds a frame per entry through the small lenient field readers below. The
 * sprite cache keeps three linked records: frames by name, the names each loaded sheet brought,
 * and the sheets still waiting to be read. A lookup that misses can therefore load sheets as a
 * side effect. Frames themselves only do geometry, placing the trimmed image in its box and
 * mapping its corners to texture coordinates.
 */
#include "engine/scene/SpriteFrame.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ValueMap.h"
#include "engine/render/SheetPictures.h"

namespace engine {

std::shared_ptr<SpriteFrame> SpriteFrame::create(TexturePtr texture, Rect rect, bool rotated, Vec2 offset,
                                                 Size originalSize) {
    auto f = std::make_shared<SpriteFrame>();
    f->texture_ = std::move(texture);
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // A sheet entry without an original size arrives here as zero width, and the frame then counts
    // as untrimmed.
    f->original_ = originalSize.width > 0 ? originalSize : rect.size;
    return f;
}

std::shared_ptr<SpriteFrame> SpriteFrame::create(TexturePtr texture) {
    // Measured before the texture is moved away below; a null texture gives an empty rectangle.
    Rect r(0, 0, texture ? static_cast<float>(texture->width()) : 0,
           texture ? static_cast<float>(texture->height()) : 0);
    return create(std::move(texture), r);
}

// The offset is between centres, so half the trimmed-away space is added first. A 60 x 40 image in
// a 100 x 80 box with offset (5, -10) starts at (20 + 5, 20 - 10) = (25, 10).
Rect SpriteFrame::getTrimmedRect() const {
    float x = (original_.width - rect_.size.width) / 2 + offset_.x;
    float y = (original_.height - rect_.size.height) / 2 + offset_.y;
    return {x, y, rect_.size.width, rect_.size.height};
}

// For a 30 x 40 frame at (10, 20), the bottom-left corner (0, 0) maps to pixel (10, 60) when
// upright, because y is flipped, and to (10, 20) when rotated. The top-right corner (30, 40) maps
// to (40, 20) or (50, 50).
void SpriteFrame::texCoords(const Rect& part, Vec2 out[4]) const {
    // Without a texture the divisor is 1, so the results stay in pixels.
    float tw = texture_ ? static_cast<float>(texture_->width()) : 1,
          th = texture_ ? static_cast<float>(texture_->height()) : 1;
    float h = rect_.size.height;
    Vec2 corners[4] = {
        {part.minX(), part.minY()}, {part.maxX(), part.minY()}, {part.maxX(), part.maxY()}, {part.minX(), part.maxY()}};
    for (int i = 0; i < 4; ++i) {
        Vec2 c = corners[i];
        // Rotated frames are stored turned 90 degrees clockwise: the image's bottom edge runs down
        // the region's left column.
        Vec2 px = rotated_ ? Vec2(rect_.origin.x + c.y, rect_.origin.y + c.x)
                           : Vec2(rect_.origin.x + c.x, rect_.origin.y + h - c.y);
        out[i] = {px.x / tw, px.y / th};
    }
}

// --- property lists -------------------------------------------------------------------------------
namespace {
const Value* field(const ValueRecord& r, const char* key) {
    auto it = r.find(key);
    return it == r.end() ? nullptr : &it->second;
}

std::string text(const ValueRecord& r, const char* key) {
    const Value* v = field(r, key);
    return v && v->isText() ? v->asText() : std::string();
}

// Numbers written as text are accepted too; a missing key or another type reads as 0, which
// callers treat as not given.
double number(const ValueRecord& r, const char* key) {
    const Value* v = field(r, key);
    if (!v) return 0;
    if (v->isNumber()) return v->asReal();
    if (v->isText()) return std::atof(v->asText().c_str());
    return 0;
}

// Only a real boolean counts: a number 1 or the text "true" reads as false.
bool flag(const ValueRecord& r, const char* key) {
    const Value* v = field(r, key);
    return v && v->isBool() && v->asBool();
}

// "{{x,y},{w,h}}", "{x,y}": the numbers in order.
std::vector<float> numbers(const std::string& s) {
    std::vector<float> out;
    std::string cur;
    for (char c : s) {
        if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == '+') {
            cur += c;
        } else if (!cur.empty()) {
            // Any other character ends a number, so "{{2,3},{30,40}}" gives 2, 3, 30, 40 and the
            // nesting is ignored.
            out.push_back(std::strtof(cur.c_str(), nullptr));
            cur.clear();
        }
    }
    // Keeps a last number that no brace or comma follows.
    if (!cur.empty()) out.push_back(std::strtof(cur.c_str(), nullptr));
    return out;
}

// Too few numbers give an empty rectangle rather than a partly filled one; extra numbers are
// ignored.
Rect rectOf(const std::string& s) {
    auto n = numbers(s);
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}
Vec2 pointOf(const std::string& s) {
    auto n = numbers(s);
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2();
}
Size sizeOf(const std::string& s) {
    auto n = numbers(s);
    return n.size() >= 2 ? Size(n[0], n[1]) : Size();
}

// Keeps the slash, so a file name can be appended directly; a path without a folder gives an empty
// string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache c;
    return c;
}

void SpriteFrameCache::reset() {
    frames_.clear();
    sheetFrames_.clear();
    onDemand_.clear();
}

bool SpriteFrameCache::isSheetLoaded(const std::string& plist) const { return sheetFrames_.count(plist) > 0; }

void SpriteFrameCache::addSheetOnDemand(const std::string& plist) {
    if (isSheetLoaded(plist) || std::find(onDemand_.begin(), onDemand_.end(), plist) != onDemand_.end()) return;
    // The order of adding is the order in which lookups try the waiting sheets.
    onDemand_.push_back(plist);
    // Its picture by the usual name (the plist's, as a PNG): asked for by that name, the sheet is read first.
    if (const auto dot = plist.find_last_of('.'); dot != std::string::npos && plist.substr(dot) == ".plist")
        statePictureOfSheet(plist.substr(0, dot) + ".png", [plist] { instance().addSpriteFramesWithFile(plist); });
}

void SpriteFrameCache::addSpriteFrame(SpriteFramePtr frame, const std::string& name) {
    frames_[name] = std::move(frame);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSheetLoaded(plist)) return true;
    // Dropped from the waiting list before reading, so lookups do not retry a sheet that fails.
    // Callers must not pass a reference to an element of that list, since this erase would
    // invalidate it.
    std::erase(onDemand_, plist);
    auto content = FileUtils::instance().getStringFromFile(plist);
    if (!content) {
        log().warn("sprite sheet '{}' not found", plist);
        return false;
    }
    // The one property-list reader: it refuses nesting beyond its limit before walking the tree.
    Value top = parsePropertyList(*content, plist);
    if (!top.isRecord()) {
        log().warn("sprite sheet '{}' is not a property list with a dictionary", plist);
        return false;
    }
    const Value* framesV = field(top.asRecord(), "frames");
    if (!framesV || !framesV->isRecord()) {
        log().warn("sprite sheet '{}' has no frames", plist);
        return false;
    }
    // Without metadata the sheet is read as format 0, and its texture name comes from the plist.
    int format = 0;
    std::string textureName;
    Size sheetSize;
    if (const Value* meta = field(top.asRecord(), "metadata"); meta && meta->isRecord()) {
        format = static_cast<int>(number(meta->asRecord(), "format"));
        sheetSize = sizeOf(text(meta->asRecord(), "size"));
        textureName = text(meta->asRecord(), "realTextureFileName");
        if (textureName.empty()) textureName = text(meta->asRecord(), "textureFileName");
    }
    if (textureName.empty()) {
        // "ui/hero.plist" becomes "ui/hero.png", with the folder already included.
        textureName = plist;
        auto dot = textureName.find_last_of('.');
        if (dot != std::string::npos) textureName.erase(dot);
        textureName += ".png";
    } else {
        // A name from the metadata is relative to the plist's folder.
        textureName = folderOf(plist) + textureName;
    }
    // A sheet that states its size is decoded when one of its frames is first drawn, not when it is read.
    TexturePtr texture = TextureCache::instance().addImageDeferred(textureName, static_cast<int>(sheetSize.width),
                                                                   static_cast<int>(sheetSize.height));
    if (!texture) {
        log().warn("sprite sheet '{}': its image '{}' cannot be loaded", plist, textureName);
        return false;
    }
    std::vector<std::string> names;
    for (auto& [name, v] : framesV->asRecord()) {
        if (!v.isRecord()) continue;
        const ValueRecord& f = v.asRecord();
        SpriteFramePtr frame;
        // Format 0 keeps each value under its own numeric key and has no rotated frames; the later
        // formats pack them into brace strings.
        if (format == 0) {
            Rect r(static_cast<float>(number(f, "x")), static_cast<float>(number(f, "y")),
                   static_cast<float>(number(f, "width")), static_cast<float>(number(f, "height")));
            Vec2 off(static_cast<float>(number(f, "offsetX")), static_cast<float>(number(f, "offsetY")));
            Size orig(static_cast<float>(number(f, "originalWidth")), static_cast<float>(number(f, "originalHeight")));
            frame = SpriteFrame::create(texture, r, false, off, orig);
        } else if (format == 1 || format == 2) {
            frame = SpriteFrame::create(texture, rectOf(text(f, "frame")), flag(f, "rotated"),
                                        pointOf(text(f, "offset")), sizeOf(text(f, "sourceSize")));
        } else if (format == 3) {
            Size sz = sizeOf(text(f, "spriteSize"));
            Rect tr = rectOf(text(f, "textureRect"));
            // A stated sprite size replaces the one in the texture rectangle, while the origin
            // stays.
            if (sz.width > 0) tr.size = sz;
            frame = SpriteFrame::create(texture, tr, flag(f, "textureRotated"), pointOf(text(f, "spriteOffset")),
                                        sizeOf(text(f, "spriteSourceSize")));
        } else {
            // The format is the same for all entries, so this is reached at the first one, before
            // any frame is stored.
            log().warn("sprite sheet '{}': format {} is not supported", plist, format);
            return false;
        }
        // A name already in the cache now gives this sheet's frame.
        frames_[name] = frame;
        names.push_back(name);
    }
    // Written last, because this entry is what marks the sheet as loaded.
    sheetFrames_[plist] = std::move(names);
    return true;
}

SpriteFramePtr SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (auto it = frames_.find(name); it != frames_.end()) return it->second;
    // The sheet an index states to hold the name is read alone; of the rest, only sheets whose frames no index
    // stated are read, in order, until one holds it.
    if (const std::string& stated = sheetOfFrame(name);
        !stated.empty() && std::find(onDemand_.begin(), onDemand_.end(), stated) != onDemand_.end()) {
        const std::string sheet = stated;
        addSpriteFramesWithFile(sheet);
        std::erase(onDemand_, sheet);
        if (auto it = frames_.find(name); it != frames_.end()) return it->second;
    }
    // The index moves only past skipped sheets. With A skipped and B, C waiting, B is read at
    // index 1 and removed, and C then slides into index 1.
    for (std::size_t i = 0; i < onDemand_.size();) {
        if (sheetFramesStated(onDemand_[i])) {
            ++i;
            continue;
        }
        // A copy, because loading erases this element from the list while the name is still
        // needed.
        std::string sheet = onDemand_[i];
        addSpriteFramesWithFile(sheet);
        std::erase(onDemand_, sheet);
        if (auto it = frames_.find(name); it != frames_.end()) return it->second;
    }
    return nullptr;
}

// Frames still held elsewhere live on through their shared pointers. The sheet does not return to
// the waiting list, so it must be added again before its frames can be found.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = sheetFrames_.find(plist);
    if (it == sheetFrames_.end()) return;
    for (auto& n : it->second) frames_.erase(n);
    sheetFrames_.erase(it);
}

AnimationCache& AnimationCache::instance() {
    static AnimationCache c;
    return c;
}

// The caller shares the cached object, so a change to it shows for every holder.
AnimationPtr AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

}  // namespace engine
