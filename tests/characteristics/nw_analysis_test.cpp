// The N(W) analysis settings: the junction search, the recalculation of the stored apparent doping
// profiles and the N(W) analysis panel driven headless.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/cell_conversion_panel.h"
#include "characteristics/cv_sweep_panel.h"
#include "characteristics/junction_search.h"
#include "characteristics/nw_panel.h"
#include "characteristics/nw_recalculation.h"
#include "grading/nw_epsilon.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/defect.h"
#include "model/error_log.h"
#include "model/ids_aspanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_nwanalysispanel.h"
#include "model/panels.h"
#include "model/simulation_record.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

constexpr double kEps0 = 8.854e-12;
constexpr int RED = 0xFF0000;

// One uniform layer of a cell: net doping Nd - Na given as the two densities, and permittivity.
struct LayerDoping {
    double Nd, Na, eps;
};

void SetLayers(CellDefinition& cell, const std::vector<LayerDoping>& layers) {
    InitialiseCellDefinition(&cell);
    cell.numberoflayers = static_cast<int>(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        MaterialParameters& m = cell.layer[i].material;
        cell.layer[i].name = "layer " + std::to_string(i + 1);
        m.Nd.left = m.Nd.right = layers[i].Nd;
        m.Na.left = m.Na.right = layers[i].Na;
        m.eps.left = m.eps.right = layers[i].eps;
    }
}

// The four cells of the search, with the carrier coded -1 electrons, +1 holes.
TEST(JunctionSearch, ChoosesTheSideWithTheSmallerChargeTimesPermittivity) {
    const struct {
        const char* name;
        std::vector<LayerDoping> layers;
        int layer, side, eh;
    } cases[] = {
        {"p/n", {{0.0, 1e16, 11.9}, {1e18, 0.0, 11.9}}, 0, 1, 1},
        {"equal doping", {{0.0, 1e16, 11.9}, {1e16, 0.0, 11.9}}, 1, -1, -1},
        {"p/n/n", {{0.0, 1e16, 11.9}, {1e18, 0.0, 11.9}, {1e15, 0.0, 11.9}}, 2, -1, -1},
        {"p-i-n", {{0.0, 1e16, 11.9}, {0.0, 0.0, 11.9}, {1e16, 0.0, 11.9}}, 0, 1, 1},
        {"one layer", {{1e16, 0.0, 11.9}}, 0, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CellDefinition cell;
        SetLayers(cell, c.layers);
        for (int mode : {0, 1}) {
            NWAnalysisSettings nw{};
            nw.epsilonMode = mode;
            nw.constant_epsilon = 3.0;
            nw.layer = 5;
            nw.side = 0;
            nw.ehType = 0;
            SearchJunctionAndSCLSide(cell, nw);
            EXPECT_EQ(c.layer, nw.layer);
            EXPECT_EQ(c.side, nw.side);
            EXPECT_EQ(c.eh, nw.ehType);
            EXPECT_EQ(mode == 0 ? 11.9 : 3.0, nw.constant_epsilon);
        }
    }
}

// Constant mode takes the permittivity of the chosen side; a later boundary replaces the choice
// only with a strictly smaller product.
TEST(JunctionSearch, ConstantModeTakesThePermittivityOfTheChosenSide) {
    CellDefinition cell;
    SetLayers(cell, {{0.0, 1e16, 11.9}, {1e18, 0.0, 7.0}, {1e15, 0.0, 5.0}});
    cell.layer[0].material.eps.right = 13.0;
    NWAnalysisSettings nw = DefaultParameters.nw;
    nw.epsilonMode = 0;
    SearchJunctionAndSCLSide(cell, nw);
    EXPECT_EQ(2, nw.layer);
    EXPECT_EQ(-1, nw.side);
    EXPECT_EQ(5.0, nw.constant_epsilon);
    // The third layer as heavily doped as the second: the first boundary's 1.3e17 stays.
    cell.layer[2].material.Nd.left = 1e18;
    SearchJunctionAndSCLSide(cell, nw);
    EXPECT_EQ(0, nw.layer);
    EXPECT_EQ(1, nw.side);
    EXPECT_EQ(13.0, nw.constant_epsilon);
}

// ---------------------------------------------------------------------------------------------
// Recalculation of stored profiles
// ---------------------------------------------------------------------------------------------

// A two-layer mesh: 0.5 um of 11 nodes and 3 um of 31 nodes, the interface carried twice.
MeshData TwoLayerMesh() {
    MeshData m;
    m.numberOfLayers = 2;
    m.firstPoint[0] = 0;
    m.lastPoint[0] = 10;
    m.pointsInLayer[0] = 11;
    m.firstPoint[1] = 11;
    m.lastPoint[1] = 41;
    m.pointsInLayer[1] = 31;
    m.N = 42;
    for (int k = 0; k <= 10; ++k) m.x_um[k] = 0.05 * k;
    for (int k = 11; k <= 41; ++k) m.x_um[k] = 0.5 + 0.1 * (k - 11);
    return m;
}

// A record of a C-V curve of n points on the two-layer mesh with permittivity eps everywhere:
// capacitances in nF/cm2 and Mott-Schottky slopes (SI) as a sweep stores them.
std::unique_ptr<SimulationRecord> CVRecord(int n, double eps, int points = 3) {
    auto r = std::make_unique<SimulationRecord>();
    r->requests[REQUEST_CV] = MeasurementRequest{1, -1.0, 0.0, n, n};
    r->nwsettings = DefaultParameters.nw;
    r->nwsettings.points = points;
    r->mesh = TwoLayerMesh();
    r->cvepsilon.assign(42, eps);
    r->cvnet_doping.assign(42, 1.0);
    r->cvthermalvoltage = 0.0259;
    for (int k = 0; k < n; ++k) {
        r->cv_as.push_back(-1.0 + k * 0.1);
        r->cvcap.push_back(10.0 + k);
        r->cvslopeMottSchottky.push_back(-1.4e7 * (1.0 + 0.1 * k));
    }
    return r;
}

class Recalculation : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        ErrorMessageMode = 0;
        SetDefaultValues();
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        SetDefaultValues();
        ui::ResetModel();
    }
    // Appends records to the result list.
    void Append(std::unique_ptr<SimulationRecord> r) {
        SimulationRecord* raw = r.get();
        if (pointer_naar_eerste == nullptr)
            pointer_naar_eerste = std::move(r);
        else
            pointer_naar_huidige->next = std::move(r);
        pointer_naar_huidige = raw;
    }
    std::vector<SimulationRecord*> Records() {
        std::vector<SimulationRecord*> v;
        for (SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get()) v.push_back(r);
        return v;
    }
    static void Constant(double eps) {
        NW.epsilonMode = 0;
        NW.constant_epsilon = eps;
        NW.side = 0;
        NW.layer = -1;
    }
    std::vector<std::string> Popups() { return ui::Headless()->transcript(); }
};

TEST_F(Recalculation, HalvingThePermittivityHalvesEveryWidthAndDoublesEveryDoping) {
    for (int i = 0; i < 3; ++i) Append(CVRecord(6 + i, 11.9));
    Constant(10.0);
    ASSERT_EQ(3, RecalculateNW(NW_RECALCULATE_ALL));
    std::vector<std::vector<double>> W, N;
    for (SimulationRecord* r : Records()) {
        W.push_back(r->cvW);
        N.push_back(r->cvN);
        // W = eps0 eps / C, N = -2 / (q eps0 eps slope).
        EXPECT_NEAR(kEps0 * 10.0 / (1e-5 * r->cvcap[0]) * 1e6, r->cvW[0], 1e-12 * r->cvW[0]);
        EXPECT_NEAR(-2e-6 / (r->cvslopeMottSchottky[0] * 10.0 * 1.602e-19 * kEps0), r->cvN[0], 1e-12 * r->cvN[0]);
    }
    Constant(5.0);
    ASSERT_EQ(3, RecalculateNW(NW_RECALCULATE_ALL));
    const auto records = Records();
    for (std::size_t j = 0; j < records.size(); ++j) {
        const SimulationRecord& r = *records[j];
        ASSERT_EQ(W[j].size(), r.cvW.size());
        EXPECT_EQ(5.0, r.nwsettings.constant_epsilon);
        for (std::size_t k = 0; k < r.cvW.size(); ++k) {
            EXPECT_NEAR(0.5 * W[j][k], r.cvW[k], 1e-12 * W[j][k]);
            EXPECT_NEAR(2.0 * N[j][k], r.cvN[k], 1e-12 * N[j][k]);
            EXPECT_EQ(r.cvW[k], r.cvx[k]);  // constant mode: the edge is W itself
            EXPECT_EQ(5.0, r.cveps_eff_W[k]);
            EXPECT_EQ(5.0, r.cveps_eff_N[k]);
        }
    }
    EXPECT_TRUE(Popups().empty());
}

TEST_F(Recalculation, TheLastScopeTakesOnlyTheNewestEligibleRecord) {
    for (int i = 0; i < 3; ++i) Append(CVRecord(6, 11.9));
    Append(CVRecord(3, 11.9));  // newest, but not more points than its fit takes
    Constant(7.0);
    ASSERT_EQ(1, RecalculateNW(NW_RECALCULATE_LAST));
    const auto r = Records();
    for (int i : {0, 1, 3}) {
        EXPECT_TRUE(r[i]->cvW.empty()) << i;
        EXPECT_EQ(DefaultParameters.nw.constant_epsilon, r[i]->nwsettings.constant_epsilon) << i;
    }
    ASSERT_EQ(6u, r[2]->cvW.size());
    EXPECT_EQ(7.0, r[2]->nwsettings.constant_epsilon);
}

TEST_F(Recalculation, NothingToRecalculate) {
    // No record at all: the message for the scopes that ask for records, nothing for scope 0.
    for (int scope : {1, 2}) {
        ui::Headless()->clearTranscript();
        EXPECT_EQ(0, RecalculateNW(scope));
        ASSERT_EQ(1u, Popups().size());
        EXPECT_EQ("N(W) not recalculated: No CV or Cf-calculations are available !", Popups()[0]);
    }
    ui::Headless()->clearTranscript();
    EXPECT_EQ(0, RecalculateNW(NW_RECALCULATE_NONE));
    // Records of which none is eligible, an unknown scope, scope 0: silence, nothing changed.
    Append(CVRecord(3, 11.9));
    auto disabled = CVRecord(8, 11.9);
    disabled->requests[REQUEST_CV].enabled = 0;
    Append(std::move(disabled));
    for (int scope : {0, 1, 2}) EXPECT_EQ(0, RecalculateNW(scope));
    Append(CVRecord(8, 11.9));
    EXPECT_EQ(0, RecalculateNW(3));
    EXPECT_EQ(0, RecalculateNW(NW_RECALCULATE_NONE));
    for (SimulationRecord* r : Records()) EXPECT_TRUE(r->cvW.empty());
    EXPECT_TRUE(Popups().empty());
}

// The edge position and the junction: xj + W for the left side, xj - W for the right side in the
// permittivity-profile mode, W in constant mode, xj from the record's mesh in both modes.
TEST_F(Recalculation, EdgePositionFollowsModeAndSide) {
    const struct {
        int mode, side, layer;
        double xj;
        int sign;  // cvx = xj + sign W, or W when 0
    } cases[] = {{1, -1, 1, 0.5, 1}, {1, 1, 1, 3.5, -1}, {1, 1, 0, 0.5, -1}, {0, -1, 1, 0.5, 0}, {0, 1, 0, 0.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.side << " " << c.layer);
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        Append(CVRecord(6, 11.9));
        NW.epsilonMode = c.mode;
        NW.side = c.side;
        NW.layer = c.layer;
        NW.constant_epsilon = 11.9;
        ASSERT_EQ(1, RecalculateNW(NW_RECALCULATE_ALL));
        const SimulationRecord& r = *pointer_naar_eerste;
        EXPECT_DOUBLE_EQ(c.xj, r.cvxref);
        for (std::size_t k = 0; k < r.cvW.size(); ++k) {
            // The same permittivity everywhere: the same W in both modes.
            EXPECT_NEAR(kEps0 * 11.9 / (1e-5 * r.cvcap[k]) * 1e6, r.cvW[k], 1e-6 * r.cvW[k]);
            EXPECT_NEAR(c.sign == 0 ? r.cvW[k] : c.xj + c.sign * r.cvW[k], r.cvx[k], 1e-12);
        }
    }
    EXPECT_TRUE(Popups().empty());
}

// A record made on a cell of permittivity 5, recalculated in the profile mode while a cell of 11.9
// is loaded (NW's table from that cell), keeps W = eps0 5 / C; NW's table stays as it was.
TEST_F(Recalculation, EachRecordIsReadWithItsOwnPermittivity) {
    Append(CVRecord(6, 5.0));
    NW.epsilonMode = 1;
    NW.side = -1;
    NW.layer = 1;
    const std::vector<double> loaded(42, 11.9);
    SetNW_Epsilon_x(NW, TwoLayerMesh(), loaded.data());
    const NWAnalysisSettings before = NW;
    ASSERT_EQ(1, RecalculateNW(NW_RECALCULATE_ALL));
    const SimulationRecord& r = *pointer_naar_eerste;
    for (std::size_t k = 0; k < r.cvW.size(); ++k) {
        const double W = kEps0 * 5.0 / (1e-5 * r.cvcap[k]) * 1e6;
        EXPECT_NEAR(W, r.cvW[k], 1e-6 * W);
        EXPECT_NEAR(0.5 + r.cvW[k], r.cvx[k], 1e-12);
        EXPECT_NEAR(5.0, r.cveps_eff_W[k], 1e-9);
        EXPECT_NEAR(5.0, r.cveps_eff_N[k], 1e-9);
    }
    EXPECT_EQ(before.epsValue, NW.epsValue);
    EXPECT_EQ(before.epsPosition, NW.epsPosition);
    EXPECT_EQ(before.epsValue, r.nwsettings.epsValue);
}

// Settings and records no file or script checks: finite values, or the one warning.
TEST_F(Recalculation, HostileSettingsAndRecords) {
    Append(CVRecord(3, 11.9, 0));  // fit window 0 acts as 2: three points are enough
    Append(CVRecord(5, 11.9, 7));  // window 7 acts as 5: five points are not
    Append(CVRecord(6, 11.9, 7));
    auto empty = CVRecord(0, 11.9);
    empty->requests[REQUEST_CV].ndone = 10;  // points counted, no arrays
    empty->cvepsilon.clear();
    Append(std::move(empty));
    auto flat = CVRecord(6, 11.9);  // equal voltages: slopes 0, one capacitance 0
    for (double& s : flat->cvslopeMottSchottky) s = 0.0;
    flat->cvcap[2] = 0.0;
    Append(std::move(flat));
    auto noMesh = CVRecord(6, 11.9);
    noMesh->mesh.N = 5000;
    Append(std::move(noMesh));

    NW.epsilonMode = 1;
    NW.side = -1;
    NW.layer = 9;
    NW.constant_epsilon = 11.9;
    ASSERT_EQ(4, RecalculateNW(NW_RECALCULATE_ALL));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_NE(std::string::npos, Popups()[0].find("junction")) << Popups()[0];
    const auto r = Records();
    EXPECT_TRUE(r[1]->cvW.empty());
    EXPECT_TRUE(r[3]->cvW.empty());
    for (int i : {0, 2, 4, 5}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0.0, r[i]->cvxref);
        for (std::size_t k = 0; k < r[i]->cvW.size(); ++k) {
            for (double v : {r[i]->cvW[k], r[i]->cvN[k], r[i]->cvx[k], r[i]->cveps_eff_W[k], r[i]->cveps_eff_N[k]})
                EXPECT_TRUE(std::isfinite(v));
            EXPECT_EQ(11.9, r[i]->cveps_eff_W[k]);
            EXPECT_EQ(r[i]->cvW[k], r[i]->cvx[k]);
        }
    }
    EXPECT_EQ(0.0, r[4]->cvN[0]);
    EXPECT_EQ(0.0, r[4]->cvW[2]);
}

// ---------------------------------------------------------------------------------------------
// The panel
// ---------------------------------------------------------------------------------------------

class NWPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        RegisterNWPanelCallbacks();
        RegisterCVPanelCallbacks();
        ErrorMessageMode = 0;
        saved = zonnecel;
        savedCalc = currentCalcVars.calcParas;
        savedMesh = currentCalcVars.mesh;
        // p 0.5 um (eps 11 left, 11.5 right) on n 3 um (eps 12, 12.5), as the conversion shows it.
        SetLayers(zonnecel, {{0.0, 1e17, 11.0}, {1e16, 0.0, 12.0}});
        zonnecel.layer[0].material.eps.right = 11.5;
        zonnecel.layer[1].material.eps.right = 12.5;
        NW.readFromFile = 1;
        ShowCellConversion(zonnecel);
        calc = std::make_unique<CalculationParameters>();
        calc->numberoflayers = 2;
        calc->dopingTypeLeft[0] = calc->dopingTypeRight[0] = 1;
        calc->dopingTypeLeft[1] = calc->dopingTypeRight[1] = -1;
        calc->srhteller[1] = 2;
        calc->srh[1][0][0].defecttype = DEFTYPE_NEUTRAL;
        calc->srh[1][0][0].numberoflevels = 1;
        calc->srh[1][1][0].defecttype = DEFTYPE_DONOR;
        calc->srh[1][1][0].numberoflevels = 3;
        for (int k = 0; k < 42; ++k) calc->Eps_x[k] = 11.9;
        currentCalcVars.calcParas = calc.get();
        currentCalcVars.mesh = TwoLayerMesh();
        NW = DefaultParameters.nw;
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        zonnecel = saved;
        currentCalcVars.calcParas = savedCalc;
        currentCalcVars.mesh = savedMesh;
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        SetDefaultValues();
        ProgramTest::TearDown();
    }
    static void Act(int panel, int control) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        ui::Headless()->pushUserAction(a);
    }
    static void Set(int control, const ui::Value& v) {
        ui::HeadlessBackend::UserAction a;
        a.panel = NWanalysispanelhandle;
        a.control = control;
        a.hasValue = true;
        a.value = v;
        ui::Headless()->pushUserAction(a);
    }
    static void Close() { Act(NWanalysispanelhandle, NWANALYSISPANEL_CLOSE); }
    static void OpenFromCVPanel() { NWAnalysis(cvpanelhandle, CVPANEL_NW_ANALYSIS, ui::EVENT_COMMIT, nullptr, 0, 0); }
    static int Colour(int control, int attribute) {
        int v = -1;
        ui::GetCtrlAttributeInt(NWanalysispanelhandle, control, attribute, v);
        return v;
    }
    // The red controls of the table as (row, column) pairs, and the red headings.
    static std::vector<std::pair<int, int>> Marks() {
        std::vector<std::pair<int, int>> m;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (Colour(NWLayerControls[row][col], NWColorAttribute[col]) == RED) m.emplace_back(row, col);
        return m;
    }
    static std::vector<int> RedHeadings() {
        std::vector<int> h;
        for (int c : {NWANALYSISPANEL_HEADING_LEFT, NWANALYSISPANEL_HEADING_NAME, NWANALYSISPANEL_HEADING_RIGHT})
            if (Colour(c, NWColorAttribute[0]) == RED) h.push_back(c);
        return h;
    }
    static std::string Text(int control) {
        std::string s;
        ui::GetCtrlVal(NWanalysispanelhandle, control, s);
        return s;
    }
    static int Int(int control) {
        int v = 0;
        ui::GetCtrlVal(NWanalysispanelhandle, control, v);
        return v;
    }
    CellDefinition saved;
    CalculationParameters* savedCalc = nullptr;
    MeshData savedMesh;
    std::unique_ptr<CalculationParameters> calc;
};

TEST_F(NWPanel, OpenedInConstantModeShowsNoMark) {
    ui::SetCtrlAttribute(NWanalysispanelhandle, NWLayerControls[1][0], NWColorAttribute[0], RED);
    Close();
    OpenFromCVPanel();
    EXPECT_TRUE(Marks().empty());
    EXPECT_TRUE(RedHeadings().empty());
    EXPECT_EQ(0, NW.epsilonMode);
    // Opening in constant mode from the C-V panel leaves the equal-to-defaults flags alone.
    EXPECT_EQ(1, DefaultParameters.nwAtDefaults);
    EXPECT_EQ(1, DefaultParameters.allAtDefaults);
    EXPECT_EQ(1, NW.readFromFile);
}

TEST_F(NWPanel, OpenedInJunctionModeMarksTheStoredChoice) {
    NW.epsilonMode = 1;
    NW.layer = 1;
    NW.side = -1;
    NW.constant_epsilon = 4.0;
    Close();
    OpenFromCVPanel();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}}), Marks());
    EXPECT_EQ((std::vector<int>{NWANALYSISPANEL_HEADING_LEFT, NWANALYSISPANEL_HEADING_NAME}), RedHeadings());
    EXPECT_EQ("left side", Text(NWANALYSISPANEL_SIDE));
    EXPECT_EQ("n-type doping", Text(NWANALYSISPANEL_DOPING_TEXT));
    EXPECT_EQ(-1, Int(NWANALYSISPANEL_EH_TYPE));
    EXPECT_EQ(2, Int(NWANALYSISPANEL_LAYER));
    EXPECT_EQ(4.0, NW.constant_epsilon);  // the profile mode leaves it
    EXPECT_EQ(0, DefaultParameters.nwAtDefaults);
    EXPECT_EQ(0, DefaultParameters.allAtDefaults);
    // A side no button stands for: the table unmarked, the settings as they were.
    NW.side = 0;
    Close();
    OpenFromCVPanel();
    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(0, NW.side);
    EXPECT_EQ(1, NW.layer);
}

// Settings a file or a script left apart: a junction layer the cell does not have is searched again
// on opening in junction mode; a record whose fit window is clamped is recalculated and drawn.
TEST_F(NWPanel, HostileSettingsAreMendedOnOpening) {
    auto r = CVRecord(6, 11.9, 7);
    SimulationRecord* record = r.get();
    record->cvNplothandle = -2;
    pointer_naar_eerste = std::move(r);
    pointer_naar_huidige = record;
    NW.epsilonMode = 1;
    NW.layer = 9;
    NW.side = -1;
    NW.points = 0;
    NW.order_edge = NW.order_middle = 3;
    Close();
    OpenFromCVPanel();
    EXPECT_EQ(1, NW.layer);
    EXPECT_EQ(-1, NW.side);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}}), Marks());
    ASSERT_EQ(6u, record->cvW.size());
    for (double v : record->cvN) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NE(-2, record->cvNplothandle);
    // The fields keep their ranges: what comes back lies within them.
    EXPECT_EQ(2, NW.points);
    EXPECT_EQ(2, NW.order_edge);
    EXPECT_EQ(2, NW.order_middle);
}

// The left button of row 1 in constant mode stores layer 0, its left side and its permittivity;
// the side button clears both equal-to-defaults flags.
TEST_F(NWPanel, ASideButtonChoosesLayerSideAndPermittivity) {
    Act(NWanalysispanelhandle, NWLayerControls[0][1]);
    Close();
    OpenFromCVPanel();
    EXPECT_EQ(0, NW.layer);
    EXPECT_EQ(-1, NW.side);
    EXPECT_EQ(11.0, NW.constant_epsilon);
    double shown = 0.0;
    ui::GetCtrlVal(NWanalysispanelhandle, NWANALYSISPANEL_CONSTANT_EPSILON, shown);
    EXPECT_EQ(11.0, shown);
    EXPECT_EQ(1, NW.ehType);  // p-type side: holes
    EXPECT_EQ("p-type doping", Text(NWANALYSISPANEL_DOPING_TEXT));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), Marks());
    EXPECT_EQ((std::vector<int>{NWANALYSISPANEL_HEADING_LEFT}), RedHeadings());
    EXPECT_EQ(0, DefaultParameters.nwAtDefaults);
    EXPECT_EQ(0, DefaultParameters.allAtDefaults);
    // The right button of row 2: its right permittivity.
    Act(NWanalysispanelhandle, NWLayerControls[1][3]);
    Close();
    OpenFromCVPanel();
    EXPECT_EQ(1, NW.layer);
    EXPECT_EQ(1, NW.side);
    EXPECT_EQ(12.5, NW.constant_epsilon);
    EXPECT_EQ(-1, NW.ehType);
}

// The search button moves only the marks; constant mode takes the side's permittivity into NW.
TEST_F(NWPanel, TheSearchButtonMovesOnlyTheMarks) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        NW = DefaultParameters.nw;
        NW.epsilonMode = mode;
        NW.layer = 0;
        NW.side = 1;
        NW.constant_epsilon = 4.0;
        Act(NWanalysispanelhandle, NWANALYSISPANEL_JUNCTION_SEARCH);
        Close();
        OpenFromCVPanel();
        EXPECT_EQ(1, NW.layer);
        EXPECT_EQ(-1, NW.side);
        EXPECT_EQ(-1, NW.ehType);
        EXPECT_EQ(mode == 0 ? 12.0 : 4.0, NW.constant_epsilon);
        // The fields keep what the opening showed for layer 1, right side.
        EXPECT_EQ(1, Int(NWANALYSISPANEL_LAYER));
        EXPECT_EQ(mode == 0 ? "side not specified" : "right side", Text(NWANALYSISPANEL_SIDE));
        double shown = 0.0;
        ui::GetCtrlVal(NWanalysispanelhandle, NWANALYSISPANEL_CONSTANT_EPSILON, shown);
        EXPECT_EQ(4.0, shown);
        if (mode == 0)
            EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}}), Marks());
        else
            EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}}), Marks());
        // The headings keep the marks of the opening.
        EXPECT_EQ(mode == 0 ? std::vector<int>{}
                            : (std::vector<int>{NWANALYSISPANEL_HEADING_NAME, NWANALYSISPANEL_HEADING_RIGHT}),
                  RedHeadings());
    }
}

// Closing sets the junction as chosen, rebuilds the permittivity table from the live state and
// recalculates; the fit settings are read back after the recalculation.
TEST_F(NWPanel, ClosingRebuildsTheTableRecalculatesAndReadsTheFitBack) {
    auto r = CVRecord(6, 11.9);
    SimulationRecord* record = r.get();
    record->cvNplothandle = -2;
    pointer_naar_eerste = std::move(r);
    pointer_naar_huidige = record;
    NW.readFromFile = 0;
    NW.numEpsPoints = 1000;
    Set(NWANALYSISPANEL_CONSTANT_EPSILON, 8.0);
    Set(NWANALYSISPANEL_FIT_POINTS, 5);
    Set(NWANALYSISPANEL_ORDER_EDGES, 2);
    Set(NWANALYSISPANEL_ORDER_MIDDLE, 1);
    Set(NWANALYSISPANEL_RECALCULATION_SCOPE, NW_RECALCULATE_ALL);
    Close();
    OpenFromCVPanel();
    EXPECT_EQ(1, NW.readFromFile);
    EXPECT_EQ(42, NW.numEpsPoints);
    EXPECT_EQ(8.0, NW.epsValue[41]);
    EXPECT_DOUBLE_EQ(0.5, NW.epsPosition[10]);
    EXPECT_DOUBLE_EQ(1.4, NW.epsPosition[20]);
    ASSERT_EQ(6u, record->cvW.size());
    EXPECT_NEAR(kEps0 * 8.0 / (1e-5 * record->cvcap[0]) * 1e6, record->cvW[0], 1e-9);
    EXPECT_EQ(3, record->nwsettings.points);  // the recalculation took the settings before the read-back
    EXPECT_EQ(5, NW.points);
    EXPECT_EQ(2, NW.order_edge);
    EXPECT_EQ(1, NW.order_middle);
    // The N(W) graph was drawn.
    EXPECT_NE(-2, record->cvNplothandle);
}

// Opened from the admittance-spectroscopy panel: the defect group, and the defect, level and
// carrier read back on closing.
TEST_F(NWPanel, TheDefectGroupOfTheAdmittanceAnalysis) {
    int visible = -1;
    NW.layer = 0;
    NW.side = 1;
    ui::SetCtrlVal(NWanalysispanelhandle, NWANALYSISPANEL_LAYER, 1);
    Close();
    NWAnalysis(ASpanelhandle, ASPANEL_NW_ANALYSIS, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::GetCtrlAttributeInt(NWanalysispanelhandle, NWANALYSISPANEL_DEFECT_GROUP, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(1, visible);
    EXPECT_EQ("This layer has no defects!", Text(NWANALYSISPANEL_MESSAGE));
    ui::GetCtrlAttributeInt(NWanalysispanelhandle, NWANALYSISPANEL_DEFECT, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(0, visible);

    // Layer 2 with a neutral and a three-level donor defect.
    Set(NWANALYSISPANEL_LAYER, 2);
    Set(NWANALYSISPANEL_DEFECT, 2);
    Set(NWANALYSISPANEL_LEVEL, 3);
    Set(NWANALYSISPANEL_EH_TYPE, 1);
    Close();
    NWAnalysis(ASpanelhandle, ASPANEL_NW_ANALYSIS, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(1, NW.layer);
    EXPECT_EQ(1, NW.defect);
    EXPECT_EQ(2, NW.level);
    EXPECT_EQ(1, NW.ehType);
    EXPECT_EQ("defect type: donor", Text(NWANALYSISPANEL_DEFECT_TYPE_TEXT));
    ui::GetCtrlAttributeInt(NWanalysispanelhandle, NWANALYSISPANEL_LEVEL, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(1, visible);
    // The first defect is neutral and of one level.
    Set(NWANALYSISPANEL_DEFECT, 1);
    Close();
    NWAnalysis(ASpanelhandle, ASPANEL_NW_ANALYSIS, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(0, NW.defect);
    EXPECT_EQ("Warning: neutral defects do not contribute to admittance!", Text(NWANALYSISPANEL_MESSAGE));
    ui::GetCtrlAttributeInt(NWanalysispanelhandle, NWANALYSISPANEL_LEVEL, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(0, visible);

    // From the C-V panel the group stays hidden.
    Close();
    OpenFromCVPanel();
    ui::GetCtrlAttributeInt(NWanalysispanelhandle, NWANALYSISPANEL_DEFECT_GROUP, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(0, visible);
}

}  // namespace
