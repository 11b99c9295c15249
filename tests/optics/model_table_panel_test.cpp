// The model table's operations on the model panel: ranges, notation and bis labels, values and
// bis values shown, and a record that keeps the table's values whatever the controls' ranges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/cell.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "optics/model_curves.h"
#include "optics/model_table_panel.h"
#include "ui/ui.h"

namespace {

// The controls of the model panel that the table operations address.
const char* kModelPanel = R"json({"panels": [
 {"resource": 38, "title": "Model Setup Panel", "controls": [
   {"id": 9, "kind": "string"},
   {"id": 14, "kind": "textbox"},
   {"id": 15, "kind": "numeric", "type": "int", "min": 0, "max": 100000},
   {"id": 16, "kind": "numeric", "type": "int", "min": 0, "max": 100000},
   {"id": 29, "kind": "numeric"}, {"id": 28, "kind": "numeric"}, {"id": 21, "kind": "numeric"},
   {"id": 27, "kind": "numeric"}, {"id": 26, "kind": "numeric"},
   {"id": 25, "kind": "numeric"}, {"id": 24, "kind": "numeric"}, {"id": 23, "kind": "numeric"},
   {"id": 22, "kind": "numeric"}, {"id": 7, "kind": "numeric"}
 ]}]})json";

// Tests the table operations against a small model panel loaded from a temporary file. Tests take
// a record from the table, let the table functions write to the controls, and read those back
// through Value and IntAttribute. Controls 29 and 28 hold the first two parameter values, 25 and
// 24 their bis values. The global modelpanelhandle and zonnecel are saved in SetUp and put back in
// TearDown, so later tests find them as they were.
class ModelTableOnPanel : public ::testing::Test {
protected:
    std::filesystem::path dir;
    int savedHandle = 0;
    CellDefinition savedCell;

    void SetUp() override {
        ui::ResetModel();
        // mkdtemp replaces the six X characters in place, so it needs a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "veldo-modelpanel-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The unnamed stream is destroyed at the end of this statement, so the file is complete
        // before LoadPanel opens it.
        std::ofstream(dir / "panel.json") << kModelPanel;
        savedHandle = modelpanelhandle;
        modelpanelhandle = ui::LoadPanel(0, (dir / "panel.json").string(), 38);
        ASSERT_GT(modelpanelhandle, 0);
        savedCell = zonnecel;
        InitialiseModelParameters();
    }
    void TearDown() override {
        modelpanelhandle = savedHandle;
        zonnecel = savedCell;
        ui::ResetModel();
        // With an error code, remove_all reports a failure without throwing.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Unlike a plain copy of a row, this load also writes to the panel, as
    // RecordKeepsTheTableValueWhateverTheControlRange relies on. Kind and number come first
    // because they select the row.
    static ModelParameters Record(int number) {
        ModelParameters m;
        InitialiseModel(&m);
        m.kind = ModelNumberToKind(number);
        m.modelnumber = number;
        LoadActualModelParameterValues(&m);
        return m;
    }
    double Value(int control) {
        double v = 0;
        ui::GetCtrlVal(modelpanelhandle, control, v);
        return v;
    }
    int IntAttribute(int control, int attribute) {
        int v = -1;
        ui::GetCtrlAttributeInt(modelpanelhandle, control, attribute, v);
        return v;
    }
};

// Black body is used because its parameters need both notations.
TEST_F(ModelTableOnPanel, ControlsTakeTheRangesNotationAndLabelsOfTheModel) {
    ModelParameters m = Record(43);
    SetModelParameterNumberAndNames(&m);
    std::string title;
    ui::GetCtrlVal(modelpanelhandle, MODELPANEL_TITLE, title);
    EXPECT_EQ(title, "Model parameters for: Black body spectrum");
    // Parameter 1 (control 29) in scientific notation with 3 digits; parameter 3 (control 21)
    // floating-point with 3 digits between 1 and 1e6.
    EXPECT_EQ(IntAttribute(29, ui::ATTR_FORMAT), ui::FORMAT_SCIENTIFIC);
    EXPECT_EQ(IntAttribute(21, ui::ATTR_FORMAT), ui::FORMAT_DECIMAL);
    EXPECT_EQ(IntAttribute(21, ui::ATTR_PRECISION), 3);
    double lo = 0, hi = 0;
    ui::GetCtrlAttributeDouble(modelpanelhandle, 21, ui::ATTR_MIN_VALUE, lo);
    ui::GetCtrlAttributeDouble(modelpanelhandle, 21, ui::ATTR_MAX_VALUE, hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 1e6);
    std::string label;
    ui::GetCtrlAttributeString(modelpanelhandle, 24, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "Wavelength at max photon flux, nm");
    // The model has four parameters, so a control left over gets an empty label.
    ui::GetCtrlAttributeString(modelpanelhandle, 7, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "");
}

TEST_F(ModelTableOnPanel, LoadedValuesAreShownWithTheirBisValues) {
    ModelParameters m = Record(43);
    SetModelParameterNumberAndNames(&m);
    // Loaded again now that the controls have this model's ranges, so the values are shown within
    // the right limits.
    LoadActualModelParameterValues(&m);
    EXPECT_EQ(Value(28), 6000.0);
    // 2897770 / 6000 = 482.9617 nm.
    EXPECT_NEAR(Value(24), 482.96, 0.005);
    EXPECT_NEAR(Value(25), 100.0, 1e-12);  // 1 sun in mW/cm2
    int points = 0;
    ui::GetCtrlVal(modelpanelhandle, MODELPANEL_POINTS, points);
    EXPECT_EQ(points, 101);
}

TEST_F(ModelTableOnPanel, RecordKeepsTheTableValueWhateverTheControlRange) {
    // The panel last showed the white spectrum in suns (at most 1e5); loading a generation model
    // of 6.242e16 photons/cm2/s must not take the control's clamped value.
    ModelParameters spectrum = Record(42);
    SetModelParameterNumberAndNames(&spectrum);
    // Loaded while the controls still have the ranges of model 42; 6.242e16 is far above their
    // limit of 1e5.
    ModelParameters generation = Record(22);
    EXPECT_EQ(generation.values[0], 6.242e16);
    EXPECT_EQ(generation.values[1], 1.0);
    EXPECT_NEAR(Value(25), 9.999684, 1e-9);  // its bis value is shown from the record
}

// Checks both directions of editing. The index passed counts from zero, so 1 is the temperature.
TEST_F(ModelTableOnPanel, EditedBisValueGoesBackIntoTheRecordAndValueControl) {
    ModelParameters m = Record(43);
    SetModelParameterNumberAndNames(&m);
    LoadActualModelParameterValues(&m);
    ui::SetCtrlVal(modelpanelhandle, 24, 500.0);  // wavelength at the maximum, nm
    // Reads the bis control, converts it and updates both record and value control: 2897770 / 500
    // = 5795.54 K.
    MatchParameterValueToBisParameterValue(&m, 1);
    EXPECT_NEAR(m.values[1], 2897770.0 / 500, 1e-9);
    EXPECT_NEAR(Value(28), 2897770.0 / 500, 1e-9);
    ui::SetCtrlVal(modelpanelhandle, 29, 2.0);  // 2 suns
    // The other direction: 2 suns go into the record and the bis control shows 200 mW/cm2.
    MatchBisParameterValueToParameterValue(&m, 0);
    EXPECT_EQ(m.values[0], 2.0);
    EXPECT_NEAR(Value(25), 200.0, 1e-12);
}

// With no layers there is no thickness to add up, so the function returns 2 and says so on the
// panel.
TEST_F(ModelTableOnPanel, GenerationModelWithoutACellNotesTheDefaultThickness) {
    zonnecel.numberoflayers = 0;
    EXPECT_EQ(GenerationModelCellThickness(), 2.0);
    std::string text;
    ui::GetCtrlVal(modelpanelhandle, MODELPANEL_MESSAGE, text);
    // The micro sign is the single byte B5, not its two-byte UTF-8 form; the escape ends there
    // because m is no hex digit.
    EXPECT_EQ(text, "No cell defined yet. Default thickness of 2 \xB5m assumed");
}

}  // namespace
