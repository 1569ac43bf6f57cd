#pragma once
// Sprite frames: a rectangle of a texture, maybe rotated by 90 degrees in the sheet and trimmed of
// its transparent border. Sheets are property-list files ("frames" and "metadata").
// Sheets of formats 0 to 3 are read (through engine/platform/ValueMap.h). A sheet added on demand is read when one
// of its frames is first asked for; one that states its size ("size" in its metadata) gets a deferred texture
// (TextureCache::addImageDeferred) whose file is decoded when one of its frames is first drawn.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/render/Types.h"

namespace engine {

class SpriteFrame {
public:
    // `rect` is in texture pixels (top-left origin) with the frame's upright size; a rotated frame
    // occupies rect.size turned by 90 degrees clockwise in the sheet.
    static std::shared_ptr<SpriteFrame> create(TexturePtr texture, Rect rect, bool rotated = false, Vec2 offset = {},
                                               Size originalSize = {});
    // The whole texture.
    static std::shared_ptr<SpriteFrame> create(TexturePtr texture);

    const TexturePtr& getTexture() const { return texture_; }
    Rect getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }  // trim offset of the centre, y up
    Size getOriginalSize() const { return original_; }
    // Where the trimmed image sits inside the untrimmed box (y up, bottom-left origin).
    Rect getTrimmedRect() const;
    // Texture coordinates (bl, br, tr, tl) of a sub-rectangle given in frame pixels (y up, bottom-left
    // origin of the trimmed image).
    void texCoords(const Rect& part, Vec2 out[4]) const;

private:
    TexturePtr texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size original_;
};
using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    void reset();

    // Reads a sheet now; its texture is the plist's textureFileName, else the plist name with ".png".
    // False (with a log line) when the sheet is missing or broken; nothing else changes.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Remembers a sheet to read when one of its frames is first asked for.
    void addSheetOnDemand(const std::string& plist);
    bool isSheetLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFramePtr frame, const std::string& name);
    // nullptr when no loaded or on-demand sheet has it.
    SpriteFramePtr getSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);

private:
    std::map<std::string, SpriteFramePtr> frames_;
    std::map<std::string, std::vector<std::string>> sheetFrames_;
    std::vector<std::string> onDemand_;
};

// Frame animations, kept by name in the animation cache.
struct Animation {
    std::vector<SpriteFramePtr> frames;
    float delayPerUnit = 0.1f;
    unsigned loops = 1;
    bool restoreOriginalFrame = false;
    float duration() const { return delayPerUnit * static_cast<float>(frames.size()) * static_cast<float>(loops); }
};
using AnimationPtr = std::shared_ptr<Animation>;

class AnimationCache {
public:
    static AnimationCache& instance();
    void reset() { animations_.clear(); }
    void addAnimation(AnimationPtr a, const std::string& name) { animations_[name] = std::move(a); }
    AnimationPtr getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name) { animations_.erase(name); }

private:
    std::map<std::string, AnimationPtr> animations_;
};

}  // namespace engine
