// The tunnelling elements on their way into the Newton step: scaling by the continuity rows,
// transfer of the band elements into the tridiagonal Jacobian, mirror completion.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/run_flags.h"
#include "model/sparse_list.h"
#include "solver/continuity.h"
#include "solver/sparse_elements.h"
#include "solver/term_updates.h"

namespace {

// Two layers of 5 nodes each, unequal steps and mobilities.
struct TwoLayers {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    TwoLayers() {
        calc->numberoflayers = 2;
        cv->calcParas = calc.get();
        MeshData& m = cv->mesh;
        m.N = 10;
        m.numberOfLayers = 2;
        m.firstPoint[0] = 0;
        m.lastPoint[0] = 4;
        m.firstPoint[1] = 5;
        m.lastPoint[1] = 9;
        for (int k = 0; k < 10; ++k) {
            m.h[k] = 0.01 * (1 + k % 3);
            calc->Dn_x[k] = calc->Dp_x[k] = 1.0 + 0.1 * k;
            calc->n0_x[k] = calc->p0_x[k] = 2.0 + k;
            cv->exp_psi[k] = 1.5 + 0.05 * k;
            cv->exp_min_psi[k] = 1.0 / cv->exp_psi[k];
        }
        m.h[4] = 0.0;
    }
};

TEST(EquationPosition, CodesOfTheNodes) {
    TwoLayers t;
    const struct {
        int node, layer, code;
    } cases[] = {{0, 0, 0}, {9, 1, 4}, {2, 0, 2}, {4, 0, 3}, {5, 1, 1}, {7, 1, 2}, {7, 0, 5}, {2, 1, 5}};
    for (const auto& c : cases) EXPECT_EQ(EquationPosition(*t.cv, c.node, c.layer), c.code) << c.node << " " << c.layer;
}

// The factor of every row is minus its continuity row weight: h / (mean mobility x P x E) over the
// interval of the layer at its ends, the layer's end-node mobility mean inside.
TEST(AdjustScaling, FactorsOfTheRows) {
    TwoLayers t;
    const CalculationParameters& c = *t.calc;
    const auto& h = t.cv->mesh.h;
    SparseList list;
    for (int r : {0, 2, 4, 5, 7, 9}) AddSparseElementToList(&list, r, (r + 3) % 10, 1.0);
    AdjustScalingSparseDiagonalElements(*t.cv, -1, &list);
    auto K = [&](int k) { return c.n0_x[k] * t.cv->exp_psi[k]; };
    const double expected[] = {
        -2.0 * h[0] / ((c.Dn_x[0] + c.Dn_x[1]) * K(0)),    -(h[1] + h[2]) / ((c.Dn_x[0] + c.Dn_x[4]) * K(2)),
        -2.0 * h[3] / ((c.Dn_x[3] + c.Dn_x[4]) * K(4)),    -2.0 * h[5] / ((c.Dn_x[5] + c.Dn_x[6]) * K(5)),
        -(h[6] + h[7]) / ((c.Dn_x[5] + c.Dn_x[9]) * K(7)), -2.0 * h[8] / ((c.Dn_x[8] + c.Dn_x[9]) * K(9)),
    };
    int i = 0;
    for (const SparseElement* e = &list; e != nullptr; e = e->next, ++i)
        EXPECT_NEAR(e->value / expected[i], 1.0, 1e-14) << e->row;
    // The row weights at hand give the same factors.
    {
        SparseList given;
        for (int r : {0, 2, 4, 5, 7, 9}) AddSparseElementToList(&given, r, (r + 3) % 10, 1.0);
        std::vector<double> weights(MAX_NUM_MESHPOINTS, 0.0);
        ContinuityRowWeights(*t.cv, -1, weights.data());
        AdjustScalingSparseDiagonalElements(*t.cv, -1, &given, weights.data());
        const SparseElement* e = &list;
        for (const SparseElement* g = &given; g != nullptr; g = g->next, e = e->next) EXPECT_EQ(g->value, e->value);
    }
    // An interior row ignores the mobility of its neighbours, not that of its layer's end nodes.
    SparseList again;
    AddSparseElementToList(&again, 2, 8, 1.0);
    t.calc->Dn_x[3] *= 3.0;
    AdjustScalingSparseDiagonalElements(*t.cv, -1, &again);
    EXPECT_NEAR(again.value / expected[1], 1.0, 1e-14);
    // Any other kind leaves the list alone.
    AdjustScalingSparseDiagonalElements(*t.cv, 0, &again);
    EXPECT_NEAR(again.value / expected[1], 1.0, 1e-14);
}

TEST(TransferToJacobian, BandElementsMoveAndTheRestStays) {
    TwoLayers t;
    {
        SparseList list;
        AddSparseElementToList(&list, 4, 3, 1.0);
        AddSparseElementToList(&list, 4, 4, 2.0);
        AddSparseElementToList(&list, 4, 5, 3.0);
        trimatrix J(10);
        J[4] = {10.0, 20.0, 30.0};
        Transfer_SparseDiagonalElements_to_jac(*t.cv, J, &list);
        EXPECT_EQ(list.row, -1);
        EXPECT_EQ(DetermineStackLength(&list), 0);
        EXPECT_EQ(J[4][0], 11.0);
        EXPECT_EQ(J[4][1], 22.0);
        EXPECT_EQ(J[4][2], 33.0);
    }
    {
        SparseList list;
        AddSparseElementToList(&list, 3, 3, 1.0);
        AddSparseElementToList(&list, 3, 9, 2.0);
        AddSparseElementToList(&list, 6, 1, 4.0);
        AddSparseElementToList(&list, 6, 7, 5.0);
        trimatrix J(10);
        Transfer_SparseDiagonalElements_to_jac(*t.cv, J, &list);
        EXPECT_EQ(list.row, 3);
        EXPECT_EQ(list.column, 9);
        EXPECT_EQ(list.value, 2.0);
        EXPECT_EQ(DetermineStackLength(&list), 2);
        EXPECT_EQ(list.next->previous, &list);
        EXPECT_EQ(J[3][1], 1.0);
        EXPECT_EQ(J[6][2], 5.0);
    }
}

// Scaling and transfer in one pass leave the same list and the same Jacobian as the two in turn:
// band elements at the head (one after another), off the bands, rows of both layers, any kind.
TEST(TransferToJacobian, ScaledInTheSamePass) {
    TwoLayers t;
    const std::vector<std::vector<std::array<int, 2>>> cases = {
        {{0, 0}, {0, 1}, {0, 4}, {1, 0}, {1, 1}, {4, 5}, {5, 4}, {5, 9}, {9, 8}, {9, 9}},
        {{0, 0}, {0, 1}, {1, 1}},
        {{2, 7}, {3, 3}, {7, 2}, {7, 8}},
        {{9, 0}},
    };
    for (const int kind : {-1, 1, 0})
        for (const auto& c : cases) {
            SparseList one, two;
            double v = 1.0;
            for (const auto& p : c) {
                AddSparseElementToList(&one, p[0], p[1], v);
                AddSparseElementToList(&two, p[0], p[1], v);
                v *= -1.5;
            }
            trimatrix J1(10), J2(10);
            for (int k = 0; k < 10; ++k) J1[k] = J2[k] = {0.1 * k, 1.0 + k, -0.2 * k};
            ScaleAndTransferSparseElements(*t.cv, kind, J1, &one);
            AdjustScalingSparseDiagonalElements(*t.cv, kind, &two);
            Transfer_SparseDiagonalElements_to_jac(*t.cv, J2, &two);
            for (int k = 0; k < 10; ++k)
                for (int d = 0; d < 3; ++d) EXPECT_EQ(J1[k][d], J2[k][d]) << kind << " " << k << " " << d;
            ASSERT_EQ(DetermineStackLength(&one), DetermineStackLength(&two));
            const SparseElement* b = &two;
            for (const SparseElement* a = &one; a != nullptr && a->row >= 0; a = a->next, b = b->next) {
                EXPECT_EQ(a->row, b->row);
                EXPECT_EQ(a->column, b->column);
                EXPECT_EQ(a->value, b->value);
            }
        }
}

TEST(MirrorElements, CompletionOfThePattern) {
    {
        SparseList list;
        AddSparseElementToList(&list, 2, 7, 1.5);
        OffBandElements out;
        EXPECT_EQ(SetSparseStackToArrayAndAddMirrorElements(&list, &out), 2);
        EXPECT_EQ(out.count, 2);
        EXPECT_EQ(out.pairs[0], (std::array<int, 2>{2, 7}));
        EXPECT_EQ(out.pairs[1], (std::array<int, 2>{7, 2}));
        EXPECT_EQ(out.values[0], 1.5);
        EXPECT_EQ(out.values[1], 0.0);
    }
    {
        SparseList list;
        AddSparseElementToList(&list, 4, 1, 1.0);
        AddSparseElementToList(&list, 1, 4, 2.0);
        EXPECT_EQ(SetSparseStackToArrayAndAddMirrorElements(&list, nullptr), 2);
    }
    {
        SparseList list;
        OffBandElements out;
        EXPECT_EQ(SetSparseStackToArrayAndAddMirrorElements(&list, &out), 0);
        EXPECT_EQ(out.count, 0);
    }
}

// A larger pattern: the completion is symmetric, in list order, holds every original element with
// its value, and a second cycle of the same size reuses the arrays.
TEST(MirrorElements, SymmetricSortedAndReused) {
    SparseList list;
    std::set<std::pair<int, int>> pattern;
    unsigned seed = 12345;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int r = static_cast<int>((seed >> 8) % 300);
        const int c = static_cast<int>((seed >> 20) % 300);
        AddSparseElementToList(&list, r, c, 1.0);
        pattern.insert({r, c});
    }
    std::set<std::pair<int, int>> completed = pattern;
    for (const auto& p : pattern) completed.insert({p.second, p.first});
    OffBandElements out;
    const int n = SetSparseStackToArrayAndAddMirrorElements(&list, &out);
    ASSERT_EQ(n, static_cast<int>(completed.size()));
    int i = 0;
    for (const auto& p : completed) {
        EXPECT_EQ(out.pairs[i][0], p.first);
        EXPECT_EQ(out.pairs[i][1], p.second);
        EXPECT_EQ(out.values[i] != 0.0, pattern.count(p) == 1) << p.first << " " << p.second;
        ++i;
    }
    const double* values = out.values.data();
    ClearSparseList(&list);
    for (const auto& p : pattern) AddSparseElementToList(&list, p.first, p.second, 2.0);
    EXPECT_EQ(SetSparseStackToArrayAndAddMirrorElements(&list, &out), n);
    EXPECT_EQ(out.values.data(), values);
}

// The completed list and its arrays agree, element by element, with the completion that adds each
// missing mirror in turn: mirrors in one row or several, before the head, already present, of the
// diagonal, among band elements; elements all in one row or all in one column (a contact's), with
// and without the diagonal element among them, and a single one.
TEST(MirrorElements, ListAndArraysAsEachMirrorAddedInTurn) {
    using Positions = std::vector<std::pair<int, int>>;
    const std::vector<Positions> cases = {
        {{0, 2}, {0, 3}, {0, 7}},                  // a left contact's row
        {{9, 3}, {9, 4}, {9, 7}},                  // a right contact's row: the mirrors go before it
        {{0, 5}, {0, 8}, {9, 1}, {9, 5}},          // both
        {{2, 0}, {4, 1}, {4, 6}, {6, 4}, {7, 7}},  // a mirror before the head, one present, the diagonal
        {{1, 0}, {1, 1}, {1, 2}, {3, 8}, {8, 2}},  // band elements and mirrors out of order
        {{2, 9}, {4, 9}, {6, 9}},                  // a right contact's column
        {{3, 5}, {5, 5}, {7, 5}, {8, 5}},          // one column through the diagonal
        {{4, 1}, {4, 3}, {4, 4}, {4, 5}, {4, 8}},  // one row through the band
        {{0, 1}, {1, 1}, {2, 1}},                  // one column, all on the band
        {{6, 6}},                                  // the diagonal alone
        {{2, 5}},                                  // one element
    };
    for (const Positions& c : cases) {
        SparseList list, reference;
        double v = 1.0;
        for (const auto& p : c) {
            AddSparseElementToList(&list, p.first, p.second, v);
            AddSparseElementToList(&reference, p.first, p.second, v);
            v += 1.0;
        }
        Positions present;
        for (const SparseElement* e = &reference; e != nullptr && e->row >= 0; e = e->next)
            present.emplace_back(e->row, e->column);
        for (const auto& p : present) {
            bool found = false;
            for (const auto& q : present) found = found || (q.first == p.second && q.second == p.first);
            if (!found) AddSparseElementToList(&reference, p.second, p.first, 0.0);
        }
        OffBandElements out;
        const int m = SetSparseStackToArrayAndAddMirrorElements(&list, &out);
        ASSERT_EQ(m, DetermineStackLength(&reference));
        ASSERT_EQ(out.count, m);
        const SparseElement* e = &list;
        const SparseElement* r = &reference;
        for (int i = 0; i < m; ++i, e = e->next, r = r->next) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->row, r->row);
            EXPECT_EQ(e->column, r->column);
            EXPECT_EQ(e->value, r->value);
            EXPECT_EQ(out.pairs[i], (std::array<int, 2>{r->row, r->column}));
            EXPECT_EQ(out.values[i], r->value);
            if (i > 0) {
                EXPECT_EQ(e->previous->next, e);
            }
        }
        EXPECT_EQ(e, nullptr);
    }
}

// Scaling, transfer and mirror completion on arrays leave the same Jacobian, the same list and the
// same arrays as the routines in turn: contact rows at either end, band elements at the head and
// everywhere, nothing left off the bands, a far column, with and without the row
// weights at hand, any kind; the same lists and arrays used again for each case, growing and shrinking.
TEST(MirrorElements, CompletedOnArraysAsByTheListRoutines) {
    TwoLayers t;
    using Positions = std::vector<std::array<int, 2>>;
    const std::vector<Positions> cases = {
        {{0, 0}, {0, 1}, {0, 3}, {0, 5}, {0, 8}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {5, 4}, {5, 5}, {8, 7}, {8, 8}},
        {{1, 9}, {8, 7}, {8, 8}, {9, 2}, {9, 3}, {9, 6}, {9, 8}, {9, 9}},
        {{0, 0}, {0, 1}, {1, 1}, {4, 5}},
        {{2, 7}, {3, 3}, {7, 2}, {7, 8}},
        {{0, 4}, {1, 6}, {3, 9}, {6, 0}, {8, 2}},
        {{9, 0}},
        {{2, 9000}, {3, 3}, {5, 1}},
        // Everything off the bands in one row or one column, with mirrors before and after it.
        {{4, 3}, {5, 0}, {5, 2}, {5, 5}, {5, 8}, {5, 9}, {6, 6}},
        {{0, 4}, {2, 4}, {4, 4}, {4, 5}, {7, 4}, {9, 4}},
        {{8, 1}, {8, 3}, {8, 5}, {9, 9}},
        {{0, 9}, {3, 9}, {6, 9}},
        {{3, 7}},
    };
    std::vector<double> weights(10);
    for (int k = 0; k < 10; ++k) weights[k] = 0.3 + 0.07 * k;
    SparseList one, two;
    OffBandElements a, b;
    for (const bool weighted : {false, true})
        for (const int kind : {-1, 1, 0})
            for (const auto& c : cases) {
                ClearSparseList(&one);
                ClearSparseList(&two);
                double v = 1.0;
                for (const auto& p : c) {
                    AddSparseElementToList(&one, p[0], p[1], v);
                    AddSparseElementToList(&two, p[0], p[1], v);
                    v *= -1.7;
                }
                const double* w = weighted ? weights.data() : nullptr;
                trimatrix J1(10), J2(10);
                for (int k = 0; k < 10; ++k) J1[k] = J2[k] = {0.1 * k, 1.0 + k, -0.2 * k};
                const int m1 = ScaleTransferAndCompleteSparseElements(*t.cv, kind, J1, &one, &a, w);
                ScaleAndTransferSparseElements(*t.cv, kind, J2, &two, w);
                const int m2 = SetSparseStackToArrayAndAddMirrorElements(&two, &b);
                for (int k = 0; k < 10; ++k)
                    for (int d = 0; d < 3; ++d) EXPECT_EQ(J1[k][d], J2[k][d]) << kind << " " << k << " " << d;
                ASSERT_EQ(m1, m2);
                ASSERT_EQ(a.count, b.count);
                for (int i = 0; i < b.count; ++i) {
                    EXPECT_EQ(a.pairs[i], b.pairs[i]) << i;
                    EXPECT_EQ(a.values[i], b.values[i]) << i;
                }
                const SparseElement* e = &two;
                const SparseElement* before = nullptr;
                for (const SparseElement* f = &one; f != nullptr || e != nullptr; f = f->next, e = e->next) {
                    ASSERT_NE(f, nullptr);
                    ASSERT_NE(e, nullptr);
                    EXPECT_EQ(f->row, e->row);
                    EXPECT_EQ(f->column, e->column);
                    EXPECT_EQ(f->value, e->value);
                    EXPECT_EQ(f->previous, before);
                    before = f;
                }
                // A count-only call agrees too.
                ClearSparseList(&one);
                v = 1.0;
                for (const auto& p : c) {
                    AddSparseElementToList(&one, p[0], p[1], v);
                    v *= -1.7;
                }
                EXPECT_EQ(ScaleTransferAndCompleteSparseElements(*t.cv, kind, J1, &one, nullptr, w), m2);
                EXPECT_EQ(DetermineStackLength(&one), DetermineStackLength(&two));
            }
}

TEST(UpdateAllTunneling, MISModeChangesNothing) {
    TwoLayers t;
    AddSparseElementToList(&t.cv->sparse_n, 2, 7, 1.0);
    trimatrix J(10);
    J[3] = {1.0, 2.0, 3.0};
    const int saved = MIS_mode;
    MIS_mode = 1;
    EXPECT_EQ(UpdateAllTunneling(*t.cv, CARRIER_ELECTRONS, J), 0);
    MIS_mode = saved;
    EXPECT_EQ(J[3][1], 2.0);
    EXPECT_EQ(t.cv->sparse_n.row, 2);
    EXPECT_EQ(DetermineStackLength(&t.cv->sparse_n), 1);
}

}  // namespace
