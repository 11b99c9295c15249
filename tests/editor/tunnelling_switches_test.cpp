// The allowed tunnel paths of the numerical panel applied to the items of the cell under edit.
#include <gtest/gtest.h>

#include <vector>

#include "app/numerical_panel.h"
#include "editor/tunnelling_switches.h"
#include "model/ids_numericalpanel.h"
#include "model/panels.h"
#include "tests/editor/cell_edit_fixture.h"
#include "ui/ui.h"

namespace {

// Commit pairs its boxes argument with this array by index, so each test's list must keep this
// order: contact, layers, intraband, traps.
constexpr int kBoxes[4] = {NUMERICALPANEL_TUNNEL_CONTACT, NUMERICALPANEL_TUNNEL_BTOB, NUMERICALPANEL_TUNNEL_INTRABAND,
                           NUMERICALPANEL_TUNNEL_IFACE};

// The switches of the cell: layers 0-6, interfaces 0-5 with their three defects, both contacts.
struct Switches {
    std::vector<int> layers, interfaces, traps;
    int left = 0, right = 0;
    // Compares the vectors element by element, so one flag changed on an unused item is enough to
    // fail a test.
    bool operator==(const Switches&) const = default;
};

// The traps are flattened interface by interface: with three defects each, defect k of interface i
// lands at index 3 * i + k, so the first defect of interface 1 is traps[3].
Switches Read(const CellDefinition& c) {
    Switches s;
    for (const LayerParameters& l : c.layer) s.layers.push_back(l.material.TunnelingInLayer);
    for (const InterfaceParameters& f : c.interface) {
        s.interfaces.push_back(f.IBtunneling);
        for (const InterfaceRecombinationParameters& d : f.IFdefect) s.traps.push_back(d.tunnelingToTrap);
    }
    s.left = c.leftContact.tunnelingToContact;
    s.right = c.rightContact.tunnelingToContact;
    return s;
}

// Every switch on, in use or not.
void AllOn(CellDefinition& c) {
    for (LayerParameters& l : c.layer) l.material.TunnelingInLayer = 1;
    for (InterfaceParameters& f : c.interface) {
        f.IBtunneling = 1;
        for (InterfaceRecombinationParameters& d : f.IFdefect) d.tunnelingToTrap = 1;
    }
    c.leftContact.tunnelingToContact = c.rightContact.tunnelingToContact = 1;
}

class TunnellingSwitches : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // Without the assertion a fatal failure in the base set-up would end only that function,
        // and this one would carry on with a half-prepared program.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterNumericalPanelCallbacks();
        current_cell = celledit::ThreeLayerCell();
        AllOn(current_cell);
    }
    void TearDown() override {
        current_cell = CellDefinition{};
        programtest::ProgramTest::TearDown();
    }
    // The mode and boxes are put on the panel before the callback is called directly with a commit
    // event, so the callback finds the complete choice.
    void Commit(int mode, const int boxes[4]) {
        const int n = numericalpanelhandle;
        ui::SetCtrlVal(n, NUMERICALPANEL_TUNNEL_PATHS_APPLY_TO, mode);
        for (int i = 0; i < 4; ++i) ui::SetCtrlVal(n, kBoxes[i], boxes[i]);
        // Dimmed beforehand, so a test that finds the button enabled knows the commit did it.
        ui::SetCtrlAttribute(n, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, 1);
        CheckTunnelingInAllLayers(n, NUMERICALPANEL_TUNNEL_PATHS_APPLY_TO, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    int Box(int control) {
        int v = -1;
        ui::GetCtrlVal(numericalpanelhandle, control, v);
        return v;
    }
    int Dimmed(int control) {
        int v = -1;
        ui::GetCtrlAttributeInt(numericalpanelhandle, control, ui::ATTR_DIMMED, v);
        return v;
    }
};

// The switches of the three-layer cell with the items in use (layers 0-2, interfaces 0-1 with
// two and one defects, the contacts) set to the given values and all others on.
Switches Expected(int layers, int intraband, int traps, int contacts) {
    CellDefinition c = celledit::ThreeLayerCell();
    AllOn(c);
    for (int i = 0; i < 3; ++i) c.layer[i].material.TunnelingInLayer = layers;
    for (int i = 0; i < 2; ++i) {
        c.interface[i].IBtunneling = intraband;
        // Stops at the number of defects in use, so the flags of the spare defects keep the 1 from
        // AllOn.
        for (int k = 0; k < c.interface[i].numberofIFdefects; ++k) c.interface[i].IFdefect[k].tunnelingToTrap = traps;
    }
    c.leftContact.tunnelingToContact = c.rightContact.tunnelingToContact = contacts;
    return Read(c);
}

TEST_F(TunnellingSwitches, NoneClearsEveryItemAndDimsTheBoxes) {
    // All boxes are ticked to show that this mode overrides them.
    const int boxes[4] = {1, 1, 1, 1};
    Commit(TUNNELPATHS_NONE, boxes);
    EXPECT_EQ(Read(current_cell), Expected(0, 0, 0, 0));
    for (int b : kBoxes) {
        EXPECT_EQ(Box(b), 0);
        EXPECT_EQ(Dimmed(b), 1);
    }
    EXPECT_EQ(Dimmed(NUMERICALPANEL_SET_TO_DEFAULTS), 0);  // the settings differ from the defaults now
}

TEST_F(TunnellingSwitches, IndividualKeepsTheItemsAndClearsTheBoxes) {
    // Two items in use are switched off to make a mixed state, which neither clearing nor setting
    // everything would reproduce.
    current_cell.layer[1].material.TunnelingInLayer = 0;
    current_cell.interface[0].IFdefect[1].tunnelingToTrap = 0;
    const Switches before = Read(current_cell);
    const int boxes[4] = {1, 1, 1, 1};
    Commit(TUNNELPATHS_INDIVIDUAL, boxes);
    EXPECT_EQ(Read(current_cell), before);
    for (int b : kBoxes) {
        EXPECT_EQ(Box(b), 0);
        EXPECT_EQ(Dimmed(b), 0);
    }
}

TEST_F(TunnellingSwitches, AllWithOnlyTheContactBox) {
    const int boxes[4] = {1, 0, 0, 0};
    Commit(TUNNELPATHS_ALL, boxes);
    // The unticked boxes must write 0 to their items, which all start at 1, rather than leave them
    // alone.
    EXPECT_EQ(Read(current_cell), Expected(0, 0, 0, 1));
    EXPECT_EQ(Box(NUMERICALPANEL_TUNNEL_CONTACT), 1);
    for (int b : kBoxes) EXPECT_EQ(Dimmed(b), 0);
}

TEST_F(TunnellingSwitches, EachBoxReachesItsOwnItems) {
    const struct {
        int boxes[4];  // contact, layers, intraband, traps
        Switches expected;
    } cases[] = {
        {{0, 1, 0, 0}, Expected(1, 0, 0, 0)},
        {{0, 0, 1, 0}, Expected(0, 1, 0, 0)},
        {{0, 0, 0, 1}, Expected(0, 0, 1, 0)},
    };
    for (const auto& c : cases) {
        // Starts each case from all on; otherwise zeros left by the previous case could hide an
        // item that this commit failed to clear.
        AllOn(current_cell);
        Commit(TUNNELPATHS_ALL, c.boxes);
        EXPECT_EQ(Read(current_cell), c.expected);
    }
}

TEST_F(TunnellingSwitches, AOneLayerCellWritesNoInterface) {
    current_cell.numberoflayers = 1;
    // Set-up turned these flags on, so they are cleared first: with every box ticked, a write to
    // the interface would bring back a 1.
    current_cell.interface[0].IBtunneling = 0;
    current_cell.interface[0].IFdefect[0].tunnelingToTrap = 0;
    const int boxes[4] = {1, 1, 1, 1};
    Commit(TUNNELPATHS_ALL, boxes);
    EXPECT_EQ(current_cell.layer[0].material.TunnelingInLayer, 1);
    EXPECT_EQ(current_cell.interface[0].IBtunneling, 0);
    EXPECT_EQ(current_cell.interface[0].IFdefect[0].tunnelingToTrap, 0);
    // Shows that the commit did act, so the untouched interface is not just the result of a
    // callback that did nothing.
    EXPECT_EQ(current_cell.leftContact.tunnelingToContact, 1);
}

TEST_F(TunnellingSwitches, OnlyACommitActs) {
    const Switches before = Read(current_cell);
    // This mode would clear the items in use on a commit, and they all start on, so any action on
    // the other event changes the result.
    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_TUNNEL_PATHS_APPLY_TO, TUNNELPATHS_NONE);
    CheckTunnelingInAllLayers(numericalpanelhandle, NUMERICALPANEL_TUNNEL_PATHS_APPLY_TO, ui::EVENT_VAL_CHANGED,
                              nullptr, 0, 0);
    EXPECT_EQ(Read(current_cell), before);
}

}  // namespace
