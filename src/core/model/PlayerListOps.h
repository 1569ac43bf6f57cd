#pragma once
// List helpers of the player record: entries are found by a key, and the first match counts.
#include <cstdint>
#include <memory>

#include <google/protobuf/repeated_ptr_field.h>

namespace korvane::listops {

template <class E, class Pred>
E* findFirst(google::protobuf::RepeatedPtrField<E>* list, Pred pred) {
    for (E& e : *list)
        if (pred(e)) return &e;
    return nullptr;
}

template <class E, class Pred>
bool removeFirst(google::protobuf::RepeatedPtrField<E>* list, Pred pred) {
    for (int i = 0; i < list->size(); ++i) {
        if (pred(list->Get(i))) {
            list->DeleteSubrange(i, 1);
            return true;
        }
    }
    return false;
}

// Takes the first match out of the list, keeping the order of the others; nullptr when none matches.
template <class E, class Pred>
std::unique_ptr<E> takeFirst(google::protobuf::RepeatedPtrField<E>* list, Pred pred) {
    for (int i = 0; i < list->size(); ++i) {
        if (!pred(list->Get(i))) continue;
        for (int j = i; j + 1 < list->size(); ++j) list->SwapElements(j, j + 1);
        return std::unique_ptr<E>(list->ReleaseLast());
    }
    return nullptr;
}

// Puts the record in place of the first match, else appends it.
template <class E, class Pred>
void replaceOrAppend(google::protobuf::RepeatedPtrField<E>* list, const E& record, Pred pred) {
    if (E* found = findFirst(list, pred)) found->CopyFrom(record);
    else list->Add()->CopyFrom(record);
}

// Count upsert by id: the change of the count (new minus old, wrapping in 64 bits); an entry leaves at 0 or less;
// a new one is appended.
template <class E, class Get, class Set>
std::int64_t upsertCount(google::protobuf::RepeatedPtrField<E>* list, int id, int count, Get get, Set set) {
    for (int i = 0; i < list->size(); ++i) {
        E& e = *list->Mutable(i);
        if (e.id() != id) continue;
        const auto change = static_cast<std::int64_t>(static_cast<std::uint64_t>(std::int64_t{count}) -
                                                      static_cast<std::uint64_t>(std::int64_t{get(e)}));
        set(e, count);
        if (count <= 0) list->DeleteSubrange(i, 1);
        return change;
    }
    if (count <= 0) return 0;
    E* e = list->Add();
    e->set_id(id);
    set(*e, count);
    return count;
}

}  // namespace korvane::listops
