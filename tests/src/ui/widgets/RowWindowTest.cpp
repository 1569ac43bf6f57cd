// The row window below a screen's own items and with rows of their own heights: the list scrolls as far as
// every entry reaches, the row at any scroll place shows the entry that stands there, and rows are filled only
// when their entry comes into sight or changes.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "src/ui/widgets/RowWindow.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::RowWindow;

constexpr float kWindowSight = 500, kWindowModel = 50, kWindowGap = 4;
constexpr std::size_t kWindowEntries = 400;

struct WindowCase {
    const char* name;
    std::size_t lead;      // the screen's own items above the rows (each 120 high)
    bool ownHeights;       // entries of 50, 90 and 130 in turn
    std::size_t tail = 0;  // the screen's own items below the rows (a show-more button, 60 high)
};

class RowWindowTest : public viewstest::ViewsTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    std::shared_ptr<engine::ui::ListView> list = engine::ui::ListView::create();
    std::unique_ptr<RowWindow> window;
    std::vector<const void*> keys;

    // Distinct keys; the window only compares them.
    static const void* key(std::size_t n) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(n) * 16); }
    static float heightOf(std::size_t i) {
        return GetParam().ownHeights ? kWindowModel + 40.f * static_cast<float>(i % 3) : kWindowModel;
    }

    void SetUp() override {
        viewstest::ViewsTest::SetUp();
        list->setContentSize({400, kWindowSight});
        list->setItemsMargin(kWindowGap);
        auto model = engine::ui::Layout::create();
        model->setContentSize({400, kWindowModel});
        list->setItemModel(model);
        for (std::size_t k = 0; k < GetParam().lead; ++k) {
            auto own = engine::ui::Layout::create();
            own->setContentSize({400, 120});
            own->setTag(-1 - static_cast<int>(k));
            list->pushBackCustomItem(own);
        }
        for (std::size_t k = 0; k < GetParam().tail; ++k) {
            auto own = engine::ui::Layout::create();
            own->setContentSize({400, 60});
            own->setTag(-100 - static_cast<int>(k));
            list->pushBackCustomItem(own);
        }
        view->addChild(list);
        for (std::size_t i = 0; i < kWindowEntries; ++i) keys.push_back(key(i + 1));
        window = std::make_unique<RowWindow>(
            list,
            [](engine::ui::Widget& row, std::size_t i) {
                row.setTag(static_cast<int>(i));
                row.setContentSize({400, heightOf(i)});
            },
            [this](std::size_t i) { return keys[i]; });
        const std::size_t lead = GetParam().lead;
        window->setLead([lead] { return lead; });
        const std::size_t tail = GetParam().tail;
        window->setTail([tail] { return tail; });
        if (GetParam().ownHeights) window->setHeights(heightOf);
        window->show(kWindowEntries);
    }

    float entryTop(std::size_t i) const {  // from the top of the list's content
        float top = static_cast<float>(GetParam().lead) * (120 + kWindowGap);
        for (std::size_t k = 0; k < i; ++k) top += heightOf(k) + kWindowGap;
        return top;
    }
    // The entry whose row covers the point this far below the top of what is in sight.
    int entryShownAt(float below) const {
        const float inner = list->getInnerContainerSize().height;
        const float y = inner - (inner + list->getInnerContainerPosition().y - kWindowSight) - below;
        for (const auto& item : list->getItems()) {
            const auto box = item->getBoundingBox();
            if (y >= box.origin.y && y < box.origin.y + box.size.height) return item->getTag();
        }
        return -100;
    }
    void scrollTo(float fromTop) {
        const float inner = list->getInnerContainerSize().height;
        list->setInnerContainerPosition({0, kWindowSight - inner + fromTop});
    }
};

TEST_P(RowWindowTest, RowsStandWhereTheirEntriesWouldAndFollowTheScroll) {
    EXPECT_LT(window->rowsBuilt(), 20u);
    EXPECT_LT(list->getItems().size(), GetParam().lead + 24);
    // The list is as tall as every entry and the tail (one margin either way for an empty spacer).
    const float tailHeight = static_cast<float>(GetParam().tail) * (60 + kWindowGap);
    EXPECT_NEAR(list->getInnerContainerSize().height, entryTop(kWindowEntries) - kWindowGap + tailHeight,
                kWindowGap + 0.5f);
    const auto ownItemsInPlace = [&] {
        const auto& items = list->getItems();
        for (std::size_t k = 0; k < GetParam().lead; ++k)
            if (items[k]->getTag() != -1 - static_cast<int>(k)) return false;
        for (std::size_t k = 0; k < GetParam().tail; ++k)
            if (items[items.size() - GetParam().tail + k]->getTag() != -100 - static_cast<int>(k)) return false;
        return true;
    };
    EXPECT_TRUE(ownItemsInPlace());
    // Probed at the middle of an entry, which a margin's shift cannot move out of its row.
    const auto middle = [](std::size_t i) { return heightOf(i) / 2; };
    EXPECT_EQ(entryShownAt(entryTop(0) + middle(0)), 0);

    // Down and up in steps smaller and larger than the window: at each place the first entry wholly in sight
    // and the last one are shown by their own rows.
    for (const float at : {300.f, 2000.f, 2100.f, 9000.f, 700.f, 0.f}) {
        SCOPED_TRACE(at);
        const float top = std::min(at, entryTop(kWindowEntries) - kWindowGap - kWindowSight);
        scrollTo(top);
        std::size_t a = 0;
        while (entryTop(a) < top) ++a;
        std::size_t b = a;
        while (b + 1 < kWindowEntries && entryTop(b + 2) - kWindowGap <= top + kWindowSight) ++b;
        EXPECT_EQ(entryShownAt(entryTop(a) + middle(a) - top), static_cast<int>(a));
        EXPECT_EQ(entryShownAt(entryTop(b) + middle(b) - top), static_cast<int>(b));
        EXPECT_TRUE(ownItemsInPlace());
    }
    list->jumpToBottom();
    const std::size_t last = kWindowEntries - 1;
    EXPECT_EQ(entryShownAt(kWindowSight - kWindowGap - tailHeight - middle(last)), static_cast<int>(last));
    EXPECT_TRUE(ownItemsInPlace());
    EXPECT_EQ(window->entryAt(static_cast<long>(GetParam().lead) + 1), window->first());
}

TEST_P(RowWindowTest, OnlyRowsInSightWhoseEntriesChangedAreFilledAgain) {
    const std::size_t before = window->fills();
    EXPECT_EQ(before, window->rowsBuilt());
    window->show(kWindowEntries);
    EXPECT_EQ(window->fills(), before);  // nothing changed
    keys[1] = key(5000);                 // one entry in sight changes
    keys[300] = key(5001);               // and one out of sight
    window->show(kWindowEntries);
    EXPECT_EQ(window->fills(), before + 1);
    keys.push_back(key(5002));
    window->show(kWindowEntries + 1);  // an entry added at the end, far out of sight
    EXPECT_EQ(window->fills(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Lists, RowWindowTest,
                         ::testing::Values(WindowCase{"alone", 0, false}, WindowCase{"below_own_items", 3, false},
                                           WindowCase{"own_heights", 0, true},
                                           WindowCase{"own_heights_below_items", 2, true},
                                           WindowCase{"above_a_tail", 0, false, 1},
                                           WindowCase{"between_items_own_heights", 2, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
