#include <gtest/gtest.h>

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/DecodeAhead.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SheetPictures.h"
#include "engine/render/PictureSize.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using scenetest::SceneTest;
using scenetest::writePng;

namespace {

// A 64 x 32 sheet: "plain.png" upright at (0,0) 16x16, "turned.png" 20 wide 10 high stored turned at
// (32,0) occupying 10x20, and "trim.png" 8x8 cut from a 16x16 box, offset right by 2.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>plain.png</key><dict>
      <key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{16,16}</string></dict>
    <key>turned.png</key><dict>
      <key>frame</key><string>{{32,0},{20,10}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/><key>sourceSize</key><string>{20,10}</string></dict>
    <key>trim.png</key><dict>
      <key>frame</key><string>{{16,16},{8,8}}</string><key>offset</key><string>{2,0}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{16,16}</string></dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer>
    <key>textureFileName</key><string>ui.png</string></dict>
</dict></plist>)";

class AssetTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        FileUtils::instance().addSearchPath(dir.str());
        writePng(dir, "sheets/ui.png", 64, 32, {255, 0, 0, 255}, {0, 0, 255, 255});
        dir.write("sheets/ui.plist", kSheet);
        writePng(dir, "icon.png", 40, 30, {0, 255, 0, 255}, {0, 255, 0, 255});
    }
    testsupport::TempDir dir;
};

const NullRenderer::Submitted* drawnBy(const NullRenderer& r, const Node* n) {
    for (auto& s : r.submitted())
        if (s.quad.source == n) return &s;
    return nullptr;
}

}  // namespace

TEST_F(AssetTest, SheetLoadsOnFirstUseOfOneOfItsFrames) {
    auto& cache = SpriteFrameCache::instance();
    cache.addSheetOnDemand("sheets/ui.plist");
    EXPECT_FALSE(cache.isSheetLoaded("sheets/ui.plist"));
    auto s = Sprite::createWithSpriteFrameName("plain.png");
    EXPECT_TRUE(cache.isSheetLoaded("sheets/ui.plist"));
    EXPECT_FALSE(s->isPlaceholder());
    EXPECT_EQ(s->getContentSize(), Size(16, 16));
    EXPECT_EQ(s->getTexture()->name(), "sheets/ui.png");
    EXPECT_NE(cache.getSpriteFrameByName("turned.png"), nullptr);
    cache.removeSpriteFramesFromFile("sheets/ui.plist");
    EXPECT_EQ(cache.getSpriteFrameByName("plain.png"), nullptr);
}

// A sheet that states its size is decoded only when one of its frames is drawn, and its pixels are given
// back once no frame drew it for a while; the next draw reads the file again.
TEST_F(AssetTest, SheetPicturesLoadWhenFirstDrawnAndUnloadWhenLongUnused) {
    // The sheet above with a stated size, another picture and its frames' names prefixed.
    auto sized = [&](const std::string& plist, const std::string& picture, const std::string& prefix) {
        std::string text = kSheet;
        const std::string at = "<key>textureFileName</key><string>ui.png";
        text.replace(text.find(at), at.size(),
                     "<key>size</key><string>{64,32}</string><key>textureFileName</key><string>" + picture);
        for (const char* name : {"plain.png", "turned.png", "trim.png"})
            text.replace(text.find(name), std::string(name).size(), prefix + name);
        dir.write(plist, text);
    };
    sized("sheets/sized.plist", "ui.png", "");
    SdlRenderer::Options o;
    o.headless = true;
    auto sdl = std::shared_ptr<SdlRenderer>(SdlRenderer::create(o));
    ASSERT_TRUE(sdl);
    director().setRenderer(sdl);
    auto& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/sized.plist"));
    auto sprite = Sprite::createWithSpriteFrameName("plain.png");
    sprite->setPosition(100, 100);
    sprite->setScale(2);
    auto texture = sprite->getTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->size(), Size(64, 32));
    EXPECT_FALSE(texture->resident());
    auto red = [&] {
        Color4B c = sdl->readPixel(100, 960 - 100);
        return c.r > 200 && c.g < 40 && c.b < 40;
    };

    sprite->setVisible(false);
    scene->addChild(sprite);
    frame(0.1f);
    EXPECT_FALSE(texture->resident()) << "built and shown nowhere";
    sprite->setVisible(true);
    frame(0.1f);
    EXPECT_TRUE(texture->resident());
    EXPECT_TRUE(red());

    // Shown all the while, also on frames that are not drawn again: kept.
    director().setDrawOnlyOnChange(true);
    for (int i = 0; i < 30; ++i) frame(1);
    EXPECT_TRUE(texture->resident());
    EXPECT_GT(director().getFrameCounts().unchanged, 25);

    sprite->setVisible(false);
    for (int i = 0; i < 30; ++i) frame(1);
    EXPECT_FALSE(texture->resident());
    EXPECT_EQ(TextureCache::instance().residentBytes(), 0u);
    sprite->setVisible(true);
    frame(0.1f);
    EXPECT_TRUE(texture->resident());
    EXPECT_TRUE(red());

    // A picture asked for by name (a preload of every sheet's picture) while its sheet waits to be read: the
    // sheet is read first and gives it undecoded; a picture of no sheet is decoded as before.
    writePng(dir, "sheets/later.png", 64, 32, {255, 0, 0, 255}, {0, 0, 255, 255});
    sized("sheets/later.plist", "later.png", "later_");
    cache.addSheetOnDemand("sheets/later.plist");
    auto later = TextureCache::instance().addImage("sheets/later.png");
    ASSERT_TRUE(later);
    EXPECT_TRUE(cache.isSheetLoaded("sheets/later.plist"));
    EXPECT_FALSE(later->resident());
    EXPECT_EQ(Sprite::createWithSpriteFrameName("later_plain.png")->getTexture(), later);
    writePng(dir, "sheets/async.png", 64, 32, {255, 0, 0, 255}, {0, 0, 255, 255});
    sized("sheets/async.plist", "async.png", "async_");
    cache.addSheetOnDemand("sheets/async.plist");
    TexturePtr loaded;
    TextureCache::instance().addImageAsync("sheets/async.png", [&](TexturePtr t) { loaded = std::move(t); });
    TextureCache::instance().processAsync();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->resident());
    auto icon = TextureCache::instance().addImage("icon.png");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->resident());

    // A sheet whose picture is not the size it states draws nothing of it, with a line that says why.
    LogCapture logs;
    writePng(dir, "sheets/small.png", 32, 32, {255, 0, 0, 255}, {0, 0, 255, 255});
    sized("sheets/small.plist", "small.png", "s_");
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/small.plist"));
    auto wrong = Sprite::createWithSpriteFrameName("s_plain.png");
    wrong->setPosition(300, 300);
    scene->addChild(wrong);
    frame(0.1f);
    frame(0.1f);
    EXPECT_TRUE(logs.contains("image 'sheets/small.png' is 32x32, not the 64x32 its sheet states"));
    EXPECT_FALSE(wrong->getTexture()->resident());
    EXPECT_TRUE(red());  // the rest still drawn
}

TEST_F(AssetTest, RotatedFramesMapTheirCornersIntoTheTurnedRegion) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/ui.plist"));
    auto s = Sprite::createWithSpriteFrameName("turned.png");
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    s->setPosition(100, 100);
    scene->addChild(s);
    director().step(0);
    auto* q = drawnBy(*null, s.get());
    ASSERT_NE(q, nullptr);
    // Region (32,0) 10 x 20: the image's bottom-left is the region's top-left, its bottom-right the
    // region's bottom-left, its top-left the region's top-right.
    EXPECT_EQ(q->quad.uv[0], Vec2(32.f / 64, 0));
    EXPECT_EQ(q->quad.uv[1], Vec2(32.f / 64, 20.f / 32));
    EXPECT_EQ(q->quad.uv[3], Vec2(42.f / 64, 0));
    EXPECT_EQ(q->quad.pos[0], Vec2(90, 95));
    EXPECT_EQ(q->quad.pos[2], Vec2(110, 105));
}

TEST_F(AssetTest, TrimmedFramesKeepTheirUntrimmedBox) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/ui.plist"));
    auto s = Sprite::createWithSpriteFrameName("trim.png");
    EXPECT_EQ(s->getContentSize(), Size(16, 16));
    s->setAnchorPoint({0, 0});
    scene->addChild(s);
    director().step(0);
    auto* q = drawnBy(*null, s.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->quad.pos[0], Vec2(6, 4));  // (16 - 8) / 2 + 2 offset
    EXPECT_EQ(q->quad.pos[2], Vec2(14, 12));

    // A part of a frame: the upper half of "plain.png".
    auto frame = SpriteFrameCache::instance().getSpriteFrameByName("plain.png");
    auto part = Sprite::createWithFramePart(frame, Rect(0, 8, 16, 8));
    EXPECT_EQ(part->getContentSize(), Size(16, 8));
    part->setPosition(100, 100);
    scene->addChild(part);
    director().step(0);
    auto* p = drawnBy(*null, part.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->quad.uv[0], Vec2(0, 8.f / 32));  // bottom of the upper half
    EXPECT_EQ(p->quad.uv[2], Vec2(16.f / 64, 0));
}

// Sheets whose frames an index stated: a frame asked for reads its own sheet alone (the first stated to hold
// it), a name no stated sheet holds reads none of them, and sheets no index stated are still read in order.
TEST_F(AssetTest, StatedFramesReadOnlyTheirOwnSheet) {
    auto& cache = SpriteFrameCache::instance();
    auto renamed = [&](const std::string& plist, const std::string& prefix) {
        std::string text = kSheet;
        for (const char* name : {"plain.png", "turned.png", "trim.png"})
            text.replace(text.find(name), std::string(name).size(), prefix + name);
        dir.write(plist, text);
    };
    renamed("sheets/a.plist", "a_");
    renamed("sheets/b.plist", "b_");
    renamed("sheets/b2.plist", "b_");  // the same names in a later sheet
    renamed("sheets/loose.plist", "l_");
    for (const char* plist : {"sheets/a.plist", "sheets/b.plist", "sheets/b2.plist", "sheets/loose.plist"})
        cache.addSheetOnDemand(plist);
    stateFramesOfSheet("sheets/a.plist", {"a_plain.png", "a_turned.png", "a_trim.png"});
    stateFramesOfSheet("sheets/b.plist", {"b_plain.png", "b_turned.png", "b_trim.png"});
    stateFramesOfSheet("sheets/b2.plist", {"b_plain.png", "b_turned.png", "b_trim.png"});
    EXPECT_EQ(sheetOfFrame("b_plain.png"), "sheets/b.plist");

    ASSERT_NE(cache.getSpriteFrameByName("b_turned.png"), nullptr);
    EXPECT_TRUE(cache.isSheetLoaded("sheets/b.plist"));
    for (const char* other : {"sheets/a.plist", "sheets/b2.plist", "sheets/loose.plist"})
        EXPECT_FALSE(cache.isSheetLoaded(other)) << other;

    EXPECT_EQ(cache.getSpriteFrameByName("nowhere.png"), nullptr);  // reads only the sheet no index stated
    EXPECT_TRUE(cache.isSheetLoaded("sheets/loose.plist"));
    EXPECT_FALSE(cache.isSheetLoaded("sheets/a.plist"));
    EXPECT_NE(cache.getSpriteFrameByName("l_plain.png"), nullptr);
    ASSERT_NE(cache.getSpriteFrameByName("a_plain.png"), nullptr);
    EXPECT_TRUE(cache.isSheetLoaded("sheets/a.plist"));
    EXPECT_FALSE(cache.isSheetLoaded("sheets/b2.plist"));
}

TEST_F(AssetTest, BrokenOrMissingSheetsAreLoggedAndLoseNothingElse) {
    LogCapture logs;
    dir.write("sheets/bad.plist", "<plist><dict><key>frames</key>");
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/bad.plist"));
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/none.plist"));
    EXPECT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/ui.plist"));
    EXPECT_TRUE(logs.contains("sheets/bad.plist"));
    EXPECT_TRUE(logs.contains("sheets/none.plist"));
    // A sheet nested beyond the property-list limit is refused before it is walked.
    std::string deep = "<plist><dict><key>frames</key>";
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    for (int i = 0; i < 100000; ++i) deep += "</array>";
    dir.write("sheets/deep.plist", deep + "</dict></plist>");
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/deep.plist"));
    EXPECT_TRUE(logs.contains("sheets/deep.plist: the value map nests deeper than"));
}

TEST_F(AssetTest, MissingImageIsALabelledBoxWithOneLogLine) {
    LogCapture logs;
    auto a = Sprite::create("gone.png", {120, 40});
    auto b = Sprite::create("gone.png");
    EXPECT_TRUE(a->isPlaceholder());
    EXPECT_EQ(a->getContentSize(), Size(120, 40));
    EXPECT_EQ(b->getContentSize(), Size(64, 64));
    EXPECT_EQ(logs.count("gone.png"), 1u);
    scene->addChild(a);
    director().step(0);
    auto* q = drawnBy(*null, a.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->texture->name(), "placeholder:gone.png");
    EXPECT_EQ(q->texture->width(), 120);

    auto icon = Sprite::create("icon.png");
    EXPECT_FALSE(icon->isPlaceholder());
    EXPECT_EQ(icon->getContentSize(), Size(40, 30));
}

// A PNG whose header claims `w` x `h` (its chunk sums right) with a few bytes of picture data after it.
std::string pngClaiming(std::uint32_t w, std::uint32_t h) {
    auto crc = [](const std::string& bytes) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be(static_cast<std::uint32_t>(data.size())) + type + data + be(crc(type + data));
    };
    const std::string ihdr = be(w) + be(h) + std::string{8, 6, 0, 0, 0};  // 8-bit RGBA
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
           chunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) + chunk("IEND", "");
}

TEST_F(AssetTest, APictureClaimingMoreThanTheClientDrawsIsRefusedBeforeDecoding) {
    dir.write("bomb.png", pngClaiming(60000, 60000));
    dir.write("wide.png", pngClaiming(5000, 10));
    LogCapture logs;
    for (const char* name : {"bomb.png", "wide.png"}) {
        EXPECT_EQ(TextureCache::instance().addImage(name), nullptr) << name;
        EXPECT_TRUE(logs.contains(std::string("image '") + name + "' cannot be loaded: refused before decoding"))
            << name;
    }
    EXPECT_TRUE(logs.contains("claims 60000 x 60000, larger than 4096 on a side"));
    // A sprite of it is the labelled box, and the picture beside it still loads.
    EXPECT_TRUE(Sprite::create("bomb.png")->isPlaceholder());
    EXPECT_NE(TextureCache::instance().addImage("icon.png"), nullptr);

    // The header sizes of the formats read, and the bound itself.
    EXPECT_FALSE(refusedPicture(pngClaiming(4096, 4096)).has_value());
    const std::string gif = std::string("GIF89a") + std::string("\x10\x27\x01\x00", 4);  // 10000 x 1
    std::string bmp(26, '\0');
    bmp[0] = 'B', bmp[1] = 'M', bmp[18] = 1, bmp[22] = '\x70', bmp[23] = '\x17';  // 1 x 6000
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x00\x10\x4E\x20", 17);
    struct Case {
        const char* what;
        std::string bytes;
        long long w, h;
    };
    for (const auto& c : {Case{"gif", gif, 10000, 1}, Case{"bmp", bmp, 1, 6000}, Case{"jpeg", jpeg, 20000, 16}}) {
        auto size = pictureHeaderSize(c.bytes);
        ASSERT_TRUE(size.has_value()) << c.what;
        EXPECT_EQ(size->width, c.w) << c.what;
        EXPECT_EQ(size->height, c.h) << c.what;
        EXPECT_TRUE(refusedPicture(c.bytes).has_value()) << c.what;
    }
    EXPECT_FALSE(pictureHeaderSize("not a picture").has_value());
}

// Only PNG and JPEG reach a decoder, told by their first bytes: other formats under a picture's name are
// refused unread (portable maps and pixmaps would allocate whatever size they claim), and so is a PNG or
// JPEG whose header is cut short. A downloaded copy that is refused gives way to the shipped one behind it.
TEST_F(AssetTest, OnlyPngAndJpegAreDecodedAndARefusedUpdateFallsBackToTheShippedPicture) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* said;
    };
    const Case cases[] = {
        {"portable map", "P6\n60000 60000\n255\n" + std::string(64, '\x7f'), "not a PNG or JPEG picture"},
        {"pixmap", "/* XPM */\nstatic char *p[] = {\n\"60000 60000 1 1\",\n\". c #000000\",\n", "not a PNG or JPEG"},
        {"gif", std::string("GIF89a\x10\x00\x10\x00", 10) + std::string(32, '\0'), "not a PNG or JPEG picture"},
        {"cut png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIH", 14), "its header is cut short"},
        {"empty", "", "not a PNG or JPEG picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("claim-") + std::to_string(&c - cases) + ".png";
        dir.write(name, c.bytes);
        LogCapture logs;
        EXPECT_EQ(TextureCache::instance().addImage(name), nullptr);
        EXPECT_TRUE(logs.contains("image '" + name + "' cannot be loaded: refused before decoding: " + c.said));
        std::string why;
        EXPECT_EQ(decodePicture(c.bytes, "png", &why), nullptr);
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
    }
    EXPECT_EQ(pictureFormat(std::string("\xFF\xD8\xFF\xE0", 4)), PictureFormat::Jpeg);

    // A downloaded update folder before the shipped one, as start-up orders them.
    testsupport::TempDir update;
    FileUtils::instance().setSearchPaths({update.str(), dir.str()});
    FileUtils::instance().purgeCachedEntries();
    update.write("icon.png", "P6\n60000 60000\n255\n" + std::string(64, '\x7f'));
    writePng(update, "good.png", 12, 10, {9, 9, 9, 255}, {9, 9, 9, 255});
    writePng(dir, "good.png", 40, 30, {0, 255, 0, 255}, {0, 255, 0, 255});
    LogCapture logs;
    auto icon = TextureCache::instance().addImage("icon.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 40);
    EXPECT_EQ(icon->height(), 30);
    EXPECT_TRUE(logs.contains("is refused: not a PNG or JPEG picture: it begins 50360a36"));
    EXPECT_TRUE(logs.contains("is read instead"));
    // An update that passes the check is taken as it is.
    auto good = TextureCache::instance().addImage("good.png");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->width(), 12);
}

// The pixels of a row-by-row copy of a surface (its pitch left out).
std::vector<std::uint8_t> pixelsOf(SDL_Surface* s) {
    std::vector<std::uint8_t> out;
    if (!s) return out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(s->w) * 4);
    }
    return out;
}

// Pictures decoded ahead on workers give the pixels decoded in place: pictures read by name (their size from
// the header at once) and a sheet's picture that a frame records; a broken picture logs as before and shows
// its labelled box, and pictures that go before their pixels were taken give them back.
TEST_F(AssetTest, PicturesDecodedAheadAreThePicturesDecodedInPlace) {
    struct AheadOn {
        AheadOn() { setPicturesDecodedAhead(true); }
        ~AheadOn() { setPicturesDecodedAhead(false); }
    };
    FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string());
    dir.write("broken.png", pngClaiming(40, 24));
    const std::vector<std::string> names{"loginBg.png", "popupBg.png",   "btnStart.png",
                                         "icon.png",    "sheets/ui.png", "lighteffect.png"};
    auto& cache = TextureCache::instance();
    std::vector<std::vector<std::uint8_t>> inPlace;
    for (const auto& n : names) {
        auto t = cache.addImage(n);
        ASSERT_TRUE(t) << n;
        inPlace.push_back(pixelsOf(t->surface()));
    }
    const std::string sheetFile = "ArtLogin2.png";
    const auto header = pictureHeaderSize(*FileUtils::instance().getStringFromFile(sheetFile));
    ASSERT_TRUE(header);
    const int w = static_cast<int>(header->width), h = static_cast<int>(header->height);
    const auto sheetInPlace = pixelsOf(cache.addImageDeferred(sheetFile, w, h)->surface());
    ASSERT_FALSE(sheetInPlace.empty());
    const auto box = pixelsOf(cache.placeholder("broken.png", 40, 24)->surface());
    EXPECT_TRUE(Sprite::create("broken.png", Size(40, 24))->isPlaceholder());

    cache.reset();
    AheadOn on;
    LogCapture logs;
    std::vector<TexturePtr> ahead;
    for (const auto& n : names) ahead.push_back(cache.addImage(n));  // all queued before the first is taken
    auto sheet = cache.addImageDeferred(sheetFile, w, h);
    auto sprite = Sprite::createWithTexture(sheet);
    scene->addChild(sprite);
    frame(0.1f);  // recorded, so decoding
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(ahead[i]) << names[i];
        const auto got = pixelsOf(ahead[i]->surface());
        EXPECT_EQ(got.size(), inPlace[i].size()) << names[i];
        EXPECT_TRUE(got == inPlace[i]) << names[i];
    }
    EXPECT_EQ(ahead[0]->size(), Size(640, 1136));
    EXPECT_TRUE(pixelsOf(sheet->surface()) == sheetInPlace);

    auto broken = cache.addImage("broken.png");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->size(), Size(40, 24));
    EXPECT_TRUE(pixelsOf(broken->surface()) == box);
    EXPECT_EQ(logs.count("image 'broken.png' cannot be loaded"), 1u);
    EXPECT_EQ(cache.addImage("missing.png"), nullptr);
    EXPECT_TRUE(logs.contains("image 'missing.png' cannot be loaded: not found"));

    // Gone or unloaded before their pixels were taken: freed (the leak check sees to it), and read again
    // when next wanted.
    cache.addImage("loginShade.png");
    cache.removeTextureForKey("loginShade.png");
    auto unused = cache.addImage("screenBg.png");
    EXPECT_GE(cache.unloadUnusedSince(cache.time() + 1), 1);
    EXPECT_EQ(unused->size(), Size(640, 960));
    EXPECT_NE(unused->surface(), nullptr);
}

TEST_F(AssetTest, AsyncLoadCompletesOnALaterFrame) {
    TexturePtr got;
    int calls = 0;
    TextureCache::instance().addImageAsync("icon.png", [&](TexturePtr t) {
        got = t;
        ++calls;
    });
    TextureCache::instance().addImageAsync("gone.png", [&](TexturePtr t) { calls += t ? 10 : 1; });
    EXPECT_EQ(calls, 0);
    frame(0.016f);
    EXPECT_EQ(calls, 2);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->width(), 40);
}

TEST_F(AssetTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    auto s = Scale9Sprite::create("icon.png", Rect(10, 10, 20, 10));  // caps 10 each side
    s->setAnchorPoint({0, 0});
    s->setContentSize({200, 100});
    scene->addChild(s);
    director().step(0);
    std::vector<const NullRenderer::Submitted*> quads;
    for (auto& q : null->submitted())
        if (q.quad.source == s.get()) quads.push_back(&q);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads[0]->quad.pos[2], Vec2(10, 10));  // bottom-left corner keeps 10 x 10
    EXPECT_EQ(quads[4]->quad.pos[0], Vec2(10, 10));  // the middle spans the rest
    EXPECT_EQ(quads[4]->quad.pos[2], Vec2(190, 90));
}

TEST_F(AssetTest, FrameAnimationStepsThroughItsFramesAndIsCachedByName) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/ui.plist"));
    auto anim = Animate::animationFromFrameNames({"plain.png", "turned.png", "nothere.png", "trim.png"}, 0.1f, 2);
    ASSERT_EQ(anim->frames.size(), 3u);
    EXPECT_NEAR(anim->duration(), 0.6, 1e-6);
    AnimationCache::instance().addAnimation(anim, "walk");
    auto s = Sprite::createWithSpriteFrameName("trim.png");
    scene->addChild(s);
    auto a = Animate::create("walk");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Animate::create("nope"), nullptr);
    s->runAction(a);
    auto frameName = [&] {
        for (auto& n : {"plain.png", "turned.png", "trim.png"})
            if (s->getSpriteFrame() == SpriteFrameCache::instance().getSpriteFrameByName(n)) return std::string(n);
        return std::string("?");
    };
    frame(0.05f);
    EXPECT_EQ(frameName(), "plain.png");
    frame(0.1f);
    EXPECT_EQ(frameName(), "turned.png");
    frame(0.1f);
    EXPECT_EQ(frameName(), "trim.png");
    frame(0.1f);
    EXPECT_EQ(frameName(), "plain.png");  // second loop
    frame(1);
    EXPECT_EQ(frameName(), "trim.png");
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(SceneTest, LabelsMeasureTextWithoutAWindow) {
    Size one = Label::measure("Tank", 24);
    Size two = Label::measure("Tank Tank", 24);
    EXPECT_GT(one.width, 20);
    EXPECT_GT(two.width, one.width * 1.8);
    EXPECT_NEAR(one.height, two.height, 0.5);
    EXPECT_GT(Label::measure("Tank", 48).width, one.width * 1.8);
    // CJK comes from the fallback font and still has a width.
    EXPECT_GT(Label::measure("坦克", 24).width, 30);

    auto wrapped = Label::createWithSystemFont("one two three four five six", 24);
    float single = wrapped->getContentSize().width;
    wrapped->setMaxLineWidth(single / 2);
    EXPECT_GT(wrapped->getLines().size(), 1u);
    EXPECT_LE(wrapped->getContentSize().width, single / 2 + 1);
    EXPECT_GT(wrapped->getContentSize().height, one.height * 1.5);

    auto boxed = Label::createWithSystemFont("x", 20, {300, 50}, TextHAlign::Center);
    EXPECT_EQ(boxed->getContentSize(), Size(300, 50));
    auto outlined = Label::createWithSystemFont("Tank", 24);
    outlined->enableOutline({0, 0, 0, 255}, 2);
    EXPECT_NEAR(outlined->getContentSize().width, one.width + 4, 1);
}

// A name or a line from the server can be any length: what one label lays out and rasterises is bounded,
// and what is left out ends in an ellipsis.
TEST_F(SceneTest, ALabelRasterisesNoMoreThanItCanShow) {
    const std::string ellipsis = Label::kEllipsis;
    auto endsWithEllipsis = [&](const std::string& s) {
        return s.size() >= ellipsis.size() && s.compare(s.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
    };
    struct Case {
        const char* what;
        std::string text;
        Size box;
        float wrap;
    };
    const std::string huge(1 << 20, 'W');  // a 1 MB legion name
    std::string words;
    for (int i = 0; i < 4000; ++i) words += "tank ";
    const Case cases[] = {
        {"a 1 MB name, no box", huge, {}, 0},
        {"a 1 MB name in a name box", huge, {200, 30}, 0},
        {"a long wrapped text in a box", words, {300, 100}, 300},
        {"a long wrapped text, no box", words, {}, 300},
    };
    for (const auto& c : cases) {
        auto label = Label::createWithSystemFont(c.text, 24, c.box);
        if (c.wrap > 0) label->setMaxLineWidth(c.wrap);
        EXPECT_EQ(label->getString(), c.text) << c.what;  // the text itself is kept
        const std::string& shown = label->getShownString();
        EXPECT_LE(shown.size(), Label::kMaxChars * 4) << c.what;
        EXPECT_TRUE(endsWithEllipsis(shown)) << c.what;
        const Size size = label->getContentSize();
        EXPECT_LE(size.width, c.box.width > 0 ? c.box.width : Label::kMaxSide) << c.what;
        EXPECT_LE(size.height, c.box.height > 0 ? c.box.height : Label::kMaxSide) << c.what;
        if (c.box.width > 0) {
            // Every line shown fits the box.
            for (const auto& line : label->getLines()) EXPECT_LE(line.width, c.box.width) << c.what;
        }
    }

    // What fits is shown as it is.
    auto name = Label::createWithSystemFont("Steel", 24, {200, 30});
    EXPECT_EQ(name->getShownString(), "Steel");
    auto wrapped = Label::createWithSystemFont("one two three four five six", 24);
    wrapped->setMaxLineWidth(120);
    EXPECT_EQ(wrapped->getShownString(), "one two three four five six");
}

TEST_F(AssetTest, BitmapFontsReadTheirFilesOrFallBackToTheSystemFont) {
    writePng(dir, "fonts/digits.png", 64, 16, {255, 255, 255, 255}, {255, 255, 255, 255});
    dir.write("fonts/digits.fnt",
              "info face=\"d\" size=16\ncommon lineHeight=16 base=13 scaleW=64 scaleH=16 pages=1\n"
              "page id=0 file=\"digits.png\"\nchars count=2\n"
              "char id=49 x=0 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0\n"
              "char id=50 x=8 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0\n");
    auto l = Label::createWithBMFont("fonts/digits.fnt", "1212");
    EXPECT_EQ(l->getKind(), Label::Kind::BMFont);
    EXPECT_EQ(l->getContentSize(), Size(40, 16));
    l->setPosition(100, 100);
    scene->addChild(l);
    director().step(0);
    int glyphs = 0;
    for (auto& q : null->submitted()) glyphs += q.quad.source == l.get();
    EXPECT_EQ(glyphs, 4);

    LogCapture logs;
    auto missing = Label::createWithBMFont("fonts/none.fnt", "123");
    EXPECT_EQ(missing->getKind(), Label::Kind::System);
    EXPECT_GT(missing->getContentSize().width, 0);
    EXPECT_TRUE(logs.contains("fonts/none.fnt"));

    auto map = Label::createWithCharMap("fonts/digits.png", 8, 16, '0');
    map->setString("0123");
    EXPECT_EQ(map->getKind(), Label::Kind::CharMap);
    EXPECT_EQ(map->getContentSize(), Size(32, 16));
    auto noMap = Label::createWithCharMap("fonts/none.png", 8, 16, '0');
    noMap->setString("0123");
    EXPECT_EQ(noMap->getKind(), Label::Kind::System);
    EXPECT_GT(noMap->getContentSize().width, 0);
}
