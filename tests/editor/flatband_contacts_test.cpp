// Work function, barrier and band bending of a contact from the Fermi level of the adjacent
// layer's neutral bulk, with and without the charge held in its defects.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/flatband_contacts.h"
#include "model/cell.h"
#include "model/contact.h"
#include "model/defaults.h"
#include "model/defect.h"
#include "model/ids_actiepanel.h"
#include "model/layer.h"
#include "model/panels.h"
#include "script/action_command.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

// Checks the work function, barrier height and band bending that ContactEnergiesAtTemperature
// writes into a contact, given a side, the adjacent layer, the energy to keep and a temperature.
// Layer() sets the doping, WithAcceptor() adds one defect level, and Settings() chooses whether
// defect charge counts. Without that charge the expected Fermi level comes from the logarithm of
// band density over net doping; with it, BisectedFermiLevel() solves the neutrality equation
// independently. The last test goes through the global cell and the temperature control instead.
// Uniform() fills all four stored values, so whichever one is read gives the same number.
void Uniform(Profile& p, double v) {
    p.law = LAW_UNIFORM;
    p.dependence = DEPENDENCE_COMPOSITION;
    p.pureA = p.pureB = p.left = p.right = v;
}

// The Part's material in display units (cm^-3): Eg 1.12 eV, chi 4.05 eV, NC 2.8e19, NV 1.04e19.
LayerParameters Layer(double Nd, double Na) {
    LayerParameters layer;
    MaterialParameters& m = layer.material;
    Uniform(m.Eg, 1.12);
    Uniform(m.chi, 4.05);
    Uniform(m.Nc, 2.8e19);
    Uniform(m.Nv, 1.04e19);
    Uniform(m.Nd, Nd);
    Uniform(m.Na, Na);
    return layer;
}

ConvergenceParameters Settings(int withDefects) {
    // The defaults are global; setting them first keeps the copy below independent of what an
    // earlier test left there. The flag is then changed in the copy alone.
    SetDefaultValues();
    ConvergenceParameters s = DefaultParameters.convergence;
    s.flatbandwithdefectcharge = withDefects;
    return s;
}

TEST(ContactEnergies, FlatBandOnAnNTypeLayer) {
    ContactParameters c;
    c.flatband = 1;
    ContactEnergiesAtTemperature(-1, c, Layer(1e16, 0.0), CONTACTPANEL_WORKFUNCTION, 300.0, Settings(0));
    // Distance of the Fermi level below the conduction band: NC / ND = 2.8e19 / 1e16 = 2800, so
    // 0.0259 * 7.937 = 0.2056 eV.
    const double delta = 0.0259 * std::log(2800.0);
    EXPECT_NEAR(delta, 0.2056, 1e-4);
    EXPECT_DOUBLE_EQ(c.Fi_m, 4.05 + delta);
    EXPECT_DOUBLE_EQ(c.barrierHeight, delta);
    // A flat-band contact has its metal level at the Fermi level of the bulk, so nothing bends and
    // the barrier is the whole of delta.
    EXPECT_EQ(c.bandBending, 0.0);
    // The sign tells the type: -1 for n, 1 for p, and 0 where the doping cancels.
    EXPECT_EQ(c.dopingType, -1);
}

TEST(ContactEnergies, GivenEnergyKeptOthersFollow) {
    const ConvergenceParameters s = Settings(0);
    const LayerParameters n = Layer(1e16, 0.0);
    ContactParameters c;
    c.Fi_m = 4.5;
    // The panel code names the energy that is kept. From Fi_m = 4.5 the barrier is 4.5 - 4.05 =
    // 0.45 and the bending 0.45 - 0.2056 = 0.2444.
    ContactEnergiesAtTemperature(1, c, n, CONTACTPANEL_WORKFUNCTION, 300.0, s);
    EXPECT_DOUBLE_EQ(c.Fi_m, 4.5);
    EXPECT_NEAR(c.barrierHeight, 0.45, 1e-12);
    EXPECT_NEAR(c.bandBending, 0.2444, 1e-4);
    c.bandBending = 0.1;
    // Now the bending is kept: barrier 0.1 + 0.2056 = 0.3056, then Fi_m 4.05 + 0.3056 = 4.3556.
    // The old Fi_m of 4.5 must be overwritten.
    ContactEnergiesAtTemperature(1, c, n, CONTACTPANEL_BANDBENDING, 300.0, s);
    EXPECT_NEAR(c.barrierHeight, 0.3056, 1e-4);
    EXPECT_NEAR(c.Fi_m, 4.3556, 1e-4);
    c.barrierHeight = 0.5;
    ContactEnergiesAtTemperature(1, c, n, CONTACTPANEL_BARRIER, 300.0, s);
    EXPECT_NEAR(c.Fi_m, 4.55, 1e-12);
    EXPECT_NEAR(c.bandBending, 0.5 - 0.0259 * std::log(2800.0), 1e-12);
    // Another side code does nothing.
    ContactParameters untouched;
    // Flat band is asked for, so a side that was accepted would have replaced the zero work
    // function.
    untouched.flatband = 1;
    ContactEnergiesAtTemperature(0, untouched, n, CONTACTPANEL_WORKFUNCTION, 300.0, s);
    EXPECT_EQ(untouched.Fi_m, 0.0);
}

TEST(ContactEnergies, PTypeAndTemperature) {
    ContactParameters c;
    c.flatband = 1;
    ContactEnergiesAtTemperature(-1, c, Layer(1e15, 1e17), CONTACTPANEL_WORKFUNCTION, 300.0, Settings(0));
    // The net doping counts, 1e17 - 1e15 = 9.9e16, which puts the work function near 5.05 eV.
    EXPECT_DOUBLE_EQ(c.Fi_m, 4.05 + 1.12 - 0.0259 * std::log(1.04e19 / (1e17 - 1e15)));
    EXPECT_EQ(c.dopingType, 1);
    ContactEnergiesAtTemperature(-1, c, Layer(1e15, 1e17), CONTACTPANEL_WORKFUNCTION, 600.0, Settings(0));
    // Doubling the temperature doubles kT to 0.0518 eV and raises NV by 2^1.5 = 2.83; leaving out
    // either one would miss the expected value of about 4.88 eV.
    EXPECT_NEAR(c.Fi_m, 4.05 + 1.12 - 0.0518 * std::log(1.04e19 * std::pow(2.0, 1.5) / (1e17 - 1e15)), 1e-12);
    // An intrinsic layer leaves the contact as it was.
    ContactParameters i;
    i.flatband = 1;
    i.Fi_m = 4.7;
    ContactEnergiesAtTemperature(-1, i, Layer(1e16, 1e16), CONTACTPANEL_WORKFUNCTION, 300.0, Settings(0));
    EXPECT_EQ(i.Fi_m, 4.7);
    EXPECT_EQ(i.dopingType, 0);
}

TEST(NeutralBulk, WithoutDefectsTheDopingAlone) {
    for (const LayerParameters& layer : {Layer(1e16, 0.0), Layer(0.0, 3e17)}) {
        ContactParameters a, b;
        a.flatband = b.flatband = 1;
        ContactEnergiesAtTemperature(-1, a, layer, CONTACTPANEL_WORKFUNCTION, 300.0, Settings(0));
        ContactEnergiesAtTemperature(-1, b, layer, CONTACTPANEL_WORKFUNCTION, 300.0, Settings(1));
        // Counting the charge of no defects must give the doping result, for an n and a p layer.
        // The bound is about 2.6e-9 eV rather than exact equality.
        EXPECT_NEAR(b.Fi_m, a.Fi_m, 1e-7 * 0.0259);
        EXPECT_EQ(b.dopingType, a.dopingType);
    }
}

// n + Nt f - Nd - p = 0 by bisection, with the Fermi-Dirac occupation f of an acceptor at Et
// (eV above Ev); densities in cm^-3, energies in eV above Ev.
double BisectedFermiLevel(double Nd, double Nt, double Et) {
    // These must stay equal to the values in Layer(), or the two calculations describe different
    // materials.
    const double kT = 0.0259, Eg = 1.12, Nc = 2.8e19, Nv = 1.04e19;
    // Net negative charge. It rises steadily with EF, since n and f grow while p falls, so there
    // is a single root; for the densities used here it is negative at EF = 0 and positive at EF =
    // Eg.
    auto D = [&](double EF) {
        const double n = Nc * std::exp(-(Eg - EF) / kT);
        const double p = Nv * std::exp(-EF / kT);
        const double f = 1.0 / (1.0 + std::exp((Et - EF) / kT));
        return n + Nt * f - Nd - p;
    };
    double lo = 0.0, hi = Eg;
    // Far more halvings than a double can resolve, so the result is limited by rounding and no
    // stopping test is needed.
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (D(mid) > 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

// An n layer of 1e16 donors with one acceptor level. Et counts from the band edge that reference
// names: the default of 0.4 below EC lies 0.72 eV above EV.
LayerParameters WithAcceptor(double Nt, int distribution, double width, double Et = 0.4,
                             int reference = EREF_BELOW_EC) {
    LayerParameters layer = Layer(1e16, 0.0);
    layer.srhteller = 1;
    BulkRecombinationParameters& level = layer.srh[0][0];
    level.defecttype = DEFTYPE_ACCEPTOR;
    level.sigma_n = 1e-15;
    level.sigma_p = 3e-16;
    Uniform(level.Nt, Nt);
    level.energydistribution.type = distribution;
    level.energydistribution.Ekar = width;
    level.energydistribution.Et = Et;
    level.energydistribution.reference = reference;
    return layer;
}

TEST(NeutralBulk, AcceptorsInAnNLayerLowerTheFermiLevel) {
    ContactParameters c;
    c.flatband = 1;
    ContactEnergiesAtTemperature(1, c, WithAcceptor(5e15, ENERGYDISTR_SINGLE, 0.0), CONTACTPANEL_WORKFUNCTION, 300.0,
                                 Settings(1));
    // The level lies well below the Fermi level and is almost full, so about 5e15 electrons stay
    // free: 0.0259 ln(5600) = 0.2235 eV below EC, against 0.2056 without defects.
    const double EF = BisectedFermiLevel(1e16, 5e15, 1.12 - 0.4);
    EXPECT_NEAR(1.12 - EF, 0.223502, 1e-5);
    EXPECT_NEAR(c.barrierHeight, 1.12 - EF, 1e-5);
    EXPECT_NEAR(c.Fi_m, 4.273502, 1e-5);
    EXPECT_EQ(c.dopingType, -1);

    // Far more acceptors than donors, below the intrinsic level, turn the layer p-type.
    ContactEnergiesAtTemperature(1, c, WithAcceptor(1e18, ENERGYDISTR_SINGLE, 0.0, 0.3, EREF_ABOVE_EV),
                                 CONTACTPANEL_WORKFUNCTION, 300.0, Settings(1));
    EXPECT_EQ(c.dopingType, 1);
    const double EFp = BisectedFermiLevel(1e16, 1e18, 0.3);
    // In a p layer the barrier is counted from the valence band, so it equals EF itself, about
    // 0.19 eV here.
    EXPECT_NEAR(c.barrierHeight, EFp, 1e-5);
    EXPECT_NEAR(c.Fi_m, 4.05 + 1.12 - EFp, 1e-5);
}

// A distribution on one energy point stands for its whole density at that point.
TEST(NeutralBulk, OnePointDistributionCarriesTheWholeDensity) {
    ConvergenceParameters s = Settings(1);
    s.defectdiscretisations = 1;
    ContactParameters single, band;
    single.flatband = band.flatband = 1;
    ContactEnergiesAtTemperature(1, single, WithAcceptor(5e15, ENERGYDISTR_SINGLE, 0.0), CONTACTPANEL_WORKFUNCTION,
                                 300.0, s);
    ContactEnergiesAtTemperature(1, band, WithAcceptor(5e15, ENERGYDISTR_GAUSS, 0.1), CONTACTPANEL_WORKFUNCTION, 300.0,
                                 s);
    EXPECT_NEAR(band.Fi_m, single.Fi_m, 1e-9);
    // Many points of a narrow uniform band: the same charge as the single level, nearly.
    s.defectdiscretisations = 41;
    ContactParameters narrow;
    narrow.flatband = 1;
    // The band is 0.01 eV wide, well below kT, so its points are filled almost alike; the
    // comparison still needs a wider tolerance than the one-point case.
    ContactEnergiesAtTemperature(1, narrow, WithAcceptor(5e15, ENERGYDISTR_UNIFORM, 0.01), CONTACTPANEL_WORKFUNCTION,
                                 300.0, s);
    EXPECT_NEAR(narrow.Fi_m, single.Fi_m, 1e-4);
}

TEST(NeutralBulk, ChargeOfOneLevel) {
    NeutralBulkDefect d;
    d.sigma_n = d.sigma_p = 1.0;
    const double ni = 1e10, kT = 0.0259, Ei = 0.56;
    // E at Ei with n = p = ni: half occupied.
    d.type = DEFTYPE_ACCEPTOR;
    // Half of the 2.0 handed in is charged: filled acceptors count as -1.0, empty donors below as
    // +1.0.
    EXPECT_DOUBLE_EQ(NChargedInOneDefectOneSubLevel(0.56, ni, ni, kT, Ei, 2.0, Ei, ni, d), -1.0);
    d.type = DEFTYPE_DONOR;
    EXPECT_DOUBLE_EQ(NChargedInOneDefectOneSubLevel(0.56, ni, ni, kT, Ei, 2.0, Ei, ni, d), 1.0);
    d.type = DEFTYPE_AMPHOTERIC;
    EXPECT_EQ(NChargedInOneDefectOneSubLevel(0.56, ni, ni, kT, Ei, 2.0, Ei, ni, d), 0.0);
    d.type = DEFTYPE_ACCEPTOR;
    d.sigma_n = d.sigma_p = 0.0;
    // Without any capture the occupation from the rates would be 0/0; the result must be a plain
    // zero, not NaN.
    EXPECT_EQ(NChargedInOneDefectOneSubLevel(0.56, ni, ni, kT, Ei, 2.0, Ei, ni, d), 0.0);
}

class Workfunctions : public programtest::ProgramTest {};

TEST_F(Workfunctions, RecalculatedOnlyWhereAsked) {
    InitialiseCellDefinition(&zonnecel);
    zonnecel.numberoflayers = 2;
    zonnecel.layer[0] = Layer(0.0, 1e17);
    zonnecel.layer[1] = Layer(1e16, 0.0);
    zonnecel.leftContact.flatband = 1;
    zonnecel.leftContact.recalculate = 1;
    zonnecel.rightContact.flatband = 1;
    // Both contacts ask for flat band, so this flag alone decides. A recalculated right side would
    // come to about 4.52 eV instead of the 4.4 stored next.
    zonnecel.rightContact.recalculate = 0;
    zonnecel.rightContact.Fi_m = 4.4;
    // The temperature is not an argument of the call: it is taken from this control, and the
    // expected value uses 600 K.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_TEMPERATURE, 600.0);
    Recalculate_Workfunctions();
    EXPECT_NEAR(zonnecel.leftContact.Fi_m, 4.05 + 1.12 - 0.0518 * std::log(1.04e19 * std::pow(2.0, 1.5) / 1e17), 1e-9);
    EXPECT_EQ(zonnecel.rightContact.Fi_m, 4.4);
    // The cell is global, so it is reset for the tests that run later.
    InitialiseCellDefinition(&zonnecel);
}

}  // namespace
