// Sorted lists of extra Jacobian elements (row, column, value) of one continuity equation.
//
// The list head is an element embedded in its owner and holds the first element itself; an empty
// list has row and column -1, value 0 and no links. The elements after the head come from storage
// the list keeps: clearing a list returns them to its store, and later additions take them from
// there, so that a list that is refilled at every Newton step allocates only while it grows.
//
// Elements added at the end of a list that was cleared come from a block the list keeps: while
// nothing has been inserted before its last element or released, the elements after the head are
// the first elements of that block in order (linked like any others), so that clearing, appending
// and refilling such a list and reading it are passes over an array. The block grows, when it
// lacked room, at the next clearing.
#pragma once

#include <memory>

struct SparseElement {
    SparseElement* next = nullptr;
    SparseElement* previous = nullptr;
    int row = -1;
    int column = -1;
    double value = 0.0;
};

// The head of a list. It owns the elements chained behind it and those of its store, and
// releases them when it goes.
struct SparseList : SparseElement {
    SparseList() = default;
    SparseList(const SparseList&) = delete;
    SparseList& operator=(const SparseList&) = delete;
    ~SparseList();

    SparseElement* spare = nullptr;  // elements free for reuse, chained through `next` (`previous` unused)

    // The block of elements for additions at the end; its elements never enter the store.
    std::unique_ptr<SparseElement[]> run;
    int runCapacity = 0;
    // While `packed`, the elements after the head are run[0] .. run[runLength - 1] in list order.
    bool packed = true;
    int runLength = 0;
    int runWanted = 0;  // the longest run that lacked room, for the block's size at the next clearing
};

// Whether the list is packed: its flag, checked against the links at the run's ends (elements linked
// in by hand rather than through these routines end it).
inline bool IsPacked(const SparseList* list) {
    if (!list->packed) return false;
    if (list->runLength == 0) return list->next == nullptr;
    return list->next == list->run.get() && list->run[list->runLength - 1].next == nullptr;
}

// The elements after the head as one array in list order, their count in `count`, when the list is
// packed; nullptr when its elements must be followed through their links.
inline const SparseElement* PackedElements(const SparseList* list, int* count) {
    *count = list->runLength;
    return IsPacked(list) ? list->run.get() : nullptr;
}

// Returns every element after the head to the list's store and makes the list empty.
void ClearSparseList(SparseList* list);
// Adds `value` at (row, column), creating the element when the position is new. The list stays
// ordered by row and, within a row, by column; the head holds the smallest position.
void AddSparseElementToList(SparseList* list, int row, int column, double value);
// Adds values[i] at (rows[i], columns[i]) for i = 0 .. m - 1, the positions ascending and distinct:
// the same list as AddSparseElementToList gives for them in turn, in one pass along the list.
void AddAscendingSparseElementsToList(SparseList* list, const int* rows, const int* columns, const double* values,
                                      int m);
// The number of elements, counted from the head while an element exists and its row is 0 or more.
int DetermineStackLength(const SparseList* list);
// The first n elements, from the head on, into `values` and `pairs` (row, column per element).
// The list holds at least n elements.
void SetSparseStackToArray(const SparseList* list, double* values, int (*pairs)[2], int n);
// Unlinks element `e` (not the head) from its list and returns it to the list's store.
void ReleaseSparseElement(SparseList* list, SparseElement* e);
