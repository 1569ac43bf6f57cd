/*
 * Prepares a known player before each test and offers shortcuts for opening the information page
 * and reading it back. A test adjusts the record, calls open(), and then inspects the page through
 * box() and rowText(). Both go through the shared page pointer, so they need an opened page.
 * Derived fixtures run this SetUp first and add their own data on top.
 */
#pragma once
// The commander's screens on the shipped layouts and sample data, with a player record like a new
// account's, the request recorder of the shop tests and helpers that play the server's answers.
#include <memory>
#include <string>
#include <vector>

#include "src/features/commander/PersonalInfoLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/shop/ShopFixture.h"

namespace personaltest {

class PersonalInfoTest : public shoptest::ShopTest {
protected:
    void SetUp() override {
        // The base runs first, so the values below override whatever it put in the record.
        ShopTest::SetUp();
        auto& c = record();
        c.set_name("Nova");
        c.set_cid(10001);
        c.set_lv(12);
        c.set_exp(50);
        c.set_photo(1);
        c.set_basex(312);
        c.set_basey(325);
        c.set_energy(80);
        c.set_militaryrank(1);
        c.set_ranklv(2);
        c.set_rankexp(30);
        c.set_leadershiplevel(3);
        c.set_curprosperity(100);
        c.set_totalprosperity(120);
        c.set_diamondres(300);
        c.set_buildingworkercount(2);
        c.mutable_vip()->set_level(0);
        gold(500, 20);
        // The order matters: tests change skill id 1 by its index 0 in this list.
        for (auto [id, level] : {std::pair{1, 3}, std::pair{13, 1}, std::pair{15, 2}}) {
            auto* s = c.mutable_playerskills()->add_skills();
            s->set_id(id);
            s->set_level(level);
        }
    }
    // Times are in milliseconds, and leaving both at 0 adds a building with no upgrade running.
    // The position simply repeats the instance id.
    static void addBuilding(int type, int instId, int level, std::int64_t startMs = 0, std::int64_t endMs = 0) {
        auto* b = record().mutable_buildings()->add_buildings();
        b->set_id(type);
        b->set_instid(instId);
        b->set_level(level);
        b->set_positionid(instId);
        b->set_upgradestarttime(startMs);
        b->set_upgradeendtime(endMs);
    }
    std::shared_ptr<korvane::PersonalInfoLayer> open() {
        page = std::dynamic_pointer_cast<korvane::PersonalInfoLayer>(
            korvane::LayerManager::createLayer("PersonalInfoLayer"));
        step(0);
        return page;
    }
    // The newest message or confirmation box on the page.
    std::shared_ptr<korvane::MessageBox> box() const {
        // Stays null if the page holds no box, which is how tests prove that a refusal asked
        // nothing.
        std::shared_ptr<korvane::MessageBox> last;
        for (const auto& n : page->getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(n)) last = p;
        return last;
    }
    std::string rowText(int row, const std::string& name) const {
        auto r = page->getLay1()->getItems().at(static_cast<std::size_t>(row));
        auto t = find<engine::ui::Text>(*r, name);
        return t ? t->getString() : std::string("<none>");
    }
    // Empty before the first notice, so a comparison fails cleanly instead of reading past the
    // list.
    static std::string lastNotice() {
        const auto& n = notices();
        return n.empty() ? std::string() : n.back();
    }
    std::shared_ptr<korvane::PersonalInfoLayer> page;
};

}  // namespace personaltest
