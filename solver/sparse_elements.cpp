#include "solver/sparse_elements.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/sparse_list.h"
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

void AdjustScalingSparseDiagonalElements(const CalculationVariables& cv, int kind, SparseList* list) {
    if (list->row < 0 || (kind != -1 && kind != 1)) return;
    // The list is sorted by row: the factor of a row is formed once for all its elements (a contact's
    // row holds one element for every node where a slice of its walk emerges).
    int row = -1;
    double factor = 1.0;
    for (SparseElement* e = list; e != nullptr; e = e->next) {
        if (e->row != row || row < 0) {
            row = e->row;
            // A row that lies in no layer keeps its value; ContinuityRowWeight gives 1 for it.
            const double w = ContinuityRowWeight(cv, kind, row);
            const bool inLayer = [&] {
                const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
                for (int l = 0; l < L; ++l)
                    if (row >= cv.mesh.firstPoint[l] && row <= cv.mesh.lastPoint[l]) return true;
                return false;
            }();
            factor = inLayer ? -w : 1.0;
        }
        e->value *= factor;
    }
}

void Transfer_SparseDiagonalElements_to_jac(const CalculationVariables&, trimatrix& J, SparseList* list) {
    if (list->row < 0) return;
    SparseElement* e = list;
    while (e != nullptr) {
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

int SetSparseStackToArrayAndAddMirrorElements(SparseList* list, OffBandElements* out) {
    static OffBandElements scratch;  // when the caller wants the count only
    OffBandElements& a = out != nullptr ? *out : scratch;
    auto fill = [&](int n) {
        if (static_cast<int>(a.values.size()) < n) {
            a.values.resize(n);
            a.pairs.resize(n);
        }
        int i = 0;
        for (const SparseElement* e = list; i < n && e != nullptr && e->row >= 0; e = e->next, ++i) {
            a.values[i] = e->value;
            a.pairs[i] = {e->row, e->column};
        }
        a.count = n;
    };
    const int n = DetermineStackLength(list);
    fill(n);
    // The pairs are in list order, that is sorted by row and column: the mirror of each is found by a
    // binary search among the first n.
    int m = n;
    for (int i = 0; i < n; ++i) {
        const std::array<int, 2> mirror{a.pairs[i][1], a.pairs[i][0]};
        if (!std::binary_search(a.pairs.begin(), a.pairs.begin() + n, mirror)) {
            AddSparseElementToList(list, mirror[0], mirror[1], 0.0);
            ++m;
        }
    }
    if (m > n) fill(m);
    return m;
}
