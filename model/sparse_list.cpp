#include "model/sparse_list.h"

#include <cassert>

namespace {

SparseElement* TakeElement(SparseList* list, int row, int column, double value) {
    SparseElement* e = list->spare;
    if (e != nullptr)
        list->spare = e->next;
    else
        e = new SparseElement;
    assert(e != nullptr && "newptr != NULL");
    e->next = nullptr;
    e->previous = nullptr;
    e->row = row;
    e->column = column;
    e->value = value;
    return e;
}

bool Precedes(int r1, int c1, int r2, int c2) { return r1 < r2 || (r1 == r2 && c1 < c2); }

}  // namespace

SparseList::~SparseList() {
    ClearSparseList(this);
    while (spare != nullptr) {
        SparseElement* following = spare->next;
        delete spare;
        spare = following;
    }
}

void ClearSparseList(SparseList* list) {
    SparseElement* element = list->next;
    while (element != nullptr) {
        SparseElement* following = element->next;
        element->next = list->spare;
        element->previous = nullptr;
        list->spare = element;
        element = following;
    }
    list->next = nullptr;
    list->previous = nullptr;
    list->row = -1;
    list->column = -1;
    list->value = 0.0;
}

void ReleaseSparseElement(SparseList* list, SparseElement* e) {
    if (e->previous != nullptr) e->previous->next = e->next;
    if (e->next != nullptr) e->next->previous = e->previous;
    e->previous = nullptr;
    e->next = list->spare;
    list->spare = e;
}

void AddSparseElementToList(SparseList* list, int row, int column, double value) {
    if (list->row < 0) {
        list->row = row;
        list->column = column;
        list->value = value;
        return;
    }
    if (Precedes(row, column, list->row, list->column)) {
        SparseElement* e = TakeElement(list, list->row, list->column, list->value);
        e->next = list->next;
        e->previous = list;
        if (list->next != nullptr) list->next->previous = e;
        list->next = e;
        list->row = row;
        list->column = column;
        list->value = value;
        return;
    }
    SparseElement* at = list;
    while (at->next != nullptr && at->row < row) at = at->next;
    while (at->next != nullptr && at->row == row && at->column < column) at = at->next;
    if (at->row == row && at->column == column) {
        at->value += value;
        return;
    }
    SparseElement* e = TakeElement(list, row, column, value);
    if (at->next == nullptr && Precedes(at->row, at->column, row, column)) {
        at->next = e;
        e->previous = at;
    } else {
        // Between `at` and its predecessor; `at` is never the head here, the head preceding (row, column).
        e->previous = at->previous;
        e->next = at;
        at->previous->next = e;
        at->previous = e;
    }
}

int DetermineStackLength(const SparseList* list) {
    int n = 0;
    for (const SparseElement* e = list; e != nullptr && e->row >= 0; e = e->next) ++n;
    return n;
}

void SetSparseStackToArray(const SparseList* list, double* values, int (*pairs)[2], int n) {
    const SparseElement* e = list;
    for (int i = 0; i < n && e != nullptr; ++i, e = e->next) {
        values[i] = e->value;
        pairs[i][0] = e->row;
        pairs[i][1] = e->column;
    }
}
