// Reading a problem value by its batch codes: what the batch setter writes is what is read back,
// in the setter's own unit, and the on/off choices are told apart.
#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "control/batch_setter.h"
#include "fitting/problem_values.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/profile.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

using Codes = std::array<int, 4>;

Profile Graded(int law, int dependence) {
    Profile p;
    p.law = law;
    p.dependence = dependence;
    p.pureA = 1.0;
    p.pureB = 2.0;
    p.par3 = 3.0;
    p.par4 = 4.0;
    p.left = 5.0;
    p.right = 6.0;
    p.par5 = 7.0;
    return p;
}

TEST(ProfileValue, FieldChosenByLawAndCode) {
    struct Case {
        int law, dependence, which;
        double value;
    };
    const Case cases[] = {
        // A uniform profile has one value, whatever is asked for.
        {LAW_UNIFORM, DEPENDENCE_POSITION, 2, 5.0},    {LAW_UNIFORM, DEPENDENCE_POSITION, 8, 5.0},
        {LAW_UNIFORM, DEPENDENCE_COMPOSITION, 6, 1.0}, {LAW_UNIFORM, DEPENDENCE_UNIFORM, 3, 1.0},
        {LAW_LINEAR, DEPENDENCE_POSITION, 1, 1.0},     {LAW_LINEAR, DEPENDENCE_POSITION, 2, 2.0},
        {LAW_LINEAR, DEPENDENCE_POSITION, 3, 3.0},     {LAW_LINEAR, DEPENDENCE_POSITION, 4, 4.0},
        {LAW_LINEAR, DEPENDENCE_POSITION, 5, 5.0},     {LAW_LINEAR, DEPENDENCE_POSITION, 6, 6.0},
        {LAW_LINEAR, DEPENDENCE_POSITION, 7, 7.0},     {LAW_EXPONENTIAL, DEPENDENCE_COMPOSITION, 8, 0.0},
        {LAW_TABLE, DEPENDENCE_POSITION, 8, 0.0},      {LAW_LINEAR, DEPENDENCE_POSITION, 12, 1.0},
        {LAW_LINEAR, DEPENDENCE_POSITION, 103, 1.0},   {LAW_LINEAR, DEPENDENCE_POSITION, -1, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, GetParaFromProfile(Graded(c.law, c.dependence), c.which))
            << "law " << c.law << " dependence " << c.dependence << " code " << c.which;
}

TEST(OnOff, TheSwitchesAndNothingElse) {
    const std::tuple<Codes, int> cases[] = {
        {{0, 26, -1, -1}, 1},   {{6, 26, -1, -1}, 1},   {{7, 107, -1, -1}, 1},  {{8, 107, -1, -1}, 1},
        {{20, 300, -1, -1}, 1}, {{20, 301, -1, -1}, 1}, {{20, 304, 23, -1}, 1}, {{11, 200, 22, -1}, 1},
        {{16, 202, 22, -1}, 1}, {{13, 205, -1, -1}, 1}, {{25, 400, -1, -1}, 1}, {{25, -1, -1, -1}, 1},
        {{20, 304, 24, -1}, 0}, {{20, 302, -1, -1}, 0}, {{0, 53, -1, -1}, 0},   {{7, 100, -1, -1}, 0},
        {{11, 200, 15, -1}, 0}, {{17, 26, -1, -1}, 0},  {{-1, -1, -1, -1}, 0},  {{7, 26, -1, -1}, 0},
    };
    for (const auto& [codes, expected] : cases)
        EXPECT_EQ(expected, OnOffType(codes)) << codes[0] << "." << codes[1] << "." << codes[2];
}

class ProblemValue : public programtest::ProgramTest {
protected:
    // Writes `value` through the batch setter and reads it back.
    double RoundTrip(const Codes& c, double value) {
        BatchParameter row;
        InitialiseBatchParameters(&row);
        row.BP1 = c[0];
        row.BP2 = c[1];
        row.BP3 = c[2];
        row.BP4 = c[3];
        ChangeBatchParameterValue(row, value);
        return BP_To_Value(c);
    }
};

TEST_F(ProblemValue, WhatTheSetterWritesIsReadBack) {
    zonnecel.layer[1].material.Nd = Graded(LAW_LINEAR, DEPENDENCE_POSITION);
    const std::tuple<Codes, double> cases[] = {
        {{1, 53, -1, -1}, 0.35},     // thickness
        {{1, 13, -1, 6}, 3e17},      // donor density, right side of a graded profile
        {{1, 0, 0, 102}, 2e-14},     // sigma_n of level 2 of defect 1
        {{1, 2, 2, -1}, 0.45},       // level energy of defect 3
        {{1, 5, 1, -1}, 4e-15},      // defect 6: read like the first three
        {{1, 0, 5, -1}, 0.07},       // characteristic energy
        {{1, 0, 9, 101}, 1.7},       // optical capture, electrons
        {{1, 30, 33, -1}, 1.1},      // activation energy of a metastable transition
        {{7, 100, -1, -1}, 1e5},     // S_n
        {{8, 102, -1, -1}, 4.8},     // work function
        {{8, 103, -1, -1}, 0.3},     // filter value
        {{8, 104, -1, -1}, 0.3},     // one minus it
        {{12, 201, 17, -1}, 0.55},   // interface defect level
        {{12, 200, 18, -1}, 1e11},   // interface total density
        {{9, -1, -1, -1}, 0.2},      // internal front reflection
        {{21, -1, -1, -1}, 0.9},     // internal front transmission
        {{10, -1, -1, -1}, 310.0},   // temperature of the action panel
        {{10, -1, -1, 11}, 250.0},   // temperature of the initial working point
        {{17, -1, -1, 11}, -0.3},    // voltage of the initial working point
        {{18, -1, -1, -1}, 1e5},     // frequency
        {{19, -1, -1, -1}, 2.5},     // series resistance
        {{20, 302, -1, -1}, 0.5},    // neutral density
        {{20, 303, -1, -1}, 0.25},   // filter transmission, a fraction (the control shows per cent)
        {{20, 303, -1, 11}, 0.6},    // and that of the initial working point
        {{20, 304, 24, -1}, 400.0},  // short cut-off
        {{20, 306, -1, 11}, 0.4},    // attenuation filter of the initial working point
        {{20, 305, 26, -1}, 1e17},   // photon flux of the measurement working point
        {{20, 305, 26, 11}, 2e17},   // and of the initial one
        {{20, 305, 27, -1}, 3.0},    // photon power
    };
    for (const auto& [c, value] : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "." << c[1] << "." << c[2] << "." << c[3]);
        EXPECT_DOUBLE_EQ(value, RoundTrip(c, value));
    }
}

TEST_F(ProblemValue, ChosenPlacesOfGradedAndPanelValues) {
    LayerParameters& layer = zonnecel.layer[0];
    layer.composition = Graded(LAW_UNIFORM_Y, DEPENDENCE_POSITION);
    // The density of a defect is held with its first level, whatever level is named.
    layer.srh[0][0].Nt = Graded(LAW_LINEAR, DEPENDENCE_POSITION);
    layer.srh[0][2].Nt = Graded(LAW_LINEAR, DEPENDENCE_POSITION);
    layer.srh[0][2].Nt.pureA = 99.0;
    zonnecel.leftContact.filterValue = 0.25;
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_FREQUENCY, 1e4);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.6);
    ui::SetCtrlVal(secondwppanelhandle, SECONDWPPANEL_VOLTAGE, -0.1);
    const std::tuple<Codes, double> cases[] = {
        {{0, 20, -1, 1}, 6.0},  // composition by law 11: the right side for every level-4 code
        {{0, 20, -1, 2}, 6.0},
        {{0, 20, -1, 5}, 6.0},
        {{0, 0, 3, 103}, 1.0},  // level 3 named: the first level's profile, pure A
        {{0, 0, 4, 6}, 6.0},    // peak density: the same profile
        {{0, 0, 3, 8}, 0.0},    // the grading file
        {{7, 103, -1, -1}, 0.25},
        {{7, 104, -1, -1}, 0.75},
        {{17, -1, -1, -1}, 0.6},
        {{17, -1, -1, 11}, -0.1},
        {{18, -1, -1, 11}, 1e4},  // the frequency always from the action panel
        // On/off choices, files, models and unknown objects read nothing.
        {{20, 300, -1, -1}, 0.0},
        {{20, 301, -1, -1}, 0.0},
        {{0, 26, -1, -1}, 0.0},
        {{11, 205, -1, -1}, 0.0},
        {{20, 307, -1, -1}, 0.0},
        {{24, -1, -1, -1}, 0.0},
        {{25, 400, -1, -1}, 0.0},
        {{-3, 0, 0, 0}, 0.0},
    };
    for (const auto& [c, value] : cases)
        EXPECT_DOUBLE_EQ(value, BP_To_Value(c)) << c[0] << "." << c[1] << "." << c[2] << "." << c[3];
}

}  // namespace
