// A sparse list refilled from arrays: for a caller that has worked on a list's elements in flat
// arrays and leaves the list as those arrays hold it.
#pragma once

#include <array>

struct SparseList;

// Makes `list` hold values[i] at pairs[i] (row, column) for i = 0 .. m - 1, in that order (the
// pairs ascending and distinct, rows 0 or more): the list's elements are reused in turn, taken from
// its store only when it grows and returned to it when it shrinks. m = 0 leaves the list empty.
void SetSparseListToArrays(SparseList* list, const double* values, const std::array<int, 2>* pairs, int m);
