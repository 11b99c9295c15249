#include "model/sparse_list.h"

#include <algorithm>
#include <cassert>
#include <functional>

#include "model/sparse_list_arrays.h"

namespace {

// An element from the store (made when it is empty) for an addition anywhere: the list is no longer
// packed.
SparseElement* TakeElement(SparseList* list, int row, int column, double value) {
    list->packed = false;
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

// The elements of one list that the last few additions made or added to. The kernels add their
// elements in increasing order along a path, alternating between a few rows (a contact's row and the
// row where a slice emerges): an addition searches on from the nearest of them at or before its
// position instead of from the head. Forgotten whenever that list is cleared or loses an element.
constexpr int kCursors = 4;  // SearchStart lists them
const SparseList* cursorList = nullptr;
SparseElement* cursors[kCursors] = {};
int nextCursor = 0;
// The element of that list that the last addition made or added to: a kernel that adds in ascending
// order finds the list's last element here and appends without a search.
SparseElement* latest = nullptr;

void Forget() {
    cursorList = nullptr;
    for (SparseElement*& c : cursors) c = nullptr;
    latest = nullptr;
}

void Remember(const SparseList* list, SparseElement* e) {
    if (cursorList != list) {
        Forget();
        cursorList = list;
    }
    latest = e;
    for (SparseElement* c : cursors)
        if (c == e) return;
    cursors[nextCursor] = e;
    nextCursor = (nextCursor + 1) % kCursors;
}

// Where the search for (row, column) may start: an element at or before it, from which the forward
// search ends where it would from the head. The latest remembered element at or before it, or the
// head; when an element after it is remembered too (a kernel walking towards lower rows adds just
// before its last additions), the nearer of the two ends of the gap between them.
SparseElement* SearchStart(SparseList* list, int row, int column) {
    SparseElement* start = list;
    if (cursorList != list) return start;
    SparseElement* after = nullptr;
    // The ring of cursors and the latest element (an append leaves the ring as it is).
    SparseElement* const candidates[kCursors + 1] = {cursors[0], cursors[1], cursors[2], cursors[3], latest};
    for (SparseElement* c : candidates) {
        if (c == nullptr) continue;
        if (!Precedes(row, column, c->row, c->column)) {
            if (Precedes(start->row, start->column, c->row, c->column)) start = c;
        } else if (after == nullptr || Precedes(c->row, c->column, after->row, after->column)) {
            after = c;
        }
    }
    if (after == nullptr) return start;
    // Forwards from the one before and backwards from the one after, a step each in turn: the search
    // costs twice the shorter distance.
    SparseElement* f = start;
    SparseElement* b = after;
    for (;;) {
        if (f->next == nullptr || !Precedes(f->next->row, f->next->column, row, column)) return f;
        f = f->next;
        if (b->previous == nullptr || Precedes(b->row, b->column, row, column)) return b;
        b = b->previous;
    }
}

}  // namespace

namespace {

// Whether the list is packed (see IsPacked); a list found not to be loses its flag.
bool Packed(SparseList* list) {
    if (list->packed && !IsPacked(list)) list->packed = false;
    return list->packed;
}

// Whether `e` is an element of the list's block.
bool InBlock(const SparseList* list, const SparseElement* e) {
    const SparseElement* block = list->run.get();
    return block != nullptr && std::less_equal<const SparseElement*>()(block, e) &&
           std::less<const SparseElement*>()(e, block + list->runCapacity);
}

// The element for an addition after the list's last element, its fields to be set: the block's
// next one while the list is packed and the block has room. Otherwise the list is no longer packed
// (the length its run wanted noted for the block's size) and the element comes from the store, or
// is made when the store is empty and `make` (nullptr when it is empty and not `make`).
SparseElement* ElementForEnd(SparseList* list, bool make) {
    if (Packed(list)) {
        if (list->runLength < list->runCapacity) return &list->run[list->runLength++];
        list->runWanted = std::max(list->runWanted, list->runLength + 1);
        list->packed = false;
    }
    SparseElement* e = list->spare;
    if (e != nullptr)
        list->spare = e->next;
    else if (make)
        e = new SparseElement;
    return e;
}

// Puts the chain of elements from `first` on (linked through `next`, ending in nullptr), except
// those of the block, in front of the list's store. Without a block the chain goes as it is (only its
// last element is written); otherwise each element is put in front in turn. The `previous` links
// stay as they were, since every element taken from the store gets both links set anew.
void ReturnChainToStore(SparseList* list, SparseElement* first) {
    if (first == nullptr) return;
    if (list->run == nullptr) {
        if (list->spare != nullptr) {
            SparseElement* last = first;
            while (last->next != nullptr) last = last->next;
            last->next = list->spare;
        }
        list->spare = first;
        return;
    }
    for (SparseElement* e = first; e != nullptr;) {
        SparseElement* following = e->next;
        if (!InBlock(list, e)) {
            e->next = list->spare;
            list->spare = e;
        }
        e = following;
    }
}

void ResetHead(SparseList* list) {
    list->next = nullptr;
    list->previous = nullptr;
    list->row = -1;
    list->column = -1;
    list->value = 0.0;
}

// Whether the block has room for `more` elements after the packed list's run: when the run is empty
// the block grows to hold them if it must (none of its elements is held then). Otherwise, and for a
// list not packed, the list is no longer packed (the length its run wanted noted).
bool RoomInBlock(SparseList* list, int more) {
    if (!Packed(list)) return false;
    const int wanted = list->runLength + more;
    if (wanted <= list->runCapacity) return true;
    if (list->runLength == 0) {
        const int size = std::max(wanted, 2 * list->runCapacity);
        list->run = std::make_unique<SparseElement[]>(size);
        list->runCapacity = size;
        return true;
    }
    list->runWanted = std::max(list->runWanted, wanted);
    list->packed = false;
    return false;
}

// Links the block's next k elements (k > 0) after `at`, the last element of the packed list, with
// fill(element, j) setting the content of the j-th; the block has room for them.
template <typename Fill>
void AppendToBlock(SparseList* list, SparseElement* at, int k, Fill fill) {
    SparseElement* e = list->run.get() + list->runLength;
    list->runLength += k;
    at->next = e;
    // Each element is formed whole and stored at once: written field by field, the compiler splits the
    // loop into one pass over the block per field.
    SparseElement* before = at;
    for (int j = 0; j < k; ++j) {
        SparseElement x;
        x.next = e + j + 1;
        x.previous = before;
        fill(x, j);
        e[j] = x;
        before = e + j;
    }
    e[k - 1].next = nullptr;
}

}  // namespace

SparseList::~SparseList() {
    if (cursorList == this) Forget();
    if (!Packed(this)) ReturnChainToStore(this, next);
    next = nullptr;
    while (spare != nullptr) {
        SparseElement* following = spare->next;
        delete spare;
        spare = following;
    }
}

void ClearSparseList(SparseList* list) {
    if (cursorList == list) Forget();
    // A packed list's elements after the head are all of the block: nothing goes to the store.
    if (!Packed(list)) ReturnChainToStore(list, list->next);
    ResetHead(list);
    list->packed = true;
    list->runLength = 0;
    // No element of the block is held now (the store holds none): it can be replaced.
    if (list->runWanted > list->runCapacity) {
        const int size = std::max(list->runWanted, 2 * list->runCapacity);
        list->run = std::make_unique<SparseElement[]>(size);
        list->runCapacity = size;
    }
}

void ReleaseSparseElement(SparseList* list, SparseElement* e) {
    if (cursorList == list) Forget();
    if (e->previous != nullptr) e->previous->next = e->next;
    if (e->next != nullptr) e->next->previous = e->previous;
    list->packed = false;
    e->previous = nullptr;
    if (InBlock(list, e)) {
        e->next = nullptr;
        return;
    }
    e->next = list->spare;
    list->spare = e;
}

namespace {

// AddSparseElementToList for every case but the append from the store.
[[gnu::noinline]] void AddSearching(SparseList* list, int row, int column, double value) {
    if (list->row < 0) {
        list->row = row;
        list->column = column;
        list->value = value;
        Remember(list, list);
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
        Remember(list, list);
        return;
    }
    // At or after the list's last element: no search. The same element results as from the search.
    if (cursorList == list && latest != nullptr && latest->next == nullptr &&
        !Precedes(row, column, latest->row, latest->column)) {
        if (latest->row == row && latest->column == column) {
            latest->value += value;
            Remember(list, latest);
            return;
        }
        SparseElement* e = ElementForEnd(list, true);
        e->next = nullptr;
        e->previous = latest;
        e->row = row;
        e->column = column;
        e->value = value;
        latest->next = e;
        latest = e;  // the search takes it as a cursor too
        return;
    }
    SparseElement* at = SearchStart(list, row, column);
    while (at->next != nullptr && at->row < row) at = at->next;
    while (at->next != nullptr && at->row == row && at->column < column) at = at->next;
    if (at->row == row && at->column == column) {
        at->value += value;
        Remember(list, at);
        return;
    }
    const bool append = at->next == nullptr && Precedes(at->row, at->column, row, column);
    SparseElement* e = append ? ElementForEnd(list, true) : TakeElement(list, row, column, value);
    Remember(list, e);
    if (append) {
        e->next = nullptr;
        e->row = row;
        e->column = column;
        e->value = value;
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

}  // namespace

void AddSparseElementToList(SparseList* list, int row, int column, double value) {
    // After the list's last element, which the last addition made or added to, with an element in
    // the block or the store: appended without a search (the kernels add in ascending order), as below.
    SparseElement* const last = latest;
    if (cursorList == list && last != nullptr && last->next == nullptr && list->row >= 0 &&
        Precedes(last->row, last->column, row, column)) {
        SparseElement* const e = ElementForEnd(list, false);
        if (e == nullptr) {
            AddSearching(list, row, column, value);
            return;
        }
        e->next = nullptr;
        e->previous = last;
        e->row = row;
        e->column = column;
        e->value = value;
        last->next = e;
        latest = e;  // the search takes it as a cursor too
        return;
    }
    AddSearching(list, row, column, value);
}

void AddAscendingSparseElementsToList(SparseList* list, const int* rows, const int* columns, const double* values,
                                      int m) {
    if (cursorList == list) Forget();
    // `at` precedes or holds the position of the addition: the positions ascend, so it only moves on.
    SparseElement* at = list;
    for (int i = 0; i < m; ++i) {
        const int row = rows[i], column = columns[i];
        if (list->row < 0 || Precedes(row, column, list->row, list->column)) {
            AddSparseElementToList(list, row, column, values[i]);
            if (cursorList == list) Forget();
            at = list;
            continue;
        }
        while (at->next != nullptr && !Precedes(row, column, at->next->row, at->next->column)) at = at->next;
        if (at->row == row && at->column == column) {
            at->value += values[i];
            continue;
        }
        if (at->next == nullptr) {
            // Past the list's last element: this one and every later one (ascending beyond it) are
            // appended in turn: into the block while the list is packed and the block has room for
            // them all, else taken from the store while it holds elements. Each element's `next`
            // is set by the following append; the last one's is cleared after the loop.
            if (RoomInBlock(list, m - i)) {
                AppendToBlock(list, at, m - i, [&](SparseElement& e, int j) {
                    e.row = rows[i + j];
                    e.column = columns[i + j];
                    e.value = values[i + j];
                });
                return;
            }
            SparseElement* spare = list->spare;
            for (; i < m; ++i) {
                SparseElement* e = spare;
                if (e != nullptr)
                    spare = e->next;
                else
                    e = new SparseElement;
                e->previous = at;
                e->row = rows[i];
                e->column = columns[i];
                e->value = values[i];
                at->next = e;
                at = e;
            }
            at->next = nullptr;
            list->spare = spare;
            return;
        }
        SparseElement* e = TakeElement(list, row, column, values[i]);
        e->previous = at;
        e->next = at->next;
        if (at->next != nullptr) at->next->previous = e;
        at->next = e;
        at = e;
    }
}

void SetSparseListToArrays(SparseList* list, const double* values, const std::array<int, 2>* pairs, int m) {
    if (m <= 0) {
        ClearSparseList(list);
        return;
    }
    if (cursorList == list) Forget();
    if (Packed(list)) {
        // The run's elements are all replaced: the head and then the block's first m - 1 elements
        // (the block grown first if it must), written in turn.
        list->runLength = 0;
        list->next = nullptr;
        RoomInBlock(list, m - 1);  // true: the run is empty
        list->row = pairs[0][0];
        list->column = pairs[0][1];
        list->value = values[0];
        if (m > 1)
            AppendToBlock(list, list, m - 1, [&](SparseElement& e, int j) {
                e.row = pairs[j + 1][0];
                e.column = pairs[j + 1][1];
                e.value = values[j + 1];
            });
        return;
    }
    SparseElement* e = list;
    e->row = pairs[0][0];
    e->column = pairs[0][1];
    e->value = values[0];
    for (int i = 1; i < m; ++i) {
        SparseElement* following = e->next;
        if (following == nullptr) {
            following = TakeElement(list, pairs[i][0], pairs[i][1], values[i]);
            following->previous = e;
            e->next = following;
        } else {
            following->row = pairs[i][0];
            following->column = pairs[i][1];
            following->value = values[i];
        }
        e = following;
    }
    // The elements beyond the m-th back to the store.
    SparseElement* rest = e->next;
    e->next = nullptr;
    ReturnChainToStore(list, rest);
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
