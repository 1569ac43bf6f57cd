#pragma once
// Stand-in for the gain pop-up queue until it is built: the registry holds this object under
// "EmergeController", and a game reset clears it.
#include <functional>
#include <vector>

namespace korvane {

class EmergeController {
public:
    void push(std::function<void()> popup) { queue_.push_back(std::move(popup)); }
    void clearQueue() {
        queue_.clear();
        ++clears_;
    }
    std::size_t size() const { return queue_.size(); }
    int clears() const { return clears_; }

private:
    std::vector<std::function<void()>> queue_;
    int clears_ = 0;
};

}  // namespace korvane
