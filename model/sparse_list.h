// Sorted lists of extra Jacobian elements (row, column, value) of one continuity equation.
//
// The list head is an element embedded in its owner and holds the first element itself; an empty
// list has row and column -1, value 0 and no links. Every element after the head is allocated by
// the list operations and released by `ClearSparseList`.
#pragma once

struct SparseElement {
    SparseElement* next = nullptr;
    SparseElement* previous = nullptr;
    int row = -1;
    int column = -1;
    double value = 0.0;
};

// The head of a list. It owns the elements chained behind it and releases them when it goes.
struct SparseList : SparseElement {
    SparseList() = default;
    SparseList(const SparseList&) = delete;
    SparseList& operator=(const SparseList&) = delete;
    ~SparseList();
};

// Releases every element after the head and makes the list empty.
void ClearSparseList(SparseList* list);
