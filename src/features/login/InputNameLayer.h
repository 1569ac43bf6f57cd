#pragma once
// Character creation: two commanders, one chosen, and a name field filled with a random name from the
// language's name file. Start sends the create request unless the banned-word filter refused the name.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace engine::ui {
class TextField;
}

namespace korvane {

// The sixteen name-part lists: [female?][second part?][pair 0..3].
struct NameTable {
    std::array<std::array<std::array<std::vector<std::string>, 4>, 2>, 2> lists;
    const std::vector<std::string>& get(bool male, bool second, int pair) const {
        return lists[male ? 0 : 1][second ? 1 : 0][static_cast<std::size_t>(pair)];
    }
    // Rows of {"NameConfig": [...]}; throws when a column is left empty or the text is not such an object.
    static NameTable parse(const std::string& text);
    // The part re-cased: first byte as it is, every following A-Z lower-cased.
    static std::string recase(std::string part);
    // A random name: pair drawn from 1..4, then one entry of each part list of that pair.
    std::string randomName(bool male, const std::function<std::size_t(std::size_t)>& draw) const;
};

class InputNameLayer : public ViewBase {
public:
    static constexpr const char* kRefusalText = "换个名字试一试";
    static constexpr float kSwipe = 30;

    explicit InputNameLayer(const engine::Value& args = {});

    static std::string nameFile(const std::string& language);
    void readNameConfig();
    std::string getRandomMaleName() const;
    std::string getRandomFemaleName() const;
    void showMaleCharacter();
    void showFemaleCharacter();
    // The gender switch for a touch from x `began` to x `ended` (design units).
    void handleCharacterTouch(float began, float ended);

    // The name field's events: the filter after an insertion, the flag after a deletion.
    void onNameInserted();
    void onNameDeleted();
    void onStart();

    bool isMale() const { return isMale_; }
    bool nameIllegal() const { return nameIllegal_; }
    std::string name() const;
    void setName(const std::string& text);
    std::shared_ptr<engine::ui::TextField> field() const;
    const NameTable& nameTable() const { return nameTable_; }

private:
    void placeCommanders();
    // The skeletal commander `id` standing on its image.
    void addCommander(engine::Node& image, int id);

    NameTable nameTable_;
    bool isMale_ = true;
    bool nameIllegal_ = false;
    bool lifted_ = false;  // raised over an on-screen keyboard
};

}  // namespace korvane
