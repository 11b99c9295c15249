// The reset of the tunnelling results of a state and the refresh of its recombination terms.
#include <gtest/gtest.h>

#include <memory>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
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

}  // namespace
