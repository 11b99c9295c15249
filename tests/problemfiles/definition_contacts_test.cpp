// Contact and working point sections of the definition file.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/problemfiles/definition_fixture.h"

namespace {

using deftest::DefinitionFileTest;
using deftest::ReadBytes;

// Puts the three sections in the order the tests rely on, each heading followed by a blank line.
// An empty argument leaves its heading with only blank lines under it, and nothing is added after
// workPoint, so the text can end without a newline.
std::string File(const std::string& back, const std::string& front, const std::string& workPoint) {
    return "back contact\n\n" + back + "\nfront contact\n\n" + front + "\n\nworking point\n\n" + workPoint;
}

// The back contact section fills leftContact. Its flatband flag is settled by whichever of the two
// lines comes last, and it is 1 when neither is present.
TEST_F(DefinitionFileTest, FlatbandFollowsTheLinesOfEachContact) {
    struct Case {
        const char* name;
        std::string back;
        int flatband;
    };
    // The order of the cases matters: the one before "neither" ends with flag 0, so the 1 expected
    // there cannot be left over from it.
    const Case cases[] = {
        {"Fi_m only", "Fi_m :  4.1234 [eV]\n", 0},
        {"neither", "Sn : 1e3\n", 1},
        {"flatband then Fi_m", "flatband : 1\nFi_m : 4.5\n", 0},
        {"Fi_m then flatband", "Fi_m : 4.5\nflatband : 1\n", 1},
    };
    // The front contact has flatband 1 throughout, so mixing up the two contacts would show in the
    // cases that expect 0.
    for (const Case& c : cases) {
        ASSERT_EQ(Load("flat.def", File(c.back, "flatband : 1\n", "illuminated from : right")), 1) << c.name;
        EXPECT_EQ(parameterset1.cellParas.leftContact.flatband, c.flatband) << c.name;
    }
    // The last case ends with flatband 1, yet its Fi_m of 4.5 is still stored: the flatband line
    // changes the flag and not the value.
    EXPECT_DOUBLE_EQ(parameterset1.cellParas.leftContact.Fi_m, 4.5);
}

TEST_F(DefinitionFileTest, ContactLinesAreReadBlindToCase) {
    // The back contact's filter line holds both words, and the expected transmission of 0 means
    // that reflection decides.
    ASSERT_EQ(Load("c.def", File("SN :  2.5e2 [m/s]\noptical filter : transmission reflection\n"
                                 "Tunneling to contact: 1\n",
                                 "optical filter : reflection\nwavelength independent: 1\nfilter value: 0.25\n",
                                 "illuminated from : right")),
              1);
    const CellDefinition& cell = parameterset1.cellParas;
    EXPECT_EQ(cell.leftContact.Sn, 250.0);
    EXPECT_EQ(cell.leftContact.opticalFilter, 1);
    EXPECT_EQ(cell.leftContact.transmission, 0);
    EXPECT_EQ(cell.rightContact.filterValue, 0.25);
    EXPECT_EQ(parameterset1.convParas.Tunnelcontact_allowed, 1);

    // The same contact line gave 1 above. After a convergence section with TunnelBtoB_allowed at 0
    // it gives 0, so here the contact line does not switch the tunnelling on.
    ASSERT_EQ(Load("c2.def", "convergence\n\nTunnelBtoB_allowed : 0\n\n" +
                                 File("Tunneling to contact: 1\n", "", "illuminated from : right")),
              1);
    EXPECT_EQ(parameterset1.convParas.Tunnelcontact_allowed, 0);
}

// Saving takes the cell from current_cell and loading fills parameterset1, so one save and one
// load carry each value through the text of the file.
TEST_F(DefinitionFileTest, ContactsAndFrontOpticsTravel) {
    ContactParameters& right = current_cell.rightContact;
    right.flatband = 0;
    right.Fi_m = 4.1234;
    right.opticalFilter = 1;
    right.wavelengthIndependent = 0;
    // The directory is given on purpose: after loading, only the name back.ftr is expected.
    right.filterfile = "/somewhere/back.ftr";
    current_cell.leftContact.opticalFilter = 1;
    current_cell.leftContact.wavelengthIndependent = 1;
    current_cell.leftContact.filterValue = 0.5;
    Rfront = 0.123456789;
    Tfront = 1.0 - Rfront;
    SaveThroughPanel(PathOf("c.def"));
    const auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u);  // the filter file is not in the filter directory
    EXPECT_NE(popups[0].find("The filterfile  'back.ftr', used at the rightContact"), std::string::npos);
    const std::string first = ReadBytes(dir_ / "c.def");
    EXPECT_NE(first.find("\nFi_m :   4.1234 [eV]\n"), std::string::npos);

    // Cleared so that the value compared below has to come from the file. The tolerance of 1e-8
    // leaves room for rounding in the text: at eight decimals 0.123456789 becomes 0.12345679,
    // which is 1e-9 off.
    Rfront = 0.0;
    ASSERT_EQ(lees_structuurfile(PathOf("c.def"), &parameterset1), 1);
    EXPECT_NEAR(Rfront, 0.123456789, 1e-8);
    EXPECT_NEAR(1.0 - Tfront, 0.123456789, 1e-8);
    EXPECT_DOUBLE_EQ(parameterset1.cellParas.rightContact.Fi_m, 4.1234);
    EXPECT_EQ(parameterset1.cellParas.rightContact.filterfile, "back.ftr");
    EXPECT_EQ(parameterset1.cellParas.leftContact.filterValue, 0.5);
    // The first save had no old header in the remarks; from the second on, cycles are stable.
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("c2.def"));
    ASSERT_EQ(lees_structuurfile(PathOf("c2.def"), &parameterset1), 1);
    // Without this step the next save would write the cell taken over from c.def again, and the
    // comparison would say nothing about c2.def.
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("c3.def"));
    EXPECT_EQ(ReadBytes(dir_ / "c3.def"), ReadBytes(dir_ / "c2.def"));
}

TEST_F(DefinitionFileTest, WorkingPointLines) {
    ASSERT_EQ(Load("wp.def", File("", "",
                                  "illuminated from : LEFT\nSeries resistance :  1 (1: Rs enabled)\n"
                                  "Rs [Ohm.m2] :   2.500000e-04\nShunt conductance :  1\n"
                                  "Gsh [S/m2] :   1.000000e-03")),
              1);
    EXPECT_EQ(wp.illuminatedfrom, 0);
    EXPECT_DOUBLE_EQ(wp.Rs, 2.5e-4);
    EXPECT_EQ(wp.seriesresistance, 1);
    EXPECT_DOUBLE_EQ(wp.Gsh, 1e-3);

    const WorkPoint before = wp;
    // With the switch at 0 the resistance line is not taken into wp. Its 1e-4 differs from the
    // 2.5e-4 already there, so a takeover would be noticed.
    ASSERT_EQ(Load("wp0.def", File("", "",
                                   "illuminated from : right\nSeries resistance :  0\n"
                                   "Rs [Ohm.m2] :   1.000000e-04")),
              1);
    EXPECT_EQ(wp.Rs, before.Rs);
    EXPECT_EQ(wp.seriesresistance, before.seriesresistance);

    struct Case {
        const char* lines;
        int signV, signJ;
    };
    // signV is the negative of the number given for the side: 1 gives -1 and -1 gives 1. signJ is
    // -1 both with reference system 0 and without that line.
    for (const Case& c : {Case{"voltage V applied to :  1", -1, -1},
                          Case{"voltage V applied to : -1\ncell reference system :  0", 1, -1}}) {
        ASSERT_EQ(Load("ref.def", File("", "", std::string("illuminated from : right\n") + c.lines)), 1);
        EXPECT_EQ(parameterset1.cellParas.signV, c.signV) << c.lines;
        EXPECT_EQ(parameterset1.cellParas.signJ, c.signJ) << c.lines;
        EXPECT_EQ(wp.allowreferencechange, 1);
    }

    // Emptied so that the count below covers this load alone. An empty working point still returns
    // 1 and is reported only by the popup.
    ui::Headless()->clearTranscript();
    EXPECT_EQ(Load("end.def", File("", "", "")), 1);
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_NE(Popups()[0].find("The def-file is empty or incomplete."), std::string::npos);

    ui::Headless()->clearTranscript();
    // Empty contact sections are accepted as long as the working point has a line. The heading is
    // also indented by one space, which must not hide it.
    EXPECT_EQ(Load("blank.def", "back contact\n\nfront contact\n\n working point\n\nilluminated from : left"), 1);
    EXPECT_TRUE(Popups().empty());
}

TEST_F(DefinitionFileTest, ResistancesOnTheActionPanel) {
    // Both readers start from -1, a value no check below expects, so a read that stores nothing
    // fails the test.
    auto panel = [](int control) {
        double v = -1.0;
        ui::GetCtrlVal(actiepanelhandle, control, v);
        return v;
    };
    auto switchOf = [](int control) {
        int v = -1;
        ui::GetCtrlVal(actiepanelhandle, control, v);
        return v;
    };
    ASSERT_EQ(Load("r.def", File("", "",
                                 "illuminated from : right\nSeries resistance :  1\n"
                                 "Rs [Ohm.m2] :   2.500000e-04\nShunt conductance :  1\n"
                                 "Gsh [S/m2] :   1.000000e-03")),
              1);
    // The panel works per cm2 and the file per m2. 2.5e-4 Ohm.m2 times 1e4 is 2.5 on control 24,
    // and 1e-3 S/m2 divided by 1e4 is 1e-7 on control 22. Control 23 holds the reciprocal of the
    // latter, 1e7.
    EXPECT_NEAR(panel(24), 2.5, 1e-12);
    EXPECT_EQ(switchOf(115), 1);
    EXPECT_NEAR(panel(22), 1e-7, 1e-20);
    EXPECT_NEAR(panel(23), 1e7, 1e-3);
    int dimmed = -1;
    ui::GetCtrlAttributeInt(actiepanelhandle, 24, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0);

    const WorkPoint before = wp;
    ASSERT_EQ(Load("r0.def", File("", "", "illuminated from : right")), 1);
    EXPECT_EQ(switchOf(115), 0);
    EXPECT_EQ(panel(24), 0.0);
    // Without a shunt line control 23 gets this large finite number instead of keeping the 1e7 of
    // the load before.
    EXPECT_EQ(panel(23), 1e30);
    EXPECT_EQ(wp.Rs, before.Rs);
    ASSERT_EQ(
        Load("r1.def", File("", "", "illuminated from : right\nSeries resistance :  0\nRs [Ohm.m2] :   1.000000e-04")),
        1);
    // The panel shows the resistance of the file even with the switch at 0, but dimmed, while wp
    // stays as it was.
    EXPECT_NEAR(panel(24), 1.0, 1e-12);
    EXPECT_EQ(wp.Rs, before.Rs);
    ui::GetCtrlAttributeInt(actiepanelhandle, 24, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);

    // A resistance changed on the panel is saved with the panel's value; wp keeps its own.
    ui::SetCtrlVal(actiepanelhandle, 115, 1);
    ui::SetCtrlVal(actiepanelhandle, 24, 3.0);
    const double rsBefore = wp.Rs;
    SaveThroughPanel(PathOf("panel.def"));
    EXPECT_NE(ReadBytes(dir_ / "panel.def").find("\nRs [Ohm.m2] :   3.000000e-04"), std::string::npos);
    EXPECT_EQ(wp.Rs, rsBefore);
}

TEST_F(DefinitionFileTest, HostileWorkingPointsAndContacts) {
    // The last text is written out by hand because File always adds a working point heading, and
    // this case has to stop before it.
    const HostileCase cases[] = {
        {"Rfront 1.5", File("", "", "internal Rfront :   1.50000000"), "Rfront or Tfront outside 0 to 1"},
        {"negative Rs", File("", "", "Series resistance :  1\nRs [Ohm.m2] :  -1.0e-04"), "negative series"},
        {"applied to 2", File("", "", "voltage V applied to :  2"), "other than -1 or +1"},
        {"reference 3", File("", "", "cell reference system :  3"), "other than 0 or 1"},
        {"ends in the front contact", "back contact\n\nfront contact\n\nSn : 1\n", "empty or incomplete"},
    };
    for (const HostileCase& c : cases) ExpectRefused(c);
}

// A file that gives the reference system but not the side the voltage is applied to leaves the side
// unset; the cell keeps its own, the left contact, and the save writes that side, which its reader
// takes (an unset side written as 0 was refused on reload).
TEST_F(DefinitionFileTest, ReferenceSystemWithoutItsSideSavesTheSideTheCalculationTakes) {
    // Starts as unset, so the side found in the saved file cannot come from an earlier working
    // point.
    wp.Vappliedto = 0;
    ASSERT_EQ(Load("ref.def", File("", "", "illuminated from : right\ncell reference system :  1")), 1);
    // The same sign that "voltage V applied to : -1" gives, which is why the save below must
    // contain that line.
    EXPECT_EQ(parameterset1.cellParas.signV, 1);
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("ref2.def"));
    const std::string second = ReadBytes(dir_ / "ref2.def");
    EXPECT_NE(second.find("voltage V applied to : -1"), std::string::npos);
    ui::Headless()->clearTranscript();
    ASSERT_EQ(lees_structuurfile(PathOf("ref2.def"), &parameterset1), 1);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(parameterset1.cellParas.signV, 1);
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("ref3.def"));
    EXPECT_EQ(ReadBytes(dir_ / "ref3.def"), second);
}

TEST_F(DefinitionFileTest, ZeroLayerCellSavesAndLoadsBack) {
    SaveThroughPanel(PathOf("zero.def"));
    const std::string first = ReadBytes(dir_ / "zero.def");
    ASSERT_EQ(lees_structuurfile(PathOf("zero.def"), &parameterset1), 1);
    EXPECT_EQ(parameterset1.cellParas.numberoflayers, 0);
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("zero2.def"));
    ASSERT_EQ(lees_structuurfile(PathOf("zero2.def"), &parameterset1), 1);
    TakeOverLoadedCell();
    // The second and third saves are compared, not the first, because the remarks still change in
    // the first cycle.
    SaveThroughPanel(PathOf("zero3.def"));
    EXPECT_EQ(ReadBytes(dir_ / "zero3.def"), ReadBytes(dir_ / "zero2.def"));
    // Two files lacking the sections could also be equal, so this checks that a contact section
    // was written at all.
    EXPECT_NE(first.find("back contact"), std::string::npos);
}

}  // namespace
