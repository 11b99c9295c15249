// Small-signal currents against the capacitance of an insulator and the steady currents.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "ac/ac_state.h"
#include "ac/small_signal_extraction.h"
#include "model/diagnostics.h"
#include "model/error_log.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "solver/current_extraction.h"
#include "tests/results/hand_state.h"
#include "ui/analysis.h"

using handstate::Build;
using handstate::HandState;
using handstate::kTq;

namespace {

// Sets up and restores the global state that these tests share with the extraction. A test fills
// the response arrays, amplitude, omega_us and the switches node by node or by value, calls
// extract_small_signal_ac_currents, then reads the currents from other globals, and the plotted
// profiles only after CompleteACPlots. The tests rely on SetUp to clear the responses that an
// earlier one left behind.
class SmallSignal : public ::testing::Test {
protected:
    // With the responses and the excitation at zero, a test sets just the source it examines, and
    // a current that appears can be traced to it.
    void SetUp() override {
        SuppressDisplayUpdating = 1;
        for (ACNodeArray* a : {&del_Psi_re, &del_Psi_im, &del_u_re, &del_u_im, &del_v_re, &del_v_im}) a->fill(0.0);
        amplitude = 0.0;
        omega_us = 0.0;
        VersieJac = 0;
        teken_Jn = teken_Jp = teken_Jdisplacement = 1;
    }
    // teken_Jn is the one sign that a test flips, so it alone is put back. The amplitude returns
    // to 1, not to the 0 of SetUp.
    void TearDown() override {
        SuppressDisplayUpdating = 0;
        VersieJac = 0;
        teken_Jn = 1;
        amplitude = 1.0;
    }
};

TEST_F(SmallSignal, InsulatorGivesTheGeometricCapacitance) {
    // One insulator layer, eps 10, 1 um; no carriers.
    HandState s = Build({{1e-6, 51}});
    s.Finish();
    omega_us = 2.0 * std::numbers::pi * 1e5;
    for (int i = 0; i < 51; ++i) del_Psi_re[i] = s.cv->mesh.x[i];  // rises by 1 kT/q over the layer
    ASSERT_EQ(0, extract_small_signal_ac_currents(s.cv.get(), 0));
    // In A/m2: 6.2832e5 * 8.854e-11 * 0.0259 / 1e-6 = 1.44085. A real potential response gives a
    // purely imaginary displacement current, hence the zero real part below.
    const double expected = -omega_us * 8.854e-12 * 10.0 * kTq / 1e-6;
    EXPECT_NEAR(-1.44085, expected, 1e-5);
    for (int i = 0; i < 51; ++i) {
        EXPECT_NEAR(expected, J_displ_im[i], 1e-9 * std::fabs(expected)) << i;
        EXPECT_NEAR(0.0, J_displ_re[i], 1e-20) << i;
        EXPECT_EQ(0.0, del_jn_re[i]);
        EXPECT_EQ(0.0, del_jp_im[i]);
    }
    double median = 0.0;
    ui::Median(del_j_tot_im.data(), 51, median);
    // Undoes the product above: 1.44085 / (6.2832e5 * 0.0259) = 8.854e-5 F/m2, which the factor
    // 1e5 turns into 8.854 nF/cm2.
    const double C = -median / (omega_us * 1.0 * kTq);  // F/m2, excitation 1 kT/q
    EXPECT_NEAR(8.854, 1e5 * C, 8.854e-9);              // nF/cm2
    CompleteACPlots();
    // A negative imaginary current with no real part lies at -90 degrees. The plotted amplitude is
    // in mA/cm2, a tenth of the value in A/m2.
    EXPECT_NEAR(-90.0, ACplots.jdispl_phase[10], 1e-9);
    EXPECT_NEAR(0.1 * std::fabs(expected), ACplots.jdispl_amplitude[10], 1e-9);
}

// The uniform electron density leaves drift alone within a layer, while the holes rise with x and
// so add a diffusion part.
HandState Drift() {
    HandState s = Build({{1e-6, 21}, {1e-6, 11, 2.8e25, 1.04e25, 4.0, 1.12, 10.0, 0.02}});
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        s.cv->psi[i] = -1.0 * s.cv->mesh.x[i];
        s.SetElectrons(i, 1e20);
        s.SetHoles(i, 1e19 * (1.0 + s.cv->mesh.x[i]));
    }
    s.Finish();
    return s;
}

TEST_F(SmallSignal, ExcitationAloneGivesTheSteadyElectronCurrent) {
    HandState s = Drift();
    amplitude = 1.0;
    omega_us = 1e6;
    ASSERT_EQ(0, extract_small_signal_ac_currents(s.cv.get(), 1));
    CompleteACPlots();
    // The fixture does not restore calculation_of_current, so the test saves it and puts it back
    // itself.
    const int saved = calculation_of_current;
    calculation_of_current = 1;
    extraheer_stroom(s.cv.get(), -2);
    calculation_of_current = saved;
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        // The factor 10 takes the steady j_n from mA/cm2 to the A/m2 of the small-signal currents;
        // the amplitude of 1 adds no further factor.
        EXPECT_NEAR(10.0 * j_n[i], del_jn_re[i], 1e-9 * std::fabs(10.0 * j_n[i])) << i;
        EXPECT_EQ(0.0, del_jn_im[i]);
        EXPECT_EQ(0.0, del_jp_re[i]);
        EXPECT_EQ(0.0, J_displ_re[i]);
        EXPECT_EQ(0.0, J_displ_im[i]);
        EXPECT_EQ(del_jn_re[i], del_j_tot_re[i]);
        EXPECT_EQ(1.0, ACplots.Fn_amplitude[i]);
        EXPECT_EQ(0.0, ACplots.Fp_phase[i]);  // zero amplitude: phase 0
    }
}

TEST_F(SmallSignal, UniformPotentialResponseScalesTheSteadyCurrents) {
    HandState s = Drift();
    // With u and v unchanged, a uniform shift of 0.25 kT/q changes n by +25% and p by -25% to
    // first order, and the currents with them. Having no gradient, it drives no displacement
    // current.
    for (int i = 0; i < s.cv->mesh.N; ++i) del_Psi_re[i] = 0.25;
    omega_us = 1e6;
    extract_small_signal_ac_currents(s.cv.get(), 0);
    const int saved = calculation_of_current;
    calculation_of_current = 1;
    extraheer_stroom(s.cv.get(), -2);
    calculation_of_current = saved;
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        EXPECT_NEAR(0.25 * 10.0 * j_n[i], del_jn_re[i], 1e-9 * std::fabs(j_n[i])) << i;
        EXPECT_NEAR(-0.25 * 10.0 * j_p[i], del_jp_re[i], 1e-9 * std::fabs(j_p[i])) << i;
        EXPECT_EQ(0.0, J_displ_im[i]);
    }
}

TEST_F(SmallSignal, SwitchesActOnTheImaginaryTotalOnly) {
    HandState s = Drift();
    omega_us = 1e5;
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        del_u_im[i] = 0.01 * i;
        del_Psi_re[i] = 0.1 * std::sin(0.3 * i);
    }
    extract_small_signal_ac_currents(s.cv.get(), 0);
    // Copies, because the second extraction overwrites the globals.
    const ACNodeArray re = del_j_tot_re, im = del_j_tot_im;
    CompleteACPlots();
    const NodeArray amp = ACplots.j_amplitude, phase = ACplots.j_phase;
    teken_Jn = -1;
    extract_small_signal_ac_currents(s.cv.get(), 0);
    CompleteACPlots();
    bool changed = false;
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        EXPECT_EQ(re[i], del_j_tot_re[i]);
        EXPECT_EQ(amp[i], ACplots.j_amplitude[i]);
        EXPECT_EQ(phase[i], ACplots.j_phase[i]);
        // The electron part enters with the opposite sign, so the total moves by twice that part:
        // 3 + 1 becomes 3 - 1.
        EXPECT_DOUBLE_EQ(im[i] - 2.0 * del_jn_im[i], del_j_tot_im[i]);
        changed = changed || im[i] != del_j_tot_im[i];
    }
    // Without a nonzero del_jn_im somewhere, the comparisons above would hold even if the switch
    // did nothing.
    EXPECT_TRUE(changed);
}

// The profiles are formed when first read; a solve on a smaller mesh before that read leaves the
// earlier solve's nodes beyond its own as the earlier solve would have formed them.
TEST_F(SmallSignal, ProfilesFormedWhenReadAreThoseFormedAtOnce) {
    HandState large = Drift();
    HandState small = Build({{1e-6, 9}, {1e-6, 5, 2.8e25, 1.04e25, 4.0, 1.12, 10.0, 0.02}});
    for (int i = 0; i < small.cv->mesh.N; ++i) {
        small.SetElectrons(i, 1e20);
        small.SetHoles(i, 1e19);
    }
    small.Finish();
    ASSERT_LT(small.cv->mesh.N, large.cv->mesh.N);
    amplitude = 0.5;
    omega_us = 1e5;
    for (int i = 0; i < large.cv->mesh.N; ++i) {
        del_Psi_re[i] = 0.1 * std::sin(0.3 * i);
        del_Psi_im[i] = -0.02 * i;
        del_u_im[i] = 0.01 * i;
        del_v_re[i] = 0.03 * std::cos(0.2 * i);
    }
    const auto profiles = [] {
        // The order matters: the checks below pick jn_phase as [0] and j_amplitude as [1].
        return std::array<NodeArray, 8>{ACplots.jn_phase, ACplots.j_amplitude, ACplots.Fn_amplitude,
                                        ACplots.psi_phase, ACplots.n_amplitude, ACplots.p_phase,
                                        ACplots.rho_total_amplitude, ACplots.rho_total_phase};
    };
    ASSERT_EQ(0, extract_small_signal_ac_currents(large.cv.get(), 0));
    CompleteACPlots();
    const auto atOnce = profiles();
    // The amplitude of the total current is that of the sum of its parts.
    for (int i = 0; i < large.cv->mesh.N; ++i) {
        const double re = del_j_tot_re[i], im = J_displ_im[i] + del_jp_im[i] + del_jn_im[i];
        EXPECT_NEAR(0.1 * std::hypot(re, im), atOnce[1][i], 1e-12 * std::hypot(re, im)) << i;
    }

    // No profile is read between these two solves, so the single CompleteACPlots that follows has
    // to account for both meshes.
    ASSERT_EQ(0, extract_small_signal_ac_currents(large.cv.get(), 0));
    ASSERT_EQ(0, extract_small_signal_ac_currents(small.cv.get(), 0));
    CompleteACPlots();
    const auto later = profiles();
    for (std::size_t k = 0; k < atOnce.size(); ++k)
        for (int i = small.cv->mesh.N; i < large.cv->mesh.N; ++i) EXPECT_EQ(atOnce[k][i], later[k][i]) << k << " " << i;
    // Read twice, formed once.
    CompleteACPlots();
    EXPECT_EQ(later[0][0], ACplots.jn_phase[0]);
    EXPECT_EQ(later[1][1], ACplots.j_amplitude[1]);
}

TEST_F(SmallSignal, AnotherJacobianFormIsRefusedWithoutResults) {
    HandState s = Drift();
    // A marker value: finding it intact after the call shows that the refusal came before this
    // array was written.
    del_jn_re.fill(7.0);
    VersieJac = 1;
    const int mode = ErrorMessageMode;
    ErrorMessageMode = 0;
    EXPECT_EQ(-1, extract_small_signal_ac_currents(s.cv.get(), 0));
    ErrorMessageMode = mode;
    EXPECT_EQ(7.0, del_jn_re[3]);
}

}  // namespace
