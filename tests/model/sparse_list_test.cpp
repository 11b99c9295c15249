// The sorted element lists of the tunnelling Jacobian: order, sums, the head, and the reuse of
// the elements a cleared list keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "model/sparse_list.h"
#include "model/sparse_list_arrays.h"

namespace {

using Position = std::pair<int, int>;

std::vector<Position> Positions(const SparseList& list) {
    std::vector<Position> out;
    for (const SparseElement* e = &list; e != nullptr && e->row >= 0; e = e->next) out.emplace_back(e->row, e->column);
    return out;
}

// The links both ways agree with the order.
void ExpectLinked(const SparseList& list) {
    const SparseElement* before = nullptr;
    for (const SparseElement* e = &list; e != nullptr && e->row >= 0; e = e->next) {
        EXPECT_EQ(e->previous, before);
        before = e;
    }
}

TEST(SparseList, EmptyListTakesTheFirstElementInItsHead) {
    SparseList list;
    EXPECT_EQ(DetermineStackLength(&list), 0);
    AddSparseElementToList(&list, 3, 4, 1.5);
    EXPECT_EQ(list.next, nullptr);
    EXPECT_EQ(list.spare, nullptr);
    EXPECT_EQ(DetermineStackLength(&list), 1);
    EXPECT_EQ(list.value, 1.5);
}

TEST(SparseList, OrderOfTheAdditions) {
    const struct {
        std::vector<Position> added;
        std::vector<Position> order;
    } cases[] = {
        {{{2, 5}, {1, 7}}, {{1, 7}, {2, 5}}},
        {{{3, 4}, {3, 1}, {1, 9}, {3, 2}}, {{1, 9}, {3, 1}, {3, 2}, {3, 4}}},
        {{{5, 5}, {5, 6}, {0, 0}, {9, 1}, {5, 0}}, {{0, 0}, {5, 0}, {5, 5}, {5, 6}, {9, 1}}},
        {{{4, 4}, {4, 4}, {2, 2}}, {{2, 2}, {4, 4}}},
        // Ascending additions go to the end without a search: only when the latest element is the
        // last one (not after a new head, not after an insertion before the end) and lies before them.
        {{{5, 5}, {1, 1}, {3, 3}, {7, 7}, {7, 7}, {9, 9}, {8, 8}, {9, 10}, {6, 1}, {9, 11}},
         {{1, 1}, {3, 3}, {5, 5}, {6, 1}, {7, 7}, {8, 8}, {9, 9}, {9, 10}, {9, 11}}},
    };
    for (const auto& c : cases) {
        SparseList list;
        for (const Position& p : c.added) AddSparseElementToList(&list, p.first, p.second, 1.0);
        EXPECT_EQ(Positions(list), c.order);
        ExpectLinked(list);
    }
}

TEST(SparseList, SumsAtAPositionAndZeroCreates) {
    SparseList list;
    AddSparseElementToList(&list, 2, 3, 1.0);
    AddSparseElementToList(&list, 4, 1, 0.5);
    AddSparseElementToList(&list, 4, 1, 0.25);
    AddSparseElementToList(&list, 2, 3, -3.0);
    EXPECT_EQ(DetermineStackLength(&list), 2);
    EXPECT_EQ(list.value, -2.0);
    EXPECT_EQ(list.next->value, 0.75);
    AddSparseElementToList(&list, 6, 6, 0.0);
    EXPECT_EQ(DetermineStackLength(&list), 3);
    double values[3];
    int pairs[3][2];
    SetSparseStackToArray(&list, values, pairs, 3);
    EXPECT_EQ(values[1], 0.75);
    EXPECT_EQ(pairs[2][0], 6);
    EXPECT_EQ(pairs[2][1], 6);
}

// A cleared list keeps its elements and hands them out again: refilling it to the same length
// creates none.
TEST(SparseList, ClearedElementsAreReused) {
    SparseList list;
    for (int i = 0; i < 6; ++i) AddSparseElementToList(&list, i, 2 * i, 1.0);
    std::vector<const SparseElement*> first;
    for (const SparseElement* e = list.next; e != nullptr; e = e->next) first.push_back(e);
    ClearSparseList(&list);
    EXPECT_EQ(list.row, -1);
    EXPECT_EQ(list.next, nullptr);
    EXPECT_EQ(DetermineStackLength(&list), 0);
    for (int i = 5; i >= 0; --i) AddSparseElementToList(&list, i, 7, 2.0);
    std::vector<const SparseElement*> second;
    for (const SparseElement* e = list.next; e != nullptr; e = e->next) second.push_back(e);
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
    EXPECT_EQ(list.spare, nullptr);
    ExpectLinked(list);
}

// A list refilled from arrays holds them in order, linked both ways; it takes elements from its store
// when it grows, returns the surplus when it shrinks (the same elements serve again), and an empty
// refill leaves it empty. Later additions and a search cursor of the old content still work.
TEST(SparseList, RefilledFromArrays) {
    SparseList list;
    for (int i = 0; i < 6; ++i) AddSparseElementToList(&list, i, 9 - i, 1.0);
    std::vector<const SparseElement*> made;
    for (const SparseElement* e = list.next; e != nullptr; e = e->next) made.push_back(e);
    const struct {
        std::vector<std::array<int, 2>> pairs;
    } cases[] = {
        {{{0, 3}, {0, 5}, {2, 0}}},                                                  // shrinks
        {{{0, 2}, {1, 4}, {1, 5}, {3, 0}, {4, 1}, {5, 0}, {5, 1}, {7, 7}, {8, 0}}},  // grows beyond all made
        {{{4, 4}}},                                                                  // the head alone
        {{}},                                                                        // empty
        {{{1, 1}, {2, 8}}},
    };
    for (const auto& c : cases) {
        const int m = static_cast<int>(c.pairs.size());
        std::vector<double> values(m);
        for (int i = 0; i < m; ++i) values[i] = 0.5 + i;
        SetSparseListToArrays(&list, values.data(), c.pairs.data(), m);
        ASSERT_EQ(DetermineStackLength(&list), m);
        ExpectLinked(list);
        const SparseElement* e = &list;
        for (int i = 0; i < m; ++i, e = e->next) {
            EXPECT_EQ(e->row, c.pairs[i][0]);
            EXPECT_EQ(e->column, c.pairs[i][1]);
            EXPECT_EQ(e->value, values[i]);
        }
        EXPECT_EQ(m > 0 ? e : list.next, nullptr);
        if (m == 0) {
            EXPECT_EQ(list.row, -1);
            EXPECT_EQ(list.column, -1);
            EXPECT_EQ(list.value, 0.0);
        }
        // Elements in use and in the store: each exactly once.
        std::vector<const SparseElement*> held;
        for (const SparseElement* f = list.next; f != nullptr; f = f->next) held.push_back(f);
        for (const SparseElement* f = list.spare; f != nullptr; f = f->next) held.push_back(f);
        std::sort(held.begin(), held.end());
        EXPECT_EQ(std::adjacent_find(held.begin(), held.end()), held.end());
        EXPECT_GE(held.size(), made.size());
        for (const SparseElement* p : made) EXPECT_TRUE(std::binary_search(held.begin(), held.end(), p));
        made = held;
        // Additions go on as on any list: before, among and after the refilled elements.
        AddSparseElementToList(&list, 0, 0, 2.0);
        AddSparseElementToList(&list, 1, 1, 3.0);
        AddSparseElementToList(&list, 9, 9, 4.0);
        std::map<Position, double> expected;
        for (int i = 0; i < m; ++i) expected[{c.pairs[i][0], c.pairs[i][1]}] += values[i];
        expected[{0, 0}] += 2.0;
        expected[{1, 1}] += 3.0;
        expected[{9, 9}] += 4.0;
        std::vector<Position> order;
        for (const auto& [p, v] : expected) order.push_back(p);
        EXPECT_EQ(Positions(list), order);
        for (const SparseElement* f = &list; f != nullptr && f->row >= 0; f = f->next)
            EXPECT_EQ(f->value, (expected[{f->row, f->column}]));
        ExpectLinked(list);
    }
}

// Additions in the patterns of the tunnelling kernels (along a path, alternating between a fixed
// row and the rows the path reaches, the same towards lower rows, then backward and at random), with elements released and the
// list cleared in between, and a second list filled alternately: the list always holds the sorted
// sums of what was added.
TEST(SparseList, AnyOrderOfAdditionsKeepsTheSortedSums) {
    SparseList list, other;
    std::map<Position, double> expected;
    unsigned seed = 12345u;
    auto random = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    auto add = [&](int r, int c, double v) {
        AddSparseElementToList(&list, r, c, v);
        expected[{r, c}] += v;
    };
    auto check = [&] {
        std::vector<Position> keys;
        for (const auto& [p, v] : expected) keys.push_back(p);
        ASSERT_EQ(Positions(list), keys);
        ExpectLinked(list);
        for (const SparseElement* e = &list; e != nullptr && e->row >= 0; e = e->next)
            EXPECT_EQ(e->value, (expected[{e->row, e->column}]));
    };
    for (int round = 0; round < 3; ++round) {
        for (int m = 1; m < 40; ++m) {  // a contact row and the emergence rows along the path
            add(0, m, 1.0);
            add(0, m - 1, 0.5);
            add(m, m, 0.25);
            add(m, m - 1, 0.125);
        }
        check();
        for (int m = 0; m < 30; ++m) AddSparseElementToList(&other, m % 7, m, 1.0);  // the other list between
        for (int m = 60; m > 40; --m) add(39, m, 2.0);                               // backward
        for (int m = 79; m > 41; --m) {  // a right contact's row and emergence rows towards lower rows
            add(80, m, 1.0);
            add(80, m + 1, 0.5);
            add(m, m, 0.25);
            add(m, m + 1, 0.125);
        }
        check();
        for (int i = 0; i < 200; ++i) add(random(70), random(70), 1.0 + random(4));
        check();
        // Release a few elements after the head, then add again around them.
        for (int i = 0; i < 5; ++i) {
            SparseElement* e = list.next;
            for (int j = random(20); j > 0 && e != nullptr && e->next != nullptr; --j) e = e->next;
            if (e == nullptr) break;
            expected.erase({e->row, e->column});
            ReleaseSparseElement(&list, e);
            add(random(70), random(70), 3.0);
        }
        check();
        ClearSparseList(&list);
        expected.clear();
    }
}

// A cleared list refilled by additions at its end, from arrays and in one pass (its elements then
// lie in its block), reads the same through the links whichever way it was filled, and gives its
// elements back when cleared; an element linked in by hand is followed and taken into the store.
TEST(SparseList, ListsFilledAtTheEndReadAsAnyOther) {
    SparseList list;
    const int rows[] = {0, 0, 0, 1, 1, 2, 2, 2, 3};
    const int columns[] = {0, 4, 7, 0, 1, 1, 2, 9, 3};
    const double values[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0};
    const std::vector<Position> all = {{0, 0}, {0, 4}, {0, 7}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {2, 9}, {3, 3}};
    for (int round = 0; round < 3; ++round) {  // the block grows in the first round, is reused after
        ClearSparseList(&list);
        AddAscendingSparseElementsToList(&list, rows, columns, values, 9);
        EXPECT_EQ(Positions(list), all);
        ExpectLinked(list);
        int count = -1;
        EXPECT_NE(PackedElements(&list, &count), nullptr);
        EXPECT_EQ(count, 8);
        std::array<int, 2> pairs[4] = {{0, 4}, {1, 0}, {2, 9}, {5, 5}};
        const double refill[] = {0.5, 1.5, 2.5, 3.5};
        SetSparseListToArrays(&list, refill, pairs, 4);
        EXPECT_EQ(Positions(list), (std::vector<Position>{{0, 4}, {1, 0}, {2, 9}, {5, 5}}));
        ExpectLinked(list);
        EXPECT_EQ(list.next->next->value, 2.5);
        ClearSparseList(&list);
        for (int i = 0; i < 9; ++i) AddSparseElementToList(&list, rows[i], columns[i], values[i]);
        EXPECT_EQ(Positions(list), all);
        ExpectLinked(list);
        AddSparseElementToList(&list, 1, 5, 1.0);  // an insertion: no longer one array
        EXPECT_EQ(PackedElements(&list, &count), nullptr);
        EXPECT_EQ(DetermineStackLength(&list), 10);
    }
    ClearSparseList(&list);
    list.row = 1;
    list.next = new SparseElement{nullptr, &list, 2, 2, 1.0};
    int count = -1;
    EXPECT_EQ(PackedElements(&list, &count), nullptr);
    ClearSparseList(&list);
    ASSERT_NE(list.spare, nullptr);
    EXPECT_EQ(list.spare->row, 2);
}

// Ascending additions in one pass give the list that the additions one by one give: into an empty
// list, before the head, onto existing elements (their sums), between them and after the end; on a
// new list and on one whose store holds elements of earlier content (cleared, and left over from a
// refill, their old links still in them).
TEST(SparseList, AscendingAdditionsInOnePass) {
    struct Case {
        std::vector<Position> before;  // the list's elements first (value 1 each)
        std::vector<Position> added;   // ascending and distinct (value 0.5, 0.25, ...)
    };
    const std::vector<Case> cases = {
        {{}, {{0, 1}, {2, 2}, {5, 0}}},
        {{{3, 3}}, {{0, 3}, {1, 3}, {2, 3}}},
        {{{3, 3}, {3, 9}}, {{0, 0}, {3, 3}, {3, 5}, {3, 9}, {4, 0}, {7, 1}}},
        {{{9, 0}, {9, 1}, {9, 8}}, {{0, 9}, {1, 9}, {8, 9}}},
        {{{0, 2}, {0, 5}, {2, 1}, {6, 6}}, {{0, 2}, {2, 0}, {5, 0}, {6, 7}, {8, 8}}},
        {{{4, 4}}, {}},
    };
    for (const bool used : {false, true}) {
        for (const Case& c : cases) {
            SparseList list, reference;
            if (used) {
                for (int i = 0; i < 12; ++i) AddSparseElementToList(&list, (7 * i) % 12, i % 5, 1.0);
                ClearSparseList(&list);
                for (int i = 0; i < 9; ++i) AddSparseElementToList(&list, i, 9 - i, 1.0);
                const std::array<int, 2> kept[] = {{2, 2}, {4, 4}};
                const double keptValues[] = {1.0, 1.0};
                SetSparseListToArrays(&list, keptValues, kept, 2);
                ClearSparseList(&list);
                ASSERT_NE(list.spare, nullptr);
            }
            for (const Position& p : c.before) {
                AddSparseElementToList(&list, p.first, p.second, 1.0);
                AddSparseElementToList(&reference, p.first, p.second, 1.0);
            }
            std::vector<int> rows, columns;
            std::vector<double> values;
            double v = 0.5;
            for (const Position& p : c.added) {
                rows.push_back(p.first);
                columns.push_back(p.second);
                values.push_back(v);
                AddSparseElementToList(&reference, p.first, p.second, v);
                v /= 2.0;
            }
            AddAscendingSparseElementsToList(&list, rows.data(), columns.data(), values.data(),
                                             static_cast<int>(rows.size()));
            ASSERT_EQ(Positions(list), Positions(reference));
            ExpectLinked(list);
            const SparseElement* r = &reference;
            for (const SparseElement* e = &list; e != nullptr && e->row >= 0; e = e->next, r = r->next)
                EXPECT_EQ(e->value, r->value) << e->row << " " << e->column;
            // Later additions still find their places.
            AddSparseElementToList(&list, 1, 1, 3.0);
            AddSparseElementToList(&reference, 1, 1, 3.0);
            AddSparseElementToList(&list, 20, 0, 3.0);
            AddSparseElementToList(&reference, 20, 0, 3.0);
            EXPECT_EQ(Positions(list), Positions(reference));
            ExpectLinked(list);
        }
    }
}

}  // namespace
