// Initial values of contacts, interfaces, levels, materials, metastable transitions and
// analytical model entries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/cell.h"
#include "model/models.h"
#include "tests/support/case_names.h"

namespace {

// One expected initial value: a name for messages, a getter that reads the field from a cell, and
// the value. Fields of type int go through the same double, which holds such small numbers
// exactly, so flags and densities can share one list.
struct DefaultCase {
    const char* what;
    std::function<double(const CellDefinition&)> get;
    double expected;
};

// GoogleTest finds this operator through the type's namespace and uses it to print a parameter.
// Without it a failing case would be shown as raw bytes instead of by its name.
std::ostream& operator<<(std::ostream& os, const DefaultCase& c) { return os << c.what; }

// Builds the cell on the first call and hands out the same one afterwards, so all the
// parameterised cases read a single initialised cell. It is returned as const because a case that
// changed it would spoil the ones run after it.
const CellDefinition& FreshCell() {
    static const std::unique_ptr<CellDefinition> cell = [] {
        auto c = std::make_unique<CellDefinition>();
        InitialiseCellDefinition(c.get());
        return c;
    }();
    return *cell;
}

// Carries nothing but the parameter. The five instantiations below all feed the single test body
// that follows.
class Defaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(Defaults, HoldInitialValue) {
    const DefaultCase& c = GetParam();
    // The tolerance of EXPECT_DOUBLE_EQ is a few units in the last place, so it scales with the
    // value. A fixed tolerance would accept 0 in place of 1e-19.
    EXPECT_DOUBLE_EQ(c.get(FreshCell()), c.expected) << c.what;
}

using C = const CellDefinition&;
// The four shorthands pick one record each, away from index 0, so the cases also show that
// initialisation reaches beyond the first elements. The written return type matters: without it
// the lambda would return a copy of the whole record for every field read. The chosen indices come
// back as expected values below, so changing layer 3 here also changes the expected Nt layer.
const auto L = [](C c) -> const BulkRecombinationParameters& { return c.layer[3].srh[5][2]; };
const auto F = [](C c) -> const InterfaceRecombinationParameters& { return c.interface[4].IFdefect[2]; };
// Layer 2 is also the expected layer of absorption model A, so the two must change together.
const auto M = [](C c) -> const MaterialParameters& { return c.layer[2].material; };
// Layer 1 is also the expected layernumber of the transition. The metadefect index has no such
// counterpart in the list.
const auto T = [](C c) -> const MetaStableDefectParameters& { return c.layer[1].metadefect[1]; };

// The contacts are mirror images in their recombination velocities: left has Sn 1e3 and Sp 1e5,
// right has Sn 1e5 and Sp 1e3. Both sides are listed so that initialising the two contacts alike
// would be noticed. The remaining fields are read from one side, apart from Fi_m, which is 5.0 on
// both.
INSTANTIATE_TEST_SUITE_P(
    Contacts, Defaults,
    ::testing::Values(DefaultCase{"left Fi_m", [](C c) { return c.leftContact.Fi_m; }, 5.0},
                      DefaultCase{"left barrierHeight", [](C c) { return c.leftContact.barrierHeight; }, 0.2},
                      DefaultCase{"left bandBending", [](C c) { return c.leftContact.bandBending; }, 0.0},
                      DefaultCase{"left Sn", [](C c) { return c.leftContact.Sn; }, 1e3},
                      DefaultCase{"left Sp", [](C c) { return c.leftContact.Sp; }, 1e5},
                      DefaultCase{"right Sn", [](C c) { return c.rightContact.Sn; }, 1e5},
                      DefaultCase{"right Sp", [](C c) { return c.rightContact.Sp; }, 1e3},
                      DefaultCase{"right Fi_m", [](C c) { return c.rightContact.Fi_m; }, 5.0},
                      DefaultCase{"flatband", [](C c) { return c.rightContact.flatband; }, 1},
                      DefaultCase{"recalculate", [](C c) { return c.leftContact.recalculate; }, 1},
                      DefaultCase{"opticalFilter", [](C c) { return c.leftContact.opticalFilter; }, 0},
                      DefaultCase{"transmission", [](C c) { return c.leftContact.transmission; }, 1},
                      DefaultCase{"wavelengthIndependent", [](C c) { return c.leftContact.wavelengthIndependent; }, 0},
                      DefaultCase{"filterValue", [](C c) { return c.leftContact.filterValue; }, 0.0},
                      DefaultCase{"tunnelingToContact", [](C c) { return c.rightContact.tunnelingToContact; }, 0},
                      DefaultCase{"contact me", [](C c) { return c.rightContact.me; }, 1.0},
                      DefaultCase{"contact mh", [](C c) { return c.rightContact.mh; }, 1.0}),
    veldotest::PrintedCaseName());

// N and Ntotal start equal, in keeping with a peaktototal of 1.0: a different starting ratio would
// call for two different densities. The energy reference starts at 3 here but at 0 for the levels
// in the layers, so the two kinds of defect can't share one set of starting values for the energy
// distribution.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, Defaults,
    ::testing::Values(DefaultCase{"numberofIFdefects", [](C c) { return c.interface[4].numberofIFdefects; }, 0},
                      DefaultCase{"IBtunneling", [](C c) { return c.interface[4].IBtunneling; }, 0},
                      DefaultCase{"interface me", [](C c) { return c.interface[4].me; }, 1.0},
                      DefaultCase{"defecttype", [](C c) { return F(c).defecttype; }, 0},
                      DefaultCase{"sigma_nleft", [](C c) { return F(c).sigma_nleft; }, 1e-19},
                      DefaultCase{"sigma_nright", [](C c) { return F(c).sigma_nright; }, 1e-19},
                      DefaultCase{"sigma_pleft", [](C c) { return F(c).sigma_pleft; }, 1e-19},
                      DefaultCase{"sigma_pright", [](C c) { return F(c).sigma_pright; }, 1e-19},
                      DefaultCase{"N", [](C c) { return F(c).N; }, 1e10},
                      DefaultCase{"Ntotal", [](C c) { return F(c).Ntotal; }, 1e10},
                      DefaultCase{"IF tunnelingToTrap", [](C c) { return F(c).tunnelingToTrap; }, 0},
                      DefaultCase{"IF type", [](C c) { return F(c).energydistribution.type; }, 0},
                      DefaultCase{"IF Ekar", [](C c) { return F(c).energydistribution.Ekar; }, 0.1},
                      DefaultCase{"IF Ecor", [](C c) { return F(c).energydistribution.Ecor; }, 0.0},
                      DefaultCase{"IF Et", [](C c) { return F(c).energydistribution.Et; }, 0.6},
                      DefaultCase{"IF reference", [](C c) { return F(c).energydistribution.reference; }, 3},
                      DefaultCase{"IF peaktototal", [](C c) { return F(c).energydistribution.peaktototal; }, 1.0}),
    veldotest::PrintedCaseName());

// The Nt profile of a level is not what InitialiseProfile leaves: its quantity is 21 instead of
// -1, and its thickness is 0.0 instead of 1e-6 until a conversion fills it in. Its layer is the
// index of the layer that holds the level, so it has to be set per layer. metaTransition and
// metaRole start at -1 because 0 would already be a usable index. The optical capture data start
// disabled with npoints 0, although their other parameters already have values.
INSTANTIATE_TEST_SUITE_P(
    Levels, Defaults,
    ::testing::Values(DefaultCase{"aard", [](C c) { return L(c).aard; }, 0},
                      DefaultCase{"defecttype", [](C c) { return L(c).defecttype; }, 0},
                      DefaultCase{"numberoflevels", [](C c) { return L(c).numberoflevels; }, 1},
                      DefaultCase{"levelnumber", [](C c) { return L(c).levelnumber; }, 0},
                      DefaultCase{"sigma_n", [](C c) { return L(c).sigma_n; }, 1e-19},
                      DefaultCase{"sigma_p", [](C c) { return L(c).sigma_p; }, 1e-19},
                      DefaultCase{"sigma_n_plus", [](C c) { return L(c).sigma_n_plus; }, 1e-25},
                      DefaultCase{"sigma_p_min", [](C c) { return L(c).sigma_p_min; }, 1e-25},
                      DefaultCase{"sigma_n_opt", [](C c) { return L(c).sigma_n_opt; }, 0.0},
                      DefaultCase{"type", [](C c) { return L(c).energydistribution.type; }, 0},
                      DefaultCase{"Ekar", [](C c) { return L(c).energydistribution.Ekar; }, 0.1},
                      DefaultCase{"Ecor", [](C c) { return L(c).energydistribution.Ecor; }, 0.0},
                      DefaultCase{"Et", [](C c) { return L(c).energydistribution.Et; }, 0.6},
                      DefaultCase{"reference", [](C c) { return L(c).energydistribution.reference; }, 0},
                      DefaultCase{"useEcor", [](C c) { return L(c).energydistribution.useEcor; }, 0},
                      DefaultCase{"degeneracyOne", [](C c) { return L(c).energydistribution.degeneracyOne; }, 0},
                      DefaultCase{"Nt law", [](C c) { return L(c).Nt.law; }, 0},
                      DefaultCase{"Nt dependence", [](C c) { return L(c).Nt.dependence; }, 0},
                      DefaultCase{"Nt pureA", [](C c) { return L(c).Nt.pureA; }, 1e20},
                      DefaultCase{"Nt pureB", [](C c) { return L(c).Nt.pureB; }, 1e20},
                      DefaultCase{"Nt left", [](C c) { return L(c).Nt.left; }, 1e20},
                      DefaultCase{"Nt right", [](C c) { return L(c).Nt.right; }, 1e20},
                      DefaultCase{"Nt par3", [](C c) { return L(c).Nt.par3; }, 1e20},
                      DefaultCase{"Nt par4", [](C c) { return L(c).Nt.par4; }, 1.0},
                      DefaultCase{"Nt par5", [](C c) { return L(c).Nt.par5; }, 1.0},
                      DefaultCase{"Nt quantity", [](C c) { return L(c).Nt.quantity; }, 21},
                      DefaultCase{"Nt layer", [](C c) { return L(c).Nt.layer; }, 3},
                      DefaultCase{"Nt thickness (before any conversion)", [](C c) { return L(c).Nt.thickness; }, 0.0},
                      DefaultCase{"metaTransition", [](C c) { return L(c).metaTransition; }, -1},
                      DefaultCase{"metaRole", [](C c) { return L(c).metaRole; }, -1},
                      DefaultCase{"optical n", [](C c) { return L(c).optCaptElectrons.n; }, 3.0},
                      DefaultCase{"optical mEff", [](C c) { return L(c).optCaptHoles.mEff; }, 1.0},
                      DefaultCase{"optical Eeff", [](C c) { return L(c).optCaptHoles.Eeff; }, 1.0},
                      DefaultCase{"optical Emax", [](C c) { return L(c).optCaptElectrons.Emax; }, 10.0},
                      DefaultCase{"optical enabled", [](C c) { return L(c).optCaptElectrons.enabled; }, 0},
                      DefaultCase{"optical npoints", [](C c) { return L(c).optCaptElectrons.npoints; }, 0}),
    veldotest::PrintedCaseName());

// Different members of the profiles are sampled from one quantity to the next, pureA here and left
// or right there, so the list covers the kinds of member without repeating each for every
// quantity. For K_rad and the Auger constants the pure values start at 0.0 but the left and right
// values at 1e25, so one common value for the whole profile would break a case. Nd and Na start
// with dependence 2, unlike the level's Nt with 0. Composition is read from the layer itself,
// since it is not part of the material.
INSTANTIATE_TEST_SUITE_P(
    Materials, Defaults,
    ::testing::Values(
        DefaultCase{"d", [](C c) { return M(c).d; }, 2e-6},
        DefaultCase{"thicknessunit", [](C c) { return M(c).thicknessunit; }, 0.0},
        DefaultCase{"materialchoice", [](C c) { return M(c).materialchoice; }, 0},
        DefaultCase{"chi", [](C c) { return M(c).chi.pureA; }, 4.5},
        DefaultCase{"Eg", [](C c) { return M(c).Eg.left; }, 1.2},
        DefaultCase{"Eg par3", [](C c) { return M(c).Eg.par3; }, 0.5},
        DefaultCase{"eps", [](C c) { return M(c).eps.pureB; }, 10.0},
        DefaultCase{"Nc", [](C c) { return M(c).Nc.left; }, 1e25},
        DefaultCase{"Nv", [](C c) { return M(c).Nv.right; }, 1e25},
        DefaultCase{"Nd", [](C c) { return M(c).Nd.pureA; }, 1e21},
        DefaultCase{"Nd dependence", [](C c) { return M(c).Nd.dependence; }, 2},
        DefaultCase{"Na", [](C c) { return M(c).Na.right; }, 1e21},
        DefaultCase{"Na dependence", [](C c) { return M(c).Na.dependence; }, 2},
        DefaultCase{"mu_n", [](C c) { return M(c).mu_n.pureA; }, 0.005},
        DefaultCase{"mu_p par3", [](C c) { return M(c).mu_p.par3; }, 0.001},
        DefaultCase{"Massn", [](C c) { return M(c).Massn.left; }, 1.0},
        DefaultCase{"v_th_n", [](C c) { return M(c).v_th_n.pureA; }, 1e5},
        DefaultCase{"v_th_p", [](C c) { return M(c).v_th_p.right; }, 1e5},
        DefaultCase{"K_rad pureA", [](C c) { return M(c).K_rad.pureA; }, 0.0},
        DefaultCase{"K_rad left", [](C c) { return M(c).K_rad.left; }, 1e25},
        DefaultCase{"c_n_auger pureB", [](C c) { return M(c).c_n_auger.pureB; }, 0.0},
        DefaultCase{"c_p_auger right", [](C c) { return M(c).c_p_auger.right; }, 1e25},
        DefaultCase{"TunnelingInLayer", [](C c) { return M(c).TunnelingInLayer; }, 0},
        DefaultCase{"absorption grading pureA", [](C c) { return M(c).absorption.absorptiongrading.pureA; }, 1200.0},
        DefaultCase{"absorption grading par4", [](C c) { return M(c).absorption.absorptiongrading.par4; }, 250.0},
        DefaultCase{"absorption grading par5", [](C c) { return M(c).absorption.absorptiongrading.par5; }, 0.0},
        DefaultCase{"absorption grading left", [](C c) { return M(c).absorption.absorptiongrading.left; }, 1.2},
        DefaultCase{"absorption grading quantity", [](C c) { return M(c).absorption.absorptiongrading.quantity; }, 30},
        DefaultCase{"A pure A", [](C c) { return M(c).absorption.traditionalA_pureA; }, 1e7},
        DefaultCase{"B pure B", [](C c) { return M(c).absorption.traditionalB_pureB; }, 0.0},
        DefaultCase{"source A", [](C c) { return M(c).absorption.absorptionsourceA; }, 0},
        DefaultCase{"model A layer", [](C c) { return M(c).absorption.absorptionmodelA.layer; }, 2},
        DefaultCase{"model B material", [](C c) { return M(c).absorption.absorptionmodelB.material; }, 1},
        DefaultCase{"composition pureB", [](C c) { return c.layer[2].composition.pureB; }, 1.0},
        DefaultCase{"composition relativeposition", [](C c) { return c.layer[2].composition.relativeposition; }, 1}),
    veldotest::PrintedCaseName());

// DonorDefect and AcceptorDefect start at -1, outside the defect indices that begin at 0, so a
// fresh transition points to no defect. The three Eactderived flags differ, with TR at 0 and the
// other two at 1, so they can't be filled with one value. The thickness of NtProfile is 2e-6,
// equal to the initial layer thickness d, whereas the Nt profile of a level starts with 0.0.
INSTANTIATE_TEST_SUITE_P(
    MetastableTransitions, Defaults,
    ::testing::Values(DefaultCase{"layernumber", [](C c) { return T(c).layernumber; }, 1},
                      DefaultCase{"allowmeta", [](C c) { return T(c).allowmeta; }, 0},
                      DefaultCase{"initialacceptorconfiguration", [](C c) { return T(c).initialacceptorconfiguration; },
                                  0.5},
                      DefaultCase{"Eactderived TR", [](C c) { return T(c).Eactderived[EACT_FLAG_TR]; }, 0},
                      DefaultCase{"Eactderived EE", [](C c) { return T(c).Eactderived[EACT_FLAG_EE]; }, 1},
                      DefaultCase{"Eactderived HE", [](C c) { return T(c).Eactderived[EACT_FLAG_HE]; }, 1},
                      DefaultCase{"sigma_acc_n", [](C c) { return T(c).sigma_acc_n; }, 1e-19},
                      DefaultCase{"sigma_don_p", [](C c) { return T(c).sigma_don_p; }, 1e-19},
                      DefaultCase{"phononfrequency", [](C c) { return T(c).phononfrequency; }, 5e12},
                      DefaultCase{"donorchargestate", [](C c) { return T(c).donorchargestate; }, 3},
                      DefaultCase{"DonorDefect", [](C c) { return T(c).DonorDefect; }, -1},
                      DefaultCase{"AcceptorDefect", [](C c) { return T(c).AcceptorDefect; }, -1},
                      DefaultCase{"NtProfile pureA", [](C c) { return T(c).NtProfile.pureA; }, 1e20},
                      DefaultCase{"NtProfile quantity", [](C c) { return T(c).NtProfile.quantity; }, 21},
                      DefaultCase{"NtProfile thickness", [](C c) { return T(c).NtProfile.thickness; }, 2e-6}),
    veldotest::PrintedCaseName());

}  // namespace

TEST(ModelDefaults, TableEntries) {
    // Fills the global ActualModelParameters array that all the checks below read, so this test
    // doesn't depend on another having run first.
    InitialiseModelParameters();
    // The index is the position in the global array and the number is the model's own identifier.
    // value0 is the expected first parameter value.
    struct Entry {
        int index, kind, number, nparameters, npoints;
        double value0;
        const char* name;
    };
    // A sample of rows from each kind. The model number can't be worked out from the index with
    // one offset: index 0 holds 21 and index 12 holds 61, a difference of 21 and then of 49. Nor
    // do the numbers always rise, as index 10 holds 45 and index 11 holds 44. Code that needs a
    // model by its number therefore has to search for it.
    const Entry table[] = {
        {0, 1, 21, 1, 11, 6.242e16, "Constant generation G"},
        {3, 1, 24, 3, 41, 6.242e16, "Rectangular generation profile G(x)"},
        {6, 1, 27, 4, 41, 6.242e16, "Rectangular G(x) with gaussian tails"},
        {7, 0, 41, 3, 41, 6.242e16, "White spectrum, constant photon flux"},
        {9, 0, 43, 4, 101, 1.0, "Black body spectrum"},
        {10, 0, 45, 3, 41, 1.0, "Monochromatic spectrum, constant power"},
        {11, 0, 44, 3, 41, 6.242e16, "Monochromatic spectrum, constant flux"},
        {12, 2, 61, 1, 101, 1.0, "constant background alpha"},
        {14, 2, 63, 2, 101, 1e5, "sqrt(hv-Eg) law (VELDO traditional)"},
        {17, 2, 66, 1, 101, 0.1, "sub bandgap tail"},
    };
    for (const Entry& e : table) {
        const ModelParameters& m = ActualModelParameters[e.index];
        // Adds the model's name to every failure in this pass, since the checks themselves don't
        // say which row they belong to.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(m.kind, e.kind);
        EXPECT_EQ(m.modelnumber, e.number);
        EXPECT_EQ(m.modelname, e.name);
        EXPECT_EQ(m.nparameters, e.nparameters);
        EXPECT_EQ(m.npoints, e.npoints);
        // The same for every row, although npoints varies between 11, 41 and 101: the two counts
        // are separate, and setting npoints for a model must leave this one alone.
        EXPECT_EQ(m.npointsmade, 41);
        EXPECT_DOUBLE_EQ(m.values[0], e.value0);
        // Of the rows listed, number 63 alone starts in use, so the absorption models have one
        // active choice from the start.
        EXPECT_EQ(m.inuse, e.number == 63 ? 1 : 0);
    }
    // \xB5 is the micro sign as one Latin-1 byte. The escape ends there because m is not a
    // hexadecimal digit.
    EXPECT_EQ(ActualModelParameters[4].parametername[2], "Standard deviation, \xB5m");
    EXPECT_DOUBLE_EQ(ActualModelParameters[4].values[2], 0.2);
    EXPECT_DOUBLE_EQ(ActualModelParameters[4].values[3], 1.0);  // unnamed values stay 1.0
    // Later parameters are checked for a few models, since the table above covers values[0] alone.
    EXPECT_DOUBLE_EQ(ActualModelParameters[9].values[1], 6000.0);
    EXPECT_DOUBLE_EQ(ActualModelParameters[15].values[2], -1.2);
    EXPECT_DOUBLE_EQ(ActualModelParameters[16].values[3], 2.0);
    // These entries have their fifth value set to 0.0 explicitly, as InitialiseModel would leave
    // it at 1.0. The range 12 to 17 is where the rows of kind 2 stand in the table above.
    for (int k = 12; k < 18; ++k) EXPECT_DOUBLE_EQ(ActualModelParameters[k].values[4], 0.0);
}

TEST(ModelDefaults, InitialiseModel) {
    ModelParameters m;
    // The fields are filled with other values first, each array at a different index, so that the
    // loop at the end catches a reset that stops after the first element.
    m.kind = 2;
    m.modelname.assign(1, 'x');
    m.values[3] = 7.0;
    m.parametername[1].assign(1, 'y');
    m.bisparameter[4] = 1;
    InitialiseModel(&m);
    // -1 marks an empty entry, as the table uses 0, 1 and 2 for real kinds.
    EXPECT_EQ(m.kind, -1);
    EXPECT_EQ(m.modelnumber, -1);
    EXPECT_EQ(m.nparameters, 1);
    EXPECT_EQ(m.npointsmade, 41);
    EXPECT_EQ(m.npoints, 41);
    EXPECT_EQ(m.inuse, 0);
    EXPECT_TRUE(m.modelname.empty());
    // Every slot is checked, not just the ones written above. The 1.0 set here is what remains in
    // the unnamed values of the table entries, while names go back to empty and the bisparameter
    // flags to 0.
    for (int i = 0; i < MAX_MODEL_PARAMETERS; ++i) {
        EXPECT_DOUBLE_EQ(m.values[static_cast<std::size_t>(i)], 1.0);
        EXPECT_EQ(m.bisparameter[static_cast<std::size_t>(i)], 0);
        EXPECT_TRUE(m.parametername[static_cast<std::size_t>(i)].empty());
    }
}
