// Removing, duplicating and appending bulk and interface defects: the lists stay packed and
// numbered, the editor's copies move in step, and a full or empty list is refused untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/defect_operations.h"
#include "model/edit_buffers.h"
#include "tests/editor/cell_edit_fixture.h"

namespace {

// Each level of each bulk defect is told apart by its cross section: 100 d + level + 1 (x 1e-17).
double BulkMark(int defect, int level) { return 1e-17 * (100 * defect + level + 1); }
// An interface defect has no levels, so one number for the slot is enough: 1e-13, 2e-13, 3e-13 and
// so on.
double InterfaceMark(int defect) { return 1e-13 * (defect + 1); }
// The editor's copies carry other marks, so that a copy taken from the wrong store shows.
double EditorMark(double mark) { return 3.0 * mark; }

// Fills a layer with three defects, an interface with two, and the editor's global copies of both.
// A test runs one operation and then asks slot by slot which old defect is there now, in both
// stores and with the right number.
class DefectOperations : public ::testing::Test {
protected:
    void SetUp() override {
        layer_ = celledit::MakeLayer(4, "absorber", 1.0, 1.1, 3);
        // The slots past the three in use are marked as well, so that a read or write beyond the
        // list can be recognised by its mark.
        for (int k = 0; k < MAX_NUM_DEFECTS; ++k)
            for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
                BulkRecombinationParameters& level = layer_.srh[k][j];
                level.defectnumber = k;
                level.sigma_n = BulkMark(k, j);
                // The copy comes first, as it brings the defect number along; the editor's own
                // mark then replaces the layer's. In the other order the copy would wipe out the
                // mark.
                current_defects[k][j] = level;
                current_defects[k][j].sigma_n = EditorMark(level.sigma_n);
            }
        celledit::ResetInterface(interface_, 2);
        interface_.numberofIFdefects = 2;
        for (int k = 0; k < MAX_NUM_IFDEFECTS; ++k) {
            interface_.IFdefect[k].defectnumber = k;
            interface_.IFdefect[k].sigma_nleft = InterfaceMark(k);
            current_ifdefects[k] = interface_.IFdefect[k];
            current_ifdefects[k].sigma_nleft = EditorMark(InterfaceMark(k));
        }
    }

    // Slot k of the layer and of the editor's copies holds old defect `from`, numbered k.
    void ExpectBulkSlot(int k, int from) {
        SCOPED_TRACE(k);
        for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
            // Exact comparison is right here: a moved defect is a plain copy and the mark is
            // computed by the same expression on both sides.
            EXPECT_EQ(layer_.srh[k][j].sigma_n, BulkMark(from, j));
            EXPECT_EQ(layer_.srh[k][j].defectnumber, k);
            // The defect number follows the slot, but the layer number must survive every move.
            EXPECT_EQ(layer_.srh[k][j].layernumber, 4);
            EXPECT_EQ(current_defects[k][j].sigma_n, EditorMark(BulkMark(from, j)));
            EXPECT_EQ(current_defects[k][j].defectnumber, k);
        }
    }
    void ExpectInterfaceSlot(int k, int from) {
        SCOPED_TRACE(k);
        EXPECT_EQ(interface_.IFdefect[k].sigma_nleft, InterfaceMark(from));
        EXPECT_EQ(interface_.IFdefect[k].defectnumber, k);
        EXPECT_EQ(interface_.IFdefect[k].interfacenumber, 2);
        EXPECT_EQ(current_ifdefects[k].sigma_nleft, EditorMark(InterfaceMark(from)));
        EXPECT_EQ(current_ifdefects[k].defectnumber, k);
    }

    LayerParameters layer_;
    InterfaceParameters interface_;
};

// A return of 0 is success. Slots 0 and 1 now hold old defects 1 and 2, each renumbered to its new
// slot; slot 2 lies outside the list and is not looked at.
TEST_F(DefectOperations, RemovingTheFirstOfThreeMovesTheOthersDown) {
    ASSERT_EQ(remove_defect_from_layer(&layer_, 0), 0);
    EXPECT_EQ(layer_.srhteller, 2);
    ExpectBulkSlot(0, 1);
    ExpectBulkSlot(1, 2);
}

TEST_F(DefectOperations, RemovingTheLastOnlyLowersTheCount) {
    ASSERT_EQ(remove_defect_from_layer(&layer_, 2), 0);
    EXPECT_EQ(layer_.srhteller, 2);
    ExpectBulkSlot(0, 0);
    ExpectBulkSlot(1, 1);
}

// The copy takes the slot right after its original and the later defects move up, so 0, 1, 2
// becomes 0, 1, 1, 2. The copy and the moved defect are numbered by their slots, in both stores.
TEST_F(DefectOperations, DuplicatingTheMiddleOfThree) {
    ASSERT_EQ(duplicate_defect_in_layer(&layer_, 1), 0);
    EXPECT_EQ(layer_.srhteller, 4);
    ExpectBulkSlot(0, 0);
    ExpectBulkSlot(1, 1);
    ExpectBulkSlot(2, 1);
    ExpectBulkSlot(3, 2);
}

// Appending writes the new slot of the layer only. The defaults replace the mark 1e-17 x (301 + j)
// that stood there, while the editor's copy of slot 3 keeps its own mark.
TEST_F(DefectOperations, AnAppendedDefectHasTheDefaultsInDisplayUnits) {
    ASSERT_EQ(add_defect_to_layer(&layer_), 0);
    EXPECT_EQ(layer_.srhteller, 4);
    for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
        const BulkRecombinationParameters& level = layer_.srh[3][j];
        EXPECT_NEAR(level.sigma_n, 1e-15, 1e-27);  // 1e-19 m^2 in cm^2
        EXPECT_NEAR(level.sigma_p, 1e-15, 1e-27);
        EXPECT_NEAR(level.Nt.pureA, 1e14, 1e2);  // 1e20 m^-3 in cm^-3
        EXPECT_EQ(level.layernumber, 4);
        EXPECT_EQ(level.defectnumber, 3);
        EXPECT_EQ(current_defects[3][j].sigma_n, EditorMark(BulkMark(3, j)));  // not touched
    }
    ExpectBulkSlot(2, 2);
}

// Old defect 1 moves into slot 0, and the editor's copy with it.
TEST_F(DefectOperations, RemovingInterfaceDefect0OfTwo) {
    ASSERT_EQ(remove_defect_from_interface(&interface_, 0), 0);
    EXPECT_EQ(interface_.numberofIFdefects, 1);
    ExpectInterfaceSlot(0, 1);
}

TEST_F(DefectOperations, DuplicatingAndAppendingInterfaceDefects) {
    ASSERT_EQ(duplicate_defect_in_interface(&interface_, 0), 0);
    EXPECT_EQ(interface_.numberofIFdefects, 3);
    ExpectInterfaceSlot(0, 0);
    ExpectInterfaceSlot(1, 0);
    ExpectInterfaceSlot(2, 1);

    // Run again to go back to two defects and fresh marks, since the duplication above left three.
    SetUp();
    ASSERT_EQ(add_defect_to_interface(&interface_), 0);
    EXPECT_EQ(interface_.numberofIFdefects, 3);
    const InterfaceRecombinationParameters& added = interface_.IFdefect[2];
    EXPECT_NEAR(added.sigma_nleft, 1e-15, 1e-27);
    EXPECT_NEAR(added.Ntotal, 1e6, 1e-6);  // 1e10 m^-2 in cm^-2
    EXPECT_EQ(added.interfacenumber, 2);
    EXPECT_EQ(added.defectnumber, 2);
    // As with a layer, the editor's copy of the new slot keeps its old mark.
    EXPECT_EQ(current_ifdefects[2].sigma_nleft, EditorMark(InterfaceMark(2)));
}

TEST_F(DefectOperations, AFullOrEmptyListIsRefusedUntouched) {
    // Takes a picture of all slots of both stores, in use or not, so that one comparison finds a
    // change wherever it was made. The counts are not in it and are checked apart.
    auto bulkMarks = [this] {
        std::vector<double> m;
        for (int k = 0; k < MAX_NUM_DEFECTS; ++k)
            for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
                m.push_back(layer_.srh[k][j].sigma_n);
                m.push_back(layer_.srh[k][j].defectnumber);
                m.push_back(current_defects[k][j].sigma_n);
                m.push_back(current_defects[k][j].defectnumber);
            }
        return m;
    };
    auto interfaceMarks = [this] {
        std::vector<double> m;
        for (int k = 0; k < MAX_NUM_IFDEFECTS; ++k) {
            m.push_back(interface_.IFdefect[k].sigma_nleft);
            m.push_back(current_ifdefects[k].sigma_nleft);
            m.push_back(current_ifdefects[k].defectnumber);
        }
        return m;
    };

    // The set-up marked the slots up to the capacity, so raising the counts is enough to make full
    // lists with known contents.
    layer_.srhteller = MAX_NUM_DEFECTS;
    interface_.numberofIFdefects = MAX_NUM_IFDEFECTS;
    const std::vector<double> bulk = bulkMarks();
    const std::vector<double> iface = interfaceMarks();
    // Duplicating is tried in the middle and at the last slot, because the last one needs no
    // defect moved and could run over the end by a different path.
    EXPECT_EQ(duplicate_defect_in_layer(&layer_, 3), -1);
    EXPECT_EQ(duplicate_defect_in_layer(&layer_, 6), -1);
    EXPECT_EQ(add_defect_to_layer(&layer_), -1);
    EXPECT_EQ(layer_.srhteller, MAX_NUM_DEFECTS);
    EXPECT_EQ(bulkMarks(), bulk);
    EXPECT_EQ(duplicate_defect_in_interface(&interface_, 0), -1);
    EXPECT_EQ(add_defect_to_interface(&interface_), -1);
    EXPECT_EQ(interface_.numberofIFdefects, MAX_NUM_IFDEFECTS);
    EXPECT_EQ(interfaceMarks(), iface);

    // Slots outside the list.
    layer_.srhteller = 3;
    interface_.numberofIFdefects = 2;
    // With three defects, slot 3 is the first one outside the list although its storage exists; -1
    // is the one below it. The index is judged by the count and not by the capacity.
    EXPECT_EQ(remove_defect_from_layer(&layer_, 3), -1);
    EXPECT_EQ(remove_defect_from_layer(&layer_, -1), -1);
    EXPECT_EQ(duplicate_defect_in_layer(&layer_, 3), -1);
    EXPECT_EQ(remove_defect_from_interface(&interface_, 2), -1);
    EXPECT_EQ(duplicate_defect_in_interface(&interface_, -1), -1);
    // The pictures taken earlier still hold, since none of the calls so far may have changed a
    // slot.
    EXPECT_EQ(bulkMarks(), bulk);
    EXPECT_EQ(interfaceMarks(), iface);

    // Empty lists.
    layer_.srhteller = 0;
    interface_.numberofIFdefects = 0;
    // Slot 0 of an empty list equals the count and is outside it. The counts below must stay at 0,
    // where a removal carried out regardless would bring them to -1.
    EXPECT_EQ(remove_defect_from_layer(&layer_, 0), -1);
    EXPECT_EQ(remove_defect_from_interface(&interface_, 0), -1);
    EXPECT_EQ(layer_.srhteller, 0);
    EXPECT_EQ(interface_.numberofIFdefects, 0);
    EXPECT_EQ(bulkMarks(), bulk);
    EXPECT_EQ(interfaceMarks(), iface);
}

}  // namespace
