// The contact panel: its titles, the coupled energies it shows, OK and Cancel, the filter controls
// and the refusal of values the solver cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editor/contact_panel.h"
#include "editor/flatband_contacts.h"
#include "editor/tunnel_switches.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_contactpanel.h"
#include "model/input_set.h"
#include "model/layer.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "tests/editor/cell_edit_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// The panel has to reach the same rounded value for the 1e-12 comparisons to hold; the set-up puts
// its temperature at 300 K for that reason.
constexpr double kT = 0.0259;  // eV at 300 K

// All four values are made equal, so the profile gives v whether it is read by composition or by
// position.
void Uniform(Profile& p, double v) {
    p.law = LAW_UNIFORM;
    p.dependence = DEPENDENCE_COMPOSITION;
    p.pureA = p.pureB = p.left = p.right = v;
}

// The lines of a contact's section of the definition-file text ("back contact" or "front contact"),
// up to the next section.
std::string ContactSection(const std::string& text, const std::string& heading) {
    // The newlines on both sides make the heading match a whole line only, not the same words
    // inside other text.
    const std::size_t from = text.find("\n" + heading + "\n");
    // An empty result means the heading was not found. Callers must check for it, because two
    // empty sections would compare as equal.
    if (from == std::string::npos) return {};
    std::size_t to = text.size();
    // The nearest following heading ends the section. A heading that is absent gives npos, the
    // largest size_t, so the minimum ignores it and the section can run to the end of the text.
    for (const char* next : {"\nlayer\n", "\nworking point\n"}) to = std::min(to, text.find(next, from + 1));
    return text.substr(from, to - from);
}

// The user is scripted: Act and Press queue actions, and Click then opens the panel, which takes
// them from the queue until OK or Cancel closes it. The actions must therefore be queued before
// the Click, and an OK or Cancel must be among them. After Click returns, a test reads the stored
// contact from current_cell, or what the panel last showed from its controls.
class ContactPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterContactPanelCallbacks();
        ErrorMessageMode = 0;
        // Saved before the lines below change these globals, so that the tear-down can put them
        // back for other tests.
        settings = parameterset1.convParas;
        savedPoint = wp;
        auto input = std::make_unique<InputParameters>();
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        parameterset1_to_2(&current_cell, input.get());
        // With the defect charge left out, flat band follows from doping and band densities alone,
        // which is what the expected formulas use.
        parameterset1.convParas.flatbandwithdefectcharge = 0;
        // Allowed by default here, so that a test can switch tunnelling on in the panel; one test
        // below turns this off again.
        parameterset1.convParas.Tunnelcontact_allowed = 1;
        // The panel is not handed a temperature by these tests, so the control on the action panel
        // is set to match kT.
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_TEMPERATURE, 300.0);
        wp.illuminatedfrom = 1;
        // Loading may leave messages, and several tests require exactly one in the transcript.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        parameterset1.convParas = settings;
        wp = savedPoint;
        programtest::ProgramTest::TearDown();
    }
    // Queues a change of a control's value. The constant types matter: switches are given as int,
    // numbers as double.
    static void Act(int control, const ui::Value& value) {
        ui::HeadlessBackend::UserAction a;
        a.panel = contactpanelhandle;
        a.control = control;
        a.hasValue = true;
        a.value = value;
        ui::Headless()->pushUserAction(a);
    }
    // Queues an action without a value, as for a button, where there is nothing to set.
    static void Press(int control) {
        ui::HeadlessBackend::UserAction a;
        a.panel = contactpanelhandle;
        a.control = control;
        ui::Headless()->pushUserAction(a);
    }
    // The events of a click on a contact button of the cell panel.
    static void Click(int button) {
        EditContact(cellpanelhandle, button, ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
        EditContact(cellpanelhandle, button, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    // The controls keep their values after the panel has closed, so this can be used once Click
    // has returned.
    static double Shown(int control) {
        double v = 0.0;
        ui::GetCtrlVal(contactpanelhandle, control, v);
        return v;
    }
    static int Dimmed(int control) {
        // The start value -1 is neither dimmed nor enabled, so a read that leaves it untouched
        // cannot pass a check for 0 or 1.
        int v = -1;
        ui::GetCtrlAttributeInt(contactpanelhandle, control, ui::ATTR_DIMMED, v);
        return v;
    }
    static std::string Title() {
        ui::Value v;
        ui::GetPanelAttribute(contactpanelhandle, ui::PATTR_TITLE, v);
        return std::get<std::string>(v);
    }
    // The n-type layer of the flat-band closed form: Eg 1.12, chi 4.05, NC 2.8e19, ND 1e16 cm^-3.
    void OneNTypeLayer() {
        // With a single layer, both contacts border on layer 0, so these values also apply to the
        // right contact.
        current_cell.numberoflayers = 1;
        MaterialParameters& m = current_cell.layer[0].material;
        Uniform(m.Eg, 1.12);
        Uniform(m.chi, 4.05);
        Uniform(m.Nc, 2.8e19);
        Uniform(m.Nv, 1.04e19);
        Uniform(m.Nd, 1e16);
        // The acceptors are set to zero so that the net doping is exactly the 1e16 donors.
        Uniform(m.Na, 0.0);
    }
    ConvergenceParameters settings{};
    WorkPoint savedPoint;
};

TEST_F(ContactPanel, TitlesFollowTheIlluminatedSide) {
    // The side of the light decides which contact is called front: illuminated from the right, the
    // right contact is the front one, and the other way round.
    const struct {
        int fromRight, button;
        const char* title;
    } cases[] = {
        {1, CELLPANEL_LEFT_CONTACT, "Left Contact (Back)"},
        {1, CELLPANEL_RIGHT_CONTACT, "Right Contact (Front)"},
        {0, CELLPANEL_LEFT_CONTACT, "Left Contact (Front)"},
        {0, CELLPANEL_RIGHT_CONTACT, "Right Contact (Back)"},
    };
    for (const auto& c : cases) {
        wp.illuminatedfrom = c.fromRight;
        Press(CONTACTPANEL_CANCEL);
        Click(c.button);
        // An empty queue proves that the panel did open and took the Cancel.
        EXPECT_TRUE(ui::Headless()->scriptEmpty());
        EXPECT_EQ(c.title, Title());
    }
}

TEST_F(ContactPanel, FlatBandShownEqualsTheContactRoutines) {
    // Both densities are in cm^-3, the display unit of the cell; only their ratio counts, here
    // 3000, which gives 0.207365 eV.
    const double leftDelta = kT * std::log(1.5e19 / 5.0e15);
    const double rightDelta = kT * std::log(2.0e18 / 1.0e18);
    const struct {
        int button, side;
        double Fi_m, barrier;
    } cases[] = {
        {CELLPANEL_LEFT_CONTACT, -1, 4.30 + 1.20 - leftDelta, leftDelta},
        {CELLPANEL_RIGHT_CONTACT, 1, 4.40 + rightDelta, rightDelta},
    };
    for (const auto& c : cases) {
        ContactParameters& stored = c.side == -1 ? current_cell.leftContact : current_cell.rightContact;
        stored.Fi_m = stored.barrierHeight = stored.bandBending = 0.0;  // the panel must compute them
        Press(CONTACTPANEL_CANCEL);
        Click(c.button);
        // The routine writes into a copy, so the stored contact keeps its zeros for the check
        // after Cancel.
        ContactParameters routine = stored;
        LayerParameters& layer =
            c.side == -1 ? current_cell.layer[0] : current_cell.layer[current_cell.numberoflayers - 1];
        CheckContactsWithActualLayerParameters(c.side, &routine, &layer, CONTACTPANEL_WORKFUNCTION);
        // The shown values are compared twice: with the contact routine, so that panel and routine
        // cannot drift apart, and with the closed form, so that they cannot both be wrong in the
        // same way.
        EXPECT_NEAR(Shown(CONTACTPANEL_WORKFUNCTION), routine.Fi_m, 1e-12);
        EXPECT_NEAR(Shown(CONTACTPANEL_BARRIER), routine.barrierHeight, 1e-12);
        EXPECT_EQ(Shown(CONTACTPANEL_BANDBENDING), 0.0);
        EXPECT_NEAR(Shown(CONTACTPANEL_WORKFUNCTION), c.Fi_m, 1e-12);
        EXPECT_NEAR(Shown(CONTACTPANEL_BARRIER), c.barrier, 1e-12);
        // With flat band on the energies are results, so none of the three fields may be open for
        // typing.
        for (int e : {CONTACTPANEL_WORKFUNCTION, CONTACTPANEL_BARRIER, CONTACTPANEL_BANDBENDING})
            EXPECT_EQ(1, Dimmed(e));
        EXPECT_EQ(0.0, stored.Fi_m);  // cancelled: the cell keeps what it held
    }
    EXPECT_NEAR(4.30 + 1.20 - leftDelta, 5.292635, 1e-6);
    EXPECT_NEAR(4.40 + rightDelta, 4.417953, 1e-6);
}

TEST_F(ContactPanel, TypedEnergiesCoupleThroughTheLayer) {
    OneNTypeLayer();
    // This is kT ln 2800 = 0.205578 eV, the distance from the conduction band to the Fermi level.
    const double delta = kT * std::log(2.8e19 / 1e16);
    // Flat band on shows chi + delta, delta, 0.
    Press(CONTACTPANEL_CANCEL);
    Click(CELLPANEL_RIGHT_CONTACT);
    EXPECT_NEAR(Shown(CONTACTPANEL_WORKFUNCTION), 4.05 + delta, 1e-12);
    EXPECT_NEAR(Shown(CONTACTPANEL_BARRIER), delta, 1e-12);
    EXPECT_NEAR(4.05 + delta, 4.255578, 1e-6);

    // Flat band off keeps the shown values and enables them; a typed work function sets the rest.
    Act(CONTACTPANEL_FLATBAND, 0);
    // For n type the barrier is the work function minus chi: 4.5 - 4.05 = 0.45. The bending is
    // what remains above delta: 0.45 - 0.205578 = 0.244422.
    Act(CONTACTPANEL_WORKFUNCTION, 4.5);
    Press(CONTACTPANEL_OK);
    Click(CELLPANEL_RIGHT_CONTACT);
    ASSERT_TRUE(ui::Headless()->scriptEmpty());
    // A reference, so the checks further down see the values stored by the later edits.
    const ContactParameters& c = current_cell.rightContact;
    EXPECT_EQ(0, c.flatband);
    EXPECT_NEAR(c.Fi_m, 4.5, 1e-12);
    EXPECT_NEAR(c.barrierHeight, 0.45, 1e-12);
    EXPECT_NEAR(c.bandBending, 0.45 - delta, 1e-12);
    EXPECT_EQ(0, Dimmed(CONTACTPANEL_WORKFUNCTION));

    // A typed band bending sets the barrier and the work function.
    Act(CONTACTPANEL_BANDBENDING, 0.1);
    // Worked out from the bending: barrier 0.1 + 0.205578 = 0.305578, work function 4.05 +
    // 0.305578 = 4.355578. Flat band need not be switched off again, since the first OK stored it
    // as off.
    Press(CONTACTPANEL_OK);
    Click(CELLPANEL_RIGHT_CONTACT);
    EXPECT_NEAR(c.barrierHeight, 0.1 + delta, 1e-12);
    EXPECT_NEAR(c.Fi_m, 4.05 + 0.1 + delta, 1e-12);
    EXPECT_NEAR(c.Fi_m, 4.355578, 1e-6);

    // A typed barrier sets the other two.
    Act(CONTACTPANEL_BARRIER, 0.5);
    // Barrier 0.5 gives a work function of 4.05 + 0.5 = 4.55 and a bending of 0.5 - 0.205578 =
    // 0.294422.
    Press(CONTACTPANEL_OK);
    Click(CELLPANEL_RIGHT_CONTACT);
    EXPECT_NEAR(c.Fi_m, 4.55, 1e-12);
    EXPECT_NEAR(c.bandBending, 0.5 - delta, 1e-12);
}

TEST_F(ContactPanel, CancelLeavesTheContactExactlyAsItWas) {
    // Starts off, so that switching it on below is a real change which Cancel has to drop.
    current_cell.rightContact.tunnelingToContact = 0;
    // Comparing the text of the whole section checks the contact's saved fields together, instead
    // of naming them one by one.
    const std::string before = ContactSection(celledit::CellText(current_cell), "front contact");
    ASSERT_NE("", before);
    Act(CONTACTPANEL_FLATBAND, 0);
    Act(CONTACTPANEL_BARRIER, 0.5);
    Act(CONTACTPANEL_WORKFUNCTION, 4.7);
    Act(CONTACTPANEL_BANDBENDING, 0.2);
    Act(CONTACTPANEL_SN, 12.0);
    Act(CONTACTPANEL_FILTER, 1);
    Act(CONTACTPANEL_FILTER_VALUE, 0.4);
    Act(CONTACTPANEL_TUNNELING_TO_CONTACT, 1);
    Press(CONTACTPANEL_CANCEL);
    Click(CELLPANEL_RIGHT_CONTACT);
    ASSERT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(before, ContactSection(celledit::CellText(current_cell), "front contact"));

    // The same changes with OK do change it.
    Act(CONTACTPANEL_SN, 12.0);
    Press(CONTACTPANEL_OK);
    Click(CELLPANEL_RIGHT_CONTACT);
    EXPECT_EQ(12.0, current_cell.rightContact.Sn);
    // This also shows that the section text does react to a stored edit, so the equality after
    // Cancel has a meaning.
    EXPECT_NE(before, ContactSection(celledit::CellText(current_cell), "front contact"));
}

TEST_F(ContactPanel, FilterFromFileWithoutANameIsSwitchedOff) {
    Act(CONTACTPANEL_FILTER, 1);
    Act(CONTACTPANEL_WAVELENGTH_INDEPENDENT, 0);
    // OK is accepted despite the missing name: the panel closes and stores the contact with the
    // filter off and back on a single value. This relies on the left contact of the example having
    // no filter file.
    Press(CONTACTPANEL_OK);
    Click(CELLPANEL_LEFT_CONTACT);
    EXPECT_EQ(0, current_cell.leftContact.opticalFilter);
    EXPECT_EQ(1, current_cell.leftContact.wavelengthIndependent);
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_EQ("Error !: No filter file selected: optical filter disabled !", ui::Headless()->transcript()[0]);
}

TEST_F(ContactPanel, TunnellingNotAllowedOpensOffAndIsStoredOff) {
    parameterset1.convParas.Tunnelcontact_allowed = 0;
    // The cell may still hold a contact with tunnelling on from a time when it was allowed.
    // Opening the panel and pressing OK, with no other action, must store it as off.
    current_cell.leftContact.tunnelingToContact = 1;
    Press(CONTACTPANEL_OK);
    Click(CELLPANEL_LEFT_CONTACT);
    EXPECT_EQ(0, current_cell.leftContact.tunnelingToContact);
    int shown = -1;
    ui::GetCtrlVal(contactpanelhandle, CONTACTPANEL_TUNNELING_TO_CONTACT, shown);
    EXPECT_EQ(0, shown);
    // The mass has no use without tunnelling, so its field is dimmed too.
    EXPECT_EQ(1, Dimmed(CONTACTPANEL_ELECTRON_MASS));
}

TEST_F(ContactPanel, NoLayerNoPanel) {
    current_cell.numberoflayers = 0;
    // Queued as a probe: had the panel opened, it would have taken this OK. It must still be in
    // the queue afterwards.
    Press(CONTACTPANEL_OK);
    Click(CELLPANEL_LEFT_CONTACT);
    EXPECT_FALSE(ui::Headless()->scriptEmpty());  // nothing waited for the panel
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_EQ("Warning: Please define first at least one layer before defining a contact",
              ui::Headless()->transcript()[0]);
}

TEST_F(ContactPanel, ARefusedMassKeepsThePanelOpen) {
    const std::string before = ContactSection(celledit::CellText(current_cell), "back contact");
    ASSERT_NE("", before);
    // The mass is only checked with tunnelling on, so without this action the zero below would be
    // accepted.
    Act(CONTACTPANEL_TUNNELING_TO_CONTACT, 1);
    Act(CONTACTPANEL_ELECTRON_MASS, 0.0);
    // A valid change next to the refused one; it must not be stored on its own.
    Act(CONTACTPANEL_SN, 12.0);
    Press(CONTACTPANEL_OK);      // refused
    Press(CONTACTPANEL_CANCEL);  // still open, so this closes it
    Click(CELLPANEL_LEFT_CONTACT);
    // If the first OK had closed the panel, the Cancel would still be waiting here.
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find("electron mass"));
    EXPECT_EQ(before, ContactSection(celledit::CellText(current_cell), "back contact"));
}

TEST_F(ContactPanel, FilterControlsDimByTheTwoSwitches) {
    const struct {
        int filter, oneValue;
        // Expected dimmed states, with 1 for dimmed. With the filter off, everything is dimmed.
        // With it on, one value for all wavelengths opens the value fields, and a
        // wavelength-dependent filter opens the file name and Browse instead.
        int kind, file, value;
    } rows[] = {{0, 1, 1, 1, 1}, {0, 0, 1, 1, 1}, {1, 1, 0, 1, 0}, {1, 0, 0, 0, 1}};
    for (const auto& r : rows) {
        // The trace names the row by its two switches: 10 means filter on, not wavelength
        // independent.
        SCOPED_TRACE(r.filter * 10 + r.oneValue);
        ui::SetCtrlVal(contactpanelhandle, CONTACTPANEL_FILTER, r.filter);
        ui::SetCtrlVal(contactpanelhandle, CONTACTPANEL_WAVELENGTH_INDEPENDENT, r.oneValue);
        // Only the filter switch gets an event, although both switches were set, so its handler
        // has to read the two of them to dim the rest correctly.
        ui::DispatchControlEvent(contactpanelhandle, CONTACTPANEL_FILTER, ui::EVENT_COMMIT);
        EXPECT_EQ(r.kind, Dimmed(CONTACTPANEL_FILTER_KIND));
        EXPECT_EQ(r.kind, Dimmed(CONTACTPANEL_WAVELENGTH_INDEPENDENT));
        EXPECT_EQ(r.file, Dimmed(CONTACTPANEL_FILTER_FILE));
        EXPECT_EQ(r.file, Dimmed(CONTACTPANEL_BROWSE));
        EXPECT_EQ(r.value, Dimmed(CONTACTPANEL_FILTER_VALUE));
        EXPECT_EQ(r.value, Dimmed(CONTACTPANEL_FILTER_COMPLEMENT));
    }
    // Reflection and transmission at the contact are each other's complement.
    ui::SetCtrlVal(contactpanelhandle, CONTACTPANEL_FILTER_VALUE, 0.3);
    ui::DispatchControlEvent(contactpanelhandle, CONTACTPANEL_FILTER_VALUE, ui::EVENT_COMMIT);
    // Not an exact comparison, because 1 - 0.3 need not give the same double as 0.7.
    EXPECT_NEAR(0.7, Shown(CONTACTPANEL_FILTER_COMPLEMENT), 1e-15);
    ui::SetCtrlVal(contactpanelhandle, CONTACTPANEL_FILTER_COMPLEMENT, 0.3);
    ui::DispatchControlEvent(contactpanelhandle, CONTACTPANEL_FILTER_COMPLEMENT, ui::EVENT_COMMIT);
    EXPECT_NEAR(0.7, Shown(CONTACTPANEL_FILTER_VALUE), 1e-15);
}

TEST_F(ContactPanel, ACancelledFilterChoiceKeepsTheName) {
    ui::SetCtrlVal(contactpanelhandle, CONTACTPANEL_FILTER_FILE, std::string("old.ftr"));
    // Queues the answer of the file dialog before Browse is pressed. It comes with an empty name,
    // which must not overwrite the name already there.
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    EXPECT_EQ(1, ui::DispatchControlEvent(contactpanelhandle, CONTACTPANEL_BROWSE, ui::EVENT_LEFT_CLICK));
    std::string name;
    ui::GetCtrlVal(contactpanelhandle, CONTACTPANEL_FILTER_FILE, name);
    EXPECT_EQ("old.ftr", name);
    const std::string chosen = VELDO_FILTER_DIRECTORY + "/new.ftr";
    ui::Headless()->pushFile(ui::FILE_EXISTING, chosen);
    ui::DispatchControlEvent(contactpanelhandle, CONTACTPANEL_BROWSE, ui::EVENT_LEFT_CLICK);
    ui::GetCtrlVal(contactpanelhandle, CONTACTPANEL_FILTER_FILE, name);
    // The chosen path is put in the field whole, with its directory.
    EXPECT_EQ(chosen, name);
}

}  // namespace
