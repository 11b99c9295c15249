// Conversions of a cell between display units and SI units, in both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/cell_conversion_panel.h"
#include "characteristics/nw_panel.h"
#include "model/conversions.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/ids_actiepanel.h"
#include "model/ids_nwanalysispanel.h"
#include "model/input_set.h"
#include "model/meta_mode.h"
#include "model/panels.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

bool Near(double a, double b, double rel = 1e-12) {
    if (a == b) return true;
    return std::fabs(a - b) <= rel * std::max(std::fabs(a), std::fabs(b));
}

int Visible(int panel, int control) {
    int v = -1;
    ui::GetCtrlAttributeInt(panel, control, ui::ATTR_VISIBLE, v);
    return v;
}

int Attribute(int panel, int control, int attribute) {
    int v = -1;
    ui::GetCtrlAttributeInt(panel, control, attribute, v);
    return v;
}

// A graded two-layer SI cell (no flattening, no homogeneous levels) with distinct values in every
// converted field of the counted slots.
std::unique_ptr<InputParameters> MakeSICell() {
    auto set = std::make_unique<InputParameters>();
    set->convParas = DefaultParameters.convergence;
    CellDefinition& c = set->cellParas;
    InitialiseCellDefinition(&c);
    c.numberoflayers = 2;
    c.interface[0].numberofIFdefects = 1;
    for (int i = 0; i < 2; ++i) {
        LayerParameters& l = c.layer[static_cast<std::size_t>(i)];
        l.newLayer = 0;
        l.name = "layer " + std::to_string(i);
        l.compositionMode = MATERIAL_BOTH;
        l.material.materialchoice = MATERIAL_BOTH;
        l.srhteller = 1;
        auto& defect = l.srh[0];
        for (auto& level : defect) {
            level.numberoflevels = 2;
            level.spatialprofile = SPATIAL_LINEAR;
        }
    }
    return set;
}

// One converted field: where it is in a cell, its SI test value and display = SI * factor.
struct FieldCase {
    const char* what;
    std::function<double&(CellDefinition&)> at;
    double si;
    double factor;
};

LayerParameters& L(CellDefinition& c, int i = 0) { return c.layer[static_cast<std::size_t>(i)]; }
BulkRecombinationParameters& Lev(CellDefinition& c, int j = 0) { return L(c, 1).srh[0][static_cast<std::size_t>(j)]; }
MetaStableDefectParameters& Meta(CellDefinition& c, int m = 0) {
    return L(c, 1).metadefect[static_cast<std::size_t>(m)];
}
InterfaceRecombinationParameters& IF(CellDefinition& c) { return c.interface[0].IFdefect[0]; }

const std::vector<FieldCase>& FieldCases() {
    static const std::vector<FieldCase> cases = {
        // thickness and lengths: m <-> um
        {"d", [](CellDefinition& c) -> double& { return L(c).material.d; }, 1.7e-6, 1e6},
        {"Lkar", [](CellDefinition& c) -> double& { return Lev(c).Lkar; }, 3.1e-8, 1e6},
        // densities: m^-3 <-> cm^-3
        {"Nc pure A", [](CellDefinition& c) -> double& { return L(c).material.Nc.pureA; }, 2.2e24, 1e-6},
        {"Nv pure B", [](CellDefinition& c) -> double& { return L(c).material.Nv.pureB; }, 1.8e25, 1e-6},
        {"Na left", [](CellDefinition& c) -> double& { return L(c).material.Na.left; }, 3.3e22, 1e-6},
        {"Nd right", [](CellDefinition& c) -> double& { return L(c, 1).material.Nd.right; }, 7.7e21, 1e-6},
        {"Nleft", [](CellDefinition& c) -> double& { return Lev(c).Nleft; }, 1.3e20, 1e-6},
        {"Nright of level 1", [](CellDefinition& c) -> double& { return Lev(c, 1).Nright; }, 4.9e21, 1e-6},
        {"level Nt pure A", [](CellDefinition& c) -> double& { return Lev(c).Nt.pureA; }, 6.1e19, 1e-6},
        {"level Nt right", [](CellDefinition& c) -> double& { return Lev(c, 1).Nt.right; }, 2.9e18, 1e-6},
        {"metastable Nt left", [](CellDefinition& c) -> double& { return Meta(c, 1).NtProfile.left; }, 8.3e20, 1e-6},
        // mobilities: m^2/Vs <-> cm^2/Vs
        {"mu_n pure A", [](CellDefinition& c) -> double& { return L(c).material.mu_n.pureA; }, 0.0123, 1e4},
        {"mu_p right", [](CellDefinition& c) -> double& { return L(c, 1).material.mu_p.right; }, 3.7e-3, 1e4},
        // velocities: m/s <-> cm/s
        {"v_th_n left", [](CellDefinition& c) -> double& { return L(c).material.v_th_n.left; }, 1.07e5, 100.0},
        {"v_th_p pure B", [](CellDefinition& c) -> double& { return L(c, 1).material.v_th_p.pureB; }, 9.3e4, 100.0},
        {"Sn left contact", [](CellDefinition& c) -> double& { return c.leftContact.Sn; }, 123.4, 100.0},
        {"Sp right contact", [](CellDefinition& c) -> double& { return c.rightContact.Sp; }, 5.6e6, 100.0},
        // cross sections: m^2 <-> cm^2
        {"sigma_n", [](CellDefinition& c) -> double& { return Lev(c).sigma_n; }, 1.3e-19, 1e4},
        {"sigma_p of level 1", [](CellDefinition& c) -> double& { return Lev(c, 1).sigma_p; }, 7.1e-21, 1e4},
        {"sigma_acc_n", [](CellDefinition& c) -> double& { return Meta(c).sigma_acc_n; }, 2.3e-20, 1e4},
        {"sigma_don_p", [](CellDefinition& c) -> double& { return Meta(c, 1).sigma_don_p; }, 4.1e-18, 1e4},
        {"sigma_nleft", [](CellDefinition& c) -> double& { return IF(c).sigma_nleft; }, 3.9e-19, 1e4},
        {"sigma_pright", [](CellDefinition& c) -> double& { return IF(c).sigma_pright; }, 6.7e-22, 1e4},
        // radiative and Auger coefficients: m^3/s <-> cm^3/s, m^6/s <-> cm^6/s
        {"K_rad", [](CellDefinition& c) -> double& { return L(c).material.K_rad.pureA; }, 1.1e-16, 1e6},
        {"c_n_auger", [](CellDefinition& c) -> double& { return L(c).material.c_n_auger.left; }, 2.8e-43, 1e12},
        {"c_p_auger", [](CellDefinition& c) -> double& { return L(c, 1).material.c_p_auger.pureB; }, 9.9e-44, 1e12},
        // interface densities: m^-2 <-> cm^-2
        {"N", [](CellDefinition& c) -> double& { return IF(c).N; }, 4.4e15, 1e-4},
        {"Ntotal", [](CellDefinition& c) -> double& { return IF(c).Ntotal; }, 8.8e14, 1e-4},
        // square-root absorption law: per m <-> per cm
        {"A of pure A", [](CellDefinition& c) -> double& { return L(c).material.absorption.traditionalA_pureA; }, 3.2e7,
         1e-2},
        {"B of pure B", [](CellDefinition& c) -> double& { return L(c, 1).material.absorption.traditionalB_pureB; },
         4.5e6, 1e-2},
    };
    return cases;
}

class Conversion : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        display_ = std::make_unique<CellDefinition>();
        InitialiseCellDefinition(display_.get());
        InitialiseCellDefinition(&parameterset1.cellParas);
    }
    void TearDown() override {
        FreeCellDefinition(display_.get());
        FreeCellDefinition(&parameterset1.cellParas);
        InitialiseCellDefinition(&parameterset1.cellParas);
        ProgramTest::TearDown();
    }
    std::unique_ptr<CellDefinition> display_;
};

// Every unit class: SI -> display gives the value times the unit factor, and display -> SI
// gives the SI value back within 1e-12 relative.
TEST_F(Conversion, RoundTripOfEveryUnitClass) {
    for (const FieldCase& f : FieldCases()) {
        SCOPED_TRACE(f.what);
        auto set = MakeSICell();
        f.at(set->cellParas) = f.si;
        parameterset1_to_2(display_.get(), set.get());
        EXPECT_TRUE(Near(f.at(*display_), f.si * f.factor)) << f.at(*display_) << " vs " << f.si * f.factor;
        parameterset2_to_1(*display_);
        EXPECT_TRUE(Near(f.at(parameterset1.cellParas), f.si)) << f.at(parameterset1.cellParas);
    }
}

// Repeated load/save cycles do not drift.
TEST_F(Conversion, TenCyclesStayWithinRoundingOfTheStart) {
    auto set = MakeSICell();
    for (const FieldCase& f : FieldCases()) f.at(set->cellParas) = f.si;
    for (int cycle = 0; cycle < 10; ++cycle) {
        parameterset1_to_2(display_.get(), cycle == 0 ? set.get() : &parameterset1);
        parameterset2_to_1(*display_);
    }
    for (const FieldCase& f : FieldCases()) EXPECT_TRUE(Near(f.at(parameterset1.cellParas), f.si)) << f.what;
}

// The law parameters scale only where their flags mark them as values of the property, in both
// directions; the third never.
TEST_F(Conversion, LawParametersFollowTheirScaleFlags) {
    auto set = MakeSICell();
    Profile& nc = L(set->cellParas).material.Nc;
    nc.par3 = 5e23;
    nc.par4 = 0.25;
    nc.par5 = 7.0;
    nc.scalepar3 = 1;
    nc.scalepar4 = 0;
    Profile& nt = Lev(set->cellParas).Nt;
    nt.par3 = 2.0;
    nt.par4 = 3e20;
    nt.par5 = 4e20;
    nt.scalepar3 = 0;
    nt.scalepar4 = 1;
    parameterset1_to_2(display_.get(), set.get());
    const Profile& dnc = L(*display_).material.Nc;
    EXPECT_TRUE(Near(dnc.par3, 5e17));
    EXPECT_EQ(dnc.par4, 0.25);
    EXPECT_EQ(dnc.par5, 7.0);
    const Profile& dnt = Lev(*display_).Nt;
    EXPECT_EQ(dnt.par3, 2.0);
    EXPECT_TRUE(Near(dnt.par4, 3e14));
    EXPECT_EQ(dnt.par5, 4e20);
    parameterset2_to_1(*display_);
    EXPECT_TRUE(Near(L(parameterset1.cellParas).material.Nc.par3, 5e23));
    EXPECT_TRUE(Near(Lev(parameterset1.cellParas).Nt.par4, 3e20));
    EXPECT_EQ(Lev(parameterset1.cellParas).Nt.par5, 4e20);
}

// A metastable density's first law parameter follows the same rule in both directions: a
// parameter that is not a density is not scaled either way, one that is scales both ways; many
// load/save cycles leave it where it was.
TEST_F(Conversion, MetastableFirstLawParameterSurvivesLoadSaveCycles) {
    struct Case {
        int scalepar3;
        double si;
        double display;
    };
    for (const Case& k : {Case{0, 2.5, 2.5}, Case{0, 1e20, 1e20}, Case{1, 6e21, 6e15}}) {
        SCOPED_TRACE(k.scalepar3);
        auto set = MakeSICell();
        Profile& nt = Meta(set->cellParas).NtProfile;
        nt.law = LAW_EXPONENTIAL;
        nt.dependence = DEPENDENCE_POSITION;
        nt.scalepar3 = k.scalepar3;
        nt.par3 = k.si;
        parameterset1_to_2(display_.get(), set.get());
        EXPECT_TRUE(Near(Meta(*display_).NtProfile.par3, k.display));
        for (int cycle = 0; cycle < 5; ++cycle) {
            parameterset2_to_1(*display_);  // save
            EXPECT_TRUE(Near(Meta(parameterset1.cellParas).NtProfile.par3, k.si, 1e-12));
            parameterset1_to_2(display_.get(), &parameterset1);  // load
            EXPECT_TRUE(Near(Meta(*display_).NtProfile.par3, k.display, 1e-12));
        }
    }
}

// A level's density table scales (its positions do not); a layer property's table and a
// metastable density's table keep their values.
TEST_F(Conversion, TablesScaleOnlyForALevelDensity) {
    auto set = MakeSICell();
    auto makeTable = [](Profile& p, std::vector<double> y) {
        p.law = LAW_TABLE;
        p.dependence = DEPENDENCE_POSITION;
        p.xlist = {0.0, 0.5, 1.0};
        p.ylist = std::move(y);
        p.nf = 3;
    };
    makeTable(Lev(set->cellParas).Nt, {1e20, 2e21, 3e22});
    makeTable(L(set->cellParas).material.Nc, {1e24, 2e24, 3e24});
    makeTable(Meta(set->cellParas).NtProfile, {4e20, 5e20, 6e20});
    parameterset1_to_2(display_.get(), set.get());
    const Profile& nt = Lev(*display_).Nt;
    ASSERT_EQ(nt.nf, 3);
    EXPECT_EQ(nt.xlist, (std::vector<double>{0.0, 0.5, 1.0}));
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Near(nt.ylist[static_cast<std::size_t>(k)], (k + 1) * std::pow(10.0, 14 + k))) << k;
    EXPECT_EQ(L(*display_).material.Nc.ylist, (std::vector<double>{1e24, 2e24, 3e24}));
    EXPECT_EQ(Meta(*display_).NtProfile.ylist, (std::vector<double>{4e20, 5e20, 6e20}));

    parameterset2_to_1(*display_);
    const Profile& back = Lev(parameterset1.cellParas).Nt;
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Near(back.ylist[static_cast<std::size_t>(k)], (k + 1) * std::pow(10.0, 20 + k))) << k;
    EXPECT_EQ(L(parameterset1.cellParas).material.Nc.ylist, (std::vector<double>{1e24, 2e24, 3e24}));
}

// The caller's cell and its tables are never scaled; the SI cell owns its own tables.
TEST_F(Conversion, DisplayToSILeavesItsArgumentAlone) {
    auto set = MakeSICell();
    BulkRecombinationParameters& level = Lev(set->cellParas);
    level.Nt.law = LAW_TABLE;
    level.Nt.xlist = {0.0, 1.0};
    level.Nt.ylist = {1e20, 2e20};
    level.Nt.nf = 2;
    AllocateOpticalCaptureProperties(&level.optCaptElectrons, 2);
    level.optCaptElectrons.sigmas = {1e-20, 2e-20};
    level.optCaptElectrons.wavelengths = {500.0, 600.0};
    parameterset1_to_2(display_.get(), set.get());
    const double sigmaShown = Lev(*display_).optCaptElectrons.sigmas[0];
    const double tableShown = Lev(*display_).Nt.ylist[1];
    const double ncShown = L(*display_).material.Nc.pureA;
    const double snShown = display_->leftContact.Sn;

    parameterset2_to_1(*display_);
    parameterset2_to_1(*display_);
    EXPECT_EQ(Lev(*display_).optCaptElectrons.sigmas[0], sigmaShown);
    EXPECT_EQ(Lev(*display_).Nt.ylist[1], tableShown);
    EXPECT_EQ(L(*display_).material.Nc.pureA, ncShown);
    EXPECT_EQ(display_->leftContact.Sn, snShown);
    const BulkRecombinationParameters& si = Lev(parameterset1.cellParas);
    EXPECT_TRUE(Near(si.optCaptElectrons.sigmas[0], 1e-20));
    EXPECT_EQ(si.optCaptElectrons.wavelengths, (std::vector<double>{500.0, 600.0}));
    EXPECT_NE(si.optCaptElectrons.sigmas.data(), Lev(*display_).optCaptElectrons.sigmas.data());
    // The source set of the SI-to-display direction is only read.
    EXPECT_EQ(Lev(set->cellParas).Nt.ylist, (std::vector<double>{1e20, 2e20}));
}

// Thickness goes into the profiles of the layer with its unit.
TEST_F(Conversion, ProfilesCarryTheThicknessOfTheirForm) {
    auto set = MakeSICell();
    L(set->cellParas).material.d = 2e-6;
    parameterset1_to_2(display_.get(), set.get());
    EXPECT_TRUE(Near(L(*display_).material.Nc.thickness, 2.0));
    EXPECT_TRUE(Near(Lev(*display_, 0).Nt.thickness, L(*display_, 1).material.d));
    EXPECT_TRUE(Near(L(*display_).metadefect[1].NtProfile.thickness, 2.0));
    parameterset2_to_1(*display_);
    EXPECT_TRUE(Near(L(parameterset1.cellParas).material.Eg.thickness, 2e-6));
    EXPECT_TRUE(Near(L(parameterset1.cellParas).composition.thickness, 2e-6));
}

// A definition file's SI values as the display shows them.
TEST_F(Conversion, LoadShowsMicrometresPerCubicCentimetreAndCm2PerVs) {
    auto set = MakeSICell();
    L(set->cellParas).material.d = 2e-6;
    L(set->cellParas).material.Nc.pureA = 2.2e24;
    L(set->cellParas).material.mu_n.pureA = 0.01;
    parameterset1_to_2(display_.get(), set.get());
    EXPECT_TRUE(Near(L(*display_).material.d, 2.0));
    EXPECT_TRUE(Near(L(*display_).material.Nc.pureA, 2.2e18));
    EXPECT_TRUE(Near(L(*display_).material.mu_n.pureA, 100.0));
}

// A fresh input set rebuilds an empty display cell with the default velocities in cm/s.
TEST_F(Conversion, FreshInputSetGivesEmptyCellWithContactsInCmPerS) {
    auto set = std::make_unique<InputParameters>();
    InitialiseInputParameters(set.get());
    parameterset1_to_2(display_.get(), set.get());
    EXPECT_EQ(display_->numberoflayers, 0);
    EXPECT_TRUE(Near(display_->leftContact.Sn, set->cellParas.leftContact.Sn * 100.0));
    EXPECT_TRUE(Near(display_->leftContact.Sp, set->cellParas.leftContact.Sp * 100.0));
    EXPECT_TRUE(Near(display_->rightContact.Sn, set->cellParas.rightContact.Sn * 100.0));
    EXPECT_TRUE(Near(display_->rightContact.Sp, set->cellParas.rightContact.Sp * 100.0));
}

// Layers of one pure material take that material's values in the input set; properties that
// depend on position, eps and graded or mixed layers keep their own. The display cell keeps its
// left and right values.
TEST_F(Conversion, PureMaterialLayersAreFlattenedInTheInputSetOnly) {
    CellDefinition& c = *display_;
    c.numberoflayers = 4;
    const int choices[4] = {MATERIAL_PURE_A, MATERIAL_PURE_B, MATERIAL_PURE_Y, MATERIAL_BOTH};
    for (int i = 0; i < 4; ++i) {
        LayerParameters& l = L(c, i);
        l.material.materialchoice = choices[i];
        l.compositionMode = choices[i];
        l.srhteller = 1;
        for (Profile* p : {&l.material.Nc, &l.material.Nd, &l.material.Eg, &l.material.eps, &l.srh[0][0].Nt}) {
            p->dependence = DEPENDENCE_COMPOSITION;
            p->pureA = 1e19;
            p->pureB = 2e19;
            p->left = 5e18;
            p->right = 7e18;
        }
        l.material.Eg.pureA = 1.1;
        l.material.Eg.pureB = 1.7;
        l.material.Eg.left = 1.3;
        l.material.Eg.right = 1.5;
        l.material.Na.dependence = DEPENDENCE_POSITION;
        l.material.Na.pureA = 1e16;
        l.material.Na.pureB = 1e16;
        l.material.Na.left = 3e15;
        l.material.Na.right = 4e15;
    }
    parameterset2_to_1(c);
    const CellDefinition& si = parameterset1.cellParas;
    struct Expect {
        double left, right;  // display units
    };
    const Expect nc[4] = {{1e19, 1e19}, {2e19, 2e19}, {5e18, 7e18}, {5e18, 7e18}};
    const Expect eg[4] = {{1.1, 1.1}, {1.7, 1.7}, {1.3, 1.5}, {1.3, 1.5}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const MaterialParameters& m = si.layer[static_cast<std::size_t>(i)].material;
        EXPECT_TRUE(Near(m.Nc.pureA, 1e25));
        EXPECT_TRUE(Near(m.Nc.left, nc[i].left * 1e6));
        EXPECT_TRUE(Near(m.Nc.right, nc[i].right * 1e6));
        EXPECT_TRUE(Near(m.Nd.left, nc[i].left * 1e6));
        EXPECT_TRUE(Near(si.layer[static_cast<std::size_t>(i)].srh[0][0].Nt.right, nc[i].right * 1e6));
        EXPECT_EQ(m.Eg.left, eg[i].left);
        EXPECT_EQ(m.Eg.right, eg[i].right);
        // Never flattened: eps; not flattened: a property over position.
        EXPECT_EQ(m.eps.left, 5e18);
        EXPECT_EQ(m.eps.right, 7e18);
        EXPECT_TRUE(Near(m.Na.left, 3e21));
        EXPECT_TRUE(Near(m.Na.right, 4e21));
        // The display cell keeps its own values.
        EXPECT_EQ(L(c, i).material.Nc.left, 5e18);
        EXPECT_EQ(L(c, i).material.Eg.right, 1.5);
    }
}

// A homogeneous level's right density follows its left one in the input set only.
TEST_F(Conversion, HomogeneousLevelGetsNrightFromNleft) {
    CellDefinition& c = *display_;
    c.numberoflayers = 1;
    L(c).srhteller = 2;
    for (int k = 0; k < 2; ++k) {
        BulkRecombinationParameters& level = L(c).srh[static_cast<std::size_t>(k)][0];
        level.spatialprofile = k == 0 ? SPATIAL_HOMOGENOUS : SPATIAL_LINEAR;
        level.Nleft = 1e14;
        level.Nright = 3e14;
    }
    parameterset2_to_1(c);
    const LayerParameters& si = parameterset1.cellParas.layer[0];
    EXPECT_TRUE(Near(si.srh[0][0].Nleft, 1e20));
    EXPECT_TRUE(Near(si.srh[0][0].Nright, 1e20));
    EXPECT_TRUE(Near(si.srh[1][0].Nleft, 1e20));
    EXPECT_TRUE(Near(si.srh[1][0].Nright, 3e20));
    EXPECT_EQ(L(c).srh[0][0].Nright, 3e14);
}

// Layers, defects, levels, interfaces and interface defects beyond the counts are copied with
// their values, unconverted, in both directions.
TEST_F(Conversion, SlotsBeyondTheCountsStayUntouched) {
    auto set = MakeSICell();
    CellDefinition& s = set->cellParas;
    s.layer[0].srhteller = 1;
    s.layer[2].material.d = 1.5;  // beyond numberoflayers
    s.layer[2].material.Nc.pureA = 3e19;
    s.layer[2].srhteller = 1;
    s.layer[2].srh[0][0].sigma_n = 1e-15;
    s.layer[0].srh[1][0].sigma_n = 2e-15;  // beyond srhteller
    s.layer[0].srh[1][0].Nt.left = 4e16;
    s.layer[0].srh[0][2].sigma_p = 3e-15;  // beyond numberoflevels (2)
    s.layer[0].srh[0][2].Lkar = 0.3;
    s.interface[0].numberofIFdefects = 1;
    s.interface[0].IFdefect[1].N = 5e11;   // beyond numberofIFdefects
    s.interface[1].numberofIFdefects = 1;  // beyond numberoflayers - 1
    s.interface[1].IFdefect[0].N = 6e11;
    s.interface[1].IFdefect[0].sigma_nleft = 7e-15;

    auto check = [](const CellDefinition& c) {
        EXPECT_EQ(c.layer[2].material.d, 1.5);
        EXPECT_EQ(c.layer[2].material.Nc.pureA, 3e19);
        EXPECT_EQ(c.layer[2].srh[0][0].sigma_n, 1e-15);
        EXPECT_EQ(c.layer[0].srh[1][0].sigma_n, 2e-15);
        EXPECT_EQ(c.layer[0].srh[1][0].Nt.left, 4e16);
        EXPECT_EQ(c.layer[0].srh[0][2].sigma_p, 3e-15);
        EXPECT_EQ(c.layer[0].srh[0][2].Lkar, 0.3);
        EXPECT_EQ(c.interface[0].IFdefect[1].N, 5e11);
        EXPECT_EQ(c.interface[1].IFdefect[0].N, 6e11);
        EXPECT_EQ(c.interface[1].IFdefect[0].sigma_nleft, 7e-15);
    };
    parameterset1_to_2(display_.get(), set.get());
    {
        SCOPED_TRACE("display");
        check(*display_);
    }
    parameterset2_to_1(*display_);
    {
        SCOPED_TRACE("SI");
        check(parameterset1.cellParas);
    }
}

// Counts beyond the capacities convert the slots that exist and nothing more.
TEST_F(Conversion, CountsBeyondCapacityAreHeldToTheSlots) {
    auto set = MakeSICell();
    CellDefinition& s = set->cellParas;
    s.numberoflayers = 99;
    for (LayerParameters& l : s.layer) {
        l.srhteller = 42;
        for (auto& d : l.srh) d[0].numberoflevels = 17;
    }
    for (InterfaceParameters& i : s.interface) i.numberofIFdefects = 9;
    s.layer[6].srh[6][3].sigma_n = 1e-19;
    s.interface[5].IFdefect[2].N = 1e16;
    parameterset1_to_2(display_.get(), set.get());
    EXPECT_TRUE(Near(display_->layer[6].srh[6][3].sigma_n, 1e-15));
    EXPECT_TRUE(Near(display_->interface[5].IFdefect[2].N, 1e12));
    parameterset2_to_1(*display_);
    EXPECT_TRUE(Near(parameterset1.cellParas.layer[6].srh[6][3].sigma_n, 1e-19));
}

// A single record made in display units: initialised in SI and converted.
TEST_F(Conversion, SingleRecordsConvertInPlace) {
    BulkRecombinationParameters level;
    InitialiseBulkRecombinationParameters(&level, 0, 0);
    const double sigma = level.sigma_n;
    const double nt = level.Nt.pureA;
    BulkRecombinationParameters1_to_2(&level);
    EXPECT_TRUE(Near(level.sigma_n, sigma * 1e4));
    EXPECT_TRUE(Near(level.Nt.pureA, nt * 1e-6));

    InterfaceParameters interface;
    InitialiseInterfaceParameters(&interface, 0);
    interface.numberofIFdefects = 1;
    interface.IFdefect[0].N = 2e15;
    interface.IFdefect[1].N = 2e15;
    InterfaceParameters1_to_2(&interface);
    EXPECT_TRUE(Near(interface.IFdefect[0].N, 2e11));
    EXPECT_EQ(interface.IFdefect[1].N, 2e15);

    ContactParameters contact;
    InitialiseContactParameters(&contact, -1);
    contact.Sn = 3.0;
    ContactParameters1_to_2(&contact);
    EXPECT_EQ(contact.Sn, 300.0);
}

// The conversion as a calculation or a save makes it, with what it shows on the panels.
void ConvertAndShow(const CellDefinition& c) {
    parameterset2_to_1(c);
    ShowCellConversion(c);
}

TEST_F(Conversion, MetaModeFollowsTheTransitionsInUse) {
    CellDefinition& c = *display_;
    c.numberoflayers = 2;
    ConvertAndShow(c);
    EXPECT_EQ(META_Mode, 0);
    EXPECT_EQ(Visible(actiepanelhandle, ACTIEPANEL_METASTABLE), 0);

    c.layer[3].metadefect[0].allowmeta = 1;  // beyond numberoflayers: does not count
    ConvertAndShow(c);
    EXPECT_EQ(META_Mode, 0);

    c.layer[1].metadefect[1].allowmeta = 1;
    ConvertAndShow(c);
    EXPECT_EQ(META_Mode, 1);
    EXPECT_EQ(Visible(actiepanelhandle, ACTIEPANEL_METASTABLE), 1);

    c.layer[1].metadefect[1].allowmeta = 0;
    ConvertAndShow(c);
    EXPECT_EQ(META_Mode, 0);
    EXPECT_EQ(Visible(actiepanelhandle, ACTIEPANEL_METASTABLE), 0);
}

// A p-n junction of two layers in display units: p layer (1e16 cm^-3 acceptors, eps 10) and n
// layer (1e18 cm^-3 donors, eps 12).
void MakeJunction(CellDefinition& c) {
    c.numberoflayers = 2;
    const double na[2] = {1e16, 0.0}, nd[2] = {0.0, 1e18}, eps[2] = {10.0, 12.0};
    for (int i = 0; i < 2; ++i) {
        MaterialParameters& m = L(c, i).material;
        L(c, i).name = i == 0 ? "absorber" : "window";
        for (Profile* p : {&m.Na, &m.Nd, &m.eps}) p->dependence = DEPENDENCE_UNIFORM;
        m.Na.pureA = m.Na.pureB = m.Na.left = m.Na.right = na[i];
        m.Nd.pureA = m.Nd.pureB = m.Nd.left = m.Nd.right = nd[i];
        m.eps.pureA = m.eps.pureB = eps[i];
        m.eps.left = eps[i];
        m.eps.right = eps[i] + 0.5;
    }
}

TEST_F(Conversion, NWRowsShowTheLayersOfTheCell) {
    MakeJunction(*display_);
    NW.readFromFile = 1;  // no search
    ConvertAndShow(*display_);
    const int panel = NWanalysispanelhandle;
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        for (int col = 0; col < 5; ++col) EXPECT_EQ(Visible(panel, NWLayerControls[row][col]), row < 2 ? 1 : 0);
        if (row >= 2) continue;
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(Attribute(panel, NWLayerControls[row][col], NWColorAttribute[col]), 0);
        double left = 0.0, right = 0.0;
        std::string name;
        ui::GetCtrlVal(panel, NWLayerControls[row][0], left);
        ui::GetCtrlVal(panel, NWLayerControls[row][4], right);
        ui::GetCtrlVal(panel, NWLayerControls[row][2], name);
        EXPECT_EQ(left, row == 0 ? 10.0 : 12.0);
        EXPECT_EQ(right, row == 0 ? 10.5 : 12.5);
        EXPECT_EQ(name, row == 0 ? "absorber" : "window");
    }
    // An empty cell hides every row.
    display_->numberoflayers = 0;
    ConvertAndShow(*display_);
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) EXPECT_EQ(Visible(panel, NWLayerControls[row][col]), 0);
}

TEST_F(Conversion, JunctionSearchChoosesLayerAndSideWhenAsked) {
    MakeJunction(*display_);
    NW.layer = -1;
    NW.readFromFile = 0;
    NW.epsilonMode = 1;
    NW.side = 0;
    NW.ehType = -1;
    ConvertAndShow(*display_);
    // |net doping| x eps: 1e16 x 10.5 on the absorber's right side against 1e18 x 12 on the
    // window's left side: the absorber's right side, where holes are the majority.
    EXPECT_EQ(NW.layer, 0);
    EXPECT_EQ(NW.side, 1);
    EXPECT_EQ(NW.ehType, 1);
    const int panel = NWanalysispanelhandle;
    int layer = -1, eh = 0;
    std::string side;
    ui::GetCtrlVal(panel, NWANALYSISPANEL_LAYER, layer);
    ui::GetCtrlVal(panel, 21, eh);
    ui::GetCtrlVal(panel, NWANALYSISPANEL_SIDE, side);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(eh, 1);
    EXPECT_EQ(side, "right side");
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(Attribute(panel, NWLayerControls[0][col], NWColorAttribute[col]), col >= 2 ? 0xFF0000 : 0) << col;
    EXPECT_EQ(Attribute(panel, NWLayerControls[1][2], NWColorAttribute[2]), 0);

    // Settings read from a file are left alone: nothing is searched and nothing coloured.
    NW.layer = -1;
    NW.side = 0;
    NW.readFromFile = 1;
    ConvertAndShow(*display_);
    EXPECT_EQ(NW.layer, -1);
    ui::GetCtrlVal(panel, NWANALYSISPANEL_LAYER, layer);
    ui::GetCtrlVal(panel, NWANALYSISPANEL_SIDE, side);
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(side, "side not specified");
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(Attribute(panel, NWLayerControls[row][col], NWColorAttribute[col]), 0);

    // A layer given by the user is kept, and its side coloured.
    NW.readFromFile = 0;
    NW.layer = 1;
    NW.side = -1;
    ConvertAndShow(*display_);
    EXPECT_EQ(NW.layer, 1);
    EXPECT_EQ(NW.side, -1);
    ui::GetCtrlVal(panel, NWANALYSISPANEL_SIDE, side);
    EXPECT_EQ(side, "left side");
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(Attribute(panel, NWLayerControls[1][col], NWColorAttribute[col]), col <= 2 ? 0xFF0000 : 0) << col;
}

// With constant permittivity the search also gives the permittivity at the chosen side; a cell
// without a sign change gives layer 0 and the right side.
TEST_F(Conversion, JunctionSearchWithoutJunctionAndWithConstantEpsilon) {
    MakeJunction(*display_);
    NWAnalysisSettings nw = DefaultParameters.nw;
    nw.epsilonMode = 0;
    VELDOSearchOfJunctionAndSCLSide(display_.get(), &nw);
    EXPECT_EQ(nw.constant_epsilon, 10.5);

    // The same in SI units gives the same choice.
    parameterset2_to_1(*display_);
    NWAnalysisSettings si = DefaultParameters.nw;
    VELDOSearchOfJunctionAndSCLSide(&parameterset1.cellParas, &si);
    EXPECT_EQ(si.layer, nw.layer);
    EXPECT_EQ(si.side, nw.side);

    L(*display_, 1).material.Nd.right = L(*display_, 1).material.Nd.left = 0.0;
    L(*display_, 1).material.Na.right = L(*display_, 1).material.Na.left = 1e17;
    nw.layer = 5;
    nw.side = -1;
    VELDOSearchOfJunctionAndSCLSide(display_.get(), &nw);
    EXPECT_EQ(nw.layer, 0);
    EXPECT_EQ(nw.side, 1);
}

}  // namespace
