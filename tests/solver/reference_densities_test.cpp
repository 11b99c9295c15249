// The reference densities an, ap of the carrier variables in the three styles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/workpoint.h"
#include "solver/reference_densities.h"

namespace {

// Checks Set_an_And_ap against closed-form offsets for the traditional and new styles, and against
// node values for the ad hoc style. Each test builds a State, a six-node calculation set with
// known quasi-Fermi levels, calls the function on it and compares an, ap and, for the ad hoc
// style, u and v. The cases also depend on the globals wp and parameterset1, so a test that
// switches them away from their usual setting puts them back at its end.
struct State {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    std::unique_ptr<GenerationParameters> gen = std::make_unique<GenerationParameters>();
    State(int style, double V_kT) {
        // Must come before the copy below, which takes its convergence settings from the defaults
        // filled in here.
        SetDefaultValues();
        calc->convParas = DefaultParameters.convergence;
        calc->convParas.uv_style = style;
        // With these values the two traditional exponents differ, 0.2 V and -0.6 V in kT units, so
        // swapping alpha, beta or the carriers shows up.
        calc->convParas.uv_alpha = 0.8;
        calc->convParas.uv_beta = 0.25;
        calc->convParas.uv_gamma = 2.0;
        // cv only borrows calc and gen; State owns all three, so the pointers hold for as long as
        // the State lives.
        cv->calcParas = calc.get();
        cv->gp = gen.get();
        cv->Va_kT = V_kT;
        cv->exp_Va = std::exp(V_kT);
        cv->mesh.N = 6;
        for (int i = 0; i < 6; ++i) {
            // Every node gets its own levels, so an offset reveals the node it came from: node 1
            // gives an = e^0.3 = 1.35 and ap = e^0.1 = 1.11.
            cv->EFn[i] = 0.3 * i;
            cv->EFp[i] = -0.1 * i;
        }
    }
};

struct StyleCase {
    const char* name;
    int style;
    double volts;
};

std::ostream& operator<<(std::ostream& os, const StyleCase& c) { return os << c.name; }

class Styles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(Styles, OffsetsAtTheVoltage) {
    const StyleCase& c = GetParam();
    const double V = c.volts / 0.0259;
    State s(c.style, V);
    // No expected offset is negative, so a value left unwritten fails the comparison.
    s.cv->an = s.cv->ap = -1.0;
    Set_an_And_ap(*s.cv, s.cv->an, s.cv->ap);
    const double g = 2.0, a = 0.8, b = 0.25;
    if (c.style == UV_NEW_STYLE) {
        EXPECT_DOUBLE_EQ(s.cv->an, g / (1.0 + std::exp(-V)));
        EXPECT_DOUBLE_EQ(s.cv->ap, g / (1.0 + std::exp(V)));
    } else {
        // At 0.5 V, V is 19.3 kT, giving an = 2 e^3.86, about 95, and ap = 2 e^-11.6, about
        // 1.9e-5. Style 5 takes this branch too.
        EXPECT_DOUBLE_EQ(s.cv->an, g * std::exp(a * b * V));
        EXPECT_DOUBLE_EQ(s.cv->ap, g * std::exp(-a * (1.0 - b) * V));
    }
    if (c.volts == 0.0) {
        const double expected = c.style == UV_NEW_STYLE ? g / 2.0 : g;
        EXPECT_DOUBLE_EQ(s.cv->an, expected);
        EXPECT_DOUBLE_EQ(s.cv->ap, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Styles,
                         ::testing::Values(StyleCase{"TraditionalAt0V", UV_TRADITIONAL, 0.0},
                                           StyleCase{"TraditionalAt05V", UV_TRADITIONAL, 0.5},
                                           StyleCase{"NewStyleAt0V", UV_NEW_STYLE, 0.0},
                                           StyleCase{"NewStyleAt05V", UV_NEW_STYLE, 0.5},
                                           StyleCase{"UnknownStyleIsTraditionalAt05V", 5, 0.5}),
                         [](const ::testing::TestParamInfo<StyleCase>& info) { return info.param.name; });

TEST(AdHocStyle, DarkAtZeroVoltsGivesOneAndLeavesUV) {
    State s(UV_AD_HOC, 0.0);
    wp.dark = 1;
    // A marker value: it survives only if this path leaves u alone.
    s.cv->u[2] = 7.0;
    Set_an_And_ap(*s.cv, s.cv->an, s.cv->ap);
    EXPECT_EQ(s.cv->an, 1.0);
    EXPECT_EQ(s.cv->ap, 1.0);
    EXPECT_EQ(s.cv->u[2], 7.0);
}

// At 0.5 V, and at 0 V under light, the offsets come from the node of the largest |R - G|; u and
// v vanish there and the densities are kept everywhere.
TEST(AdHocStyle, NodeOfLargestNetRecombination) {
    for (double volts : {0.5, 0.0}) {
        SCOPED_TRACE(volts);
        State s(UV_AD_HOC, volts / 0.0259);
        wp.dark = 0;
        // R equals G at every node first, so only the two nodes changed below have a net rate.
        for (int i = 0; i < 6; ++i) {
            s.cv->dc_total.rec[i] = 1.0;
            s.gen->G[i] = 1.0;
        }
        s.cv->dc_total.rec[1] = 4.0;  // |R - G| = 3 at nodes 1 and 4: the lower one wins
        s.gen->G[4] = -2.0;
        Set_an_And_ap(*s.cv, s.cv->an, s.cv->ap);
        EXPECT_DOUBLE_EQ(s.cv->an, std::exp(s.cv->EFn[1]));
        EXPECT_DOUBLE_EQ(s.cv->ap, std::exp(-s.cv->EFp[1]));
        EXPECT_EQ(s.cv->u[1], 0.0);
        EXPECT_EQ(s.cv->v[1], 0.0);
        for (int i = 0; i < 6; ++i) {
            // u holds e^EFn less the offset, so adding an back must restore the density; the
            // tolerance covers the rounding of that subtraction.
            EXPECT_NEAR(s.cv->u[i] + s.cv->an, std::exp(s.cv->EFn[i]), 1e-14) << i;
            EXPECT_NEAR(s.cv->v[i] + s.cv->ap, std::exp(-s.cv->EFp[i]), 1e-14) << i;
        }
        // No net recombination anywhere: node 0.
        for (int i = 0; i < 6; ++i) s.cv->dc_total.rec[i] = s.gen->G[i] = 0.0;
        // The second call on the same state must choose afresh: node 0 gives e^0 = 1, whereas
        // keeping node 1 would give 1.35.
        Set_an_And_ap(*s.cv, s.cv->an, s.cv->ap);
        EXPECT_DOUBLE_EQ(s.cv->an, std::exp(s.cv->EFn[0]));
    }
    // wp is global and outlives this test, so the dark setting is restored for those that follow.
    wp.dark = 1;
}

// The style is the calculation set's, not the input set's: the offsets and u, v stay in step.
TEST(AdHocStyle, StyleComesFromTheCalculationSet) {
    State s(UV_NEW_STYLE, 0.0);
    const int kept = parameterset1.convParas.uv_style;
    parameterset1.convParas.uv_style = UV_TRADITIONAL;
    Set_an_And_ap(*s.cv, s.cv->an, s.cv->ap);
    // A non-fatal check, so the restore below still runs when it fails.
    EXPECT_DOUBLE_EQ(s.cv->an, 1.0);  // new style: gamma 2 / 2; traditional would give 2
    parameterset1.convParas.uv_style = kept;
}

}  // namespace
