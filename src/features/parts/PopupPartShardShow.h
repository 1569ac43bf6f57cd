#pragma once
// One kind of part shard: the stock and the universal shards, combining them into a part, resolving them, or
// the way to the venture chapters for more. The warehouse hosts it.
#include <string>

#include "src/features/parts/PartsRules.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class PopupPartShardShow : public ViewClass<> {
public:
    explicit PopupPartShardShow(const parts::ItemDetail& shard);

    const parts::ItemDetail& shard() const { return shard_; }
    std::string getTitle() const;  // the get button's caption
    bool universalLineShown() const;
    void get();

protected:
    void previewResolve();

private:
    void close();
    parts::ItemDetail shard_;
};

}  // namespace korvane
