// The fixed parameter of a fitted measurement: the ring contents by the cell and its
// availability, the settling of the codes, the value types and file kinds, the display name, the
// arrows of the illumination side, the placement of rings 3 and 4 and the report of a stored code
// that its ring does not offer (the panel then shows, and the record holds, one it offers).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "batch/batch_codes.h"
#include "datafiles/paths.h"
#include "fitting/fixed_parameter.h"
#include "fitting/fixed_parameter_panel.h"
#include "fitting/setup_panel.h"
#include "model/ids_curvefittingpanel.h"
#include "tests/fitting/fit_setup_fixture.h"

namespace {

using fitsetuptest::At;
using Codes = std::array<int, 4>;

// Keeps the order and the duplicates of the ring, so that one comparison checks a whole ring at
// once. Ring 1 holds its separator twice, which a set would hide.
std::vector<std::string> Labels(const FixedRingEntries& ring) {
    std::vector<std::string> out;
    for (const FixedRingEntry& e : ring) out.push_back(e.label);
    return out;
}
std::vector<int> Values(const FixedRingEntries& ring) {
    std::vector<int> out;
    for (const FixedRingEntry& e : ring) out.push_back(e.value);
    return out;
}

// An availability answered by a rule of the test instead of the cells in use.
std::function<int(int, int, int, int)> rule;
// Drops its first argument and hands the four codes to the rule. An empty std::function throws
// when called, so UseRule fills the rule before it installs this function.
int ByRule(int, int bp1, int bp2, int bp3, int bp4) { return rule(bp1, bp2, bp3, bp4); }

class FixedParameter : public fitsetuptest::FitSetupTest {
protected:
    // The rule is dropped before the base class tears down. Its lambdas may hold references to
    // locals of a test body that has already ended.
    void TearDown() override {
        rule = nullptr;
        fitsetuptest::FitSetupTest::TearDown();
    }
    // A later call replaces the rule, so a test may change the availability halfway. Rings built
    // earlier in the test are copies and do not follow.
    static void UseRule(std::function<int(int, int, int, int)> r) {
        rule = std::move(r);
        fitSetupServices.available = ByRule;
    }
    // Measurement row 0 in use with its fixed parameter at `codes`, switched on.
    CurveFitMeasurement& SwitchOn(const Codes& codes, int type = 2) {
        // The codes go straight into the record and the switch is committed afterwards, so they
        // pass through the same settling as when a user ticks the box. The record may therefore
        // hold other codes than asked for, and tests have to read them back.
        CurveFitMeasurement& m = theCurveFitter.measurement[0];
        m.type = 1;
        m.fixedBP_constant = codes;
        m.fixedtype = type;
        theCurveFitter.nmeasurements = 1;
        UpdateCurveFitting(theBatch);
        // Setting the control does not run its callback; the Commit on the next line does that.
        ui::SetCtrlVal(Panel(), MeasControl(0, CFMEAS_FIXED), 1);
        EXPECT_EQ(0, Commit(ChangeFixedParameter, MeasControl(0, CFMEAS_FIXED)));
        // The reference points into the global curve fitter. Two calls in one test return the same
        // record, so the second overwrites what the first one set up.
        return m;
    }
    // Levels 1 to 4 give the row's controls 8 to 11, for example level 3 gives 7 + 3 = 10.
    static int Ring(int level) { return MeasControl(0, 7 + level); }
    // Reads the items from the control itself and not from the functions that build a ring, so it
    // shows what the callback really loaded into the panel.
    static std::vector<std::string> RingLabels(int level) {
        int n = 0;
        ui::GetNumListItems(Panel(), Ring(level), n);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            std::string l;
            ui::GetLabelFromIndex(Panel(), Ring(level), i, l);
            out.push_back(l);
        }
        return out;
    }
    // Starts at -1, which is no layer index. Starting at 0 would make a failed read look like the
    // first layer.
    static int RingValue(int level) {
        int v = -1;
        ui::GetCtrlVal(Panel(), Ring(level), v);
        return v;
    }
};

// A layer that is not available leaves the ring, but the others keep their own number: without the
// buffer the window is still L3 and does not move up to L2.
TEST_F(FixedParameter, RingOneListsTheAvailableLayersWithTheirOwnNumbers) {
    const std::string sep = FIXED_RING_SEPARATOR_LABEL;
    // The part of the ring behind the layers. It is the same in each case, so neither the number
    // of layers nor a rejected one may disturb it.
    const std::vector<std::string> tail = {"right contact...",
                                           sep,
                                           sep,
                                           "T [K]",
                                           "V [V] (for C-f and QE)",
                                           "f [Hz] (for CV)",
                                           "Rs [Ohm.cm2]",
                                           "Rsh [Ohm.cm2]",
                                           "Gsh [S/cm2]",
                                           "illumination..."};
    // Puts the expected layers between the left contact and the fixed tail. With no layers the two
    // contacts follow each other directly.
    auto with = [&](std::vector<std::string> layers) {
        std::vector<std::string> all = {"left contact..."};
        all.insert(all.end(), layers.begin(), layers.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    struct Case {
        const char* what;
        int layers;
        int rejected;  // layer index the availability rejects, -1 none
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"three layers", 3, -1, with({"absorber (L1)", "buffer (L2)", "window (L3)"})},
        {"the middle layer not available", 3, 1, with({"absorber (L1)", "window (L3)"})},
        {"no layer", 0, -1, with({})},
    };
    for (const Case& c : cases) {
        // Only the first code counts here. With rejected = 1 the entry for layer index 1, the
        // buffer, gets 0 and drops out; -1 matches no entry of the ring, so nothing is refused.
        UseRule([&](int bp1, int, int, int) { return bp1 == c.rejected ? 0 : 1; });
        CellDefinition& cell = zonnecel;
        // The layer count is changed for the one call only and put back before the check, so each
        // case and the final check start from the fixture's own cell.
        const int saved = cell.numberoflayers;
        cell.numberoflayers = c.layers;
        const FixedRingEntries ring = FixedParameterRing1(cell);
        cell.numberoflayers = saved;
        EXPECT_EQ(c.labels, Labels(ring)) << c.what;
    }
    // The last rule of the loop is still in force and refuses nothing. Layers L1 to L3 have codes
    // 0 to 2, the contacts 7 and 8 stand around them, and both separators carry 2000, so a value
    // does not identify one single entry.
    const FixedRingEntries ring = FixedParameterRing1(zonnecel);
    EXPECT_EQ((std::vector<int>{7, 0, 1, 2, 8, 2000, 2000, 10, 17, 18, 19, 22, 23, 20}), Values(ring));
}

// The content depends on three things: the object chosen in ring 1, the availability of each
// entry, and for light (code 20) whether the generation comes from a file.
TEST_F(FixedParameter, RingTwoByObjectAvailabilityAndGeneration) {
    struct Case {
        const char* what;
        int c1, generation;
        std::function<int(int, int, int, int)> available;
        std::vector<int> values;
    };
    auto all = [](int, int, int, int) { return 1; };
    // Code 29 is a fallback for 20. With everything available a layer lists 20 and leaves 29 out;
    // when the rule refuses 20, 29 takes its place; when both are refused, only 53, 13 and 14
    // remain. The temperature and a negative code have no second level, so their ring is empty
    // even though the rule accepts all.
    const Case cases[] = {
        {"layer with composition", 0, 0, all, {53, 13, 14, 20}},
        {"layer with a composition file",
         0,
         0,
         [](int, int c2, int, int) { return c2 == 20 ? 0 : 1; },
         {53, 13, 14, 29}},
        {"layer with neither", 0, 0, [](int, int c2, int, int) { return c2 == 20 || c2 == 29 ? 0 : 1; }, {53, 13, 14}},
        {"contact", 7, 0, all, {102, 108, 103, 104}},
        {"contact with nothing available", 8, 0, [](int, int, int, int) { return 0; }, {}},
        {"light from the spectrum", 20, 0, all, {301, 302, 303, 304, 305, 307}},
        {"generation from a file", 20, 1, all, {301, 308, 306}},
        {"temperature", 10, 0, all, {}},
        {"negative", -1, 0, all, {}},
    };
    for (const Case& c : cases) {
        UseRule(c.available);
        EXPECT_EQ(c.values, Values(FixedParameterRing2(zonnecel, c.c1, c.generation))) << c.what;
    }
    // The two contacts get opposite transmission flags, so mixing them up would show. Codes 103
    // and 104 keep their places; only their labels change, from T and 1 - T on the left to R and 1
    // - R on the right.
    UseRule(all);
    zonnecel.leftContact.transmission = 1;
    zonnecel.rightContact.transmission = 0;
    EXPECT_EQ((std::vector<std::string>{"Metal work function[eV]", "filter file", "Transmission T", "1 - T"}),
              Labels(FixedParameterRing2(zonnecel, 7, 0)));
    EXPECT_EQ((std::vector<std::string>{"Metal work function[eV]", "filter file", "Reflection R", "1 - R"}),
              Labels(FixedParameterRing2(zonnecel, 8, 0)));
    EXPECT_EQ((std::vector<std::string>{"left/right (for QE only)", "Generation file",
                                        "Transmission attenuation filter [%]"}),
              Labels(FixedParameterRing2(zonnecel, 20, 1)));
    // Only the code of level 2 decides about ring 3, without the cell: 304 and 305 open a third
    // level, while 301 gives an empty ring.
    EXPECT_EQ((std::vector<int>{23, 24, 25}), Values(FixedParameterRing3(304)));
    EXPECT_EQ((std::vector<int>{26, 27}), Values(FixedParameterRing3(305)));
    EXPECT_TRUE(FixedParameterRing3(301).empty());
}

// The law of the graded property changes the labels, while the codes and their order stay as they
// are. A stored code therefore keeps its place when the user picks another law, but its meaning
// follows the law.
TEST_F(FixedParameter, RingFourLabelsFollowTheGradingLaw) {
    UseRule([](int, int, int, int) { return 1; });
    struct Case {
        int law;
        int c2;
        std::vector<std::string> labels;  // codes 1, 2, 12, 5, 6, 3, 4, 7
    };
    // The escape \xB5 in the labels below is one byte, the micro sign in Latin-1. It may be
    // followed by an m, but a letter from a to f would be read as part of the escape.
    const std::string A = "pure A (y=0)", B = "pure B (y=1)", L = "left side", R = "right side", P3 = "profile par 3",
                      P4 = "profile par 4", P5 = "profile par 5";
    // An empty label does not remove the entry: law 1 has no text for codes 3 and 4, yet both stay
    // in the ring. Law 7 renames codes 1 and 2 but leaves 12 as pure B. Law 11 calls code 5 a
    // uniform value only for the composition (20), not for the donor density (13).
    const Case cases[] = {
        {1, 13, {A, B, B, L, R, "", "", P5}},
        {2, 13, {A, B, B, L, R, "bowing factor", "minimal value", P5}},
        {4, 14, {A, B, B, L, R, "background", "charact. length left (\xB5m)", "charact. length right (\xB5m)"}},
        {5, 11, {A, B, B, L, R, "a", "b", P5}},
        {7,
         12,
         {"cut-off lambda A (nm)", "cut-off lambda B (nm)", B, L, R, "short lambda peak A (nm)",
          "short lambda peak B (nm)", P5}},
        {8, 13, {A, B, B, L, R, "exponent", "", P5}},
        {9, 13, {A, B, B, L, R, "x min (\xB5m)", "y min", P5}},
        {11, 20, {A, B, B, "uniform value", R, P3, P4, P5}},
        {11, 13, {A, B, B, L, R, P3, P4, P5}},
        {14, 13, {A, B, B, L, R, "total dose (\xB5m/cm3)", "diffusion depth+side (\xB5m)", "projection range (\xB5m)"}},
        {15, 13, {A, B, B, L, R, "surface density (1/cm3)", "diffusion depth+side (\xB5m)", P5}},
        {10, 13, {A, B, B, L, R, P3, P4, P5}},
    };
    for (const Case& c : cases) {
        LayerParameters& layer = zonnecel.layer[1];
        // Must pick the same profile as the ring does for this code, or the law would be set on
        // one property and the labels read from another. Codes outside 11 to 14 land on the
        // composition, so a new case with a different property needs its own branch.
        Profile* p = c.c2 == 11   ? &layer.material.mu_n
                     : c.c2 == 12 ? &layer.material.mu_p
                     : c.c2 == 13 ? &layer.material.Nd
                     : c.c2 == 14 ? &layer.material.Na
                                  : &layer.composition;
        // Saved and restored around the single call, because the cases share layer index 1 and
        // several of them use the same profile.
        const int saved = p->law;
        p->law = c.law;
        const FixedRingEntries ring = FixedParameterRing4(zonnecel, 1, c.c2, -1);
        p->law = saved;
        // The two working points, codes 10 and 11, close the ring whatever the law is, so they are
        // added here and not repeated in each case.
        std::vector<std::string> expected = c.labels;
        expected.insert(expected.end(), {"measurement workpoint", "initial workpoint"});
        EXPECT_EQ(expected, Labels(ring)) << "law " << c.law << " c2 " << c.c2;
        EXPECT_EQ((std::vector<int>{1, 2, 12, 5, 6, 3, 4, 7, 10, 11}), Values(ring));
    }
    EXPECT_TRUE(FixedParameterRing4(zonnecel, 1, 53, -1).empty());  // the thickness is not graded
    EXPECT_TRUE(FixedParameterRing4(zonnecel, 7, 102, -1).empty());
    EXPECT_EQ(10u, FixedParameterRing4(zonnecel, 10, -1, -1).size());  // labels unchanged, all offered
    // Each entry is tested on its own. When the rule accepts only 10 and 11, the eight profile
    // entries go and the two working points remain.
    UseRule([](int, int, int, int c4) { return c4 == 10 || c4 == 11 ? 1 : 0; });
    EXPECT_EQ((std::vector<std::string>{"measurement workpoint", "initial workpoint"}),
              Labels(FixedParameterRing4(zonnecel, 17, -1, -1)));
}

// Uses no fixture, since type and file kind follow from the codes alone. Type 1 is kept in
// fixedint, type 2 in fixeddouble and type 3 in fixedfile.
TEST(FixedParameterRules, TypesAndFileKindsByCodes) {
    struct Case {
        Codes codes;
        int type, kind;
    };
    // One code alone does not settle the type. Code 29 means a grading file for layer 0, but 9/29
    // is a plain double; 20/304 is an integer with 23 as third code and a double with 24.
    const Case cases[] = {
        {{0, 29, -1, -1}, 3, FILEKIND_GRADING},
        {{6, 13, -1, 1}, 2, -1},
        {{7, 108, -1, -1}, 3, FILEKIND_FILTER},
        {{8, 102, -1, -1}, 2, -1},
        {{20, 301, -1, -1}, 1, -1},
        {{20, 304, 23, -1}, 1, -1},
        {{20, 304, 24, -1}, 2, -1},
        {{20, 307, -1, -1}, 3, FILEKIND_SPECTRUM},
        {{20, 308, -1, -1}, 3, FILEKIND_GENERATION},
        {{20, 302, -1, -1}, 2, -1},
        {{10, -1, -1, 10}, 2, -1},
        {{9, 29, -1, -1}, 2, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, FixedParameterTypeOfCodes(c.codes[0], c.codes[1], c.codes[2]))
            << c.codes[0] << "/" << c.codes[1];
        // Starts at -1, the value expected for codes without a file, so those cases pass whether
        // the function writes -1 or leaves the variable alone.
        int kind = -1;
        DetermineFixedParameterFileType(kind, c.codes[0], c.codes[1]);
        EXPECT_EQ(c.kind, kind) << c.codes[0] << "/" << c.codes[1];
    }
    EXPECT_EQ("*.grd", FixedParameterFilePattern(FILEKIND_GRADING));
    EXPECT_EQ("*.gen", FixedParameterFilePattern(FILEKIND_GENERATION));
}

TEST_F(FixedParameter, ASeparatorPicksTheTemperature) {
    // The working points are the only level-4 choices of the temperature.
    UseRule([](int bp1, int c2, int c3, int c4) {
        // Objects other than code 10 are accepted with any lower codes. For code 10, levels 2 and
        // 3 must be -1 or 1000, and level 4 must be 10, 11 or 1000.
        return bp1 != 10 || ((c2 < 0 || c2 == 1000) && (c3 < 0 || c3 == 1000) && (c4 == 10 || c4 == 11 || c4 == 1000));
    });
    // Starts from a contact, so the commit has to clear a level 2 code (102) that the temperature
    // does not have.
    CurveFitMeasurement& m = SwitchOn({7, 102, -1, 10});
    ASSERT_EQ(7, m.fixedBP_constant[0]);
    int index = -1;
    ui::GetIndexFromValue(Panel(), Ring(1), index, FIXED_RING_SEPARATOR);
    // An index of -1 would mean that the separator was not found, and there would be nothing to
    // select, so the test stops here.
    ASSERT_GE(index, 0);
    ui::SetCtrlIndex(Panel(), Ring(1), index);
    EXPECT_EQ(0, Commit(ChangeFixedParameter, Ring(1)));
    // The separator's value does not reach the record: 10 replaces it, level 2 falls back to -1
    // and the working point is still 10.
    EXPECT_EQ((Codes{10, -1, -1, 10}), m.fixedBP_constant);
    EXPECT_EQ(10, RingValue(1));
    EXPECT_FALSE(Shown(Ring(2)));
    EXPECT_FALSE(Shown(Ring(3)));
    EXPECT_EQ((std::vector<std::string>{"measurement workpoint", "initial workpoint"}), RingLabels(4));
    EXPECT_TRUE(Shown(Ring(4)));
    EXPECT_EQ(2, m.fixedtype);
    EXPECT_TRUE(Shown(MeasControl(0, CFMEAS_FIXED_VALUE)));
    // Moving on from a separator is normal use and gives no message, unlike a stored code that its
    // ring does not offer.
    EXPECT_TRUE(Messages().empty());
}

// The general default and the ring disagree for a contact: the default is 100, while ring 2 begins
// with 102. Settling has to end on a code that the ring can show, and does so without a message
// because no level 2 code was asked for.
TEST_F(FixedParameter, AContactsDefaultIsTheWorkFunction) {
    int bp2 = -1;
    SetDefaultBP2(&bp2, 7);
    ASSERT_EQ(100, bp2);  // S_n, which ring 2 does not offer
    UseRule([](int, int, int, int) { return 1; });
    CurveFitMeasurement& m = SwitchOn({7, -1, -1, -1});
    EXPECT_EQ(102, m.fixedBP_constant[1]);
    EXPECT_EQ(102, RingValue(2));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FixedParameter, TheIlluminationSideStoresLeftAndRight) {
    CurveFitMeasurement& m = SwitchOn({20, 301, -1, -1}, 1);
    const int integer = MeasControl(0, CFMEAS_FIXED_SWITCH);
    EXPECT_EQ(1, m.fixedtype);
    // Goes back to 0 at the end, so both changes are seen and the right arrows have to disappear
    // again.
    for (const int position : {0, 1, 0}) {
        ui::SetCtrlVal(Panel(), integer, position);
        EXPECT_EQ(0, Commit(ChangeFixedParameterValue, integer));
        // The switch position and the stored value differ: position 0 is stored as -1 and position
        // 1 as 1. Code that reads fixedint for the illumination side must not compare it with 0.
        EXPECT_EQ(position == 0 ? -1 : 1, m.fixedint);
        EXPECT_EQ(position == 0, Shown(LeftArrows[0]));
        EXPECT_EQ(position == 1, Shown(RightArrows[0]));
        // The arrow that is shown has to stand level with the switch.
        EXPECT_EQ(Attr(integer, ui::ATTR_TOP), Attr(position == 0 ? LeftArrows[0] : RightArrows[0], ui::ATTR_TOP));
    }
    // The cut-off switch is an integer too, stored as 0 or 1 without arrows.
    CurveFitMeasurement& cut = SwitchOn({20, 304, 23, -1}, 1);
    // This is the same row and the same control, but here position 0 is stored as 0 and not as -1.
    // The codes, not the control, decide how the position is translated.
    for (const int position : {1, 0}) {
        ui::SetCtrlVal(Panel(), integer, position);
        Commit(ChangeFixedParameterValue, integer);
        EXPECT_EQ(position, cut.fixedint);
        EXPECT_FALSE(Shown(LeftArrows[0]) || Shown(RightArrows[0]));
    }
    // This control belongs to the row but is none of those the two callbacks handle. Both refuse
    // it with a negative result, each with its own number.
    EXPECT_EQ(-1, Commit(ChangeFixedParameterValue, MeasControl(0, CFMEAS_SHOW)));
    EXPECT_EQ(-5, Commit(ChangeFixedParameter, MeasControl(0, CFMEAS_SHOW)));
}

TEST_F(FixedParameter, TheNameAndWhatChangesIt) {
    // A file name: without a file no value at all; with one, after a colon and a tab.
    UseRule([](int, int, int, int) { return 1; });
    CurveFitMeasurement& m = SwitchOn({20, 307, -1, -1}, 3);
    ASSERT_EQ(3, m.fixedtype);
    EXPECT_EQ(std::string::npos, m.fixedname.find(':')) << m.fixedname;
    EXPECT_FALSE(m.fixedname.empty());
    // Writing the record does not rebuild the name. The commit of the switch below does, and it
    // also copies the path to the panel.
    m.fixedfile = "/spectra/red.spe";
    Commit(ChangeFixedParameter, MeasControl(0, CFMEAS_FIXED));
    EXPECT_EQ("/spectra/red.spe", Text(MeasControl(0, 13)));
    EXPECT_NE(std::string::npos, m.fixedname.find(":\t/spectra/red.spe")) << m.fixedname;
    // A double: changing only the value keeps the name until the switch is committed again.
    CurveFitMeasurement& t = SwitchOn({10, -1, -1, 10});
    // t is the same record as m, now holding a double. The file path set above is still in it, but
    // it plays no part while the type is 2.
    ASSERT_EQ(2, t.fixedtype);
    ui::SetCtrlVal(Panel(), MeasControl(0, CFMEAS_FIXED_VALUE), 320.0);
    EXPECT_EQ(0, Commit(ChangeFixedParameterValue, MeasControl(0, CFMEAS_FIXED_VALUE)));
    // The value commit stores 320 and leaves the name alone; this second commit puts it into the
    // name as 3.200e+02.
    Commit(ChangeFixedParameter, MeasControl(0, CFMEAS_FIXED));
    const std::string name = t.fixedname;
    EXPECT_NE(std::string::npos, name.find("3.200e+02")) << name;
    ui::SetCtrlVal(Panel(), MeasControl(0, CFMEAS_FIXED_VALUE), 350.0);
    EXPECT_EQ(0, Commit(ChangeFixedParameterValue, MeasControl(0, CFMEAS_FIXED_VALUE)));
    // Value and name now differ on purpose: the record holds 350 while the name still says
    // 3.200e+02. Code that needs the number must read fixeddouble and not the name.
    EXPECT_EQ(350.0, t.fixeddouble);
    EXPECT_EQ(name, t.fixedname);
    // Off: the controls go, the record keeps its codes and name; on again restores the rings.
    ui::SetCtrlVal(Panel(), MeasControl(0, CFMEAS_FIXED), 0);
    Commit(ChangeFixedParameter, MeasControl(0, CFMEAS_FIXED));
    EXPECT_EQ(0, t.fixed);
    EXPECT_FALSE(Shown(Ring(1)) || Shown(MeasControl(0, CFMEAS_FIXED_VALUE)));
    EXPECT_EQ(10, t.fixedBP_constant[0]);
    EXPECT_EQ(name, t.fixedname);
    ui::SetCtrlVal(Panel(), MeasControl(0, CFMEAS_FIXED), 1);
    Commit(ChangeFixedParameter, MeasControl(0, CFMEAS_FIXED));
    // The ring is filled again from the codes that stayed in the record while the switch was off.
    EXPECT_EQ(10, RingValue(1));
}

// The two rings share one strip that starts at 803. Together each is 68 wide and ring 4 starts at
// 803 + 68 + 2 = 873; a ring that has the strip to itself is 127 wide. A position of -1 in a case
// means that it is not checked.
TEST_F(FixedParameter, RingsThreeAndFourShareTheirStrip) {
    struct Case {
        const char* what;
        Codes codes;
        bool ring3, ring4;
        int left3, width3, left4, width4;
    };
    const Case cases[] = {
        {"cut-off: ring 3 and the working points", {20, 304, 24, 10}, true, true, 803, 68, 873, 68},
        {"donor density: ring 4 alone", {0, 13, -1, 1}, false, true, -1, -1, 803, 127},
        {"work function: neither", {7, 102, -1, -1}, false, false, 803, 127, -1, -1},
    };
    // A contact and a layer pass with any codes. Light passes at level 4 only with no code, 10 or
    // 1000, which is what leaves it the working points.
    UseRule([](int bp1, int, int, int c4) { return bp1 == 7 ? 1 : bp1 != 20 || c4 < 0 || c4 == 10 || c4 == 1000; });
    for (const Case& c : cases) {
        // The cases run on the same row without a reset, so each layout has to undo the one
        // before: ring 4 must move from 873 back to 803 and grow from 68 to 127.
        SwitchOn(c.codes);
        EXPECT_EQ(c.ring3, Shown(Ring(3))) << c.what;
        EXPECT_EQ(c.ring4, Shown(Ring(4))) << c.what;
        if (c.left3 >= 0) {
            EXPECT_EQ(c.left3, Attr(Ring(3), ui::ATTR_LEFT)) << c.what;
            EXPECT_EQ(c.width3, Attr(Ring(3), ui::ATTR_WIDTH)) << c.what;
        }
        if (c.left4 >= 0) {
            EXPECT_EQ(c.left4, Attr(Ring(4), ui::ATTR_LEFT)) << c.what;
            EXPECT_EQ(c.width4, Attr(Ring(4), ui::ATTR_WIDTH)) << c.what;
        }
    }
}

TEST_F(FixedParameter, ACodeTheRingDoesNotOfferIsReportedAndReplacedByTheShownOne) {
    // The electron mobility of layer 1 is a batch parameter, but ring 2 does not offer it.
    UseRule([](int, int, int, int) { return 1; });
    // The rule accepts code 11, so the refusal comes only from ring 2, which offers 53, 13, 14 and
    // 20 for this layer.
    CurveFitMeasurement& m = SwitchOn({0, 11, -1, 1});
    ASSERT_EQ(1u, Messages().size());
    const std::string expected =
        "fixed parameter for measurement  0\nnot compatible with actual definition file(s) or action settings\n"
        "asked: " +
        BP_constantToBatchKeyWord(0, 1) + " ; " + BP_constantToBatchKeyWord(11, 2) + "; " +
        BP_constantToBatchKeyWord(-1, 3) + "; " + BP_constantToBatchKeyWord(1, 4) +
        "\nFixed parameter replaced with an available one";
    EXPECT_NE(std::string::npos, Messages()[0].find(expected)) << Messages()[0];
    EXPECT_NE(std::string::npos, Messages()[0].find(FIXED_PARAMETER_ERROR_TITLE)) << Messages()[0];
    // What the ring shows is what the record holds, and so what a run applies.
    EXPECT_EQ(RingValue(2), m.fixedBP_constant[1]);
    // 53 is the first entry of ring 2 for a layer.
    EXPECT_EQ(53, m.fixedBP_constant[1]);
    EXPECT_EQ(1,
              FitAvailable(m.fixedBP_constant[0], m.fixedBP_constant[1], m.fixedBP_constant[2], m.fixedBP_constant[3]));
    // The name has to be made after the code is replaced, or it would still speak of the quantity
    // that was refused.
    EXPECT_EQ(std::string::npos, m.fixedname.find("mobility")) << m.fixedname;
}

TEST_F(FixedParameter, WeightsReachTheRecordsOnlyWhenSet) {
    theCurveFitter.nmeasurements = 2;
    UpdateCurveFitting(theBatch);
    // Rows 0 to 2 get 2, 3 and 4 in their controls, one row more than there are measurements in
    // use. Nothing is stored until the set button is committed.
    for (int r = 0; r < 3; ++r) ui::SetCtrlVal(Panel(), MeasControl(r, CFMEAS_WEIGHT), 2.0 + r);
    EXPECT_EQ(0, Commit(SetCurvefitWeight, CURVEFITTINGPANEL_SET_WEIGHTS));
    EXPECT_EQ(2.0, theCurveFitter.measurement[0].weight);
    EXPECT_EQ(3.0, theCurveFitter.measurement[1].weight);
    EXPECT_EQ(1.0, theCurveFitter.measurement[2].weight);  // not in use
    EXPECT_EQ(0, Commit(SetWeightsToUnity, CURVEFITTINGPANEL_WEIGHTS_TO_UNITY));
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r) EXPECT_EQ(1.0, Number(MeasControl(r, CFMEAS_WEIGHT)));
    // The unity button resets the controls of all rows but not the records. The weights in use
    // change only with the next commit of the set button.
    EXPECT_EQ(3.0, theCurveFitter.measurement[1].weight);
}

}  // namespace
