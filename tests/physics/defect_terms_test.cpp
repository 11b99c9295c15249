// Bulk defect terms at given carrier densities: the single level against the closed forms of
// capture-emission statistics, every output of one- to four-level defects against central
// differences, the charge-state chain on hostile rates, and the per-node coefficients of the
// recombination input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/mesh.h"
#include "model/recombination_data.h"
#include "physics/bulk_terms.h"
#include "physics/defect_terms.h"
#include "physics/recombination_input.h"
#include "tests/support/defect_fixture.h"

using namespace devicetest;

namespace {

// Cell A's material, p type, at 300 K: ni 6.94936e9 cm^-3, Ei 0.54717 eV above EV.
LayerSpec CellAMaterial(double Eg = 1.12) {
    // Lengths are in m and densities in m^-3: Na = 1e22 is 1e16 cm^-3. Only Eg varies between
    // callers; the other fields keep the defaults of LayerSpec.
    LayerSpec s;
    s.d = 2e-6;
    s.Eg = Eg;
    s.Na = 1e22;
    return s;
}

// A one-layer device of Cell A's material with the given defects, built at T.
std::unique_ptr<Device> DeviceWith(const std::vector<DefectSpec>& defects, double T = 300.0, double Eg = 1.12) {
    // The defects must be in the input before Build, which derives the per-node records from it. A
    // failed Build is reported with EXPECT, since ASSERT needs a function returning void, so the
    // device is handed back even then.
    auto device = std::make_unique<Device>(MakeInput({CellAMaterial(Eg)}));
    for (const DefectSpec& d : defects) AddDefect(*device->input, 0, d);
    EXPECT_EQ(device->Build(T), 0);
    return device;
}

// Sets every node of layer 0 to electron and hole densities n and p (multiples of the node's
// intrinsic density), with zero offsets, so that u = v = 1 exactly when np = ni^2.
void SetDensities(CalculationVariables& cv, double nOverNi, double pOverNi) {
    // The device must be built before this call, because n0_x, p0_x and the mesh come from the
    // calculation parameters.
    const CalculationParameters& calc = *cv.calcParas;
    cv.an = cv.ap = 0.0;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);
    for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
        const double nf = calc.n0_x[i], pf = calc.p0_x[i];
        // With u = v = r the densities are n = nf e^psi r and p = pf e^-psi r, so n/p fixes psi
        // and np fixes r. For n/ni = 1e2 and p/ni = 1e6, r = 1e4 and n/p = 1e-4, which gives n =
        // 1e4 * 1e-2 = 1e2 ni again.
        cv.psi[i] = 0.5 * std::log(nOverNi / pOverNi * pf / nf);
        cv.exp_psi[i] = std::exp(cv.psi[i]);
        cv.exp_min_psi[i] = std::exp(-cv.psi[i]);
        // A reciprocal pair such as 1e-5 and 1e5 gets exactly 1 instead of a square root that may
        // be off in the last bit. The tests that demand a rate of exactly zero at equilibrium
        // depend on this.
        const double r = nOverNi == 1.0 / pOverNi ? 1.0 : std::sqrt(nOverNi * pOverNi);
        cv.u[i] = r;
        cv.v[i] = r;
    }
}

// Leaves out the offsets an and ap, so both helpers hold only while these are zero, as
// SetDensities leaves them.
double Electrons(const CalculationVariables& cv, int i) { return cv.calcParas->n0_x[i] * cv.exp_psi[i] * cv.u[i]; }
double Holes(const CalculationVariables& cv, int i) { return cv.calcParas->p0_x[i] * cv.exp_min_psi[i] * cv.v[i]; }

// The level energy above EV of node i from its reference, by hand.
double EnergyAboveEv(const CalculationParameters& calc, int i, double Et, int reference) {
    // Et counts upwards from EV or Ei but downwards from EC: 0.25 below EC in a gap of 1.12 lies
    // 0.87 eV above EV. Any other reference returns Et unchanged, which is right for EREF_ABOVE_EV
    // only.
    const double kT = calc.kT, Eg = calc.Eg_x[i];
    if (reference == EREF_ABOVE_EI) return Et + Eg / 2.0 + kT / 2.0 * std::log(calc.NV_x[i] / calc.NC_x[i]);
    if (reference == EREF_BELOW_EC) return Eg - Et;
    return Et;
}

// ---------------------------------------------------------------------------------------------
// Single level against the closed forms.

struct ClosedFormCase {
    // The name becomes part of the gtest test name, so it may hold only letters and digits. Et is
    // in eV and is measured as the reference says; it may be negative, as in the donor 0.15 eV
    // below Ei.
    const char* name;
    int kind;
    double Et;
    int reference;
};

class SingleLevelClosedForm : public ::testing::TestWithParam<ClosedFormCase> {};

// Runs the routine once per density pair and compares occupation, charge and rate at every node of
// the layer with formulas evaluated here from the raw inputs. Only the band parameters NC_x, NV_x,
// Eg_x and kT are taken from the program, and the first checks tie those to known values.
TEST_P(SingleLevelClosedForm, MatchesCaptureEmissionStatistics) {
    const ClosedFormCase& c = GetParam();
    DefectSpec d;
    d.levels = {LevelSpec{c.kind, 2e-19, 5e-20, c.Et, c.reference}};
    d.Nt = 1e20;
    auto device = DeviceWith({d});
    CalculationVariables& cv = *device->cv;
    const CalculationParameters& calc = *cv.calcParas;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);
    ASSERT_GT(nodes.count, 2);

    // The material as the table states it.
    const int mid = nodes.first + nodes.count / 2;
    // An energy of 0 relative to Ei is Ei itself: 0.56 eV for half the gap plus kT/2 ln(NV/NC),
    // about -0.0128 eV here, because NV is below NC.
    const double Ei = EnergyAboveEv(calc, mid, 0.0, EREF_ABOVE_EI);
    EXPECT_NEAR(Ei, 0.54717, 1e-5);
    // ni = sqrt(NC NV) exp(-Eg / 2kT). The density scale turns the solver's number back into m^-3,
    // and 1e-6 turns that into cm^-3.
    EXPECT_NEAR(std::sqrt(calc.NC_x[mid] * calc.NV_x[mid]) * std::exp(-calc.Eg_x[mid] / (2 * calc.kT)) *
                    schaal.density[0] * 1e-6,
                6.94936e9, 1e-5 * 6.94936e9);

    // Capture coefficients and density in the solver's units, from the SI inputs.
    const double cn = 2e-19 / schaal.sigma[0] * 1e5 / schaal.velocity;
    const double cp = 5e-20 / schaal.sigma[0] * 1e5 / schaal.velocity;
    const double Nt = 1e20 / schaal.density[0];

    struct Point {
        double n, p;  // in units of ni
        // Marks the pairs with np = ni^2, for which the rate must be exactly zero instead of
        // merely close to a closed form.
        bool equilibrium;
    };
    const Point points[] = {
        {1e2, 1e6, false},     // low injection, p type
        {1e7, 1.01e7, false},  // high injection
        {1e6, 1e3, false},     // low injection, n type
        {1e-3, 1e2, false},    // np < ni^2: extraction
        {1e4, 1e-4, true},     // equilibrium, n type
        {1e-5, 1e5, true},     // equilibrium, p type
    };
    for (const Point& pt : points) {
        SetDensities(cv, pt.n, pt.p);
        DCTerms terms;
        // The indices after cv are layer, defect and energy point. The return value is 1 when the
        // terms were computed and -1 when the records asked for do not exist. Besides the terms,
        // the call stores the occupations in rdata, which are read below.
        ASSERT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, terms), 1);
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            SCOPED_TRACE("n/ni " + std::to_string(pt.n) + " p/ni " + std::to_string(pt.p) + " node " +
                         std::to_string(i));
            const double kT = calc.kT, Eg = calc.Eg_x[i];
            const double E = EnergyAboveEv(calc, i, c.Et, c.reference);
            // n1 and p1 are the band densities with the Fermi level at the trap, so that n1 p1 =
            // ni^2. For a level 0.3 eV above EV in a gap of 1.12 the exponents are -0.82/kT and
            // -0.3/kT.
            const double n1 = calc.NC_x[i] * std::exp(-(Eg - E) / kT);
            const double p1 = calc.NV_x[i] * std::exp(-E / kT);
            const double ni2 = calc.NC_x[i] * calc.NV_x[i] * std::exp(-Eg / kT);
            const double n = Electrons(cv, i), p = Holes(cv, i);
            const double f = (cn * n + cp * p1) / (cn * n + cp * p1 + cp * p + cn * n1);
            // The empty fraction has its own numerator instead of 1 - f. When f is close to 1 the
            // subtraction would lose digits, and the relative tolerance of 1e-12 could not be met.
            const double empty = (cp * p + cn * n1) / (cn * n + cp * p1 + cp * p + cn * n1);
            // The indices of rdata are layer, defect, level and energy point.
            const RecData& r = cv.rdata[0][0][0][0];
            // The occupations are stored from the layer's first node on, while terms and the rate
            // coefficients are indexed by mesh node. Mixing the two goes unnoticed in layer 0 if
            // its first node is 0.
            const int j = i - nodes.first;
            EXPECT_NEAR(r.f_t[j], f, 1e-12 * f);
            EXPECT_NEAR(r.een_min_f_t[j], empty, 1e-12 * empty);
            // An acceptor is charged when filled, a donor when empty, and a neutral level never.
            // For the neutral level the tolerance below is zero too, so its charge must be exactly
            // 0.
            const double rho = c.kind == DEFLEVTYPE_0_MIN ? -Nt * f : c.kind == DEFLEVTYPE_PLUS_0 ? Nt * empty : 0.0;
            EXPECT_NEAR(terms.rho[i], rho, 1e-12 * std::fabs(rho));
            if (pt.equilibrium) {
                // The closed form would leave a rounding residue of np - ni^2 here, so the exact
                // zero is tested on its own.
                EXPECT_EQ(terms.rec[i], 0.0);
            } else {
                // The net rate is signed: at the extraction point np is 0.1 ni^2, so np - ni^2 =
                // -0.9 ni^2 and the rate is negative, meaning generation.
                const double rec = Nt * cn * cp * (n * p - ni2) / (cn * (n + n1) + cp * (p + p1));
                EXPECT_NEAR(terms.rec[i], rec, 1e-12 * std::fabs(rec));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SingleLevelClosedForm,
                         ::testing::Values(ClosedFormCase{"AcceptorAboveEv", DEFLEVTYPE_0_MIN, 0.3, EREF_ABOVE_EV},
                                           ClosedFormCase{"AcceptorAboveEi", DEFLEVTYPE_0_MIN, 0.1, EREF_ABOVE_EI},
                                           ClosedFormCase{"AcceptorBelowEc", DEFLEVTYPE_0_MIN, 0.25, EREF_BELOW_EC},
                                           ClosedFormCase{"DonorAboveEv", DEFLEVTYPE_PLUS_0, 0.3, EREF_ABOVE_EV},
                                           ClosedFormCase{"DonorAboveEi", DEFLEVTYPE_PLUS_0, -0.15, EREF_ABOVE_EI},
                                           ClosedFormCase{"DonorBelowEc", DEFLEVTYPE_PLUS_0, 0.25, EREF_BELOW_EC},
                                           ClosedFormCase{"NeutralAboveEv", DEFLEVTYPE_NEUTRAL, 0.3, EREF_ABOVE_EV},
                                           ClosedFormCase{"NeutralAboveEi", DEFLEVTYPE_NEUTRAL, 0.0, EREF_ABOVE_EI},
                                           ClosedFormCase{"NeutralBelowEc", DEFLEVTYPE_NEUTRAL, 0.25, EREF_BELOW_EC}),
                         [](const ::testing::TestParamInfo<ClosedFormCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// All eight outputs against central differences.

struct DerivativeCase {
    // Also serves as the gtest test name, so it may hold only letters and digits.
    const char* name;
    // The kinds are listed from the most positive transition to the most negative, so each further
    // level adds one electron to the states before it.
    DefectSpec defect;
    bool optical;                                   // optical emission rates on every level
    std::vector<std::pair<double, double>> points;  // (n, p) in units of ni
    bool dominant;                                  // one state above the dominance threshold at every point
};

// Every level gets its own cross sections, 3e-19, 1.8e-19, 1.08e-19 and so on, with the second one
// 0.37 times the first. Equal values would hide a mix-up of levels or carriers. The energies count
// from EV.
std::vector<LevelSpec> Levels(std::vector<std::pair<int, double>> kindsAndEnergies) {
    std::vector<LevelSpec> levels;
    double sigma = 3e-19;
    for (const auto& [kind, Et] : kindsAndEnergies) {
        levels.push_back(LevelSpec{kind, sigma, sigma * 0.37, Et, EREF_ABOVE_EV});
        sigma *= 0.6;
    }
    return levels;
}

// The density is the same for all cases; degeneracyOne = 1 sets the degeneracy ratios of all
// levels to 1, as the degeneracy test below shows.
DefectSpec Defect(int type, std::vector<LevelSpec> levels, int degeneracyOne) {
    DefectSpec d;
    d.type = type;
    d.levels = std::move(levels);
    d.Nt = 3e20;
    d.degeneracyOne = degeneracyOne;
    return d;
}

// At all four points np is above ni^2, from 1e4 to 6e8 times, so the rate is not zero and its
// derivatives are tested away from equilibrium.
const std::vector<std::pair<double, double>> kGeneralPoints = {{1e3, 1e5}, {1e6, 1e-2}, {3e4, 2e4}, {1e-2, 1e7}};

// The dominant cases use reciprocal densities, hence u = v = 1 in total and no net rate: there the
// derivatives of the rate are tested where the rate itself vanishes. The four-level defect needs
// the more extreme densities to push nearly all of it into one outer state.
std::vector<DerivativeCase> DerivativeCases() {
    const auto one = Levels({{DEFLEVTYPE_0_MIN, 0.6}});
    const auto two = Levels({{DEFLEVTYPE_PLUS_0, 0.4}, {DEFLEVTYPE_0_MIN, 0.7}});
    const auto three = Levels({{DEFLEVTYPE_PLUS_0, 0.35}, {DEFLEVTYPE_0_MIN, 0.6}, {DEFLEVTYPE_MIN_2MIN, 0.85}});
    const auto four = Levels({{DEFLEVTYPE_2PLUS_PLUS, 0.2},
                              {DEFLEVTYPE_PLUS_0, 0.45},
                              {DEFLEVTYPE_0_MIN, 0.65},
                              {DEFLEVTYPE_MIN_2MIN, 0.9}});
    const auto neutral = Levels({{DEFLEVTYPE_NEUTRAL, 0.5}, {DEFLEVTYPE_NEUTRAL, 0.7}});
    return {
        {"OneLevel", Defect(DEFTYPE_ACCEPTOR, one, 0), false, kGeneralPoints, false},
        {"TwoLevels", Defect(DEFTYPE_AMPHOTERIC, two, 0), false, kGeneralPoints, false},
        {"TwoLevelsDegeneracyOne", Defect(DEFTYPE_AMPHOTERIC, two, 1), false, kGeneralPoints, false},
        {"ThreeLevels", Defect(DEFTYPE_CUSTOMMULTILEVEL, three, 0), false, kGeneralPoints, false},
        {"ThreeLevelsDegeneracyOne", Defect(DEFTYPE_CUSTOMMULTILEVEL, three, 1), false, kGeneralPoints, false},
        {"FourLevels", Defect(DEFTYPE_CUSTOMMULTILEVEL, four, 0), false, kGeneralPoints, false},
        {"FourLevelsDegeneracyOne", Defect(DEFTYPE_CUSTOMMULTILEVEL, four, 1), false, kGeneralPoints, false},
        {"TwoNeutralLevels", Defect(DEFTYPE_NEUTRAL, neutral, 0), false, kGeneralPoints, false},
        {"TwoLevelsOptical", Defect(DEFTYPE_AMPHOTERIC, two, 0), true, kGeneralPoints, false},
        {"OneLevelDominant", Defect(DEFTYPE_ACCEPTOR, one, 0), false, {{1e8, 1e-8}, {1e-8, 1e8}}, true},
        {"FourLevelsDominant", Defect(DEFTYPE_CUSTOMMULTILEVEL, four, 0), false, {{1e13, 1e-13}, {1e-13, 1e13}}, true},
    };
}

class DefectTermDerivatives : public ::testing::TestWithParam<DerivativeCase> {};

using Field = std::array<double, MAX_NUM_MESHPOINTS> DCTerms::*;

// The analytic derivatives come from one call at the base point. Then psi, u and v of one node are
// moved up and down in turn, and the difference quotients of rho and rec must match.
TEST_P(DefectTermDerivatives, MatchCentralDifferences) {
    const DerivativeCase& c = GetParam();
    auto device = DeviceWith({c.defect});
    CalculationVariables& cv = *device->cv;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);
    const int levels = static_cast<int>(c.defect.levels.size());
    // The test overwrites the optical rates after Build, which leaves them at zero. They are set
    // to 300 cn ni and 7000 cp ni, so they compete with captures such as cn n at n = 1e3 ni and
    // really influence the occupation.
    if (c.optical) {
        for (int k = 0; k < levels; ++k) {
            RecData& r = cv.rdata[0][0][k][0];
            for (std::size_t j = 0; j < r.g_n_max.size(); ++j) {
                r.g_n_max[j] = 0.3 * r.cn[nodes.first] *
                               std::sqrt(cv.calcParas->n0_x[nodes.first] * cv.calcParas->p0_x[nodes.first]) * 1e3;
                r.g_p_max[j] = 0.7 * r.cp[nodes.first] *
                               std::sqrt(cv.calcParas->n0_x[nodes.first] * cv.calcParas->p0_x[nodes.first]) * 1e4;
            }
        }
    }
    // One node inside the layer is enough, since only its own variables are moved and only its own
    // terms are compared.
    const int i = nodes.first + nodes.count / 3;
    const int j = i - nodes.first;

    // Row q of both tables belongs to the same quantity, rho or rec, and column x to the same
    // variable in the order psi, u, v that the loop below uses.
    const Field values[2] = {&DCTerms::rho, &DCTerms::rec};
    const Field derivs[2][3] = {{&DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv},
                                {&DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv}};
    for (const auto& [nn, pp] : c.points) {
        SetDensities(cv, nn, pp);
        // Offsets away from 0 so that u and v enter through their sums with them.
        cv.an = 0.25 * cv.u[i];
        // The sums u + an and v + ap keep the value set by SetDensities: a sum of 1e4 becomes u =
        // 7.5e3 and an = 2.5e3. A derivative that used u without its offset would now fail. The
        // offsets are shared by all nodes, so the densities of the other nodes shift, but these
        // are not compared.
        cv.ap = 0.5 * cv.v[i];
        cv.u[i] -= cv.an;
        cv.v[i] -= cv.ap;
        DCTerms base;
        ASSERT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, base), 1);
        // Proves that the chosen densities really reach the dominant state. Without this check a
        // changed threshold would leave the case testing the ordinary path unnoticed. The
        // occupations read here are those the base call has just stored.
        if (c.dominant) {
            double largest = 0.0;
            for (int k = 0; k < levels; ++k)
                largest = std::max({largest, cv.rdata[0][0][k][0].f_t[j], cv.rdata[0][0][k][0].een_min_f_t[j]});
            ASSERT_GT(largest, DOMINANT_STATE_FRACTION);
        }
        for (int x = 0; x < 3; ++x) {
            double* var = x == 0 ? &cv.psi[i] : x == 1 ? &cv.u[i] : &cv.v[i];
            const double saved = *var;
            // psi is in units of kT, so it takes an absolute step. u and v range over many decades
            // and take a step relative to the sum with their offset, which is what the density is
            // proportional to: a sum of 1e4 gives h = 0.01.
            const double h = x == 0 ? 1e-5 : 1e-6 * std::fabs(saved + (x == 1 ? cv.an : cv.ap));
            auto evaluate = [&](double value) {
                *var = value;
                // The densities depend on psi through these stored exponentials. If they were not
                // refreshed, moving psi would not move the densities.
                cv.exp_psi[i] = std::exp(cv.psi[i]);
                cv.exp_min_psi[i] = std::exp(-cv.psi[i]);
                DCTerms t;
                EXPECT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, t), 1);
                return t;
            };
            const DCTerms up = evaluate(saved + h);
            const DCTerms down = evaluate(saved - h);
            // Called for its side effects only: it restores the variable and both exponentials, so
            // that the next variable is moved from the same base point.
            evaluate(saved);
            for (int q = 0; q < 2; ++q) {
                SCOPED_TRACE(std::string(c.name) + (q == 0 ? " rho" : " rec") + " variable " + std::to_string(x) +
                             " n/ni " + std::to_string(nn));
                const double fd = ((up.*values[q])[i] - (down.*values[q])[i]) / (2 * h);
                const double analytic = (base.*derivs[q][x])[i];
                const double scale = std::max(std::fabs((base.*values[q])[i]), 1e-300);
                // The first part allows for the truncation error of the difference quotient. The
                // second allows for rounding, which grows as the step shrinks: with h = 1e-5 it is
                // 1e-8 of the value itself.
                EXPECT_NEAR(analytic, fd, 1e-6 * std::fabs(analytic) + 1e-13 * scale / h);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Defects, DefectTermDerivatives, ::testing::ValuesIn(DerivativeCases()),
                         [](const ::testing::TestParamInfo<DerivativeCase>& info) {
                             return std::string(info.param.name);
                         });

// Only the second layer has a defect. All outputs start at the marker 7, so a node still holding 7
// was not written, and a node holding 0 was overwritten instead of added to.
TEST(DefectTerms, OverwriteTheLayersNodesAndNoOthers) {
    DefectSpec d;
    d.levels = {LevelSpec{DEFLEVTYPE_NEUTRAL, 1e-19, 1e-19, 0.5}};
    Device device(MakeInput({CellAMaterial(), CellAMaterial()}));
    AddDefect(*device.input, 1, d);
    ASSERT_EQ(device.Build(300.0), 0);
    CalculationVariables& cv = *device.cv;
    DCTerms terms;
    using Member = std::array<double, MAX_NUM_MESHPOINTS> DCTerms::*;
    const Member members[] = {&DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv,
                              &DCTerms::rec, &DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv};
    for (Member m : members) (terms.*m).fill(7.0);
    cv.an = cv.ap = 0.0;
    // Every mesh node is set, not just those of the defect's layer, so nodes outside it would also
    // give valid zeros if the routine wrote to them, and the lost marker would show it.
    for (int i = 0; i < cv.mesh.N; ++i) {
        cv.u[i] = cv.v[i] = 1.0;  // equilibrium: no rate, and a neutral defect holds no charge
        cv.exp_psi[i] = cv.exp_min_psi[i] = 1.0;
    }
    ASSERT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 1, 0, 0, terms), 1);
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 1);
    for (int i = 0; i < cv.mesh.N; ++i) {
        const bool inside = i >= nodes.first && i < nodes.first + nodes.count;
        EXPECT_EQ(terms.rho[i], inside ? 0.0 : 7.0) << i;
        EXPECT_EQ(terms.drho_du[i], inside ? 0.0 : 7.0) << i;
        EXPECT_EQ(terms.rec[i], inside ? 0.0 : 7.0) << i;
        // Here only the loss of the marker is required, without asking for an exact zero.
        EXPECT_EQ(terms.drec_dpsi[i] == 7.0, !inside) << i;
    }
    // A defect or energy point without records is refused.
    EXPECT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 1, 0, 1, terms), -1);
    EXPECT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, terms), -1);
    EXPECT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 1, MAX_NUM_DEFECTS, 0, terms), -1);
}

// ---------------------------------------------------------------------------------------------
// The chain of charge states.

using Triple = std::array<double, 3>;

// A single level takes its fractions by a shorter road than the chain of charge states; both must
// give the same fractions, and from them the same charge derivatives, to the last bit: where the
// rates are ordinary, where the filled state dominates (its derivatives then cancel the empty
// state's) and where the empty state does. An acceptor (0/-) holds the charge -Nt f(filled), so its
// charge derivatives are -Nt times the filled state's.
TEST(DefectTerms, OneLevelTermsAreTheChainsToTheLastBit) {
    DefectSpec d;
    d.levels = {LevelSpec{DEFLEVTYPE_0_MIN, 2e-19, 5e-20, 0.3, EREF_ABOVE_EV}};
    d.Nt = 1e20;
    auto device = DeviceWith({d});
    CalculationVariables& cv = *device->cv;
    const CalculationParameters& calc = *cv.calcParas;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);
    ASSERT_GT(nodes.count, 2);
    // Two ordinary points, then one where the level is almost completely filled and one where it
    // is almost empty.
    const double points[][2] = {{1e2, 1e6}, {1e7, 1.01e7}, {1e12, 1e-12}, {1e-12, 1e12}};
    // Count how often each dominant state occurred; the checks after the loop make sure that both
    // special cases were really met.
    int filledDominant = 0, emptyDominant = 0;
    for (const auto& pt : points) {
        SetDensities(cv, pt[0], pt[1]);
        DCTerms terms;
        ASSERT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, terms), 1);
        const RecData& r = cv.rdata[0][0][0][0];
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            const int j = i - nodes.first;
            SCOPED_TRACE("n/ni " + std::to_string(pt[0]) + " node " + std::to_string(i));
            // The rates as the routine documents them (no optical terms: zero where not recorded).
            const double gp = j < static_cast<int>(r.g_p_max.size()) ? r.g_p_max[j] : 0.0;
            const double gn = j < static_cast<int>(r.g_n_max.size()) ? r.g_n_max[j] : 0.0;
            // n = n0 e^psi (u + an), so its derivative to u is the factor in front of the sum;
            // likewise for p and v.
            const double dn_du = calc.n0_x[i] * cv.exp_psi[i], dp_dv = calc.p0_x[i] * cv.exp_min_psi[i];
            const double n = dn_du * (cv.u[i] + cv.an), p = dp_dv * (cv.v[i] + cv.ap);
            // A is the total rate that fills the level and B the total rate that empties it. The
            // order of the additions matters: floating-point sums depend on it, and the results
            // are compared bit for bit.
            const double A = gp + r.ep[i] + r.cn[i] * n, B = gn + r.en[i] + r.cp[i] * p;
            // The components are the derivatives to psi, u and v. Since n grows as e^psi and p
            // falls as e^-psi, the psi derivatives are cn n and -cp p; the emission rates do not
            // depend on these variables.
            const Triple dA{r.cn[i] * n, r.cn[i] * dn_du, 0.0}, dB{-r.cp[i] * p, 0.0, r.cp[i] * dp_dv};
            ChargeStateFractions chain;
            ChargeStateFractionsOf(1, &A, &B, &dA, &dB, chain);
            filledDominant += chain.f[1] > DOMINANT_STATE_FRACTION;
            emptyDominant += chain.f[0] > DOMINANT_STATE_FRACTION;
            EXPECT_EQ(r.f_t[j], chain.f[1]);
            EXPECT_EQ(r.een_min_f_t[j], chain.f[0]);
            const double Nt = r.Ntx[i];
            EXPECT_EQ(terms.rho[i], Nt * -chain.f[1]);
            EXPECT_EQ(terms.drho_dpsi[i], Nt * -chain.df[1][0]);
            EXPECT_EQ(terms.drho_du[i], Nt * -chain.df[1][1]);
            EXPECT_EQ(terms.drho_dv[i], Nt * -chain.df[1][2]);
        }
    }
    EXPECT_GT(filledDominant, 0);
    EXPECT_GT(emptyDominant, 0);
}

// The fractions by the literal chain of ratios, in long double.
std::vector<long double> LiteralFractions(const std::vector<double>& A, const std::vector<double>& B) {
    // In steady state the flows between neighbouring states balance, f[k] A[k] = f[k+1] B[k], so
    // each weight is the previous one times A/B. For A = 2 and B = 3 the weights 1 and 2/3
    // normalise to 0.6 and 0.4. Every B must be nonzero and the products must stay in range.
    std::vector<long double> w{1.0L};
    for (std::size_t k = 0; k < A.size(); ++k) w.push_back(w.back() * A[k] / B[k]);
    long double S = 0.0L;
    for (long double x : w) S += x;
    for (long double& x : w) x /= S;
    return w;
}

TEST(ChargeStateChain, EqualsTheLiteralRatiosWhereTheyAreFinite) {
    // In the third case the weights run 1, 1e40, 1, 14: they rise and fall back by forty decades,
    // and the fractions near 1e-40 must still be right in their own leading digits.
    const std::vector<std::pair<std::vector<double>, std::vector<double>>> cases = {
        {{2.0}, {3.0}},
        {{1e-3, 4.0}, {5.0, 1e-2}},
        {{1e20, 1e-20, 7.0}, {1e-20, 1e20, 0.5}},
        {{3.0, 1e-5, 2e5, 0.9}, {1.0, 2e-4, 3.0, 1e3}},
    };
    for (const auto& [A, B] : cases) {
        const int N = static_cast<int>(A.size());
        // Only the fractions are compared here, so the rate derivatives are zero.
        std::vector<Triple> zero(N, Triple{});
        ChargeStateFractions fs;
        ChargeStateFractionsOf(N, A.data(), B.data(), zero.data(), zero.data(), fs);
        const auto literal = LiteralFractions(A, B);
        double sum = 0.0;
        for (int s = 0; s <= N; ++s) {
            // The tolerance is relative to each fraction, so a tiny one is held to the same
            // accuracy as a large one; 1e-300 only keeps it from being zero.
            EXPECT_NEAR(fs.f[s], static_cast<double>(literal[s]), 1e-14 * static_cast<double>(literal[s]) + 1e-300);
            sum += fs.f[s];
        }
        EXPECT_NEAR(sum, 1.0, 1e-14);
    }
}

TEST(ChargeStateChain, StaysFiniteWhereTheLiteralRatiosAreNot) {
    struct Hostile {
        const char* what;
        std::vector<double> A, B;
        // Multiplied through by all B, the weight of state s is the product of A below s and of B
        // from s on. With A = {1, 5, 1} and B = {1, 0, 4} this gives 0, 0, 20, 5, hence 0.8 and
        // 0.2. Where all weights vanish, as for the level without rates or the stuck one, the
        // expected values fix the convention: an unreachable upper state stays empty, and a level
        // that cannot give back sends everything upwards.
        std::vector<double> expected;  // fractions of the states
    };
    const Hostile cases[] = {
        {"product of ratios overflows",
         {1e300, 1e300, 1e300, 1e300},
         {1e-300, 1e-300, 1e-300, 1e-300},
         {0, 0, 0, 0, 1}},
        {"ratios underflow", {1e-300, 1e-300}, {1e300, 1e300}, {1, 0, 0}},
        {"level without rates", {2.0, 0.0}, {1.0, 0.0}, {1.0 / 3, 2.0 / 3, 0}},
        {"level that cannot give an electron back", {1.0, 5.0, 1.0}, {1.0, 0.0, 4.0}, {0, 0, 0.8, 0.2}},
        {"stuck below, above a level that cannot give back", {0.0, 3.0}, {2.0, 0.0}, {0, 0, 1}},
        {"denormal rates", {4.9e-324, 1.0}, {4.9e-324, 1.0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
    };
    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.what);
        const int N = static_cast<int>(h.A.size());
        // Derivatives of the size of the rates, as the rates' own are.
        std::vector<Triple> dA, dB;
        // A depends on psi and u only, B on psi and v only, as for real rates. Their size must
        // follow the rates, which reach 1e300, so that the derivatives meet the same range
        // problems as the fractions.
        for (int k = 0; k < N; ++k) {
            dA.push_back(Triple{h.A[k], 2.0 * h.A[k], 0.0});
            dB.push_back(Triple{-h.B[k], 0.0, 3.0 * h.B[k]});
        }
        ChargeStateFractions fs;
        ChargeStateFractionsOf(N, h.A.data(), h.B.data(), dA.data(), dB.data(), fs);
        for (int s = 0; s <= N; ++s) {
            EXPECT_NEAR(fs.f[s], h.expected[s], 1e-14);
            // Only finiteness is asked of the derivatives; their values are tested elsewhere.
            for (double x : fs.df[s]) EXPECT_TRUE(std::isfinite(x));
        }
    }
}

TEST(ChargeStateChain, DominantStateDerivativesCancelTheOthersExactly) {
    // The ratios A/B are 3e7, 2e-8 and about 2.9e-7, so state 1 holds all but about 5e-8 of the
    // defects: roughly 3.3e-8 sits in state 0 and 2e-8 in state 2.
    const std::vector<double> A = {3e7, 1e-7, 2.0}, B = {1.0, 5.0, 7e6};
    const std::vector<Triple> dA = {Triple{0.3, 1.7, 0.0}, Triple{1e-3, 0.2, 0.0}, Triple{2.0, 0.9, 0.0}};
    const std::vector<Triple> dB = {Triple{-1.0, 0.0, 0.6}, Triple{-5.0, 0.0, 1.3}, Triple{-7e6, 0.0, 4.1}};
    ChargeStateFractions fs;
    ChargeStateFractionsOf(3, A.data(), B.data(), dA.data(), dB.data(), fs);
    ASSERT_GT(fs.f[1], DOMINANT_STATE_FRACTION);
    for (int x = 0; x < 3; ++x) {
        // The order of this sum matters. The dominant derivative must be the exact negative of the
        // others added up from the lowest state, and another order could round differently.
        const double others = fs.df[0][x] + fs.df[2][x] + fs.df[3][x];
        // Keeps the exact cancellation below from being met by derivatives that are all zero.
        EXPECT_NE(others, 0.0);
        EXPECT_EQ(others + fs.df[1][x], 0.0);
    }
}

// Rates of an ordinary size take the direct road, rates scaled far out of range the rescaled one.
// Scaling every rate and derivative by one power of two leaves the fractions and their derivatives
// unchanged in exact arithmetic; as both roads scale only by powers of two, they must agree to the
// last bit.
TEST(ChargeStateChain, DirectAndRescaledRoadsAgreeToTheLastBit) {
    // The fixed seed makes every run draw the same rates, so a failing trial can be repeated from
    // its number.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    // Values are spread evenly over the decades from 1e-30 to 1e30, so neighbouring rates may
    // differ by up to sixty decades.
    auto value = [&] { return std::pow(10.0, exponent(random)); };
    for (int N = 1; N <= MAX_NUM_LEVELS; ++N)
        for (int trial = 0; trial < 50; ++trial) {
            std::vector<double> A(N), B(N);
            std::vector<Triple> dA(N), dB(N);
            for (int k = 0; k < N; ++k) {
                A[k] = value();
                B[k] = value();
                dA[k] = Triple{value(), value(), 0.0};
                dB[k] = Triple{-value(), 0.0, value()};
            }
            // The factors are about 4e180 and 2.4e-181. The scaled rates stay between about 1e-211
            // and 1e211, clear of overflow and denormals, so the multiplication itself is exact.
            for (const double factor : {0x1p+600, 0x1p-600}) {
                std::vector<double> As(N), Bs(N);
                std::vector<Triple> dAs(N), dBs(N);
                for (int k = 0; k < N; ++k) {
                    As[k] = A[k] * factor;
                    Bs[k] = B[k] * factor;
                    for (int x = 0; x < 3; ++x) {
                        dAs[k][x] = dA[k][x] * factor;
                        dBs[k][x] = dB[k][x] * factor;
                    }
                }
                ChargeStateFractions direct, rescaled;
                ChargeStateFractionsOf(N, A.data(), B.data(), dA.data(), dB.data(), direct);
                ChargeStateFractionsOf(N, As.data(), Bs.data(), dAs.data(), dBs.data(), rescaled);
                for (int s = 0; s <= N; ++s) {
                    ASSERT_EQ(direct.f[s], rescaled.f[s]) << "N " << N << " trial " << trial << " state " << s;
                    for (int x = 0; x < 3; ++x)
                        ASSERT_EQ(direct.df[s][x], rescaled.df[s][x])
                            << "N " << N << " trial " << trial << " state " << s << " derivative " << x;
                }
            }
        }
}

// One level: the textbook occupation A / (A + B) and its derivatives by the quotient rule.
TEST(ChargeStateChain, OneLevelIsTheTextbookOccupation) {
    const double A = 3.7e4, B = 1.9e2;
    const Triple dA{2.0e4, 5.5e3, 0.0}, dB{-1.2e2, 0.0, 8.0e1};
    ChargeStateFractions fs;
    ChargeStateFractionsOf(1, &A, &B, &dA, &dB, fs);
    const double S = A + B;
    EXPECT_NEAR(fs.f[1], A / S, 1e-15);
    EXPECT_NEAR(fs.f[0], B / S, 1e-15);
    for (int x = 0; x < 3; ++x) {
        // The quotient rule for A / (A + B) leaves (dA B - A dB) / S^2, because the dA A terms
        // cancel. The two fractions add up to 1, so the empty state has the opposite derivative.
        const double d = (dA[x] * B - A * dB[x]) / (S * S);
        EXPECT_NEAR(fs.df[1][x], d, 1e-12 * (std::fabs(d) + 1e-12));
        EXPECT_NEAR(fs.df[0][x], -d, 1e-12 * (std::fabs(d) + 1e-12));
    }
}

// ---------------------------------------------------------------------------------------------
// Recombination input.

TEST(RecombinationInput, EmissionCoefficientsFollowTheLevelEnergyInEveryReference) {
    const double T = 0.025 * 300.0 / 0.0259;  // kT = 0.025 eV
    // In a gap of 1.2 eV, 0.5 above EV and 0.7 below EC are the same level, so both references
    // must give the same emission: 0.7 / 0.025 = 28 towards the conduction band and 0.5 / 0.025 =
    // 20 towards the valence band.
    for (const auto& [Et, reference] : {std::pair{0.5, EREF_ABOVE_EV}, std::pair{0.7, EREF_BELOW_EC}}) {
        DefectSpec d;
        d.levels = {LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 1e-19, Et, reference}};
        auto device = DeviceWith({d}, T, 1.2);
        const CalculationVariables& cv = *device->cv;
        const CalculationParameters& calc = *cv.calcParas;
        ASSERT_NEAR(calc.kT, 0.025, 1e-15);
        const RecData& r = cv.rdata[0][0][0][0];
        const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            EXPECT_NEAR(r.en[i] / r.cn[i], calc.NC_x[i] * std::exp(-28.0), 1e-12 * calc.NC_x[i] * std::exp(-28.0));
            EXPECT_NEAR(r.ep[i] / r.cp[i], calc.NV_x[i] * std::exp(-20.0), 1e-12 * calc.NV_x[i] * std::exp(-20.0));
        }
        // No terms have been computed yet, so these are the starting values: half filled and
        // without optical emission, with one entry per node of the layer.
        EXPECT_EQ(r.f_t, std::vector<double>(nodes.count, 0.5));
        EXPECT_EQ(r.een_min_f_t, std::vector<double>(nodes.count, 0.5));
        EXPECT_EQ(r.g_n_max, std::vector<double>(nodes.count, 0.0));
        EXPECT_EQ(r.cn[nodes.first + nodes.count], 0.0);  // nothing outside the layer
    }
}

TEST(RecombinationInput, DegeneracyRatiosOfAThreeLevelDefect) {
    for (const int one : {0, 1}) {
        DefectSpec d =
            Defect(DEFTYPE_CUSTOMMULTILEVEL,
                   Levels({{DEFLEVTYPE_PLUS_0, 0.3}, {DEFLEVTYPE_0_MIN, 0.5}, {DEFLEVTYPE_MIN_2MIN, 0.8}}), one);
        auto device = DeviceWith({d});
        const CalculationVariables& cv = *device->cv;
        const CalculationParameters& calc = *cv.calcParas;
        const int i = NodesOfLayer(cv.mesh, 0).first + 5;
        // The ratio g multiplies the hole emission and divides the electron emission, so the
        // product of the two keeps its value. For the first level g = 3: ep is three times and en
        // one third of the value without degeneracy.
        const double expected[3] = {3.0, 1.0, 1.0 / 3.0};
        for (int k = 0; k < 3; ++k) {
            const RecData& r = cv.rdata[0][0][k][0];
            // Et can be used directly because Levels gives every energy above EV.
            const double E = d.levels[k].Et;
            const double g = one ? 1.0 : expected[k];
            EXPECT_NEAR(r.ep[i] / (r.cp[i] * calc.NV_x[i] * std::exp(-E / calc.kT)), g, 1e-12 * g);
            EXPECT_NEAR(r.en[i] * g / (r.cn[i] * calc.NC_x[i] * std::exp(-(calc.Eg_x[i] - E) / calc.kT)), 1.0, 1e-12);
        }
    }
}

TEST(RecombinationInput, DistributionShapesWeighTheEnergyPoints) {
    struct Shape {
        int type;
        double (*weight)(int point);  // expected shape factor of point p of the 7-point grid
    };
    // Gaussian: the 7 points span 6 Ekar about Et, one Ekar apart. Tails: 7 Ekar in 6 steps,
    // the conduction-band tail downwards from Et, the valence-band tail upwards.
    const Shape shapes[] = {
        {ENERGYDISTR_GAUSS, [](int p) { return std::exp(-double((p - 3) * (p - 3))); }},
        {ENERGYDISTR_CBTAIL, [](int p) { return std::exp(-p * 7.0 / 6.0); }},
        {ENERGYDISTR_VBTAIL, [](int p) { return std::exp(-p * 7.0 / 6.0); }},
        {ENERGYDISTR_UNIFORM, [](int) { return 1.0; }},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.type);
        DefectSpec d;
        d.levels = {LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 1e-19, 0.56, EREF_ABOVE_EV, s.type, 0.05}};
        d.Nt = 2e20;
        auto device = DeviceWith({d});
        const CalculationVariables& cv = *device->cv;
        ASSERT_EQ(cv.rdata[0][0][0].size(), 7u);
        // The peak factor is taken from the program, so this test fixes the shape over the energy
        // points and not the normalisation.
        const double peak = cv.calcParas->srh[0][0][0].energydistribution.peaktototal;
        const int i = NodesOfLayer(cv.mesh, 0).first + 3;
        for (int p = 0; p < 7; ++p) {
            const double expected = peak * 2e20 / schaal.density[0] * s.weight(p);
            // The tolerance is relative to the peak, not to the point: at the edge of the
            // Gaussian, where the weight is e^-9, the check is correspondingly looser.
            EXPECT_NEAR(cv.rdata[0][0][0][p].Ntx[i], expected, 1e-12 * peak * 2e20 / schaal.density[0]);
        }
    }
}

TEST(RecombinationInput, InterfaceLevelAboveTheLeftValenceBandAndMidgap) {
    // Left: Eg 1.2, chi 4.0; right: chi 4.2, Eg 1.1: dEc = 0.2 eV, dEv = -0.1 eV.
    LayerSpec left = CellAMaterial(1.2), right = CellAMaterial(1.1);
    // dEc is the difference in chi, 4.2 - 4.0 = 0.2. The two offsets together must equal the
    // difference of the gaps, 1.2 - 1.1 = 0.1, which makes dEv = -0.1.
    left.chi = 4.0;
    right.chi = 4.2;
    Device device(MakeInput({left, right}));
    ASSERT_EQ(device.Build(300.0), 0);
    CalculationVariables& cv = *device.cv;
    ASSERT_NEAR(cv.calcParas->deltaEc[0], 0.2, 1e-12);
    ASSERT_NEAR(cv.calcParas->deltaEv[0], -0.1, 1e-12);
    InterfaceRecombinationParameters def;
    def.interfacenumber = 0;
    def.energydistribution.type = ENERGYDISTR_UNIFORM;
    def.energydistribution.Et = 0.3;
    def.energydistribution.Ekar = 0.2;
    def.N = 7.0;
    // Energies count from the left valence band. The band edges are then 0 and 1.2 on the left,
    // -0.1 and 1.0 on the right. The gap common to both sides runs from 0 to 1.0, so its middle
    // lies at 0.5, the expected shift.
    for (const auto& [reference, shift] : {std::pair{EREF_ABOVE_EV_LEFT, 0.0}, std::pair{EREF_ABOVE_MIDGAP, 0.5}}) {
        def.energydistribution.reference = reference;
        IFRecData rec;
        // The energy is passed separately from Et: the result must follow the 0.25 given here and
        // not the 0.3 in the distribution.
        ifr_input_energie(&cv, 0.25, &def, &rec);
        EXPECT_NEAR(rec.Etrap, 0.25 + shift, 1e-12);
        // A uniform distribution has weight 1 at each energy, so N comes through unchanged.
        EXPECT_EQ(rec.Nt_E, 7.0);
        const LayerNodes l = NodesOfLayer(cv.mesh, 0);
        // The left side of the interface is represented by the last node of the left layer.
        const int L = l.first + l.count - 1;
        const CalculationParameters& calc = *cv.calcParas;
        EXPECT_NEAR(rec.p1_left, calc.NV_x[L] * std::exp(-(0.25 + shift) / calc.kT),
                    1e-12 * calc.NV_x[L] * std::exp(-(0.25 + shift) / calc.kT));
    }
}

}  // namespace
