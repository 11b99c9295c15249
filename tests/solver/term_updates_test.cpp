// The reset of the tunnelling results of a state and the refresh of its recombination terms.
#include <gtest/gtest.h>

#include <memory>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "solver/solver_state.h"
#include "solver/term_updates.h"

namespace {

struct Tunnelled {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    Tunnelled() {
        calc->numberoflayers = 2;
        cv->calcParas = calc.get();
        cv->mesh.N = 10;
        for (auto* a : {&cv->Jn_tunnel, &cv->Jp_tunnel, &cv->J_b2b_n, &cv->J_b2b_p}) a->fill(1.0);
        for (auto* a : {&cv->b2b_n_electrons, &cv->b2b_n_holes, &cv->b2b_p_electrons, &cv->b2b_p_holes}) a->fill(1.0);
        for (auto* a : {&cv->Jn_tunnel_left, &cv->Jn_tunnel_right, &cv->Jp_tunnel_left, &cv->Jp_tunnel_right})
            a->fill(1.0);
        cv->Jn_tunnel_contact.fill(1.0);
        cv->Jp_tunnel_contact.fill(1.0);
        cv->sparse_n.row = cv->sparse_n.column = 3;
        cv->sparse_p.row = cv->sparse_p.column = 4;
    }
};

TEST(InitialiseTunnelCurrent, ElectronsOnlyLeaveTheHolesAlone) {
    Tunnelled t;
    CalculationVariables& cv = *t.cv;
    InitialiseTunnelCurrent(cv, CARRIER_ELECTRONS);
    EXPECT_EQ(cv.Jn_tunnel[9], 0.0);
    EXPECT_EQ(cv.Jn_tunnel[10], 1.0);  // beyond the nodes
    EXPECT_EQ(cv.Jn_tunnel_left[1], 0.0);
    EXPECT_EQ(cv.Jn_tunnel_left[2], 1.0);  // beyond the layers
    EXPECT_EQ(cv.Jn_tunnel_contact[1], 0.0);
    EXPECT_EQ(cv.sparse_n.row, -1);
    EXPECT_EQ(cv.Jp_tunnel[0], 1.0);
    EXPECT_EQ(cv.Jp_tunnel_right[0], 1.0);
    EXPECT_EQ(cv.Jp_tunnel_contact[0], 1.0);
    EXPECT_EQ(cv.sparse_p.row, 4);
    // Band-to-band results always.
    EXPECT_EQ(cv.J_b2b_p[9], 0.0);
    EXPECT_EQ(cv.b2b_p_holes[9], 0.0);
    EXPECT_EQ(cv.b2b_p_holes[10], 1.0);
}

TEST(InitialiseTunnelCurrent, BothCarriers) {
    Tunnelled t;
    CalculationVariables& cv = *t.cv;
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    EXPECT_EQ(cv.sparse_n.row, -1);
    EXPECT_EQ(cv.sparse_p.row, -1);
    EXPECT_EQ(cv.Jp_tunnel[3], 0.0);
    EXPECT_EQ(cv.Jn_tunnel_right[0], 0.0);
    InitialiseTunnelCurrent(cv, CARRIER_HOLES);  // nothing left to clear; the electrons untouched
    EXPECT_EQ(cv.Jn_tunnel[10], 1.0);
}

// The reset fills only entries that may hold something: those beyond the nodes of its last
// reset (a mesh that grew) and those a writer wrote since (a copy from a state holding results, the
// tunnelling terms). Between states that both hold zeros a copy leaves the results alone.
TEST(InitialiseTunnelCurrent, AResetSeesEveryWriteSinceTheLast) {
    Tunnelled t;
    CalculationVariables& cv = *t.cv;
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    EXPECT_EQ(cv.tunnelZeroEntries, 10);
    EXPECT_EQ(cv.b2b_n_holes[10], 1.0);  // beyond the nodes

    cv.mesh.N = 14;  // a refined mesh: entries 10..13 hold what they held
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    for (auto* a : {&cv.Jn_tunnel_end, &cv.Jp_tunnel_end, &cv.b2b_n_electrons, &cv.b2b_p_holes})
        for (int i = 0; i < 14; ++i) EXPECT_EQ((*a)[i], 0.0) << i;
    EXPECT_EQ(cv.Jp_tunnel[13], 0.0);
    EXPECT_EQ(cv.J_b2b_n[12], 0.0);
    EXPECT_EQ(cv.tunnelZeroEntries, 14);
    cv.mesh.N = 10;  // a coarser mesh keeps what is known beyond it
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    EXPECT_EQ(cv.tunnelZeroEntries, 14);

    // A reset of one carrier does not vouch for the other's arrays.
    Tunnelled other;
    InitialiseTunnelCurrent(*other.cv, CARRIER_ELECTRONS);
    EXPECT_EQ(other.cv->tunnelZeroEntries, 0);
    EXPECT_EQ(other.cv->Jp_tunnel[0], 1.0);

    // A copy from a state holding results: the next reset clears them.
    other.cv->mesh.N = 10;
    CopyCalculationVariables(&cv, other.cv.get());
    EXPECT_EQ(cv.Jp_tunnel[3], 1.0);
    EXPECT_EQ(cv.tunnelZeroEntries, 0);
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    for (auto* a : {&cv.Jp_tunnel, &cv.J_b2b_p}) EXPECT_EQ((*a)[9], 0.0);
    for (auto* a : {&cv.Jp_tunnel_end, &cv.b2b_p_electrons}) EXPECT_EQ((*a)[9], 0.0);

    // Between two reset states a copy leaves both as they are.
    InitialiseTunnelCurrent(*other.cv, CARRIER_BOTH);
    CopyCalculationVariables(&cv, other.cv.get());
    EXPECT_EQ(cv.tunnelZeroEntries, 10);
    EXPECT_EQ(cv.Jn_tunnel[9], 0.0);
}

}  // namespace
