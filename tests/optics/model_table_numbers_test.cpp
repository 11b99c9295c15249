// The model table: model number <-> batch code <-> table row, the bis values, and the copies
// between records and the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/panel_loading.h"
#include "model/absorption_model.h"
#include "model/directories.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "optics/model_table_panel.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

// Checks the conversions between model number, batch code and table row, the bis values derived
// from stored values, and the copying of records to and from the table. InitialiseModelParameters
// runs before each test because the tests share the global ActualModelParameters, and some of them
// write into its rows. The expected values are written out here, so the table is compared with
// fixed numbers and not with itself. A second fixture further down builds the panels as well and
// compares the model rings with the same names and numbers.
class ModelTable : public ::testing::Test {
protected:
    void SetUp() override { InitialiseModelParameters(); }
};

// One expected row of the table, written independently of the code that fills it.
struct TableEntry {
    // Position in ActualModelParameters, counted from zero.
    int index;
    int number;
    // Differs from the model number only for the generation models, where it is 30 higher: model
    // 21 has batch code 51.
    int bpCode;
    // 0 for the spectra, 1 for the generation profiles, 2 for the absorption laws.
    int kind;
    const char* name;
};

// The order is that of the rows, not of the numbers: row 10 holds model 45 and row 11 holds model
// 44. A row can therefore not be found by subtracting a fixed offset from the number.
const TableEntry kEntries[] = {
    {0, 21, 51, 1, "Constant generation G"},
    {1, 22, 52, 1, "Generation G(x) exponentially decaying from left"},
    {2, 23, 53, 1, "Generation G(x) exponentially decaying from right"},
    {3, 24, 54, 1, "Rectangular generation profile G(x)"},
    {4, 25, 55, 1, "Gaussian generation profile G(x)"},
    {5, 26, 56, 1, "Rectangular G(x) with exponential tails"},
    {6, 27, 57, 1, "Rectangular G(x) with gaussian tails"},
    {7, 41, 41, 0, "White spectrum, constant photon flux"},
    {8, 42, 42, 0, "White spectrum, constant photon power"},
    {9, 43, 43, 0, "Black body spectrum"},
    {10, 45, 45, 0, "Monochromatic spectrum, constant power"},
    {11, 44, 44, 0, "Monochromatic spectrum, constant flux"},
    {12, 61, 61, 2, "constant background alpha"},
    {13, 62, 62, 2, "constant alpha for hv > Eg"},
    {14, 63, 63, 2, "sqrt(hv-Eg) law (VELDO traditional)"},
    {15, 64, 64, 2, "power law 1"},
    {16, 65, 65, 2, "power law 2"},
    {17, 66, 66, 2, "sub bandgap tail"},
};

// Follows each model through every conversion. Model 26, for example, must give row 5 and batch
// code 56, and batch code 56 must lead back to 26 and to row 5.
TEST_F(ModelTable, EveryEntryConvertsBetweenNumberBatchCodeAndRow) {
    for (const TableEntry& e : kEntries) {
        SCOPED_TRACE(e.number);
        // Takes the row by its expected position and not through the lookup, so a moved row shows
        // up even if the lookup moved along with it.
        const ModelParameters& row = ActualModelParameters[e.index];
        EXPECT_EQ(row.modelnumber, e.number);
        EXPECT_EQ(row.kind, e.kind);
        EXPECT_EQ(row.modelname, e.name);
        EXPECT_EQ(ModelNumberToActualParametersIndex(e.number), e.index);
        EXPECT_EQ(ModelNumberToBP_ModelNumber(e.number), e.bpCode);
        EXPECT_EQ(BP_ModelNumberToModelNumber(e.bpCode), e.number);
        EXPECT_EQ(BP_ModelNumberToActualParametersIndex(e.bpCode), e.index);
        EXPECT_EQ(ModelNumberToKind(e.number), e.kind);
        // Shows only that lookup and row agree; the counts themselves are fixed for several models
        // in ParameterCountsAndBisFlagsFollowTheNumber.
        EXPECT_EQ(ModelNumberOfParameters(e.number), row.nparameters);
    }
}

// Unknown input has two different answers: -1 where a number or batch code is returned,
// NUMBER_OF_MODELS where a row is returned. A caller must compare with the right one before using
// the result as an index.
TEST_F(ModelTable, CodesThatNameNoModel) {
    // Batch code 1000 is a second way to write model 61, accepted on input only. Converting 61
    // back gives 61, so 1000 does not survive a round trip.
    EXPECT_EQ(BP_ModelNumberToModelNumber(1000), 61);
    EXPECT_EQ(BP_ModelNumberToActualParametersIndex(1000), 12);
    EXPECT_EQ(ModelNumberToBP_ModelNumber(61), 61);  // never 1000
    // A generation model's own number is no batch code.
    for (int code : {21, 27, 0, 46, 50, 58, 60, 67, 999, -1}) EXPECT_EQ(BP_ModelNumberToModelNumber(code), -1) << code;
    // 21 is a valid model number, but as a batch code that model is 51.
    EXPECT_EQ(BP_ModelNumberToActualParametersIndex(21), NUMBER_OF_MODELS);
    // Most of these lie just outside the runs 21 to 27, 41 to 45 and 61 to 66. 51 and 1000 are
    // valid batch codes but must not pass as model numbers.
    for (int number : {-1, 0, 20, 28, 40, 46, 51, 60, 67, 1000}) {
        EXPECT_EQ(ModelNumberToActualParametersIndex(number), NUMBER_OF_MODELS) << number;
        EXPECT_EQ(ModelNumberToBP_ModelNumber(number), -1) << number;
    }
}

// A record of model `number` as the table holds it, with band gap Eg in value 5.
ModelParameters Record(int number, double Eg = 0.0) {
    // Takes a copy, so changes to the record do not reach the table. The lookup result is used
    // unchecked, so the number must be one the table knows.
    ModelParameters m = ActualModelParameters[ModelNumberToActualParametersIndex(number)];
    // Written even when Eg is left out, so the gap is then zero and not whatever the row held.
    m.values[4] = Eg;
    return m;
}

// One stored value with the bis value expected from it. For model 63 with a gap of 1.5, the stored
// 1e5 becomes 1e5 / sqrt(1.5) = 81649.658.
struct BisCase {
    int number;
    // Counted from zero, so index 1 is the parameter shown as number 2.
    int index;
    double value;
    // Matters only for the absorption laws that use the gap; the other cases leave it at zero.
    double Eg;
    double bis;
    // Relative to the expected bis value, because the cases run from 0.3 to 3e5.
    double tolerance;
};

// Derived display values worked out by hand from the units.
const BisCase kBisCases[] = {
    {41, 0, 6.242e16, 0, 9.999684, 1e-9},  // photon flux as a current density, mA/cm2
    {44, 0, 6.242e16, 0, 9.999684, 1e-9},
    {21, 0, 6.242e16, 0, 9.999684, 1e-9},  // generation as a current density
    {41, 1, 400, 0, 3.0999425, 1e-9},      // wavelength as photon energy
    {42, 2, 800, 0, 1.54997125, 1e-9},
    {42, 0, 1, 0, 100, 1e-12},  // one sun is 100 mW/cm2
    {45, 0, 0.5, 0, 50, 1e-12},
    {43, 1, 6000, 0, 482.9616667, 1e-9},  // black-body temperature as a wavelength
    {43, 3, 4000, 0, 0.30999425, 1e-9},
    {45, 1, 600, 0, 2.06662833, 1e-8},
    {22, 1, 1, 0, 1000, 1e-12},  // um as nm
    {27, 3, 0.1, 0, 100, 1e-12},
    {61, 0, 1, 0, 100, 1e-12},  // 1/cm as 1/m
    {65, 1, 3e3, 1.5, 3e5, 1e-12},
    {63, 0, 1e5, 1.5, 81649.658, 1e-7},     // alpha_0 as the traditional A
    {63, 1, 2e4, 1.44, 24000, 1e-12},       // beta_0 as the traditional B
    {64, 2, -1.2, 1.5, -688.876111, 1e-8},  // a multiple of the gap as a wavelength
    {64, 2, 1.8, 1.5, 688.876111, 1e-8},
    {66, 0, 0.1, 0, 100, 1e-12},  // eV as meV
};

// Checks each case forwards against the hand-worked value and then backwards to the stored one.
TEST_F(ModelTable, BisValuesFromStoredValues) {
    for (const BisCase& c : kBisCases) {
        SCOPED_TRACE(std::to_string(c.number) + " parameter " + std::to_string(c.index + 1));
        const ModelParameters m = Record(c.number, c.Eg);
        // Despite its name, this call goes from the stored value to the bis value;
        // ParameterValueToBisParameterValue is the way back.
        const double bis = BisParameterValueToParameterValue(c.value, &m, c.index);
        EXPECT_NEAR(bis, c.bis, c.tolerance * std::fabs(c.bis));
        // Starts from the computed bis value, not from the rounded c.bis, whose few digits could
        // not meet a tolerance of 1e-12.
        EXPECT_NEAR(ParameterValueToBisParameterValue(bis, &m, c.index), c.value, 1e-12 * std::fabs(c.value));
    }
}

// 10 mA/cm2 divided by an elementary charge of 1.602e-19 C gives 6.2422e16 per cm2 per second. The
// stored default is the rounded 6.242e16, which is why it shows as 9.999684 and not as 10.
TEST_F(ModelTable, CurrentDensityBackToPhotonFlux) {
    const ModelParameters m = Record(41);
    EXPECT_DOUBLE_EQ(ParameterValueToBisParameterValue(10.0, &m, 0), 6.242197253433209e16);
}

// Zero is the answer for "no bis value", whether the parameter has none, the index is out of
// range, the record fits no model or the pointer is null.
TEST_F(ModelTable, NoBisValueGivesZero) {
    const ModelParameters band44 = Record(44);
    EXPECT_EQ(BisParameterValueToParameterValue(10, &band44, 2), 0.0);  // band width
    const ModelParameters power = Record(64, 1.5);
    EXPECT_EQ(BisParameterValueToParameterValue(2, &power, 3), 0.0);  // exponent
    const ModelParameters constant = Record(21);
    EXPECT_EQ(BisParameterValueToParameterValue(1, &constant, 1), 0.0);  // beyond its parameters
    // Neither 5 nor -1 is a parameter position, and both must be answered without an error.
    EXPECT_EQ(BisParameterValueToParameterValue(1, &constant, 5), 0.0);
    EXPECT_EQ(BisParameterValueToParameterValue(1, &constant, -1), 0.0);
    // Number and kind have to agree. With its proper kind, model 21 turns this same 6.242e16 into
    // 9.999684.
    ModelParameters wrongKind = Record(21);
    wrongKind.kind = MODELKIND_SPECTRUM;
    EXPECT_EQ(BisParameterValueToParameterValue(6.242e16, &wrongKind, 0), 0.0);
    ModelParameters none;
    InitialiseModel(&none);
    EXPECT_EQ(ParameterValueToBisParameterValue(1, &none, 0), 0.0);
    EXPECT_EQ(BisParameterValueToParameterValue(1, nullptr, 0), 0.0);
}

// Several conversions divide by the gap or its square root, so a gap of zero needs its own answer.
TEST_F(ModelTable, BandGapOfZeroGivesNoInfiniteBisValue) {
    const ModelParameters sqrtLaw = Record(63, 0.0);
    EXPECT_EQ(BisParameterValueToParameterValue(1e5, &sqrtLaw, 0), 0.0);
    // Tested on the way back because beta_0 is multiplied by sqrt(Eg) going forwards; only the
    // return divides by it.
    EXPECT_EQ(ParameterValueToBisParameterValue(1e5, &sqrtLaw, 1), 0.0);
    const ModelParameters power = Record(64, 0.0);
    EXPECT_EQ(BisParameterValueToParameterValue(-1.2, &power, 2), 0.0);
    // Here the multiple is zero as well as the gap, so either one alone would already make the
    // wavelength infinite.
    EXPECT_EQ(BisParameterValueToParameterValue(0.0, &power, 2), 0.0);
}

// Covers every parameter that has a bis rule, including those without a hand-worked case above.
TEST_F(ModelTable, EveryBisConversionReturnsTheValueItCameFrom) {
    for (const TableEntry& e : kEntries) {
        const ModelParameters m = Record(e.number, 1.3);
        for (int i = 0; i < m.nparameters; ++i) {
            const ModelParameterDisplay* d = FindModelParameterDisplay(e.number, i);
            // Has to be an ASSERT, since the next line dereferences d.
            ASSERT_NE(d, nullptr) << e.number << " " << i;
            // Without a rule the conversion gives zero, from which the value cannot be recovered.
            if (d->bisRule == BIS_NONE) continue;
            // A stored zero is replaced by 0.7. A conversion such as wavelength to energy divides
            // by the value, and a relative tolerance around zero would leave no margin.
            const double v = m.values[static_cast<std::size_t>(i)] != 0.0 ? m.values[static_cast<std::size_t>(i)] : 0.7;
            const double back = ParameterValueToBisParameterValue(BisParameterValueToParameterValue(v, &m, i), &m, i);
            EXPECT_NEAR(back, v, 1e-12 * std::fabs(v)) << e.number << " " << i;
        }
        // The index one past the last parameter must find no display entry.
        EXPECT_EQ(FindModelParameterDisplay(e.number, m.nparameters), nullptr);
    }
}

// The number and kind of a record decide its parameter count and which parameters have a bis
// value.
TEST_F(ModelTable, ParameterCountsAndBisFlagsFollowTheNumber) {
    struct Case {
        int number;
        int kind;
        int count;
        // One flag per parameter slot, 1 where a bis value exists; slots beyond the count must be
        // 0.
        int flags[5];
    };
    const Case cases[] = {
        {21, 1, 1, {1, 0, 0, 0, 0}}, {26, 1, 4, {1, 1, 1, 1, 0}}, {43, 0, 4, {1, 1, 1, 1, 0}},
        {44, 0, 3, {1, 1, 0, 0, 0}}, {45, 0, 3, {1, 1, 0, 0, 0}}, {64, 2, 4, {1, 1, 1, 0, 0}},
        {66, 2, 1, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ModelParameters m;
        InitialiseModel(&m);
        m.kind = c.kind;
        m.modelnumber = c.number;
        // All flags start at 1, so a 0 found afterwards was written by the call and is not left
        // over.
        m.bisparameter.fill(1);
        SetModelParameterNumberAndNames(&m);
        EXPECT_EQ(m.nparameters, c.count) << c.number;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(m.bisparameter[static_cast<std::size_t>(i)], c.flags[i]) << c.number << " " << i;
    }
    // A number that is no model of the record's kind: the flags are cleared, the count stays.
    ModelParameters m;
    InitialiseModel(&m);
    m.kind = MODELKIND_SPECTRUM;
    m.modelnumber = 21;
    // Model 21 has one parameter, so a count taken from its row would turn this 3 into 1.
    m.nparameters = 3;
    SetModelParameterNumberAndNames(&m);
    EXPECT_EQ(m.nparameters, 3);
}

// Loads a record, changes it, saves it and looks at the row directly. Kind and number must be set
// before loading, because they select the row.
TEST_F(ModelTable, RecordsAndTableExchangeTheirValues) {
    ModelParameters m;
    InitialiseModel(&m);
    m.kind = MODELKIND_SPECTRUM;
    m.modelnumber = 43;
    LoadActualModelParameterValues(&m);
    EXPECT_EQ(m.modelname, "Black body spectrum");
    EXPECT_EQ(m.nparameters, 4);
    EXPECT_EQ(m.npoints, 101);
    EXPECT_EQ(m.values[1], 6000.0);
    EXPECT_EQ(m.parametername[1], "Black body temperature, K");

    m.values[1] = 5500.0;
    m.npoints = 77;
    m.npointsmade = 70;
    SaveActualModelParameterValues(&m);
    const ModelParameters& row = ActualModelParameters[9];
    EXPECT_EQ(row.values[1], 5500.0);
    EXPECT_EQ(row.npoints, 77);
    EXPECT_EQ(row.npointsmade, 70);

    // Unknown numbers and kind -1 leave the table and the record alone.
    ModelParameters unknown = m;
    // 99 belongs to no model, and 123 occurs nowhere in the table, so finding it in any row would
    // reveal a stray write.
    unknown.modelnumber = 99;
    unknown.values[0] = 123.0;
    SaveActualModelParameterValues(&unknown);
    LoadActualModelParameterValues(&unknown);
    EXPECT_EQ(unknown.values[0], 123.0);
    for (const ModelParameters& r : ActualModelParameters) EXPECT_NE(r.values[0], 123.0);
    ModelParameters none = m;
    // The number stays 43, a valid model, so only the kind can stop the load. A load would replace
    // the 1.0 with the 5500 saved above.
    none.kind = MODELKIND_NONE;
    none.values[1] = 1.0;
    LoadActualModelParameterValues(&none);
    EXPECT_EQ(none.values[1], 1.0);
}

// Sends an absorption model to the working rows and back into an empty one. Rows 12 to 17 hold
// models 61 to 66, so submodel k belongs to row 12 + k.
TEST_F(ModelTable, AbsorptionModelRoundTripsThroughTheWorkingRows) {
    AbsorptionModel model;
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k) {
        ModelParameters& s = model.submodels[static_cast<std::size_t>(k)];
        s = ActualModelParameters[12 + k];
        s.inuse = k % 2;
        s.npoints = 50 + k;
        // Each value is different, so swapped submodels or parameters are noticed: submodel 2
        // holds 20 to 24.
        for (int j = 0; j < 5; ++j) s.values[static_cast<std::size_t>(j)] = 10.0 * k + j;
    }
    LoadActualAbsorptionModelParameterValuesFromAbsorptionModel(&model);
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k) {
        EXPECT_EQ(ActualModelParameters[12 + k].inuse, k % 2);
        EXPECT_EQ(ActualModelParameters[12 + k].values[3], 10.0 * k + 3);
    }
    AbsorptionModel copy;
    // A marker that would be overwritten if the names were copied along with the values.
    for (auto& s : copy.submodels) s.modelname = "kept";
    SaveActualAbsorptionModelParameterValuesInAbsorptionModel(&copy);
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k) {
        const ModelParameters& s = copy.submodels[static_cast<std::size_t>(k)];
        EXPECT_EQ(s.inuse, k % 2);
        EXPECT_EQ(s.npoints, 50 + k);
        EXPECT_EQ(s.values, model.submodels[static_cast<std::size_t>(k)].values);
        EXPECT_EQ(s.modelname, "kept");  // names are not copied
    }
}

// The default has alpha_0 at 1e5 and beta_0 at zero, so only the square-root term contributes.
TEST_F(ModelTable, DefaultAbsorptionModelIsTheSquareRootLaw) {
    EXPECT_EQ(DefaultAbsorptionModel.modelnumber, 63);
    EXPECT_EQ(DefaultAbsorptionModel.inuse, 1);
    EXPECT_EQ(DefaultAbsorptionModel.values[0], 1e5);
    EXPECT_EQ(DefaultAbsorptionModel.values[1], 0.0);
}

}  // namespace

namespace {

// The model rings that the table fills when the program starts.
class ModelRingsAtStartUp : public ::testing::Test {
protected:
    // The order matters: the project directory is set before the directories are derived from it,
    // and the rings are filled last, once the panels and the table exist.
    void SetUp() override {
        ui::ResetModel();
        ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
        SetVELDODirectories(ui::GetProjectDir());
        InitialisePanels();
        InitialiseModelParameters();
        FillStartUpModelRings();
    }
    void TearDown() override { ui::ResetModel(); }

    // Compares a ring with the expected labels and values, in order. A failed ASSERT leaves only
    // this helper; the calling test goes on with its next ring.
    static void ExpectRing(int panel, int control, const std::vector<std::pair<std::string, int>>& items) {
        // Starts at -1 so that a count left unset cannot pass for an empty list.
        int count = -1;
        ASSERT_EQ(ui::GetNumListItems(panel, control, count), 0);
        // Must hold before the loop, which uses count to index items.
        ASSERT_EQ(count, static_cast<int>(items.size()));
        for (int i = 0; i < count; ++i) {
            std::string label;
            ui::Value value;
            ui::GetLabelFromIndex(panel, control, i, label);
            ui::GetValueFromIndex(panel, control, i, value);
            EXPECT_EQ(label, items[static_cast<std::size_t>(i)].first);
            // std::get throws if the item holds another type, so ring values have to be stored as
            // int.
            EXPECT_EQ(std::get<int>(value), items[static_cast<std::size_t>(i)].second);
        }
    }
};

// Follows rows 7 to 11 of the table, hence 45 before 44.
const std::vector<std::pair<std::string, int>> kSpectrumRing = {
    {"White spectrum, constant photon flux", 41},
    {"White spectrum, constant photon power", 42},
    {"Black body spectrum", 43},
    {"Monochromatic spectrum, constant power", 45},
    {"Monochromatic spectrum, constant flux", 44},
};

const std::vector<std::pair<std::string, int>> kGenerationRing = {
    {"Constant generation G", 21},
    {"Generation G(x) exponentially decaying from left", 22},
    {"Generation G(x) exponentially decaying from right", 23},
    {"Rectangular generation profile G(x)", 24},
    {"Gaussian generation profile G(x)", 25},
    {"Rectangular G(x) with exponential tails", 26},
    {"Rectangular G(x) with gaussian tails", 27},
};

TEST_F(ModelRingsAtStartUp, ActionPanelAndSecondWorkingPointPanelListTheModels) {
    // Without valid handles the ring checks below would have no panel to read.
    ASSERT_GT(actiepanelhandle, 0);
    ASSERT_GT(secondwppanelhandle, 0);
    ExpectRing(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL, kSpectrumRing);
    ExpectRing(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL, kGenerationRing);
    ExpectRing(secondwppanelhandle, SECONDWPPANEL_SPECTRUM_MODEL, kSpectrumRing);
    ExpectRing(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODEL, kGenerationRing);
    // Filling again replaces the items.
    InitialiseModelParameters();
    FillStartUpModelRings();
    // If the second fill had appended, the ring would hold ten items and not five.
    ExpectRing(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL, kSpectrumRing);
}

}  // namespace
