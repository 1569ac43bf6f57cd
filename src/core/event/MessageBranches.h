#pragma once
// The branch table of the message dispatcher: one branch per server message id, each with the body's
// message type (or none when the body is not read), whether it needs the player record, and its
// handler. A family of branches registers itself in one function, each branch in one line:
//
//     void registerCharacterBranches(MessageBranches& b) {
//         b.on<proto::IntValueProto>(svr::S2C_GOLD1_CHANGE, onGold1Change, NeedsPlayer::Yes);
//         b.onEmpty(svr::S2C_REALTIME, onRealTime);
//     }
//
// and is listed once in registerAllBranches (src/net/AllBranches.cpp); the player model's families
// register in registerPlayerBranches (src/core/model/PlayerBranches.h). The body type of every branch is checked
// against proto/MessageIds.def. When a handler runs the frame has logged the message, lifted the "ack" mask
// and parsed the body (process); a handler only updates the model, raises its event with raiseEvent() and
// runs its after-steps.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <google/protobuf/message.h>

#include "src/core/event/EventDispatcher.h"

namespace korvane {

// Allocator for parsed records: blocks of one size go back to a short free list and are handed out
// again, so a frequent message does not pay the general allocator twice. Single-threaded, like the
// dispatcher. Sanitizer builds use the plain allocator, so use-after-free stays visible.
template <class T>
struct RecordAllocator {
    using value_type = T;
    RecordAllocator() = default;
    template <class U>
    RecordAllocator(const RecordAllocator<U>&) {}

    T* allocate(std::size_t n) {
#if !defined(__SANITIZE_ADDRESS__)
        if (n == 1 && !freeList().empty()) {
            void* block = freeList().back();
            freeList().pop_back();
            return static_cast<T*>(block);
        }
#endif
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
#if !defined(__SANITIZE_ADDRESS__)
        if (n == 1 && freeList().size() < kKept) {
            freeList().push_back(p);
            return;
        }
#endif
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const RecordAllocator<U>&) const {
        return true;
    }

private:
    static constexpr std::size_t kKept = 64;
    // Never destroyed: records held by process-wide objects may be freed during exit.
    static std::vector<void*>& freeList() {
        static auto* list = new std::vector<void*>();
        return *list;
    }
};

// Raises a server message's event on globalDispatcher() with the branch's arguments.
// The values are moved or copied once into a pooled list, never copied again on the way.
template <class... A>
void raiseEvent(int id, A&&... values) {
    globalDispatcher().dispatch(id, std::forward<A>(values)...);
}

enum class NeedsPlayer { No, Yes };

// The largest body whose parsed record a branch keeps for the next message of its id.
inline constexpr std::size_t kReusedRecordBytes = 1024;

class MessageBranches {
public:
    using MessagePtr = std::shared_ptr<google::protobuf::Message>;

    struct Branch {
        int id = 0;
        std::string_view name;      // the S2C_ name of the id table
        std::string_view bodyType;  // the full name of the body's message type; empty: the body is not read
        // Parses the body (when the branch reads one) and runs the handler, in one call; false when the
        // body does not parse, and then nothing ran.
        std::function<bool(std::string_view body)> run;
        bool needsPlayer = false;
    };

    // A branch that parses its body as M. The handler takes const std::shared_ptr<M>&. Without `needs` the
    // table's default applies (setDefaultNeeds).
    template <class M, class F>
    void on(int id, F handler, std::optional<NeedsPlayer> needs = std::nullopt) {
        Branch b;
        b.id = id;
        b.bodyType = M::descriptor()->full_name();
        // A record that nobody kept after its handler ran is parsed into again by the next message of the
        // id: its lists and texts keep their room, so a frequent small message allocates nothing. A record
        // that is kept (a chat line, a listener's copy) is left to its holders, and a large one is let go.
        b.run = [h = std::move(handler), spare = std::shared_ptr<M>()](std::string_view body) mutable {
            std::shared_ptr<M> m = std::move(spare);
            if (!m || m.use_count() != 1) m = std::allocate_shared<M>(RecordAllocator<M>());
            if (!m->ParseFromArray(body.data(), static_cast<int>(body.size()))) return false;
            h(m);
            if (m.use_count() == 1 && body.size() <= kReusedRecordBytes) spare = std::move(m);
            return true;
        };
        b.needsPlayer = needs.value_or(defaultNeeds_) == NeedsPlayer::Yes;
        add(std::move(b), M::descriptor()->name());
    }

    // A branch that does not read the body. The handler takes no arguments.
    template <class F>
    void onEmpty(int id, F handler, std::optional<NeedsPlayer> needs = std::nullopt) {
        Branch b;
        b.id = id;
        b.run = [h = std::move(handler)](std::string_view) {
            h();
            return true;
        };
        b.needsPlayer = needs.value_or(defaultNeeds_) == NeedsPlayer::Yes;
        add(std::move(b), {});
    }

    // What branches registered from now on need when they do not say (NeedsPlayer::No at first); returns
    // the default before. The player model's families need the record unless they say otherwise.
    NeedsPlayer setDefaultNeeds(NeedsPlayer needs) {
        const NeedsPlayer before = defaultNeeds_;
        defaultNeeds_ = needs;
        return before;
    }

    // Runs the id's branch: a branch that needs the player record is dropped with a warning while
    // `playerPresent` is false, a body that does not parse with an error line. False when the id has no
    // branch or the message was dropped; then nothing changed and no event went out.
    bool process(int id, std::string_view body, bool playerPresent) const;

    const Branch* find(int id) const {
        auto it = branches_.find(id);
        return it == branches_.end() ? nullptr : &it->second;
    }
    std::size_t size() const { return branches_.size(); }
    const std::unordered_map<int, Branch>& all() const { return branches_; }
    void clear() { branches_.clear(); }

private:
    // Throws std::logic_error for an id that is not a server message, an id registered twice, or a body
    // type that differs from the one the id table names.
    void add(Branch branch, std::string_view bodyType);

    std::unordered_map<int, Branch> branches_;
    NeedsPlayer defaultNeeds_ = NeedsPlayer::No;
};

}  // namespace korvane
