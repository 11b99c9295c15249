// Zeroing, adding and scaling the bulk and interface term records over the nodes, interfaces
// and intervals in use.
#include <gtest/gtest.h>

#include <memory>

#include "model/dc_terms.h"

namespace {

// Every entry of every member different: value = base + 1000 x member + index.
void Fill(DCTerms& t, double base) {
    // m is the member's position in the list below, and the tests rely on that order: rho starts
    // at base, rec at base + 4000, drec_dv at base + 7000. The values stay distinct between
    // members only while MAX_NUM_MESHPOINTS is at most 1000.
    int m = 0;
    for (auto* a : {&t.rho, &t.drho_dpsi, &t.drho_du, &t.drho_dv, &t.rec, &t.drec_dpsi, &t.drec_du, &t.drec_dv}) {
        for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) (*a)[i] = base + 1000.0 * m + i;
        ++m;
    }
}

// Same order as in Fill. The pointers refer into t, so t must outlive the result, and they show
// its current values, not those at the time of the call.
std::vector<const std::array<double, MAX_NUM_MESHPOINTS>*> Members(const DCTerms& t) {
    return {&t.rho, &t.drho_dpsi, &t.drho_du, &t.drho_dv, &t.rec, &t.drec_dpsi, &t.drec_du, &t.drec_dv};
}

TEST(DCTermsOps, InPlaceAddDoublesTheNodesInUseOnly) {
    auto t = std::make_unique<DCTerms>();
    Fill(*t, 1.0);
    const auto before = std::make_unique<DCTerms>(*t);
    // One record serves as both operands and as the result, so the sum has to read an entry before
    // overwriting it. The copy taken above keeps the old values for comparison.
    tel_dc_termen_op(*t, *t, *t, 10);
    const auto now = Members(*t);
    const auto old = Members(*before);
    // Two nodes past the count are included to catch an overrun: rho[9] goes from 10 to 20, while
    // rho[10] stays 11.
    for (std::size_t m = 0; m < now.size(); ++m)
        for (int i = 0; i < 12; ++i) EXPECT_EQ((*now[m])[i], (i < 10 ? 2.0 : 1.0) * (*old[m])[i]) << m << " " << i;
}

TEST(DCTermsOps, AddIntoAThirdRecord) {
    auto a = std::make_unique<DCTerms>();
    auto b = std::make_unique<DCTerms>();
    auto s = std::make_unique<DCTerms>();
    Fill(*a, 1.0);
    Fill(*b, 0.5);
    tel_dc_termen_op(*a, *b, *s, MAX_NUM_MESHPOINTS);
    // 1000 from the first record plus 999.5 from the second gives 1999.5.
    EXPECT_EQ(s->rho[999], 2.0 * 999 + 1.5);
    EXPECT_EQ(s->drec_dv[3], 2.0 * (7000 + 3) + 1.5);
}

TEST(DCTermsOps, ScaleByZeroClearsAndZeroNodesChangeNothing) {
    auto t = std::make_unique<DCTerms>();
    Fill(*t, 1.0);
    maal_dc_termen(0.0, *t, *t, 0);
    EXPECT_EQ(t->rho[0], 1.0);
    maal_dc_termen(0.0, *t, *t, 5);
    for (const auto* a : Members(*t)) {
        EXPECT_EQ((*a)[4], 0.0);
        EXPECT_NE((*a)[5], 0.0);
    }
    auto d = std::make_unique<DCTerms>();
    maal_dc_termen(-2.0, *t, *d, 8);
    // drec_du is member 6, and node 6 lies past the five nodes cleared above, so it still holds
    // 6007 and scales to -12014.
    EXPECT_EQ(d->drec_du[6], -2.0 * (6000 + 6 + 1.0));
    // make_unique value-initialises the target, so node 8, the first one past the count, still
    // reads 0.
    EXPECT_EQ(d->drec_du[8], 0.0);
}

TEST(DCTermsOps, InitialisationAndNulbijdrage) {
    auto t = std::make_unique<DCTerms>();
    Fill(*t, 1.0);
    nulbijdrage(*t, 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(t->rho[i], 0.0);
        EXPECT_EQ(t->drho_dpsi[i], 0.0);
        EXPECT_EQ(t->rec[i], 0.0);
        EXPECT_EQ(t->drec_dpsi[i], 0.0);
        EXPECT_EQ(t->drec_du[i], 0.0);
        EXPECT_EQ(t->drec_dv[i], 0.0);
        // nulbijdrage leaves the du and dv derivatives of rho alone; they keep their filled values
        // from members 2 and 3.
        EXPECT_EQ(t->drho_du[i], 2001.0 + i);
        EXPECT_EQ(t->drho_dv[i], 3001.0 + i);
    }
    EXPECT_EQ(t->rho[20], 21.0);
    rec_dc_initialisatie(*t, 2000);  // beyond the capacity: all nodes
    for (const auto* a : Members(*t)) EXPECT_EQ((*a)[999], 0.0);
}

TEST(InterfaceDCTermsOps, IndexRangesFollowLayersAndNodes) {
    auto t = std::make_unique<InterfaceDCTerms>();
    t->rho_if.fill(1.0);
    t->dUp_right_du_right.fill(1.0);
    t->jn_trap_tunnel.fill(1.0);
    t->jp_trap_tunnel.fill(1.0);

    // One layer: no interface is touched, the intervals are.
    ifr_dc_initialisatie(*t, 1, 5);
    // n layers have n - 1 interfaces and n nodes have n - 1 intervals, so this call covers no
    // interface and intervals 0 to 3.
    EXPECT_EQ(t->rho_if[0], 1.0);
    EXPECT_EQ(t->jn_trap_tunnel[3], 0.0);
    EXPECT_EQ(t->jp_trap_tunnel[4], 1.0);

    // Three layers on 6 nodes: interfaces 0, 1 and intervals 0 .. 4.
    tel_ifrdcbijdragen_op(*t, *t, *t, 3, 6);
    EXPECT_EQ(t->rho_if[1], 2.0);
    EXPECT_EQ(t->rho_if[2], 1.0);
    EXPECT_EQ(t->dUp_right_du_right[1], 2.0);
    EXPECT_EQ(t->jp_trap_tunnel[4], 2.0);
    EXPECT_EQ(t->jp_trap_tunnel[5], 1.0);

    // The full layer count reaches the whole interface array, including entries the addition above
    // did not touch.
    maal_ifrdcbijdrage(0.0, *t, *t, MAX_NUM_LAYERS, 1);
    for (int k = 0; k < MAX_NUM_INTERFACES; ++k) EXPECT_EQ(t->rho_if[k], 0.0);
    EXPECT_EQ(t->jp_trap_tunnel[4], 2.0);  // one node, no interval
}

}  // namespace
