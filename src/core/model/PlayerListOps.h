#pragma once
// List helpers of the player record: entries are found by a key, and the first match counts.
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

}  // namespace korvane::listops
