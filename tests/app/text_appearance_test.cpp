// The text appearance pass: fonts and sizes by kind of control, particular sizes, and the scaling
// with the factor of a shrunk panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "app/text_appearance.h"
#include "batch/batch_layout.h"
#include "fitting/curve_fitter_panel.h"
#include "model/directories.h"
#include "model/panels.h"
#include "ui/appearance.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Checks how text sizes follow from a base size and a panel's shrink factor, first in the two
// helper functions and then on the loaded panels. The factor is looked up by panel handle in a
// PanelScales record and multiplied with the base, and the product is rounded down. The panel
// tests compare each control with the size for its kind. Controls that have a size of their own
// are left out of that comparison, and a selection of them is checked one by one.
TEST(TextAppearance, SizesAreTheFloorOfTheBaseTimesTheFactor) {
    struct Case {
        double scale;
        int large, normal, small, particular;
    };
    // Rounding down shows at 0.64: 15 gives 9.6 and becomes 9, and 14 gives 8.96 and becomes 8.
    // Rounding to the nearest would give 10 and 9.
    for (const Case c : {Case{1.0, 17, 15, 13, 14}, Case{0.8, 13, 12, 10, 11}, Case{0.64, 10, 9, 8, 8},
                         Case{0.6, 10, 9, 7, 8}, Case{0.5, 8, 7, 6, 7}}) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(ScaledTextSize(TEXT_SIZE_LARGE, c.scale), c.large);
        EXPECT_EQ(ScaledTextSize(TEXT_SIZE_NORMAL, c.scale), c.normal);
        EXPECT_EQ(ScaledTextSize(TEXT_SIZE_SMALL, c.scale), c.small);
        EXPECT_EQ(ScaledTextSize(TEXT_SIZE_PARTICULAR, c.scale), c.particular);
    }
}

TEST(TextAppearance, APanelsFactorIsItsOwnEntryWhereverItStands) {
    PanelScales scales;
    scales.count = 4;
    // Handles and factors are paired by position. Handle 3 stands behind an entry with handle 0,
    // so a gap in the list must not end the search.
    scales.handle = {7, 0, 3, 0};
    scales.scale = {0.8, 1.0, 0.64, 1.0};
    EXPECT_EQ(PanelScaleOf(&scales, 3), 0.64);
    EXPECT_EQ(PanelScaleOf(&scales, 7), 0.8);
    EXPECT_EQ(PanelScaleOf(&scales, 5), 1.0);  // not listed
    EXPECT_EQ(PanelScaleOf(nullptr, 3), 1.0);  // no record
    scales.count = 2;                          // entries beyond the count are not read
    // Handle 3 still stands at index 2, but a count of 2 covers only indices 0 and 1, so the
    // default 1.0 applies.
    EXPECT_EQ(PanelScaleOf(&scales, 3), 1.0);
}

class TextAppearancePass : public ::testing::Test {
protected:
    // The directories have to be set before the panels are initialised, because that step looks
    // there for the panel-size file. It also runs the text pass, so the tests start with sizes
    // already applied.
    void SetUp() override {
        ui::ResetModel();
        SetVELDODirectories(VELDO_TEST_BIN_DIR);
        InitialisePanels();  // no panel-size file there: the plain pass, every factor 1.0
        ASSERT_TRUE(AllPanelsLoaded());
    }
    void TearDown() override { ui::ResetModel(); }

    static std::string text(int panel, int control, int attr) {
        std::string v;
        ui::GetCtrlAttributeString(panel, control, attr, v);
        return v;
    }
    static int number(int panel, int control, int attr) {
        int v = -1;
        ui::GetCtrlAttributeInt(panel, control, attr, v);
        return v;
    }
    // The particular controls of a panel, which have sizes of their own.
    static bool particular(int panel, int control) {
        // The table holds the addresses of the panel handles, and each lookup compares the handle
        // values as they are at that moment. A control given a size of its own must be added here,
        // or expectKindSizes will test it against the size of its kind.
        const std::vector<std::pair<int*, std::vector<int>>> rows = {
            {&actiepanelhandle, {47, 46, 51, 50, 76, 78, 75, 77, 8, 82, 87, 83, 85, 73, 80, 66, 120, 119, 21}},
            {&ivpanelhandle, {35, 23, 16}},
            {&cvpanelhandle, {19, 18, 20, 7, 6}},
            {&cfpanelhandle, {27, 26, 8, 25}},
            {&qepanelhandle, {4}},
            {&ebpanelhandle, {35, 20, 34, 7}},
            {&acpanelhandle, {6, 29, 27}},
            {&generationpanelhandle, {11, 5}},
            {&recresultpanelhandle, {18}},
            {&scriptplotpanelhandle, {9}},
            {&curvefitplotpanelhandle, {5}},
            {&ASpanelhandle, {31}},
            {&NWanalysispanelhandle, {66}},
            {&layerdefpanelhandle, {123, 124, 122, 35}},
            {&multileveldefpanelhandle, {22}},
        };
        for (const auto& [p, controls] : rows)
            if (*p == panel)
                for (int c : controls)
                    if (c == control) return true;
        // The batch and curve-fitting panels repeat their controls row by row, so the numbers come
        // from the program's own layout tables: the button and description of a batch row, and
        // columns 0, 1 and 6 of a measurement row.
        if (panel == batchpanelhandle)
            for (const auto& row : batchControls)
                if (row[BATCHCOL_BUTTON] == control || row[BATCHCOL_DESCRIPTION] == control) return true;
        if (panel == curvefittingpanelhandle)
            for (const auto& row : CurveFitMeasurementControls)
                if (row[0] == control || row[1] == control || row[6] == control) return true;
        return false;
    }

    // Checks every control of `panel` against the sizes its kind gets with factor `scale`.
    void expectKindSizes(int panel, double scale) {
        // The bases are written out here instead of calling ScaledTextSize, so an error in that
        // function cannot hide itself. The 1e-9 keeps a product that falls just short of a whole
        // number from being cut to the one below.
        const int large = static_cast<int>(17 * scale + 1e-9), normal = static_cast<int>(15 * scale + 1e-9),
                  small = static_cast<int>(13 * scale + 1e-9);
        for (int control : ui::PanelControls(panel)) {
            if (particular(panel, control)) continue;
            SCOPED_TRACE("panel " + std::to_string(ui::PanelResourceNumber(panel)) + " control " +
                         std::to_string(control));
            const ui::ControlKind kind = ui::GetControlKind(panel, control);
            int label = -1, textSize = -1;  // -1: left as the resource has it
            switch (kind) {
                case ui::ControlKind::Numeric:
                case ui::ControlKind::TextBox:
                case ui::ControlKind::Toggle:
                case ui::ControlKind::Ring: label = textSize = normal; break;
                case ui::ControlKind::String:
                case ui::ControlKind::TextMessage: textSize = normal; break;
                // A command button has only its label set. Its text font must still be empty,
                // which the check further down confirms.
                case ui::ControlKind::Command: label = large; break;
                case ui::ControlKind::ListBox:
                case ui::ControlKind::Tree:
                    label = normal;
                    textSize = small;
                    break;
                case ui::ControlKind::Graph: label = textSize = normal; break;
                default: break;
            }
            // A kind that the pass leaves alone must still show the model's defaults: an empty
            // font name and size 10.
            if (label >= 0) {
                EXPECT_EQ(text(panel, control, ui::ATTR_LABEL_FONT), ui::DIALOG_FONT);
                EXPECT_EQ(number(panel, control, ui::ATTR_LABEL_POINT_SIZE), label);
            } else {
                EXPECT_EQ(text(panel, control, ui::ATTR_LABEL_FONT), "");
                EXPECT_EQ(number(panel, control, ui::ATTR_LABEL_POINT_SIZE), 10);  // the model's own
            }
            if (textSize >= 0) {
                EXPECT_EQ(text(panel, control, ui::ATTR_TEXT_FONT), ui::DIALOG_FONT);
                EXPECT_EQ(number(panel, control, ui::ATTR_TEXT_POINT_SIZE), textSize);
            } else {
                EXPECT_EQ(text(panel, control, ui::ATTR_TEXT_FONT), "");
            }
            if (kind == ui::ControlKind::Graph) {
                // A graph has further text attributes, given here by number. The first three carry
                // the font and the next three the normal size with the panel's factor, while the
                // last two stay 1 at any factor.
                for (int attr : {1082, 2500, 2510}) EXPECT_EQ(text(panel, control, attr), ui::DIALOG_FONT);
                for (int attr : {1107, 2507, 2517}) EXPECT_EQ(number(panel, control, attr), normal);
                EXPECT_EQ(number(panel, control, 1151), 1);
                EXPECT_EQ(number(panel, control, 1180), 1);
            }
        }
    }
};

TEST_F(TextAppearancePass, EveryControlOfEveryPanelGetsTheSizesOfItsKind) {
    for (int panel : ui::TopLevelPanels()) expectKindSizes(panel, 1.0);
    // A tree: 15 on its label, 13 in its columns (the generation panel's level tree).
    EXPECT_EQ(number(generationpanelhandle, 19, ui::ATTR_LABEL_POINT_SIZE), 15);
    EXPECT_EQ(number(generationpanelhandle, 19, ui::ATTR_TEXT_POINT_SIZE), 13);
    // Makes sure that control 19 really is a tree. Otherwise the two sizes above would say nothing
    // about that kind.
    ASSERT_EQ(ui::GetControlKind(generationpanelhandle, 19), ui::ControlKind::Tree);
}

TEST_F(TextAppearancePass, AShrunkPanelsTextsScaleWithItsFactorAndOthersKeepTheirs) {
    PanelScales scales;
    scales.count = 3;
    // The handles stand in an arbitrary order, so a factor applied by position instead of by
    // handle would end up on the wrong panel.
    scales.handle = {ebpanelhandle, ivpanelhandle, actiepanelhandle};
    scales.scale = {0.64, 0.8, 0.8};
    SetTextAppearancesAllPanels(&scales);
    expectKindSizes(ivpanelhandle, 0.8);
    expectKindSizes(ebpanelhandle, 0.64);
    // The C-V panel is not in the record and must keep its full sizes.
    expectKindSizes(cvpanelhandle, 1.0);
    // Particular sizes with the panel's factor: the I-V panel's small labels (13 x 0.8), the
    // action panel's particular labels (14 x 0.8) and its small labels (13 x 0.8).
    EXPECT_EQ(number(ivpanelhandle, 16, ui::ATTR_LABEL_POINT_SIZE), 10);
    // 14 x 0.8 = 11.2, rounded down to 11. The small label of control 66 comes from 13 x 0.8 =
    // 10.4, which gives 10.
    EXPECT_EQ(number(actiepanelhandle, 8, ui::ATTR_LABEL_POINT_SIZE), 11);
    EXPECT_EQ(number(actiepanelhandle, 51, ui::ATTR_LABEL_POINT_SIZE), 11);
    EXPECT_EQ(number(actiepanelhandle, 66, ui::ATTR_LABEL_POINT_SIZE), 10);
    // A particular size can apply to the label alone: the text of the same control still follows
    // 15 x 0.8 = 12.
    EXPECT_EQ(number(actiepanelhandle, 66, ui::ATTR_TEXT_POINT_SIZE), 12);  // its text keeps the normal size
    // Bases 13 (8.32) and 14 (8.96) both end at 8 here, so this line confirms the factor but does
    // not tell the two bases apart.
    EXPECT_EQ(number(ebpanelhandle, 7, ui::ATTR_LABEL_POINT_SIZE), 8);
    // Unscaled panels: the batch rows' buttons (14), the layer panel's particular labels (15).
    EXPECT_EQ(number(batchpanelhandle, batchControls[0][BATCHCOL_BUTTON], ui::ATTR_LABEL_POINT_SIZE), 14);
    EXPECT_EQ(number(batchpanelhandle, batchControls[8][BATCHCOL_DESCRIPTION], ui::ATTR_LABEL_POINT_SIZE), 14);
    // The curve-fitting panel's measurement rows: first, second and seventh column (14).
    for (int column : {0, 1, 6})
        for (int row : {0, 8})
            EXPECT_EQ(number(curvefittingpanelhandle, CurveFitMeasurementControls[static_cast<std::size_t>(row)]
                                                                                 [static_cast<std::size_t>(column)],
                             ui::ATTR_LABEL_POINT_SIZE),
                      14)
                << "row " << row << " column " << column;
    EXPECT_EQ(number(layerdefpanelhandle, 123, ui::ATTR_LABEL_POINT_SIZE), 15);
    EXPECT_EQ(number(acpanelhandle, 6, ui::ATTR_LABEL_POINT_SIZE), 13);
    // Run again with every factor 1.0: every size back to the plain pass.
    SetTextAppearancesAllPanels(nullptr);
    // The sizes must come from the fixed bases and not from the current ones. Scaling the current
    // 12 by 1.0 would leave the I-V panel shrunk, where 15 is expected.
    expectKindSizes(ivpanelhandle, 1.0);
    EXPECT_EQ(number(ivpanelhandle, 16, ui::ATTR_LABEL_POINT_SIZE), 13);
}

TEST_F(TextAppearancePass, AStringControlKeepsItsLabelAndAPictureKeepsEverything) {
    // A string control: only its text is set.
    bool sawString = false, sawUnchanged = false;
    for (int panel : ui::TopLevelPanels())
        for (int control : ui::PanelControls(panel)) {
            const ui::ControlKind kind = ui::GetControlKind(panel, control);
            // Particular controls are skipped, because their label may have been given a size and
            // would no longer show the untouched default.
            if (kind == ui::ControlKind::String && !particular(panel, control)) {
                sawString = true;
                EXPECT_EQ(text(panel, control, ui::ATTR_LABEL_FONT), "");
                EXPECT_EQ(number(panel, control, ui::ATTR_LABEL_POINT_SIZE), 10);
                EXPECT_EQ(number(panel, control, ui::ATTR_TEXT_POINT_SIZE), 15);
            }
            // The pass has no rule for these four kinds, so the text font stays empty and the size
            // stays 10, even though every panel was visited.
            if (kind == ui::ControlKind::Table || kind == ui::ControlKind::Picture ||
                kind == ui::ControlKind::Decoration || kind == ui::ControlKind::Canvas) {
                sawUnchanged = true;
                EXPECT_EQ(text(panel, control, ui::ATTR_TEXT_FONT), "");
                EXPECT_EQ(number(panel, control, ui::ATTR_TEXT_POINT_SIZE), 10);
            }
        }
    // Without these two checks the loop would also pass if no panel held a control of the kinds in
    // question.
    EXPECT_TRUE(sawString);
    EXPECT_TRUE(sawUnchanged);
}

}  // namespace
