// The working point between its record and the action, second-working-point and cell panels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datafiles/workpoint_files.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_secondwppanel.h"
#include "tests/control/control_fixture.h"

namespace {

using controltest::ControlTest;

class WorkPointPanel : public ControlTest {};

// Values cross between panel units and record units in both directions. Rs scales by 1e-4 on
// reading (2.5 becomes 2.5e-4) and Gsh by 1e4 (1e-3 becomes 10), and writing applies the inverse.
// The read also has two side effects outside the returned record: it repairs the cut-off controls
// and copies the pause switch to the global pausestatus.
TEST_F(WorkPointPanel, ActionPanelUnitsAndRepairs) {
    const int a = actiepanelhandle;
    SetI(a, ACTIEPANEL_RS_ON, 1);
    Set(a, ACTIEPANEL_RS, 2.5);
    SetI(a, ACTIEPANEL_GSH_ON, 1);
    Set(a, ACTIEPANEL_GSH, 1e-3);
    Set(a, ACTIEPANEL_ND, 2.0);
    Set(a, ACTIEPANEL_CUTOFF_SHORT, -5.0);
    Set(a, ACTIEPANEL_CUTOFF_LONG, 800.0);
    SetI(a, ACTIEPANEL_PAUSE, 1);

    const WorkPoint rec = ReadWorkPoint(1);
    EXPECT_NEAR(2.5e-4, rec.Rs, 1e-16);
    EXPECT_NEAR(10.0, rec.Gsh, 1e-12);
    EXPECT_EQ(1, rec.seriesresistance);
    EXPECT_EQ(1, rec.shuntconductance);
    EXPECT_DOUBLE_EQ(2.0, rec.ND);
    EXPECT_DOUBLE_EQ(1.0, rec.shortlambda);
    EXPECT_DOUBLE_EQ(800.0, rec.longlambda);
    // The repair is visible on the panel as well as in the record: the -5 typed above has been
    // replaced by 1 in the control itself, so screen and record agree after a read.
    EXPECT_DOUBLE_EQ(1.0, Dbl(a, ACTIEPANEL_CUTOFF_SHORT));
    EXPECT_EQ(1, pausestatus);

    // Stale values go into the controls first, so the checks after the write can only pass if the
    // writer really sets these controls from the record.
    Set(a, ACTIEPANEL_RS, 7.0);
    Set(a, ACTIEPANEL_GSH, 4.0);
    Set(a, ACTIEPANEL_TRANSMISSION, 55.0);
    WriteWorkPoint(rec, 1);
    EXPECT_NEAR(2.5, Dbl(a, ACTIEPANEL_RS), 1e-12);
    EXPECT_NEAR(1e-3, Dbl(a, ACTIEPANEL_GSH), 1e-15);
    EXPECT_NEAR(1000.0, Dbl(a, ACTIEPANEL_RSH), 1e-9);  // the reciprocal of the conductance
    // The transmission is derived from ND as a percentage: ND = 2 gives 10^-2, which is shown as
    // 1. It is output only here, and the 55 entered above is overwritten.
    EXPECT_NEAR(1.0, Dbl(a, ACTIEPANEL_TRANSMISSION), 1e-12);

    // The returned record is dropped on purpose, because only the side effect on pausestatus
    // matters. Without this second read, a reader that can set the flag but not clear it would go
    // unnoticed.
    SetI(a, ACTIEPANEL_PAUSE, 0);
    ReadWorkPoint(1);
    EXPECT_EQ(0, pausestatus);
}

// The writer dims a value control when its switch in the record is 0 and enables it when the
// switch is 1. One switch is off and the other on, so dimming both or neither fails.
TEST_F(WorkPointPanel, SeriesAndShuntDimmedBySwitches) {
    WorkPoint rec = ReadWorkPoint(1);
    rec.seriesresistance = 0;
    rec.shuntconductance = 1;
    WriteWorkPoint(rec, 1);
    int dimmed = 0;
    ui::GetCtrlAttributeInt(actiepanelhandle, ACTIEPANEL_RS, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(1, dimmed);
    ui::GetCtrlAttributeInt(actiepanelhandle, ACTIEPANEL_GSH, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(0, dimmed);
}

// One row of the sign table. The last four fields are the expected outcome. When shown is false,
// appliedTo and system are the defaults the reader must fall back to, not what the controls
// contain.
struct ReferenceCase {
    const char* name;
    bool shown;
    int appliedTo;
    int system;
    int signV;
    int signJ;
};

class ReferenceSystem : public ControlTest, public ::testing::WithParamInterface<ReferenceCase> {};

// Reading the action panel derives both signs from the references. In the table signV is the
// negative of appliedTo, and signJ equals signV for system 1 and its opposite for system 0. For
// right_generator, appliedTo = 1 and system = 0 give signV = -1 and signJ = 1.
TEST_P(ReferenceSystem, SignsAndStoredVoltage) {
    const ReferenceCase& c = GetParam();
    ShowReferences(c.shown);
    // The hidden controls hold the opposite settings, which must not count.
    SetI(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, c.shown ? c.appliedTo : 1);
    SetI(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, c.shown ? c.system : 0);
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.6);
    zonnecel.signV = 7;  // anything: reading the action panel sets both signs
    zonnecel.signJ = 7;

    const WorkPoint rec = ReadWorkPoint(1);
    EXPECT_EQ(c.shown ? 1 : 0, rec.allowreferencechange);
    EXPECT_EQ(c.appliedTo, rec.Vappliedto);
    EXPECT_EQ(c.system, rec.referencesystem);
    EXPECT_EQ(c.signV, zonnecel.signV);
    EXPECT_EQ(c.signJ, zonnecel.signJ);
    // The record keeps the voltage with the sign applied: 0.6 on the panel is stored as -0.6 when
    // the contact at the right is used.
    EXPECT_DOUBLE_EQ(0.6 * c.signV, rec.V);

    // Clearing the control first proves that the writer restores it. The stored voltage must be
    // multiplied by the same sign again, so -0.6 times -1 shows 0.6 as the user typed it.
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
    WriteWorkPoint(rec, 1);
    EXPECT_DOUBLE_EQ(0.6, Dbl(actiepanelhandle, ACTIEPANEL_VOLTAGE));
}

// The hidden row expects the same result as left_consumer, which makes that combination the
// default when the reference controls are not shown.
INSTANTIATE_TEST_SUITE_P(Table, ReferenceSystem,
                         ::testing::Values(ReferenceCase{"hidden", false, -1, 1, 1, 1},
                                           ReferenceCase{"left_consumer", true, -1, 1, 1, 1},
                                           ReferenceCase{"left_generator", true, -1, 0, 1, -1},
                                           ReferenceCase{"right_consumer", true, 1, 1, -1, -1},
                                           ReferenceCase{"right_generator", true, 1, 0, -1, 1}),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                             // The row name becomes part of the test name, so it must be unique
                             // within the table and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Reading the second panel mixes two sources. Temperature and voltage come from its own controls,
// while illumination side, series resistance, shunt conductance and pause come from the action
// panel. The two temperatures, 250 and 320, differ so that a mix-up shows.
TEST_F(WorkPointPanel, SecondPanelSharesActionSettings) {
    const int a = actiepanelhandle;
    const int s = secondwppanelhandle;
    Set(a, ACTIEPANEL_FREQUENCY, 5e3);
    SetI(a, ACTIEPANEL_ILLUMINATION_SIDE, 0);
    SetI(a, ACTIEPANEL_RS_ON, 1);
    Set(a, ACTIEPANEL_RS, 3.0);
    SetI(a, ACTIEPANEL_GSH_ON, 1);
    Set(a, ACTIEPANEL_GSH, 2e-3);
    SetI(a, ACTIEPANEL_PAUSE, 1);
    Set(a, ACTIEPANEL_TEMPERATURE, 250.0);
    Set(s, SECONDWPPANEL_TEMPERATURE, 320.0);
    Set(s, SECONDWPPANEL_VOLTAGE, 0.4);
    ShowReferences(false);
    // These signs do not match the hidden references, which would give 1 and 1. They must be set
    // after the other preparations and survive the read, since only reading the action panel
    // derives signs.
    zonnecel.signV = -1;
    zonnecel.signJ = 1;

    const WorkPoint rec = ReadWorkPoint(0);
    // The frequency is not shared: the action panel holds 5e3, yet the second working point
    // reports 1e6.
    EXPECT_DOUBLE_EQ(1e6, rec.f);
    EXPECT_DOUBLE_EQ(320.0, rec.T);
    EXPECT_EQ(0, rec.illuminatedfrom);
    EXPECT_EQ(1, rec.seriesresistance);
    EXPECT_NEAR(3e-4, rec.Rs, 1e-16);
    EXPECT_EQ(1, rec.shuntconductance);
    EXPECT_NEAR(20.0, rec.Gsh, 1e-12);
    EXPECT_EQ(1, pausestatus);
    // The current global signV is still applied to the second panel's voltage: 0.4 times -1.
    EXPECT_DOUBLE_EQ(-0.4, rec.V);
    EXPECT_EQ(-1, zonnecel.signV);  // not recomputed
    EXPECT_EQ(1, zonnecel.signJ);
    EXPECT_EQ(0, rec.allowreferencechange);
    EXPECT_EQ(-1, rec.Vappliedto);
    EXPECT_EQ(1, rec.referencesystem);
}

// The file names in the returned record come from the global working points. The definition file
// belongs to wp for both panels, but the spectrum and generation files are those of secondwp.
TEST_F(WorkPointPanel, SecondPanelFilesComeFromSecondPoint) {
    wp.deffilename = "mine.def";
    secondwp.spectrumfile = "/x/second.spe";
    secondwp.spectrumfilename = "second.spe";
    secondwp.generationfile = "/x/second.gen";
    secondwp.generationfilename = "second.gen";
    const WorkPoint rec = ReadWorkPoint(0);
    EXPECT_EQ("mine.def", rec.deffilename);
    EXPECT_EQ("/x/second.spe", rec.spectrumfile);
    EXPECT_EQ("second.spe", rec.spectrumfilename);
    EXPECT_EQ("/x/second.gen", rec.generationfile);
    EXPECT_EQ("second.gen", rec.generationfilename);
}

// Input and expected cut-off pair for one repair. With mode 1 a reversed pair is swapped; with
// mode 2 the order is kept.
struct CutoffCase {
    const char* name;
    double shortIn, longIn;
    int mode;
    double shortOut, longOut;
};

class Cutoffs : public ControlTest, public ::testing::WithParamInterface<CutoffCase> {};

TEST_P(Cutoffs, Repair) {
    const CutoffCase& c = GetParam();
    // The same repair has to work on both panels, each with its own control numbers.
    // CheckCutoffWavelengths changes the controls in place, so the results are read back from the
    // panel.
    for (auto [panel, s, l] :
         {std::tuple{actiepanelhandle, ACTIEPANEL_CUTOFF_SHORT, ACTIEPANEL_CUTOFF_LONG},
          std::tuple{secondwppanelhandle, SECONDWPPANEL_CUTOFF_SHORT, SECONDWPPANEL_CUTOFF_LONG}}) {
        Set(panel, s, c.shortIn);
        Set(panel, l, c.longIn);
        CheckCutoffWavelengths(panel, c.mode);
        // The tolerance of 1e-9 is far below the smallest gap in the table, 5e-5, so an unrepaired
        // pair cannot pass as a repaired one.
        EXPECT_NEAR(c.shortOut, Dbl(panel, s), 1e-9);
        EXPECT_NEAR(c.longOut, Dbl(panel, l), 1e-9);
    }
}

// A negative short value becomes 1, but zero is left alone. A pair that is too close gets long =
// short + 1: a gap of 0.00005 is widened and one of 0.0002 is accepted, so the limit lies between
// them. In too_close_mode2 the long value becomes 501.00005, because the short one stays the base
// even though it was the larger.
INSTANTIATE_TEST_SUITE_P(Table, Cutoffs,
                         ::testing::Values(CutoffCase{"negative_short", -5, 800, 1, 1, 800},
                                           CutoffCase{"zero_stays", 0, 800, 1, 0, 800},
                                           CutoffCase{"both_negative", -1, -2, 1, 1, 2},
                                           CutoffCase{"reversed_sorted", 900, 400, 1, 400, 900},
                                           CutoffCase{"reversed_mode2_stays", 900, 400, 2, 900, 400},
                                           CutoffCase{"too_close", 500, 500.00005, 1, 500, 501},
                                           CutoffCase{"close_enough_apart", 500, 500.0002, 1, 500, 500.0002},
                                           CutoffCase{"too_close_mode2", 500.00005, 500, 2, 500.00005, 501.00005}),
                         [](const ::testing::TestParamInfo<CutoffCase>& info) { return std::string(info.param.name); });

// A panel without cut-off controls, or an unknown handle such as -7, must be ignored. The action
// panel holds a reversed pair because mode 1 would swap it, which would reveal a repair applied to
// the wrong panel.
TEST_F(WorkPointPanel, CutoffsOfAnotherPanelUntouched) {
    Set(actiepanelhandle, ACTIEPANEL_CUTOFF_SHORT, 900.0);
    Set(actiepanelhandle, ACTIEPANEL_CUTOFF_LONG, 400.0);
    // Control 89 and 86 of the cell panel do not exist; control 23/27 of the cell panel neither.
    CheckCutoffWavelengths(cellpanelhandle, 1);
    CheckCutoffWavelengths(-7, 1);
    EXPECT_DOUBLE_EQ(900.0, Dbl(actiepanelhandle, ACTIEPANEL_CUTOFF_SHORT));
    EXPECT_DOUBLE_EQ(400.0, Dbl(actiepanelhandle, ACTIEPANEL_CUTOFF_LONG));
}

// A working point that differs from the panels' start values in every field the writer writes.
WorkPoint Distinct(bool action) {
    // Starting from a real read gives every field not set below a value that the panel itself can
    // return.
    WorkPoint p = ReadWorkPoint(action ? 1 : 0);
    p.T = 321.5;
    p.V = -0.35;
    p.numberofpoints = 17;
    // The frequency is changed for the action panel only; a second-panel read does not return one
    // entered by the user, so a changed value would not survive the round trip.
    if (action) p.f = 2.5e4;
    p.ND = 0.7;
    p.dark = 0;
    if (action) p.illuminatedfrom = 0;
    p.spectrumcutoff = 1;
    // The limits are positive, in order and far apart, so the cut-off repair during the read
    // leaves them as they are.
    p.shortlambda = 350.0;
    p.longlambda = 1150.0;
    p.generationspecified = 1;
    p.attenuation = 42.0;
    // The second panel takes its resistance and conductance settings from the action panel, and
    // its references are fixed to the action panel's or the defaults. Changing these fields in a
    // second-panel record would therefore not test its own round trip.
    if (action) {
        p.seriesresistance = 1;
        p.Rs = 3.3e-4;
        p.shuntconductance = 1;
        p.Gsh = 12.5;
        p.spectrumfromfile = 0;
        p.generationfromfile = 1;
        p.Vappliedto = 1;
        p.referencesystem = 0;
    }
    // Reading the second panel returns the definition file of wp, so the record must already hold
    // that name to compare equal afterwards.
    p.deffilename = action ? "cell.def" : wp.deffilename;
    p.spectrumfile = "/somewhere/own.spe";
    p.spectrumfilename = "own.spe";
    p.generationfile = "/somewhere/own.gen";
    p.generationfilename = "own.gen";
    return p;
}

void ExpectSame(const WorkPoint& a, const WorkPoint& b, bool action) {
    // Rs and Gsh pass through a unit conversion twice and may pick up rounding, so they are
    // compared relative to the larger value. Two zeros are equal, but zero against anything else
    // is not.
    auto rel = [](double x, double y) { return std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y)); };
    EXPECT_DOUBLE_EQ(a.T, b.T);
    EXPECT_DOUBLE_EQ(a.V, b.V);
    EXPECT_EQ(a.numberofpoints, b.numberofpoints);
    EXPECT_DOUBLE_EQ(a.f, b.f);
    EXPECT_DOUBLE_EQ(a.ND, b.ND);
    EXPECT_EQ(a.dark, b.dark);
    EXPECT_EQ(a.illuminatedfrom, b.illuminatedfrom);
    EXPECT_EQ(a.spectrumcutoff, b.spectrumcutoff);
    EXPECT_DOUBLE_EQ(a.shortlambda, b.shortlambda);
    EXPECT_DOUBLE_EQ(a.longlambda, b.longlambda);
    EXPECT_EQ(a.generationspecified, b.generationspecified);
    EXPECT_DOUBLE_EQ(a.attenuation, b.attenuation);
    EXPECT_EQ(a.seriesresistance, b.seriesresistance);
    EXPECT_TRUE(rel(a.Rs, b.Rs)) << a.Rs << " " << b.Rs;
    EXPECT_EQ(a.shuntconductance, b.shuntconductance);
    EXPECT_TRUE(rel(a.Gsh, b.Gsh)) << a.Gsh << " " << b.Gsh;
    EXPECT_EQ(a.deffilename, b.deffilename);
    EXPECT_EQ(a.spectrumfile, b.spectrumfile);
    EXPECT_EQ(a.spectrumfilename, b.spectrumfilename);
    EXPECT_EQ(a.generationfile, b.generationfile);
    EXPECT_EQ(a.generationfilename, b.generationfilename);
    // These fields are compared for the action panel only; Distinct leaves them unchanged for the
    // second one.
    if (action) {
        EXPECT_EQ(a.spectrumfromfile, b.spectrumfromfile);
        EXPECT_EQ(a.generationfromfile, b.generationfromfile);
        EXPECT_EQ(a.spectrummodel.modelnumber, b.spectrummodel.modelnumber);
        EXPECT_EQ(a.generationmodel.modelnumber, b.generationmodel.modelnumber);
        EXPECT_EQ(a.Vappliedto, b.Vappliedto);
        EXPECT_EQ(a.referencesystem, b.referencesystem);
    }
}

TEST_F(WorkPointPanel, RoundTripActionPanel) {
    // The references must be shown. Hidden, the read would return the defaults -1 and 1 instead of
    // the 1 and 0 in the record.
    ShowReferences(true);
    const WorkPoint p = Distinct(true);
    // Writing and reading must use the same sign: -0.35 appears as 0.35 on the panel and returns
    // as -0.35.
    zonnecel.signV = -1;  // the sign that the record's references (right contact) give
    WriteWorkPoint(p, 1);
    EXPECT_EQ("/somewhere/own.spe", wp.spectrumfile);
    EXPECT_EQ("own.gen", wp.generationfilename);
    EXPECT_EQ("cell.def", wp.deffilename);
    const WorkPoint back = ReadWorkPoint(1);
    ExpectSame(p, back, true);
    EXPECT_EQ(-1, zonnecel.signV);
    EXPECT_EQ(1, zonnecel.signJ);
}

// The sign is set before writing and stays in force for the read, because the second panel does
// not derive it again. The write must store the file names in secondwp and leave those of wp
// alone.
TEST_F(WorkPointPanel, RoundTripSecondPanel) {
    const WorkPoint p = Distinct(false);
    zonnecel.signV = -1;
    WriteWorkPoint(p, 0);
    EXPECT_EQ("/somewhere/own.spe", secondwp.spectrumfile);
    EXPECT_NE("/somewhere/own.spe", wp.spectrumfile);
    ExpectSame(p, ReadWorkPoint(0), false);
}

// Writing the action panel also refreshes the cell panel. Front reflection and transmission come
// from the globals Rfront and Tfront, while the illumination side and references come from the
// record.
TEST_F(WorkPointPanel, WriterShowsCellPanelSettings) {
    Rfront = 0.3;
    Tfront = 0.7;
    WorkPoint p = ReadWorkPoint(1);
    p.illuminatedfrom = 0;
    p.Vappliedto = 1;
    p.referencesystem = 0;
    WriteWorkPoint(p, 1);
    EXPECT_DOUBLE_EQ(0.3, Dbl(cellpanelhandle, CELLPANEL_RFRONT));
    EXPECT_DOUBLE_EQ(0.7, Dbl(cellpanelhandle, CELLPANEL_TFRONT));
    EXPECT_EQ(0, Int(cellpanelhandle, CELLPANEL_ILLUMINATED_FROM));
    EXPECT_EQ(1, Int(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO));
    EXPECT_EQ(0, Int(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM));
}

// A record's model number is looked up in ActualModelParameters, and the name and parameter count
// must match that entry. The index is asserted to be non-negative before the cast, as a negative
// one would turn into a huge subscript.
TEST_F(WorkPointPanel, ModelsFilledFromTable) {
    const WorkPoint rec = ReadWorkPoint(1);
    const int k = ModelNumberToActualParametersIndex(rec.spectrummodel.modelnumber);
    ASSERT_GE(k, 0);
    EXPECT_EQ(ActualModelParameters[static_cast<std::size_t>(k)].modelname, rec.spectrummodel.modelname);
    EXPECT_EQ(ActualModelParameters[static_cast<std::size_t>(k)].nparameters, rec.spectrummodel.nparameters);
    const int g = ModelNumberToActualParametersIndex(rec.generationmodel.modelnumber);
    ASSERT_GE(g, 0);
    EXPECT_EQ(ActualModelParameters[static_cast<std::size_t>(g)].modelname, rec.generationmodel.modelname);
}

}  // namespace

namespace {

TEST_F(WorkPointPanel, StartValuesAreTheInitialisedWorkingPoint) {
    WorkPoint fresh;
    InitialiseWorkPoint(&fresh);
    // The action panel is read first, which also derives the signs that the second read then
    // applies to its voltage.
    for (int panel : {1, 0}) {
        const WorkPoint rec = ReadWorkPoint(panel);
        EXPECT_DOUBLE_EQ(fresh.T, rec.T);
        EXPECT_DOUBLE_EQ(fresh.V, rec.V);
        EXPECT_DOUBLE_EQ(fresh.f, rec.f);
        EXPECT_EQ(fresh.dark, rec.dark);
        EXPECT_EQ(fresh.illuminatedfrom, rec.illuminatedfrom);
        EXPECT_EQ(fresh.spectrumcutoff, rec.spectrumcutoff);
        EXPECT_DOUBLE_EQ(fresh.shortlambda, rec.shortlambda);
        EXPECT_DOUBLE_EQ(fresh.longlambda, rec.longlambda);
        EXPECT_DOUBLE_EQ(fresh.ND, rec.ND);
        EXPECT_DOUBLE_EQ(fresh.attenuation, rec.attenuation);
        EXPECT_EQ(fresh.generationspecified, rec.generationspecified);
        EXPECT_EQ(fresh.spectrumfromfile, rec.spectrumfromfile);
        EXPECT_EQ(fresh.generationfromfile, rec.generationfromfile);
        // Switches and values are both zero at the start, so neither resistance nor conductance
        // takes part until the user turns it on.
        EXPECT_EQ(0, rec.seriesresistance);
        EXPECT_EQ(0, rec.shuntconductance);
        EXPECT_DOUBLE_EQ(0.0, rec.Rs);
        EXPECT_DOUBLE_EQ(0.0, rec.Gsh);
        EXPECT_EQ(0, pausestatus);
    }
    // Every sweep range on the panel is within 2 to 2001 points.
    for (int control : {ACTIEPANEL_LIGHT_RAMP_STEPS, 109, 110, 111, 113}) {
        const int points = Int(actiepanelhandle, control);
        EXPECT_GE(points, 2);
        EXPECT_LE(points, MAX_NUM_CALCULATION_STEPS);
    }
}

}  // namespace
