// Script commands that add, duplicate, split and remove layers, bulk defects and interface
// defects of the active cell.
#include <gtest/gtest.h>

#include "editor/defect_operations.h"
#include "model/edit_buffers.h"
#include "model/interface.h"
#include "tests/script/cell_fields_fixture.h"

namespace {

using cellfieldtest::Bytes;
using cellfieldtest::CellFieldTest;

// Runs structure commands as set lines on the shared active cell zonnecel and checks each outcome
// in one of two ways. A refused line goes through ExpectRefused, which demands that nothing
// changed; an accepted one goes through ExpectChanged, after which the test reads zonnecel itself.
// SetUp leaves a cell of three layers, and a test that needs another number calls MakeCell again,
// which starts the cell afresh and levels the edit copy with it.
class ScriptCellStructure : public CellFieldTest {
protected:
    // After an accepted change the edit copy is the active cell.
    void ExpectChanged(const std::string& rest) {
        SCOPED_TRACE("set " + rest);
        // Messages left by an earlier refused line would otherwise count as failures of this one.
        ui::Headless()->clearTranscript();
        EXPECT_EQ(set(rest), 0);
        for (const std::string& m : messages()) ADD_FAILURE() << m;
        // This only holds the two copies against each other; whether the change was the right one
        // is left to the calling test.
        EXPECT_TRUE(Bytes(current_cell) == Bytes(zonnecel));
    }
};

// The line names layer 1, yet the new layer lands at index 2, behind the last one: the layer in
// the line must exist but does not choose the place. The stored layernumber counts from zero, so
// the third layer holds 2.
TEST_F(ScriptCellStructure, AddAppendsADefaultLayerWithADefaultInterface) {
    MakeCell(2);
    ExpectRefused("layer3.add", "Layer number 3 should be positive and < 2");
    // The command changes zonnecel in place, so the copy to compare with has to be taken before it
    // runs.
    const auto before = std::make_unique<CellDefinition>(zonnecel);
    ExpectChanged("layer1.add");
    ASSERT_EQ(zonnecel.numberoflayers, 3);
    EXPECT_EQ(zonnecel.layer[2].name, "default layer");
    EXPECT_EQ(zonnecel.layer[2].layernumber, 2);
    EXPECT_EQ(zonnecel.layer[2].srhteller, 0);
    EXPECT_EQ(current_layer.name, "default layer");
    InterfaceParameters fresh;
    InitialiseInterfaceParameters(&fresh, 1);
    // The digests compare the new interface as a whole with a freshly initialised one, so a stray
    // value in a field that no line here names still fails.
    calcset_test::Digest expected, got;
    expected.add(fresh);
    got.add(zonnecel.interface[1]);
    EXPECT_TRUE(expected.bytes() == got.bytes());
    // The first two layers and their interface are as they were.
    for (int i : {0, 1}) {
        calcset_test::Digest a, b;
        a.add(before->layer[static_cast<std::size_t>(i)]);
        b.add(zonnecel.layer[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(a.bytes() == b.bytes()) << i;
    }
}

TEST_F(ScriptCellStructure, ASevenLayerCellHasNoRoom) {
    MakeCell(7);
    const std::string full = "The maximum number of layers = 7 is allready in use";
    ExpectRefused("layer1.add", full);
    // The refusal gives two messages. This check must directly follow its ExpectRefused, since the
    // next one clears the transcript.
    EXPECT_TRUE(said("no room to add a layer"));
    ExpectRefused("layer1.duplicate", full);
    EXPECT_TRUE(said("no room to duplicate a layer"));
    ExpectRefused("layer1.split.leftfraction 0.5", full);
    EXPECT_TRUE(said("no room to split a layer"));
    MakeCell(1);
    ExpectRefused("layer1.remove", "The cell structure has only one layer");
    EXPECT_TRUE(said("one cannot delete the one and only layer"));
}

// The copy goes in directly behind its source: L1, window becomes L1, L1, window. It takes the two
// defects of L1 along. Removing layer 2 then takes out that copy and moves window back to index 1.
TEST_F(ScriptCellStructure, DuplicateAndRemove) {
    MakeCell(2);
    zonnecel.layer[1].name = "window";
    // The name was written straight into the active cell, so the edit copy is levelled by hand and
    // both start the command equal.
    current_cell = zonnecel;
    ExpectChanged("layer1.duplicate");
    ASSERT_EQ(zonnecel.numberoflayers, 3);
    EXPECT_EQ(zonnecel.layer[1].name, "L1");
    EXPECT_EQ(zonnecel.layer[1].srhteller, 2);
    EXPECT_EQ(zonnecel.layer[2].name, "window");
    ExpectChanged("layer2.remove");
    ASSERT_EQ(zonnecel.numberoflayers, 2);
    EXPECT_EQ(zonnecel.layer[0].name, "L1");
    EXPECT_EQ(zonnecel.layer[1].name, "window");
}

TEST_F(ScriptCellStructure, SplitOfALayerOfOneMicrometre) {
    struct Case {
        const char* how;
        double left;
        double right;
    };
    for (const Case& c : {Case{"leftthickness 0.2", 0.2, 0.8}, Case{"rightthickness 0.2", 0.8, 0.2},
                          Case{"leftfraction 0.25", 0.25, 0.75}, Case{"rightfraction 0.25", 0.75, 0.25}}) {
        SCOPED_TRACE(c.how);
        // Each split leaves three layers, so every case needs a new cell of two. Layer 2 is 1 um
        // thick, which makes a thickness of 0.2 leave 0.8 for the other side and lets fractions be
        // read directly as micrometres.
        MakeCell(2);
        ExpectChanged(std::string("layer2.split.") + c.how);
        ASSERT_EQ(zonnecel.numberoflayers, 3);
        EXPECT_NEAR(zonnecel.layer[1].material.d, c.left, 1e-12);
        EXPECT_NEAR(zonnecel.layer[2].material.d, c.right, 1e-12);
        EXPECT_EQ(zonnecel.layer[1].name, "L2 left");
        EXPECT_EQ(zonnecel.layer[2].name, "L2 right");
        EXPECT_EQ(zonnecel.layer[0].name, "L1");
    }
    MakeCell(2);
    ExpectRefused("layer2.split.leftfraction x", "Value not recognised as a plain number: x");
    ExpectRefused("layer2.split.leftfraction xvalue", "Value not recognised as a plain number: xvalue");
    ExpectRefused("layer2.split.leftfraction", "Value not recognised as a plain number");
    ExpectRefused("layer2.split.middle 0.5", "Split not recognised: middle");
}

TEST_F(ScriptCellStructure, BulkDefects) {
    MakeCell(2);
    // An add must name an existing defect, so a layer without defects refuses even defect1.
    ExpectRefused("layer2.defect1.add", "there are no defects defined in layer 2");
    ExpectRefused("layer3.defect1.add", "Layer number 3 should be positive and < 2");
    ExpectRefused("layer1.defect3.add", "Defect number 3 out of range (should be >0 and <= 2)");
    ExpectChanged("layer1.defect1.add");
    // The reference stays good through the whole test because the commands alter zonnecel in
    // place.
    LayerParameters& l = zonnecel.layer[0];
    ASSERT_EQ(l.srhteller, 3);
    // Two unusual values mark the new defect so that its copy can be told from the others further
    // on.
    l.srh[2][0].energydistribution.Et = 0.77;
    l.srh[2][0].sigma_n = 3e-14;
    current_cell = zonnecel;
    ExpectChanged("layer1.defect3.duplicate");
    ASSERT_EQ(l.srhteller, 4);
    EXPECT_EQ(l.srh[3][0].energydistribution.Et, 0.77);
    EXPECT_EQ(l.srh[3][0].sigma_n, 3e-14);
    EXPECT_EQ(l.srh[3][0].defectnumber, 3);
    calcset_test::Digest a, b;
    a.add(current_layers[0]);
    b.add(l);
    EXPECT_TRUE(a.bytes() == b.bytes());
    ExpectChanged("layer1.defect1.remove");
    ASSERT_EQ(l.srhteller, 3);
    // Removing the first defect moves the later ones down by one, so the marked copy from index 3
    // is now at index 2.
    EXPECT_EQ(l.srh[2][0].energydistribution.Et, 0.77);
    // Three defects and four copies reach the limit of seven.
    for (int i = 0; i < 4; ++i) ExpectChanged("layer1.defect1.duplicate");
    ASSERT_EQ(l.srhteller, 7);
    ExpectRefused("layer1.defect1.duplicate", "No room for duplicating a defect:\nthe maximum number of defects = 7");
    ExpectRefused("layer1.defect1.add", "the maximum number of defects = 7 is used allready");
}

TEST_F(ScriptCellStructure, InterfaceDefects) {
    ExpectRefused("interface3.IFdefect1.add", "Interface number 3 should be positive and < 2");
    ExpectRefused("interface2.IFdefect1.add", "IF-Defect number 1 out of range (should be >0 and <= 0)");
    InterfaceParameters& f = zonnecel.interface[0];
    // The script adds what the editor adds: the defects so far stay, a default one follows.
    InterfaceParameters expected = f;
    // The expected interface is built from a copy taken before the command runs; taken later, it
    // would already hold the added defect.
    ASSERT_EQ(add_defect_to_interface(&expected), 0);
    ExpectChanged("interface1.IFdefect2.add");
    ASSERT_EQ(f.numberofIFdefects, 3);
    EXPECT_EQ(f.IFdefect[2].defectnumber, 2);
    EXPECT_EQ(f.IFdefect[2].energydistribution.type, ENERGYDISTR_SINGLE);
    calcset_test::Digest want, got, buffer;
    want.add(expected);
    got.add(f);
    buffer.add(current_interfaces[0]);
    EXPECT_TRUE(want.bytes() == got.bytes());
    EXPECT_TRUE(buffer.bytes() == got.bytes());
    EXPECT_EQ(current_interface.numberofIFdefects, 3);
    ExpectRefused("interface1.IFdefect1.add",
                  "No room for duplicating an IFdefect:\nthe maximum number of IFdefects = 3");
    ExpectRefused("interface1.IFdefect1.duplicate", "the maximum number of IFdefects = 3 is used allready");
    // The interface is full at three defects, so one has to go before a duplicate can be accepted.
    ExpectChanged("interface1.IFdefect1.remove");
    EXPECT_EQ(f.numberofIFdefects, 2);
    ExpectChanged("interface1.IFdefect2.duplicate");
    EXPECT_EQ(f.numberofIFdefects, 3);
}

}  // namespace
