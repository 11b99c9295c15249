/*
 * Turns the settings of a defect into the coefficients its record holds, at the nodes of a layer
 * for bulk levels and metastable transitions and at the two nodes meeting at an interface for
 * interface defects. Energies are first brought to one zero, a valence-band edge, and then enter
 * the Boltzmann factors. The bulk and metastable routines call the grading functions last, with
 * the rates already in the record. For metastable transitions the flags say which energies follow
 * from the others, and the transition level has to be settled before the energies that use it.
 */
#include "physics/recombination_input.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/metastable.h"
#include "model/recombination_data.h"
#include "physics/quad_lanes.h"
#include "physics/vector_clones.h"

namespace {

// Density of a distribution at distance d (eV, above the valence band) from its level energy,
// relative to its peak.
double ShapeFactor(const EnergyDistribution& e, double d) {
    // With Ekar = 0.1, the Gaussian and the valence-band tail fall to 1/e at d = 0.1, the
    // conduction-band tail at d = -0.1, since it decays downwards from its level energy. The
    // remaining types have a flat density.
    switch (e.type) {
        case ENERGYDISTR_GAUSS: return std::exp(-d * d / (e.Ekar * e.Ekar));
        case ENERGYDISTR_CBTAIL: return std::exp(d / e.Ekar);
        case ENERGYDISTR_VBTAIL: return std::exp(-d / e.Ekar);
        default: return 1.0;
    }
}

// z[i] = s * x[i] for i < count, four at a time (each lane the product of its node).
VELDO_VECTOR_CLONES void ScaledInto(double* z, const double* x, double s, int count) {
    // A count of 10 takes two blocks of four and leaves entries 8 and 9 to the scalar loop; a
    // count of 0 writes nothing.
    int i = 0;
    const Quad s4 = Broadcast(s);
    for (; i + 4 <= count; i += 4) Store4(z + i, s4 * Load4(x + i));
    for (; i < count; ++i) z[i] = s * x[i];
}

// z[i] = v for i < count, four at a time.
VELDO_VECTOR_CLONES void FillWith(double* z, double v, int count) {
    int i = 0;
    const Quad v4 = Broadcast(v);
    for (; i + 4 <= count; i += 4) Store4(z + i, v4);
    for (; i < count; ++i) z[i] = v;
}

}  // namespace

void r_input_energie(CalculationVariables* cv, double E, BulkRecombinationParameters* level, RecData* rec) {
    const CalculationParameters& calc = *cv->calcParas;
    rec->layernumber = level->layernumber;
    rec->defectnumber = level->defectnumber;
    rec->aard = level->aard;
    rec->defecttype = level->defecttype;
    rec->numberoflevels = level->numberoflevels;
    // The loop below writes the layer's nodes only, so a reused record would otherwise keep rates
    // of an earlier layer on the other nodes.
    rec->Ntx.fill(0.0);
    rec->cn.fill(0.0);
    rec->cp.fill(0.0);
    rec->en.fill(0.0);
    rec->ep.fill(0.0);

    const LayerNodes nodes = NodesOfLayer(cv->mesh, level->layernumber);
    const auto count = static_cast<std::size_t>(nodes.count);
    // The record borrows these tables from the level, which must therefore stay at its address for
    // as long as the record is used.
    rec->optCaptHoles = &level->optCaptHoles;
    rec->optCaptElectrons = &level->optCaptElectrons;
    // These four arrays are indexed from the layer's first node, unlike cn, cp, en and ep, which
    // are indexed by mesh node.
    rec->f_t.assign(count, 0.5);
    rec->een_min_f_t.assign(count, 0.5);
    rec->g_n_max.assign(count, 0.0);
    rec->g_p_max.assign(count, 0.0);

    EnergyDistribution& e = level->energydistribution;
    if (e.type == ENERGYDISTR_SINGLE) E = e.Et;
    const int M = level->numberoflevels;
    const int k = level->levelnumber;
    // Degeneracy ratio of the level: (M - k) / (k + 1) for level k of M, or 1 when the factors are
    // taken equal to one (or the level lies outside its defect's count).
    const double g = e.degeneracyOne || k < 0 || k >= M ? 1.0 : static_cast<double>(M - k) / (k + 1);
    DeterminePeakToTotal(&e);

    // The point and the level energy above the valence-band edge of node n.
    const auto energies = [&](int n) {
        double Ev = E;
        double Etv = e.Et;
        // With a gap of 1.1 eV and equal densities of states, E = 0.2 becomes 0.75 above the
        // intrinsic level and 0.9 below the conduction band; with any other reference it stays
        // 0.2.
        if (e.reference == EREF_ABOVE_EI) {
            const double Ei = calc.Eg_x[n] / 2.0 + calc.kT / 2.0 * std::log(calc.NV_x[n] / calc.NC_x[n]);
            Ev = E + Ei;
            Etv = e.Et + Ei;
        } else if (e.reference == EREF_BELOW_EC) {
            // Energies counted downwards swap the sign of the distance: Ev - Etv is e.Et - E here,
            // so the shape factor still sees a distance that grows upwards.
            Ev = calc.Eg_x[n] - E;
            Etv = calc.Eg_x[n] - e.Et;
        }
        return std::pair{Ev, Etv};
    };
    // Every value of a node depends on its thermal velocities, band gap and densities of states
    // alone: a node whose five have the same bits as its neighbour's before it takes that node's.
    const auto sameInputs = [&](int n) {
        // Comparing bits rather than values keeps the copy exact: 0.0 and -0.0 count as different,
        // and a NaN matches a NaN of the same bits.
        for (const auto* a : {&calc.vthn_x, &calc.vthp_x, &calc.Eg_x, &calc.NC_x, &calc.NV_x})
            if (std::bit_cast<std::uint64_t>((*a)[n]) != std::bit_cast<std::uint64_t>((*a)[n - 1])) return false;
        return true;
    };
    const int end = nodes.first + nodes.count;
    for (int n = nodes.first; n < end; ++n) {
        // The first node has to be computed even if its inputs equal those of the node before it,
        // because that node belongs to no part of this loop and holds the zeros filled in above.
        if (n > nodes.first && sameInputs(n)) {
            rec->cn[n] = rec->cn[n - 1];
            rec->cp[n] = rec->cp[n - 1];
            rec->en[n] = rec->en[n - 1];
            rec->ep[n] = rec->ep[n - 1];
            continue;
        }
        rec->cn[n] = level->sigma_n * calc.vthn_x[n];
        rec->cp[n] = level->sigma_p * calc.vthp_x[n];
        const double Ev = energies(n).first;
        // The factor g divides the electron emission and multiplies the hole emission, so it
        // cancels in en * ep, which equals cn * cp * NC * NV * exp(-Eg / kT) wherever the level
        // lies. For two levels, g is 2 for level 0 and 0.5 for level 1.
        rec->en[n] = calc.NC_x[n] * (rec->cn[n] / g) * std::exp(-(calc.Eg_x[n] - Ev) / calc.kT);
        rec->ep[n] = calc.NV_x[n] * g * rec->cp[n] * std::exp(-Ev / calc.kT);
    }
    // The density's shape factor is that of the layer's last node.
    double shape = 1.0;
    // One node can stand for the layer because the node's own offset cancels in Ev - Etv, apart
    // from rounding. An empty layer has no last node and keeps the factor 1.
    if (nodes.count > 0) {
        const auto [Ev, Etv] = energies(end - 1);
        shape = ShapeFactor(e, Ev - Etv);
    }
    Full_Nt_x_Dependence(*cv, *level, *rec, shape);
}

void ifr_input_energie(CalculationVariables* cv, double E, InterfaceRecombinationParameters* def, IFRecData* rec) {
    const CalculationParameters& calc = *cv->calcParas;
    const int i = def->interfacenumber;
    const LayerNodes left = NodesOfLayer(cv->mesh, i);
    const LayerNodes right = NodesOfLayer(cv->mesh, i + 1);
    rec->interfacenumber = i;
    rec->defecttype = def->defecttype;
    rec->tunnelingToTrap = def->tunnelingToTrap;
    rec->mh = def->mh;
    rec->me = def->me;
    rec->tunnelterms.fill(0.0);
    // This return leaves the rates, densities and trap energy of the record as they were; only the
    // fields above have been set. It also keeps i within the band-offset arrays read below.
    if (left.count == 0 || right.count == 0 || i < 0 || i >= MAX_NUM_INTERFACES) return;
    const int L = left.first + left.count - 1;
    const int R = right.first;

    rec->cn_right = def->sigma_nright * calc.vthn_x[R];
    rec->cn_left = def->sigma_nleft * calc.vthn_x[L];
    rec->cp_right = def->sigma_pright * calc.vthp_x[R];
    rec->cp_left = def->sigma_pleft * calc.vthp_x[L];

    const EnergyDistribution& e = def->energydistribution;
    if (e.type == ENERGYDISTR_SINGLE) E = e.Et;
    const double dEc = calc.deltaEc[i];
    const double dEv = calc.deltaEv[i];
    const double kT = calc.kT;
    double Ev = E;
    double Etv = e.Et;
    double shift = 0.0;
    switch (e.reference) {
        case EREF_BELOW_LOWEST_EC: {
            // A positive dEc means that the right conduction band lies lower, so B is the lower of
            // the two edges. With a left gap of 1.7 and dEc = 0.2, B is 1.5 and E = 0.4 gives Ev =
            // 1.1; with dEc = -0.2, B stays 1.7.
            const double B = calc.Eg_x[L] - std::max(0.0, dEc);
            Ev = B - E;
            Etv = B - e.Et;
            break;
        }
        case EREF_ABOVE_EI_LEFT: shift = calc.Eg_x[L] / 2.0 + kT / 2.0 * std::log(calc.NV_x[L] / calc.NC_x[L]); break;
        case EREF_ABOVE_EI_RIGHT:
            // Adding dEv moves the right layer's intrinsic level onto the left layer's energy
            // zero: dEv = 0.1, a right gap of 1.2 and equal densities of states give 0.7.
            shift = dEv + calc.Eg_x[R] / 2.0 + kT / 2.0 * std::log(calc.NV_x[R] / calc.NC_x[R]);
            break;
        case EREF_ABOVE_EV_LEFT: shift = 0.0; break;
        case EREF_ABOVE_EV_RIGHT: shift = dEv; break;
        // Halfway between the higher valence band and the lower conduction band: dEv = 0.1, a left
        // gap of 1.7 and dEc = 0.2 give (0.1 + 1.5) / 2 = 0.8.
        case EREF_ABOVE_MIDGAP: shift = (std::max(0.0, dEv) + calc.Eg_x[L] - std::max(0.0, dEc)) / 2.0; break;
        default: shift = std::max(0.0, dEv); break;
    }
    // The reference below the conduction band counts downwards, which no added shift can express,
    // so it has set both energies already.
    if (e.reference != EREF_BELOW_LOWEST_EC) {
        Ev = E + shift;
        Etv = e.Et + shift;
    }
    // Each exponent takes the distance from the trap to a band edge of its own side. With the left
    // gap 1.7, dEc = 0.2, dEv = 0.1 and Ev = 1.1, the conduction bands are 0.6 (left) and 0.4
    // (right) away, the valence bands 1.1 and 1.0.
    rec->n1_left = calc.NC_x[L] * std::exp(-(calc.Eg_x[L] - Ev) / kT);
    rec->n1_right = calc.NC_x[R] * std::exp(-(calc.Eg_x[L] - Ev - dEc) / kT);
    rec->p1_left = calc.NV_x[L] * std::exp(-Ev / kT);
    rec->p1_right = calc.NV_x[R] * std::exp(-(Ev - dEv) / kT);
    rec->Etrap = Ev;
    // A type outside this range leaves Nt_E untouched, although ShapeFactor would return 1 for it.
    if (e.type >= ENERGYDISTR_SINGLE && e.type <= ENERGYDISTR_VBTAIL) rec->Nt_E = def->N * ShapeFactor(e, Ev - Etv);
}

void mr_input_energie(CalculationVariables* cv, MetaStableDefectParameters* transition, MetaRecData* rec, int layer) {
    const CalculationParameters& calc = *cv->calcParas;
    transition->layernumber = layer;
    rec->layernumber = layer;
    rec->inuse = transition->allowmeta;
    rec->eactmode = {transition->electronprocess, transition->holeprocess};
    rec->DonorDefect = transition->DonorDefect;
    rec->AcceptorDefect = transition->AcceptorDefect;
    rec->chargetype = transition->donorchargestate;
    rec->phononfrequency = transition->phononfrequency;

    const LayerNodes nodes = NodesOfLayer(cv->mesh, layer);
    const int first = nodes.first;
    const int end = nodes.first + nodes.count;
    const std::array<double, 4> sigma = {transition->sigma_acc_n, transition->sigma_acc_p, transition->sigma_don_n,
                                         transition->sigma_don_p};
    for (std::size_t c = 0; c < sigma.size(); ++c) {
        // The order of sigma alternates electrons and holes, so the parity of c selects the
        // thermal velocity; a new entry must keep that alternation.
        const double* vth = c % 2 == 0 ? calc.vthn_x.data() : calc.vthp_x.data();
        if (end > first) ScaledInto(rec->capture[c].data() + first, vth + first, sigma[c], end - first);
    }
    // The activation energies depend on the node's band gap alone: derived once for each run of
    // nodes with the same gap (the same bits), and that run filled with them.
    for (int n = first; n < end;) {
        const auto bits = std::bit_cast<std::uint64_t>(calc.Eg_x[n]);
        // Starting one past n gives every run at least one node, so the loop advances even where
        // the gap changes at each node or is NaN.
        int runEnd = n + 1;
        while (runEnd < end && std::bit_cast<std::uint64_t>(calc.Eg_x[runEnd]) == bits) ++runEnd;
        // The derivation overwrites the flagged energies, so it works on a copy and the
        // calculation set does not end up with the values of one node's gap.
        MetaStableDefectParameters copy = *transition;
        const double Eg = calc.Eg_x[n];
        DeriveActivationEnergies(&copy, Eg);
        const std::array<double, 5> eact = {copy.Eact_EE, copy.Eact_HC, copy.Eact_EC, copy.Eact_HE,
                                            TransitionLevelAboveEV(copy, Eg)};
        for (std::size_t k = 0; k < eact.size(); ++k) FillWith(rec->Eact_x[k].data() + n, eact[k], runEnd - n);
        n = runEnd;
    }
    const auto count = static_cast<std::size_t>(nodes.count);
    // The two fractions start with the sum 1: an initial acceptor share of 0.3 leaves 0.7 for the
    // donor.
    rec->acceptorFraction.assign(count, transition->initialacceptorconfiguration);
    rec->donorFraction.assign(count, 1.0 - transition->initialacceptorconfiguration);
    Full_MetaNt_x_Dependence(*cv, *transition, *rec);
}

double TransitionLevelAboveEV(const MetaStableDefectParameters& transition, double Eg) {
    // With Eg = 1.2 and Eact_TR = 0.2, the level is 0.2 for reference 0, 1.0 for reference 2 and
    // 0.8 otherwise.
    if (transition.referencelevel == 0) return transition.Eact_TR;
    if (transition.referencelevel == 2) return Eg - transition.Eact_TR;
    return Eg / 2.0 + transition.Eact_TR;
}

void RecalculateActivationEnergy(MetaStableDefectParameters* transition, int process, int which, int fromElectrons,
                                 double Eg) {
    MetaStableDefectParameters& m = *transition;
    // T comes from the stored transition level, so cases 1 to 4 need that level to be up to date,
    // while case 0 replaces it without using T.
    const double T = TransitionLevelAboveEV(m, Eg);
    const bool pairOfLikeCarriers = process == 0;
    switch (which) {
        // All five cases rearrange the same relations. For electrons, EC - EE is 2 * (T - Eg) with
        // like carriers and 2 * T - Eg with a mixed pair; for holes, HE - HC is 2 * T and 2 * T -
        // Eg.
        case 0: {
            double level = 0.0;
            if (fromElectrons == 1)
                level = pairOfLikeCarriers ? Eg + (m.Eact_EC - m.Eact_EE) / 2.0 : (m.Eact_EC - m.Eact_EE + Eg) / 2.0;
            else
                level = pairOfLikeCarriers ? (m.Eact_HE - m.Eact_HC) / 2.0 : (m.Eact_HE - m.Eact_HC + Eg) / 2.0;
            // Converts back to the stored reference, the inverse of TransitionLevelAboveEV: a
            // level of 0.8 with Eg = 1.2 is stored as 0.8, 0.4 or 0.2.
            if (m.referencelevel == 0)
                m.Eact_TR = level;
            else if (m.referencelevel == 2)
                m.Eact_TR = Eg - level;
            else
                m.Eact_TR = level - Eg / 2.0;
            break;
        }
        // With Eg = 1.2, T = 0.8 and EE = 1.0, EC becomes 0.2 for like carriers and 1.4 for a
        // mixed pair.
        case 1: m.Eact_EC = pairOfLikeCarriers ? m.Eact_EE + 2.0 * (T - Eg) : m.Eact_EE - Eg + 2.0 * T; break;
        case 2: m.Eact_EE = pairOfLikeCarriers ? m.Eact_EC - 2.0 * (T - Eg) : m.Eact_EC + Eg - 2.0 * T; break;
        case 3: m.Eact_HC = pairOfLikeCarriers ? m.Eact_HE - 2.0 * T : m.Eact_HE + Eg - 2.0 * T; break;
        case 4: m.Eact_HE = pairOfLikeCarriers ? m.Eact_HC + 2.0 * T : m.Eact_HC - Eg + 2.0 * T; break;
        default: break;
    }
}

void DeriveActivationEnergies(MetaStableDefectParameters* transition, double Eg) {
    const auto& derived = transition->Eactderived;
    const int electrons = transition->electronprocess;
    const int holes = transition->holeprocess;
    if (derived[EACT_FLAG_TR] != 0) {
        // The level must come from a pair whose two energies are both given. A flagged electron
        // energy rules out the electron pair, as it is itself derived from the level afterwards.
        if (derived[EACT_FLAG_EC] != 0 || derived[EACT_FLAG_EE] != 0)
            RecalculateActivationEnergy(transition, holes, 0, 0, Eg);
        else
            RecalculateActivationEnergy(transition, electrons, 0, 1, Eg);
    }
    // Each energy is derived from its partner in the same pair, under that pair's own process. The
    // codes of interpretEactgiven never flag both partners, so the partner is a given value.
    if (derived[EACT_FLAG_EC] != 0) RecalculateActivationEnergy(transition, electrons, 1, 1, Eg);
    if (derived[EACT_FLAG_EE] != 0) RecalculateActivationEnergy(transition, electrons, 2, 1, Eg);
    if (derived[EACT_FLAG_HC] != 0) RecalculateActivationEnergy(transition, holes, 3, 0, Eg);
    if (derived[EACT_FLAG_HE] != 0) RecalculateActivationEnergy(transition, holes, 4, 0, Eg);
}

void interpretEactgiven(int* code, std::array<std::int8_t, 5>& flags, int direction) {
    // The two derived energies of each code, in flag order.
    static constexpr std::array<std::array<int, 2>, 8> kDerived = {{{EACT_FLAG_EE, EACT_FLAG_HE},
                                                                    {EACT_FLAG_EE, EACT_FLAG_HC},
                                                                    {EACT_FLAG_EC, EACT_FLAG_HE},
                                                                    {EACT_FLAG_EC, EACT_FLAG_HC},
                                                                    {EACT_FLAG_TR, EACT_FLAG_HE},
                                                                    {EACT_FLAG_TR, EACT_FLAG_HC},
                                                                    {EACT_FLAG_TR, EACT_FLAG_EE},
                                                                    {EACT_FLAG_TR, EACT_FLAG_EC}}};
    // Clearing the flags first leaves exactly two set: code 6 flags the transition level and EE.
    if (direction == 1) {
        const int c = *code >= 0 && *code <= 7 ? *code : 0;
        flags.fill(0);
        for (const int f : kDerived[static_cast<std::size_t>(c)]) flags[static_cast<std::size_t>(f)] = 1;
        return;
    }
    auto set = [&flags](int f) { return flags[static_cast<std::size_t>(f)] != 0; };
    // The tests run from the transition level down, so each pair in the table returns its own
    // code, such as 5 for the transition level with HC. Other combinations fall to the nearest
    // branch: no flags give 0, and EC alone gives 2.
    if (set(EACT_FLAG_TR))
        *code = set(EACT_FLAG_EC) ? 7 : set(EACT_FLAG_EE) ? 6 : set(EACT_FLAG_HC) ? 5 : 4;
    else if (set(EACT_FLAG_EC))
        *code = set(EACT_FLAG_HC) ? 3 : 2;
    else
        *code = set(EACT_FLAG_HC) ? 1 : 0;
}
