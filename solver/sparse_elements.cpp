#include "solver/sparse_elements.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/sparse_list.h"
#include "model/sparse_list_arrays.h"
#include "solver/continuity.h"

int EquationPosition(const CalculationVariables& cv, int node, int layer) {
    const MeshData& m = cv.mesh;
    if (node == 0) return 0;
    if (layer < 0 || layer >= MAX_NUM_LAYERS) return 5;
    if (node == m.N - 1) return 4;
    if (node == m.firstPoint[layer]) return 1;
    if (node > m.firstPoint[layer] && node < m.lastPoint[layer]) return 2;
    if (node == m.lastPoint[layer]) return 3;
    return 5;
}

namespace {

// The scale factor of a row: minus its row weight inside a layer, 1 in no layer (ContinuityRowWeight
// gives 1 there).
double RowFactor(const CalculationVariables& cv, int kind, int row, const double* weights) {
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < L; ++l)
        if (row >= cv.mesh.firstPoint[l] && row <= cv.mesh.lastPoint[l])
            return -(weights != nullptr ? weights[row] : ContinuityRowWeight(cv, kind, row));
    return 1.0;
}

// RowFactor for rows met in any order, mostly ascending: a row within the nodes of the layer found
// last is in a layer without a search (the factor only asks whether the row is in one).
class RowFactors {
public:
    RowFactors(const CalculationVariables& cv, int kind, const double* weights)
        : cv_(cv), kind_(kind), weights_(weights) {}
    double operator()(int row) {
        if (row < first_ || row > last_) {
            const int L = std::clamp(cv_.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
            int l = 0;
            while (l < L && !(row >= cv_.mesh.firstPoint[l] && row <= cv_.mesh.lastPoint[l])) ++l;
            if (l == L) return 1.0;
            first_ = cv_.mesh.firstPoint[l];
            last_ = cv_.mesh.lastPoint[l];
        }
        return -(weights_ != nullptr ? weights_[row] : ContinuityRowWeight(cv_, kind_, row));
    }

private:
    const CalculationVariables& cv_;
    int kind_;
    const double* weights_;
    int first_ = 0, last_ = -1;  // the nodes of the layer found last
};

}  // namespace

void AdjustScalingSparseDiagonalElements(const CalculationVariables& cv, int kind, SparseList* list,
                                         const double* weights) {
    if (list->row < 0 || (kind != -1 && kind != 1)) return;
    // The list is sorted by row: the factor of a row is formed once for all its elements (a contact's
    // row holds one element for every node where a slice of its walk emerges).
    int row = -1;
    double factor = 1.0;
    for (SparseElement* e = list; e != nullptr; e = e->next) {
        if (e->row != row || row < 0) {
            row = e->row;
            factor = RowFactor(cv, kind, row, weights);
        }
        e->value *= factor;
    }
}

namespace {

// Moves the band elements of `list` (a column within one of the row) into J and releases them, the head
// taking over the content of the element after it; an element off the band stays. `visit` sees each
// element's content once before it is looked at (the head's new content too).
template <typename Visit>
void MoveBandElements(trimatrix& J, SparseList* list, Visit visit) {
    SparseElement* e = list;
    while (e != nullptr) {
        visit(*e);
        const int d = e->column - e->row;
        if (d < -1 || d > 1) {
            e = e->next;
            continue;
        }
        J[e->row][d + 1] += e->value;
        if (e == list) {
            SparseElement* following = list->next;
            if (following == nullptr) {
                list->row = -1;
                list->column = -1;
                list->value = 0.0;
                return;
            }
            list->row = following->row;
            list->column = following->column;
            list->value = following->value;
            ReleaseSparseElement(list, following);
            continue;  // the head's new content next
        }
        SparseElement* following = e->next;
        ReleaseSparseElement(list, e);
        e = following;
    }
}

}  // namespace

void ScaleAndTransferSparseElements(const CalculationVariables& cv, int kind, trimatrix& J, SparseList* list,
                                    const double* weights) {
    if (list->row < 0) return;
    if (kind != -1 && kind != 1) {
        Transfer_SparseDiagonalElements_to_jac(cv, J, list);
        return;
    }
    // The list is sorted by row: a row's factor is formed once for all its elements.
    int row = -1;
    double factor = 1.0;
    MoveBandElements(J, list, [&](SparseElement& e) {
        if (e.row != row || row < 0) {
            row = e.row;
            factor = RowFactor(cv, kind, row, weights);
        }
        e.value *= factor;
    });
}

void Transfer_SparseDiagonalElements_to_jac(const CalculationVariables&, trimatrix& J, SparseList* list) {
    if (list->row < 0) return;
    MoveBandElements(J, list, [](SparseElement&) {});
}

namespace {

// The missing mirrors, their sorting keys and the first element of every row, kept between calls.
std::vector<int> mirrorRows, mirrorColumns, rowStart;
std::vector<double> zeros;
std::vector<std::array<int, 2>> keys;

void Reserve(OffBandElements& a, int n) {
    if (static_cast<int>(a.values.size()) < n) {
        const std::size_t size = std::max<std::size_t>(n, 2 * a.values.size());
        a.values.resize(size);
        a.pairs.resize(size);
    }
}

// Room for `count` mirrors in mirrorRows, mirrorColumns and zeros, the storage doubled (64 at least)
// while it lacks it.
void ReserveMirrors(int count) {
    while (static_cast<int>(mirrorRows.size()) < count) {
        const std::size_t size = std::max<std::size_t>(2 * mirrorRows.size(), 64);
        mirrorRows.resize(size);
        mirrorColumns.resize(size);
        zeros.resize(size);
    }
}

// The mirrors that the first n pairs of `a` (sorted by row and column, columns 0 or more, none
// beyond `largest`) lack, into mirrorRows and mirrorColumns in ascending order. Returns their count.
int MissingMirrors(const OffBandElements& a, int n, int largest) {
    const std::array<int, 2>* pairs = a.pairs.data();
    // A contact's elements all lie in its row (electrons at the front contact) or all in its column
    // (holes at the back contact). Then the mirror of an element off the diagonal lies in a row, or
    // a column, that holds no element but the diagonal one: every such mirror is missing, and they
    // come in ascending order as the elements' columns, or rows, ascend. The same mirrors, in the same
    // order, as the search below finds; a diagonal element is its own mirror.
    bool oneRow = n > 0, oneColumn = n > 0;
    for (int i = 1; i < n && (oneRow || oneColumn); ++i) {
        oneRow = oneRow && pairs[i][0] == pairs[0][0];
        oneColumn = oneColumn && pairs[i][1] == pairs[0][1];
    }
    if (oneRow || oneColumn) {
        ReserveMirrors(n);
        int* rows = mirrorRows.data();
        int* columns = mirrorColumns.data();
        int missing = 0;
        for (int i = 0; i < n; ++i)
            if (pairs[i][0] != pairs[i][1]) {
                rows[missing] = pairs[i][1];
                columns[missing] = pairs[i][0];
                ++missing;
            }
        return missing;
    }
    if (static_cast<int>(rowStart.size()) < largest + 2) rowStart.resize(largest + 2);
    for (int r = 0, j = 0; r <= largest + 1; ++r) {
        while (j < n && a.pairs[j][0] < r) ++j;
        rowStart[r] = j;
    }
    int missing = 0;
    for (int i = 0; i < n; ++i) {
        const std::array<int, 2> mirror{a.pairs[i][1], a.pairs[i][0]};
        const int first = rowStart[mirror[0]], end = rowStart[mirror[0] + 1];
        if (first < end && std::binary_search(a.pairs.begin() + first, a.pairs.begin() + end, mirror)) continue;
        ReserveMirrors(missing + 1);
        mirrorRows[missing] = mirror[0];
        mirrorColumns[missing] = mirror[1];
        ++missing;
    }
    // The mirrors are distinct; ascending already when the elements off the bands lie in one row, as
    // a contact's do.
    bool ascending = true;
    for (int i = 1; i < missing && ascending; ++i)
        ascending = mirrorRows[i - 1] < mirrorRows[i] ||
                    (mirrorRows[i - 1] == mirrorRows[i] && mirrorColumns[i - 1] < mirrorColumns[i]);
    if (!ascending) {
        if (static_cast<int>(keys.size()) < missing) keys.resize(std::max<std::size_t>(missing, 2 * keys.size()));
        for (int i = 0; i < missing; ++i) keys[i] = {mirrorRows[i], mirrorColumns[i]};
        std::sort(keys.begin(), keys.begin() + missing);
        for (int i = 0; i < missing; ++i) {
            mirrorRows[i] = keys[i][0];
            mirrorColumns[i] = keys[i][1];
        }
    }
    return missing;
}

// The first n elements of `a` and the `missing` mirrors (zero values) merged in order into `a`:
// both parts ascend and no position is in both, so they merge from the back in place. Returns the
// count.
int MergeMirrors(OffBandElements& a, int n, int missing) {
    const int m = n + missing;
    Reserve(a, m);
    // Mirrors that all lie beyond the last element (a contact's do) merge by following the elements.
    if (missing > 0 && (n == 0 || a.pairs[n - 1] < std::array<int, 2>{mirrorRows[0], mirrorColumns[0]})) {
        for (int j = 0; j < missing; ++j) {
            a.values[n + j] = 0.0;
            a.pairs[n + j] = {mirrorRows[j], mirrorColumns[j]};
        }
        a.count = m;
        return m;
    }
    for (int i = n - 1, j = missing - 1, k = m - 1; j >= 0; --k) {
        const bool mirrorLast = i < 0 || a.pairs[i][0] < mirrorRows[j] ||
                                (a.pairs[i][0] == mirrorRows[j] && a.pairs[i][1] < mirrorColumns[j]);
        if (mirrorLast) {
            a.values[k] = 0.0;
            a.pairs[k] = {mirrorRows[j], mirrorColumns[j]};
            --j;
        } else {
            a.values[k] = a.values[i];
            a.pairs[k] = a.pairs[i];
            --i;
        }
    }
    a.count = m;
    return m;
}

OffBandElements countOnly;  // when the caller wants the count only

}  // namespace

int SetSparseStackToArrayAndAddMirrorElements(SparseList* list, OffBandElements* out) {
    OffBandElements& a = out != nullptr ? *out : countOnly;
    auto reserve = [&](int n) { Reserve(a, n); };
    // The elements in list order, counted from the head while an element exists and its row is 0 or more.
    const int n = DetermineStackLength(list);
    reserve(n);
    int largest = -1;
    bool indexed = true;
    {
        const SparseElement* e = list;
        for (int i = 0; i < n; ++i, e = e->next) {
            a.values[i] = e->value;
            a.pairs[i] = {e->row, e->column};
            indexed = indexed && e->column >= 0;
            largest = std::max({largest, e->row, e->column});
        }
    }
    a.count = n;
    // The pairs are in list order, that is sorted by row and column: the mirror of each is looked for
    // among the elements of its row only, with the first element of every row at hand.
    if (!indexed || largest > 4 * n + 4096) {
        // A negative or far column: a binary search among all n, each mirror added in turn.
        int m = n;
        for (int i = 0; i < n; ++i) {
            const std::array<int, 2> mirror{a.pairs[i][1], a.pairs[i][0]};
            if (!std::binary_search(a.pairs.begin(), a.pairs.begin() + n, mirror)) {
                AddSparseElementToList(list, mirror[0], mirror[1], 0.0);
                ++m;
            }
        }
        if (m > n) {
            reserve(m);
            int i = 0;
            for (const SparseElement* e = list; i < m && e != nullptr && e->row >= 0; e = e->next, ++i) {
                a.values[i] = e->value;
                a.pairs[i] = {e->row, e->column};
            }
            a.count = m;
        }
        return m;
    }
    const int missing = MissingMirrors(a, n, largest);
    if (missing == 0) return n;
    AddAscendingSparseElementsToList(list, mirrorRows.data(), mirrorColumns.data(), zeros.data(), missing);
    // The arrays as the completed list holds them.
    return MergeMirrors(a, n, missing);
}

namespace {

// The elements of `a` (count n, ascending, none on the three bands) completed by the zero mirrors they
// lack, when they all lie in row r0 (`oneRow`) or all in column c0: then no element has its mirror
// (the mirror of (r0, c) is (c, r0), in row r0 only when c = r0, which is on the band), and the
// completed order is that of the merge of the two ascending sequences. For one row: the mirrors in
// rows before r0, the elements, the mirrors in rows after it; for one column: the elements in rows
// before c0, the mirrors (all in row c0, their columns the elements' rows ascending), the elements
// in rows after it. Returns the count.
int CompleteOneRowOrColumn(OffBandElements& a, int n, bool oneRow) {
    const int m = 2 * n;
    Reserve(a, m);
    double* values = a.values.data();
    std::array<int, 2>* pairs = a.pairs.data();
    if (oneRow) {
        const int r0 = pairs[0][0];
        // The elements whose columns lie before r0: their mirrors come first.
        const int before =
            static_cast<int>(std::partition_point(pairs, pairs + n, [&](const std::array<int, 2>& p) { return p[1] < r0; }) -
                             pairs);
        std::copy_backward(values, values + n, values + before + n);
        std::copy_backward(pairs, pairs + n, pairs + before + n);
        for (int i = 0; i < n; ++i) {  // element i now at before + i
            const int at = i < before ? i : n + i;
            values[at] = 0.0;
            pairs[at] = {pairs[before + i][1], r0};
        }
    } else {
        const int c0 = pairs[0][1];
        // The elements in rows before c0 stay; the mirrors follow them, then the rest of the elements.
        const int before =
            static_cast<int>(std::partition_point(pairs, pairs + n, [&](const std::array<int, 2>& p) { return p[0] < c0; }) -
                             pairs);
        std::copy_backward(values + before, values + n, values + m);
        std::copy_backward(pairs + before, pairs + n, pairs + m);
        for (int i = 0; i < n; ++i) {  // element i now at i before the mirrors, at n + i after them
            const int row = pairs[i < before ? i : n + i][0];
            values[before + i] = 0.0;
            pairs[before + i] = {c0, row};
        }
    }
    a.count = m;
    return m;
}

}  // namespace

namespace {

// What the walk of ScaleTransferAndCompleteSparseElements gathered off the bands: the count, the
// smallest and largest column, and whether they all lie in the first one's row, or column.
struct Gathered {
    int n = 0;
    int smallestColumn = 0, largestColumn = -1;
    bool oneRow = true, oneColumn = true;
};

// The walk of ScaleTransferAndCompleteSparseElements: each element that `each` hands over, in list
// order, multiplied by its row's factor when `scaled` (formed once per row), a band element added
// into J, the others in order into `values` and `pairs`, which have room for every element. The list
// is sorted by row and its head's row is 0 or more, so every row is: the first element's row differs
// from the -1 the walk starts with.
template <bool scaled, typename Each>
Gathered GatherOffBand(Each each, RowFactors& rowFactor, trimatrix& J, double* values, std::array<int, 2>* pairs) {
    std::array<double, 3>* rowsOfJ = J.size() > 0 ? &J[0] : nullptr;
    int row = -1;
    double factor = 1.0;
    int n = 0, smallest = 0, largest = -1, r0 = 0, c0 = 0;
    bool oneRow = true, oneColumn = true;
    each([&](const SparseElement& e) {
        const int r = e.row, c = e.column;
        double v = e.value;
        if (scaled) {
            if (r != row) {
                row = r;
                factor = rowFactor(r);
            }
            v *= factor;
        }
        const int d = c - r;
        if (d >= -1 && d <= 1) {
            rowsOfJ[r][d + 1] += v;
            return;
        }
        values[n] = v;
        pairs[n] = {r, c};
        if (n == 0) {
            r0 = r;
            c0 = c;
        }
        oneRow &= r == r0;
        oneColumn &= c == c0;
        ++n;
        smallest = std::min(smallest, c);
        largest = std::max(largest, c);
    });
    return {n, smallest, largest, oneRow, oneColumn};
}

}  // namespace

int ScaleTransferAndCompleteSparseElements(const CalculationVariables& cv, int kind, trimatrix& J, SparseList* list,
                                           OffBandElements* out, const double* weights) {
    OffBandElements& a = out != nullptr ? *out : countOnly;
    if (list->row < 0) {
        a.count = 0;
        return 0;
    }
    // Once along the list: each element scaled by its row's factor, a band element into J, the others
    // in order into the arrays; the rest of the work runs on the arrays. A packed list's elements are
    // read as the array they lie in; the others are counted first for the arrays' room.
    int runLength = 0;
    const SparseElement* block = PackedElements(list, &runLength);
    int count = 1 + runLength;
    if (block == nullptr) {
        count = 0;
        for (const SparseElement* e = list; e != nullptr; e = e->next) ++count;
    }
    Reserve(a, count);
    auto inBlock = [&](auto visit) {
        visit(*list);
        for (int i = 0; i < runLength; ++i) visit(block[i]);
    };
    auto alongLinks = [&](auto visit) {
        for (const SparseElement* e = list; e != nullptr; e = e->next) visit(*e);
    };
    RowFactors rowFactor(cv, kind, weights);
    double* values = a.values.data();
    std::array<int, 2>* pairs = a.pairs.data();
    const bool scaled = kind == -1 || kind == 1;
    const Gathered g = block != nullptr ? (scaled ? GatherOffBand<true>(inBlock, rowFactor, J, values, pairs)
                                                  : GatherOffBand<false>(inBlock, rowFactor, J, values, pairs))
                                        : (scaled ? GatherOffBand<true>(alongLinks, rowFactor, J, values, pairs)
                                                  : GatherOffBand<false>(alongLinks, rowFactor, J, values, pairs));
    const int n = g.n;
    a.count = n;
    // The rows ascend: the last element's is the largest.
    const int largest = n > 0 ? std::max(a.pairs[n - 1][0], g.largestColumn) : -1;
    const bool indexed = g.smallestColumn >= 0;
    if (!indexed || largest > 4 * n + 4096) {
        SetSparseListToArrays(list, a.values.data(), a.pairs.data(), n);
        return SetSparseStackToArrayAndAddMirrorElements(list, out);
    }
    int m = n;
    if (n > 0 && (g.oneRow || g.oneColumn)) {
        m = CompleteOneRowOrColumn(a, n, g.oneRow);
    } else {
        const int missing = MissingMirrors(a, n, largest);
        if (missing > 0) m = MergeMirrors(a, n, missing);
    }
    SetSparseListToArrays(list, a.values.data(), a.pairs.data(), m);
    return m;
}
