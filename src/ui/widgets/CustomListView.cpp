/*
 * Keeps a sliding window of row widgets over a longer list of entries. _start and _ended are the
 * first and last entry that have a row, counted from 1, and both are 0 when there are none. Scroll
 * events compare the hidden content at each end with the row height and grow or shrink the window
 * there. The template must be set before entries are pushed, because no row is built while the row
 * height is 0. The init function should be set before then too, as a row is filled when it is
 * made.
 */
#include "src/ui/widgets/CustomListView.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korvane {

using engine::ui::ListView;
using engine::ui::ScrollView;

CustomListView::CustomListView() : _listView(ListView::create()) {
    _listView->setDirection(ScrollView::Direction::Vertical);
    _listView->setGravity(ListView::Gravity::CenterHorizontal);
    _listView->addEventListener([this](ScrollView*, ScrollView::EventType type) {
        if (type == ScrollView::EventType::Scrolling) onScrolled();
    });
    addChild(_listView);
}

void CustomListView::setContentSize(engine::Size size) {
    _listSize = size;
    _listView->setContentSize(size);
    engine::Node::setContentSize(size);
}

void CustomListView::setAnchorPoint(engine::Vec2 point) { _listView->setAnchorPoint(point); }

void CustomListView::setItemModel(engine::ui::WidgetPtr model) {
    if (!model) return;
    // Read before the move below, which leaves model empty.
    _itemHeight = model->getContentSize().height;
    _itemModels->put("model1", std::move(model));
}

// Height of content hidden below the view: a container at y = -150 has 150 below its lower edge.
float CustomListView::bottomSlack() const { return -_listView->getInnerContainerPosition().y; }

// Height hidden above the view: a container 500 high at y = -150 in a view of 300 leaves 500 - 150
// - 300 = 50.
float CustomListView::topSlack() const {
    return _listView->getInnerContainerSize().height + _listView->getInnerContainerPosition().y - _listSize.height;
}

engine::ui::WidgetPtr CustomListView::makeRow(std::size_t entry) {
    auto model = std::dynamic_pointer_cast<engine::ui::Widget>(_itemModels->get("model1"));
    if (!model) return nullptr;
    auto row = model->cloneWidget();
    if (row && _itemInitFunction) _itemInitFunction(*row, _datas[entry - 1].data);
    return row;
}

void CustomListView::onScrolled() {
    // adjusting_ is set while rows are changed, so a scroll event raised by such a change does not
    // start another one.
    if (adjusting_ || _itemHeight <= 0) return;
    const float h = _itemHeight;
    // The gap between the two limits stops a row from flickering in and out. With rows of 100, a
    // slack of 80 adds a row and leaves about 180, still under the 200 at which one is dropped.
    if (bottomSlack() < h && _ended < _datas.size()) addBottom();
    else if (bottomSlack() > 2 * h && _ended > 0) dropBottom();
    // Dropping needs _ended above _start, so the top end never removes the last row.
    if (topSlack() < h && _start > 1) addTop();
    else if (topSlack() > 2 * h && _ended > _start) dropTop();
}

void CustomListView::addBottom() {
    auto row = makeRow(_ended + 1);
    if (!row) return;
    adjusting_ = true;
    _listView->pushBackCustomItem(row);
    adjusting_ = false;
    ++_ended;
    // The first row turns the empty window 0..0 into 1..1.
    if (_start == 0) _start = 1;
}

void CustomListView::dropBottom() {
    adjusting_ = true;
    _listView->removeLastItem();
    adjusting_ = false;
    --_ended;
    if (_ended < _start) _start = _ended = 0;
}

void CustomListView::addTop() {
    auto row = makeRow(_start - 1);
    if (!row) return;
    // y is measured from the bottom, so putting the old value back after the insert keeps the rows
    // already in view where they were.
    float y = _listView->getInnerContainerPosition().y;
    adjusting_ = true;
    _listView->insertCustomItem(row, 0);
    _listView->getInnerContainer()->setPosition({_listView->getInnerContainerPosition().x, y});
    adjusting_ = false;
    --_start;
}

void CustomListView::dropTop() {
    float y = _listView->getInnerContainerPosition().y;
    adjusting_ = true;
    _listView->removeItem(0);
    _listView->getInnerContainer()->setPosition({_listView->getInnerContainerPosition().x, y});
    adjusting_ = false;
    ++_start;
}

void CustomListView::pushItem(engine::Value data) {
    _datas.push_back({std::move(data), std::nullopt});
    // Adds at most one row, for the entry after the window; that is the new entry only if the
    // window already reached the end of the data.
    if (_itemHeight > 0 && bottomSlack() < _itemHeight && _ended < _datas.size()) addBottom();
}

void CustomListView::refreshItem(std::size_t index, engine::Value data) {
    if (index > _datas.size() || index == 0)
        throw std::out_of_range("Can not refreshItem because i is bigger than data'num! i=" + std::to_string(index));
    _datas[index - 1].data = std::move(data);
    // An entry outside the window changes in the data only, and its row gets the new value when it
    // is built. In a window of 3..7, entry 5 is row 2 of the list, counted from 0.
    if (_start > 0 && index >= _start && index <= _ended && _itemInitFunction) {
        if (auto* row = _listView->getItem(index - _start)) _itemInitFunction(*row, _datas[index - 1].data);
    }
}

void CustomListView::refreshWithAllData(const std::vector<engine::Value>& list) {
    const std::size_t c = _listView->getItems().size(), m = list.size();
    if (c == 0) {
        _datas.clear();
        for (const auto& d : list) pushItem(d);
        return;
    }
    // Existing rows are reused: with 6 rows and 4 new entries, two rows go and the window becomes
    // 1..4. The init function runs again on rows already filled, so it must overwrite whatever it
    // set before.
    _datas.clear();
    for (const auto& d : list) _datas.push_back({d, std::nullopt});
    adjusting_ = true;
    for (std::size_t i = m; i < c; ++i) _listView->removeLastItem();
    adjusting_ = false;
    const std::size_t rows = std::min(c, m);
    _start = rows ? 1 : 0;
    _ended = rows;
    for (std::size_t k = 0; k < rows; ++k)
        if (_itemInitFunction) _itemInitFunction(*_listView->getItem(k), _datas[k].data);
    for (std::size_t i = c; i < m; ++i)
        if (_itemHeight > 0 && bottomSlack() < _itemHeight && _ended < _datas.size()) addBottom();
}

void CustomListView::insertItem(std::size_t index, int itemType, engine::Value data) {
    // Clamped first, since index - 1 would wrap around for 0: that goes to the front, and an index
    // past the end appends.
    index = std::clamp<std::size_t>(index, 1, _datas.size() + 1);
    _datas.insert(_datas.begin() + static_cast<long>(index - 1), Entry{std::move(data), itemType});
}

std::vector<engine::ui::Widget*> CustomListView::getShowItems() const {
    std::vector<engine::ui::Widget*> out;
    // The list still owns these rows, so a pointer is good only until its row is dropped, which
    // scrolling can do.
    for (const auto& item : _listView->getItems()) out.push_back(item.get());
    return out;
}

void CustomListView::cleanup() {
    _itemModels->clean();
    engine::Node::cleanup();
}

}  // namespace korvane
