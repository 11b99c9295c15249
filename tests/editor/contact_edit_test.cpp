// Editing a contact without its panel: the check of the typed values, the coupled energies after
// the edit, the filter-file rule and a save and load of an edited contact.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/contact_edit.h"
#include "model/calculation_parameters.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"

namespace {

// The expected energies are computed with this rounded value, so the code under test has to use
// the same 0.0259 at 300 K. The tolerances of 1e-12 leave no room for a more exact constant.
constexpr double kT = 0.0259;  // eV at 300 K

// Each test starts from the example cell, takes a ContactEdit from one of its contacts, changes
// some fields and passes it to Apply. It then compares the contact in the cell and the messages in
// the headless transcript with what the edit should have given. No panel is opened.
class ContactEditing : public programtest::ProgramTest {
protected:
    // The base set-up runs inside the macro because a fatal failure there only leaves the base
    // function; without it this set-up would carry on with a half-prepared program.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
        input = std::make_unique<InputParameters>();
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        parameterset1_to_2(&cell, input.get());  // the editor works in display units
        // Cleared again after loading, so that the tests which count messages see only those of
        // the edit itself.
        ui::Headless()->clearTranscript();
    }
    // Side -1 is the left contact and 1 the right one. Temperature and settings are passed
    // explicitly, so the result does not hang on the global working point.
    int Apply(int side, const ContactEdit& e) { return ApplyContactEdit(cell, side, e, 300.0, settings()); }
    static ConvergenceParameters settings() {
        ConvergenceParameters s = DefaultParameters.convergence;
        // The expected values below use only the doping and the band densities, so the defect
        // charge must stay out of the flat-band calculation.
        s.flatbandwithdefectcharge = 0;
        return s;
    }
    std::unique_ptr<InputParameters> input;
    CellDefinition cell;
};

// The p-type absorber at the left (chi 4.30, Eg 1.20, NV 1.5e19, NA 5e15 cm^-3) and the n-type
// window at the right (chi 4.40, NC 2e18, ND 1e18 cm^-3) of the example cell.
const double kLeftDelta = kT * std::log(1.5e25 / 5.0e21);
// Written in m^-3, where the layer data are in cm^-3; the factor 1e6 cancels in the ratio. Here kT
// ln 2 = 0.017953 eV, and the left contact gives kT ln 3000 = 0.207365 eV.
const double kRightDelta = kT * std::log(2.0e24 / 1.0e24);

TEST_F(ContactEditing, FlatBandFollowsTheAdjacentLayers) {
    // Energies typed before flat band was switched on do not count.
    for (int side : {-1, 1}) {
        ContactEdit e = ContactEditOf(side == -1 ? cell.leftContact : cell.rightContact);
        e.flatband = 1;
        // The three typed energies contradict each other and the layer, so if one of them leaked
        // into the result the checks below would show it.
        e.Fi_m = 9.0;
        e.barrierHeight = 3.0;
        e.bandBending = 1.0;
        e.givenEnergy = CONTACTPANEL_BANDBENDING;
        ASSERT_EQ(0, Apply(side, e));
    }
    // For p type the Fermi level lies delta above the valence band: 4.30 + 1.20 - 0.207365 =
    // 5.292635. For n type it lies delta below the conduction band, which gives chi + delta. In
    // both cases the barrier equals delta and the bending is exactly zero.
    EXPECT_NEAR(cell.leftContact.Fi_m, 4.30 + 1.20 - kLeftDelta, 1e-12);
    EXPECT_NEAR(cell.leftContact.barrierHeight, kLeftDelta, 1e-12);
    EXPECT_EQ(cell.leftContact.bandBending, 0.0);
    EXPECT_NEAR(cell.leftContact.Fi_m, 5.292635, 1e-6);
    EXPECT_NEAR(cell.rightContact.Fi_m, 4.40 + kRightDelta, 1e-12);
    EXPECT_NEAR(cell.rightContact.barrierHeight, kRightDelta, 1e-12);
    EXPECT_NEAR(cell.rightContact.Fi_m, 4.417953, 1e-6);
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

TEST_F(ContactEditing, TheGivenEnergyIsKeptWithFlatBandOff) {
    // p type: barrier = Eg + chi - Fi_m, bending = barrier - delta.
    const struct {
        int given;
        double value;
        double Fi_m, barrier, bending;
    } cases[] = {
        {CONTACTPANEL_BARRIER, 0.5, 5.0, 0.5, 0.5 - kLeftDelta},
        {CONTACTPANEL_WORKFUNCTION, 5.2, 5.2, 0.3, 0.3 - kLeftDelta},
        {CONTACTPANEL_BANDBENDING, 0.1, 5.5 - 0.1 - kLeftDelta, 0.1 + kLeftDelta, 0.1},
    };
    // The cases share one cell, so each edit starts with the energies left by the case before. The
    // second begins with a barrier of 0.5 and must end at 5.5 - 5.2 = 0.3, which shows that the
    // stale energies are recomputed from the given one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ContactEdit e = ContactEditOf(cell.leftContact);
        e.flatband = 0;
        // This choice must match the field filled in next. The conditional expression yields a
        // reference to that field, so the assignment changes e itself.
        e.givenEnergy = c.given;
        (c.given == CONTACTPANEL_BARRIER       ? e.barrierHeight
         : c.given == CONTACTPANEL_BANDBENDING ? e.bandBending
                                               : e.Fi_m) = c.value;
        ASSERT_EQ(0, Apply(-1, e));
        EXPECT_NEAR(cell.leftContact.Fi_m, c.Fi_m, 1e-12);
        EXPECT_NEAR(cell.leftContact.barrierHeight, c.barrier, 1e-12);
        EXPECT_NEAR(cell.leftContact.bandBending, c.bending, 1e-12);
        EXPECT_EQ(cell.leftContact.flatband, 0);
    }
    EXPECT_NEAR(0.5 - kLeftDelta, 0.292635, 1e-6);
}

TEST_F(ContactEditing, RefusedValuesLeaveTheContactAndNameTheField) {
    // A copy, not a reference, because it has to keep the old values while the cell is being
    // edited.
    const ContactParameters before = cell.rightContact;
    const struct {
        const char* field;
        void (*spoil)(ContactEdit&);
    } cases[] = {
        {"Sn", [](ContactEdit& e) { e.Sn = -1.0; }},
        {"Sp", [](ContactEdit& e) { e.Sp = std::nan(""); }},
        {"filter value",
         [](ContactEdit& e) {
             // Both switches are needed to make the value count; with the filter off the same 1.3
             // is accepted, as the end of this test shows.
             e.opticalFilter = 1;
             e.wavelengthIndependent = 1;
             e.filterValue = 1.3;
         }},
        {"electron mass",
         [](ContactEdit& e) {
             e.tunnelingToContact = 1;
             e.me = 0.0;
         }},
        {"hole mass",
         [](ContactEdit& e) {
             e.tunnelingToContact = 1;
             e.mh = -0.2;
         }},
        {"work function", [](ContactEdit& e) { e.Fi_m = INFINITY; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ui::Headless()->clearTranscript();
        ContactEdit e = ContactEditOf(cell.rightContact);
        e.Sn = 1e3;  // a change that must not be stored either
        c.spoil(e);
        EXPECT_NE(std::string::npos, ValidateContactEdit(e).find(c.field));
        EXPECT_EQ(-1, Apply(1, e));
        EXPECT_EQ(before.Sn, cell.rightContact.Sn);
        EXPECT_EQ(before.Sp, cell.rightContact.Sp);
        EXPECT_EQ(before.opticalFilter, cell.rightContact.opticalFilter);
        EXPECT_EQ(before.tunnelingToContact, cell.rightContact.tunnelingToContact);
        // Asserted before element 0 is read, since an empty transcript would make that access
        // invalid. The count also shows that one refusal gives one message.
        ASSERT_EQ(1u, ui::Headless()->transcript().size());
        // A reverse search limited to position 0 finds only a match at the very start, so this
        // tests for a prefix.
        EXPECT_EQ(0u, ui::Headless()->transcript()[0].rfind("Error !: ", 0));
        EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find(c.field));
    }
    // Dimmed fields are not checked: a filter value with the filter off, masses without tunnelling.
    ContactEdit e = ContactEditOf(cell.rightContact);
    e.opticalFilter = 0;
    e.filterValue = 1.3;
    e.tunnelingToContact = 0;
    e.me = 0.0;
    EXPECT_EQ("", ValidateContactEdit(e));
    // The limits themselves are allowed: a recombination velocity of 0 and a filter value of 1
    // both pass.
    e.Sn = 0.0;
    e.opticalFilter = 1;
    e.wavelengthIndependent = 1;
    e.filterValue = 1.0;
    EXPECT_EQ("", ValidateContactEdit(e));
}

TEST_F(ContactEditing, FilterFromFileNeedsAName) {
    ContactEdit e = ContactEditOf(cell.rightContact);
    e.opticalFilter = 1;
    e.wavelengthIndependent = 0;
    e.transmission = 0;
    e.filterfile.clear();
    // The missing name is not a refusal: the edit is applied and returns 0, but the filter is
    // switched off and the contact goes back to a single value for all wavelengths.
    ASSERT_EQ(0, Apply(1, e));
    EXPECT_EQ(0, cell.rightContact.opticalFilter);
    EXPECT_EQ(1, cell.rightContact.wavelengthIndependent);
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_EQ("Error !: No filter file selected: optical filter disabled !", ui::Headless()->transcript()[0]);

    // The edit still asks for a filter from file, because Apply takes it as const and the
    // correction was made in the cell only.
    e.filterfile = "front.ftr";
    ASSERT_EQ(0, Apply(1, e));
    EXPECT_EQ(1, cell.rightContact.opticalFilter);
    EXPECT_EQ(0, cell.rightContact.wavelengthIndependent);
    EXPECT_EQ(0, cell.rightContact.transmission);
    const std::filesystem::path stored(cell.rightContact.filterfile);
    EXPECT_EQ("front.ftr", stored.filename().string());
    // A bare name is stored with the filter directory in front. Both paths are normalised so that
    // a different spelling of the same directory does not fail the test.
    EXPECT_EQ(std::filesystem::path(VELDO_FILTER_DIRECTORY).lexically_normal(),
              stored.parent_path().lexically_normal());
}

TEST_F(ContactEditing, NoSideOrNoLayerChangesNothing) {
    ContactEdit e = ContactEditOf(cell.leftContact);
    e.Sn = 7.0;
    EXPECT_EQ(-1, Apply(0, e));
    // Removed only after the call with side 0, so that each refusal has a single cause.
    cell.numberoflayers = 0;
    EXPECT_EQ(-1, Apply(-1, e));
    EXPECT_NE(7.0, cell.leftContact.Sn);
}

TEST_F(ContactEditing, AnEditedContactIsSavedAndLoadedBack) {
    // The call below passes no temperature, so the working point is set to 300 K first.
    wp.T = 300.0;
    const ContactParameters left = cell.leftContact;
    ContactEdit e = ContactEditOf(cell.rightContact);
    e.flatband = 0;
    e.Fi_m = 4.6;
    e.givenEnergy = CONTACTPANEL_WORKFUNCTION;
    e.Sn = 1e3;
    ASSERT_EQ(0, ApplyContactEdit(cell, 1, e));

    // DefinitionFileText is not given the cell, so the edited cell must be converted back to the
    // input set before the text is made.
    parameterset2_to_1(cell);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "veldo_contact_edit.def";
    {
        // The inner block closes the stream, and so flushes the text, before the file is read
        // back.
        std::ofstream out(file);
        out << DefinitionFileText(1, file.string());
    }
    auto back = std::make_unique<InputParameters>();
    ASSERT_LE(0, lees_structuurfile(file.string(), back.get()));
    std::filesystem::remove(file);
    CellDefinition loaded;
    parameterset1_to_2(&loaded, back.get());
    EXPECT_EQ(0, loaded.rightContact.flatband);
    EXPECT_NEAR(4.6, loaded.rightContact.Fi_m, 1e-9);
    EXPECT_NEAR(1e3, loaded.rightContact.Sn, 1e-9);
    // The tolerance is relative, so it holds whatever the size of the velocity after the unit
    // conversions and the rounding in the text.
    EXPECT_NEAR(cell.rightContact.Sp, loaded.rightContact.Sp, 1e-9 * cell.rightContact.Sp);
    // The left contact was not edited, so its values must survive both the edit of the other side
    // and the round trip.
    EXPECT_EQ(left.flatband, loaded.leftContact.flatband);
    EXPECT_NEAR(left.Sn, loaded.leftContact.Sn, 1e-9 * left.Sn);
    EXPECT_NEAR(left.Sp, loaded.leftContact.Sp, 1e-9 * left.Sp);
}

}  // namespace
