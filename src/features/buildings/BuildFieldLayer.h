#pragma once
// The chooser of a free field plot: the iron, copper and oil field rows, each with its information popup
// and a build button. After its own build request, the server's new building for this plot is handed to
// the outside view through the callback and the chooser closes.
#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class BuildFieldLayer : public ViewClass<> {
public:
    // {posid, callback (type, posid)}
    explicit BuildFieldLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    int requested() const { return id_; }
    int posid() const { return posid_; }
    const engine::Value& callback() const { return callback_; }

private:
    bool build(int type);  // false: no free builder, nothing sent
    void onAdded(EventDispatcher&, const EventDispatcher::Args& a);
    void close();

    int posid_ = 0;
    int id_ = 0;  // the type last requested; 0 before any build tap
    engine::Value callback_;
    Subscriptions events_;
};

}  // namespace korvane
