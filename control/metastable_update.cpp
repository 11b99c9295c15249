/*
 * Moves the configuration fractions of metastable defects towards balance with the solved state
 * and measures how far one iteration moved them. The routines that read linked levels reach them
 * through ForEachLinked, so a transition that fails the checks of FindLinked is skipped there.
 * MetastableWork carries state between calls: Get_Old_leveloccupations fills the old occupations,
 * Update_Meta_Ratios the previous fractions, and Bereken_MetaUpdate_afwijking compares both with
 * the present values, so it has to run last. Fractions, occupations and density tables are indexed
 * by node within the layer, whereas NtTotal, Ntx and the saved lists take the global node.
 */
#include "control/metastable_update.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/mesh.h"
#include "model/metastable.h"
#include "model/recombination_data.h"

// Filled by position, so the order here has to follow the order of the members of
// MetastableRoutines.
const MetastableRoutines kMetastableUpdateRoutines{SwitchDefectsToMetaDependence, Get_Old_leveloccupations,
                                                   Update_Meta_Ratios, Bereken_MetaUpdate_afwijking};

namespace {

// One transition in use, with its two linked levels found by kind.
struct LinkedTransition {
    // Usable only after FindLinked returned true; on false the fields may be partly filled. `rec`
    // points into cv.mrdata, which keeps ownership.
    int layer = 0;
    MetaRecData* rec = nullptr;
    int donor = -1, acceptor = -1;            // defect indices
    int donorLevel = -1, acceptorLevel = -1;  // level indices
    LayerNodes nodes;
};

// The transition of slot `t` of layer `l` when it is in use and both linked levels exist with their
// occupations; false otherwise.
bool FindLinked(CalculationVariables& cv, int l, int t, LinkedTransition& out) {
    const CalculationParameters& calc = *cv.calcParas;
    const auto L = static_cast<std::size_t>(l);
    MetaRecData* rec = cv.mrdata[L][static_cast<std::size_t>(t)].get();
    if (calc.metadefect[L][static_cast<std::size_t>(t)].allowmeta == 0 || rec == nullptr) return false;
    // Both defect indices must lie below the number of defects the layer really has, since they
    // index calc.srh and cv.rdata further on.
    const int defects = std::clamp(calc.srhteller[L], 0, MAX_NUM_DEFECTS);
    if (rec->DonorDefect < 0 || rec->DonorDefect >= defects || rec->AcceptorDefect < 0 ||
        rec->AcceptorDefect >= defects)
        return false;
    out.layer = l;
    out.rec = rec;
    out.donor = rec->DonorDefect;
    out.acceptor = rec->AcceptorDefect;
    // The donor form is looked up by the charge type itself and the acceptor form by one two
    // lower, so chargetype 1 searches with 1 and -1. This agrees with the rates in
    // Update_Meta_Ratios, where each conversion is a product of two carrier processes.
    out.donorLevel = FindDefectLevelOfKind(calc.srh[L][static_cast<std::size_t>(out.donor)],
                                           GetDefectLevelFromChargeType(rec->chargetype, 1));
    out.acceptorLevel = FindDefectLevelOfKind(calc.srh[L][static_cast<std::size_t>(out.acceptor)],
                                              GetDefectLevelFromChargeType(rec->chargetype - 2, 0));
    if (out.donorLevel < 0 || out.acceptorLevel < 0) return false;
    out.nodes = NodesOfLayer(cv.mesh, l);
    // The lists must cover every node of the layer, because the callers index them by local node
    // without checking again.
    const auto count = static_cast<std::size_t>(out.nodes.count);
    const std::vector<RecData>& d =
        cv.rdata[L][static_cast<std::size_t>(out.donor)][static_cast<std::size_t>(out.donorLevel)];
    const std::vector<RecData>& a =
        cv.rdata[L][static_cast<std::size_t>(out.acceptor)][static_cast<std::size_t>(out.acceptorLevel)];
    if (d.empty() || a.empty()) return false;
    return d[0].f_t.size() >= count && d[0].een_min_f_t.size() >= count && a[0].f_t.size() >= count &&
           a[0].een_min_f_t.size() >= count && rec->acceptorFraction.size() >= count &&
           rec->donorFraction.size() >= count;
}

// Takes the first record of a level without testing for one; FindLinked has already refused linked
// levels whose record list is empty.
const RecData& LevelRecord(const CalculationVariables& cv, int l, int defect, int level) {
    return cv.rdata[static_cast<std::size_t>(l)][static_cast<std::size_t>(defect)][static_cast<std::size_t>(level)][0];
}

// Calls `f` once for each layer where slot `t` is linked. A `return` inside the callback ends the
// work on that layer only, and the loop goes on with the next.
template <typename F>
void ForEachLinked(CalculationVariables& cv, int t, F&& f) {
    const int layers = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        // Made anew for each layer, so nothing of a refused layer leaks into the next one.
        LinkedTransition link;
        if (FindLinked(cv, l, t, link)) f(link);
    }
}

// The density table of a level on the nodes of its layer: made afresh from the positions of the
// nodes (um) and `values`.
void MakeTable(Profile& p, const MeshData& mesh, const LayerNodes& nodes, const std::vector<double>& values) {
    const auto n = static_cast<std::size_t>(nodes.count);
    p.law = LAW_TABLE;
    p.dependence = DEPENDENCE_POSITION;
    p.nf = nodes.count;
    p.xlist.resize(n);
    p.ylist = values;
    // Brings the densities to the node count whatever length `values` had: missing entries become
    // 0, surplus ones are cut.
    p.ylist.resize(n, 0.0);
    // The positions are copied unchanged from the mesh, which is what allows TableOnNodes to
    // compare them for exact equality.
    for (std::size_t i = 0; i < n; ++i) p.xlist[i] = mesh.x_um[static_cast<std::size_t>(nodes.first) + i];
}

// Whether a level's table still lies on the layer's nodes.
bool TableOnNodes(const Profile& p, const MeshData& mesh, const LayerNodes& nodes) {
    const auto n = static_cast<std::size_t>(nodes.count);
    if (p.law != LAW_TABLE || p.nf != nodes.count || p.xlist.size() != n || p.ylist.size() != n) return false;
    // A single moved node is enough to refuse the table: ylist is written by node index, so a
    // density would otherwise end up at the wrong position.
    for (std::size_t i = 0; i < n; ++i)
        if (p.xlist[i] != mesh.x_um[static_cast<std::size_t>(nodes.first) + i]) return false;
    return true;
}

// A table laid anew on the current nodes, its densities interpolated linearly from the old table
// (held constant beyond its ends).
void RebuildTable(Profile& p, const MeshData& mesh, const LayerNodes& nodes) {
    const std::vector<double> xs = p.xlist;
    const std::vector<double> ys = p.ylist;
    // Only points present in both lists and counted by nf are used. With none, the loop below does
    // not run and the new table is all zeros.
    const std::size_t nf = std::min({xs.size(), ys.size(), static_cast<std::size_t>(std::max(p.nf, 0))});
    std::vector<double> values(static_cast<std::size_t>(nodes.count), 0.0);
    for (std::size_t i = 0; i < values.size() && nf > 0; ++i) {
        const double x = mesh.x_um[static_cast<std::size_t>(nodes.first) + i];
        if (x <= xs[0]) {
            values[i] = ys[0];
        } else if (x >= xs[nf - 1]) {
            values[i] = ys[nf - 1];
        } else {
            // Finds the first old position beyond x, which requires ascending positions. The end
            // cases above guarantee 1 <= k <= nf - 1 and xs[k - 1] <= x < xs[k], so the divisor is
            // never 0. With positions 0 and 2, densities 10 and 20 and x = 0.5, k is 1, w is 0.25
            // and the value 12.5.
            const std::size_t k = static_cast<std::size_t>(
                std::upper_bound(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(nf), x) - xs.begin());
            const double w = (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
            values[i] = ys[k - 1] + w * (ys[k] - ys[k - 1]);
        }
    }
    MakeTable(p, mesh, nodes, values);
}

// |new - old| / |old|, with 0 for no change from 0.
double RelativeChange(double now, double before) {
    // Tested before the division so that 0 to 0 counts as no change. A step from 0.5 to 0.6 gives
    // 0.2; a NaN passes this test and is dealt with by the caller.
    if (now == before) return 0.0;
    if (before == 0.0) return std::numeric_limits<double>::infinity();
    return std::fabs((now - before) / before);
}

// The damped step of fraction f towards its target: f^(1 - s) target^s; from 0 the target itself.
double DampedStep(double f, double target, double s) {
    // A multiplicative step could never leave 0 and would divide by it, hence the jump. Otherwise
    // s = 1 reaches the target and s = 0 stays put; f = 0.01 with target 0.04 and s = 0.5 gives
    // 0.02.
    if (f == 0.0) return target;
    return f * std::pow(target / f, s);
}

}  // namespace

void SwitchDefectsToMetaDependence(CalculationVariables& cv) {
    CalculationParameters& calc = *cv.calcParas;
    const int layers = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
        for (int l = 0; l < layers; ++l) {
            const auto L = static_cast<std::size_t>(l);
            const MetaStableDefectParameters& m = calc.metadefect[L][static_cast<std::size_t>(t)];
            const MetaRecData* rec = cv.mrdata[L][static_cast<std::size_t>(t)].get();
            // Looser than FindLinked on purpose of the code path: tables are laid even where the
            // linked levels have no occupations yet.
            if (m.allowmeta == 0 || rec == nullptr) continue;
            const LayerNodes nodes = NodesOfLayer(cv.mesh, l);
            std::vector<double> half(static_cast<std::size_t>(nodes.count));
            // An equal split between the two configurations: a total of 1e15 gives 5e14 to each
            // defect. `half` counts from the layer's first node, NtTotal from the start of the
            // mesh.
            for (std::size_t i = 0; i < half.size(); ++i)
                half[i] = 0.5 * rec->NtTotal[static_cast<std::size_t>(nodes.first) + i];
            // When transitions share a defect in the same layer, the highest slot in use
            // determines its tables, as each call of MakeTable replaces the former one.
            for (const int d : {m.DonorDefect, m.AcceptorDefect}) {
                // An index out of range skips that defect alone; its partner still gets its
                // tables.
                if (d < 0 || d >= MAX_NUM_DEFECTS) continue;
                for (Profile* p :
                     {&calc.srh[L][static_cast<std::size_t>(d)][0].Nt, &calc.srh[L][static_cast<std::size_t>(d)][1].Nt,
                      &calc.srh[L][static_cast<std::size_t>(d)][2].Nt, &calc.srh[L][static_cast<std::size_t>(d)][3].Nt})
                    MakeTable(*p, cv.mesh, nodes, half);
            }
        }
    }
}

void Get_Old_leveloccupations(CalculationVariables& cv, MetastableWork& work) {
    const auto N = static_cast<std::size_t>(std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS));
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
        auto& saved = work.oldOccupations[static_cast<std::size_t>(t)];
        // Clearing first leaves 0 at layer ends and in layers without a linked transition, and
        // gives the lists the length N that Bereken_MetaUpdate_afwijking checks for.
        for (std::vector<double>& list : saved) list.assign(N, 0.0);
        ForEachLinked(cv, t, [&](const LinkedTransition& k) {
            const RecData& d = LevelRecord(cv, k.layer, k.donor, k.donorLevel);
            const RecData& a = LevelRecord(cv, k.layer, k.acceptor, k.acceptorLevel);
            // Both end nodes of the layer are left out. With first node 40 and 21 nodes, m runs
            // from 41 to 59 and the local index i from 1 to 19.
            for (int m = k.nodes.first + 1; m < k.nodes.first + k.nodes.count - 1; ++m) {
                const auto i = static_cast<std::size_t>(m - k.nodes.first);
                const auto M = static_cast<std::size_t>(m);
                saved[0][M] = d.f_t[i];
                saved[1][M] = d.een_min_f_t[i];
                saved[2][M] = a.f_t[i];
                saved[3][M] = a.een_min_f_t[i];
            }
        });
    }
}

void Update_Meta_Ratios(CalculationVariables& cv, MetastableWork& work, int useclamping) {
    CalculationParameters& calc = *cv.calcParas;
    const auto N = static_cast<std::size_t>(std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS));
    const double kT = calc.kT;
    const double s = calc.convParas.clamp_meta;
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
        auto& saved = work.previousFractions[static_cast<std::size_t>(t)];
        for (std::vector<double>& list : saved) list.assign(N, 0.0);
        ForEachLinked(cv, t, [&](const LinkedTransition& k) {
            const auto L = static_cast<std::size_t>(k.layer);
            MetaRecData& r = *k.rec;
            const RecData& donorLevel = LevelRecord(cv, k.layer, k.donor, k.donorLevel);
            const RecData& acceptorLevel = LevelRecord(cv, k.layer, k.acceptor, k.acceptorLevel);
            // Each flag governs a conversion in both directions: the first TEC and TEE, the second
            // THE and THC. Forward and reverse thus use the same kind of rate product.
            const int electronPairMixed = r.eactmode[0], holePairMixed = r.eactmode[1];
            // Every level of both defects gets its density; its table must lie on the current nodes.
            struct Target {
                int defect;
                int levels;
                const std::vector<double>* fraction;
            };
            const Target targets[2] = {
                {k.donor,
                 std::clamp(calc.srh[L][static_cast<std::size_t>(k.donor)][0].numberoflevels, 1, MAX_NUM_LEVELS),
                 &r.donorFraction},
                {k.acceptor,
                 std::clamp(calc.srh[L][static_cast<std::size_t>(k.acceptor)][0].numberoflevels, 1, MAX_NUM_LEVELS),
                 &r.acceptorFraction}};
            // Has to precede the node loop, which writes ylist by local index and relies on one
            // entry per node.
            for (const Target& g : targets)
                for (int q = 0; q < g.levels; ++q) {
                    Profile& p = calc.srh[L][static_cast<std::size_t>(g.defect)][static_cast<std::size_t>(q)].Nt;
                    if (!TableOnNodes(p, cv.mesh, k.nodes)) RebuildTable(p, cv.mesh, k.nodes);
                }
            const int first = k.nodes.first, last = k.nodes.first + k.nodes.count - 1;
            for (int m = first + 1; m < last; ++m) {
                const auto i = static_cast<std::size_t>(m - first);
                const auto M = static_cast<std::size_t>(m);
                double& A = r.acceptorFraction[i];
                double& D = r.donorFraction[i];
                // A and D are references into the record, so the old values must be saved before
                // the update below overwrites them.
                saved[0][M] = A;
                saved[1][M] = D;
                const double n = calc.n0_x[M] * cv.exp_psi[M] * (cv.u[M] + cv.an);
                const double p = calc.p0_x[M] * cv.exp_min_psi[M] * (cv.v[M] + cv.ap);
                const double a = r.capture[0][M] * calc.NC_x[M];  // electron emission by the acceptor form
                const double b = r.capture[1][M] * p;             // hole capture by it
                const double c = r.capture[2][M] * n;             // electron capture by the donor form
                const double d = r.capture[3][M] * calc.NV_x[M];  // hole emission from it
                // A conversion weighs as the Boltzmann factor of its barrier times the product of
                // two carrier rates. With c = 2 and d = 3 and no barrier, TEC is 4 and THE 9,
                // while the mixed form gives 6 for either.
                const double TEC = std::exp(-r.Eact_x[2][M] / kT) * (electronPairMixed != 0 ? c * d : c * c);
                const double THE = std::exp(-r.Eact_x[3][M] / kT) * (holePairMixed != 0 ? c * d : d * d);
                const double TEE = std::exp(-r.Eact_x[0][M] / kT) * (electronPairMixed != 0 ? a * b : a * a);
                const double THC = std::exp(-r.Eact_x[1][M] / kT) * (holePairMixed != 0 ? a * b : b * b);
                // Conversion to the acceptor form starts from donor levels without an electron,
                // and the reverse from occupied acceptor levels, so each weight is scaled by that
                // occupation.
                const double toAcceptor = donorLevel.een_min_f_t[i] * (TEC + THE);
                const double toDonor = acceptorLevel.f_t[i] * (TEE + THC);
                const double sum = toAcceptor + toDonor;
                // Also fails for NaN and for overflow to infinity, so no such value can reach the
                // fractions.
                if (sum > 0.0 && std::isfinite(sum)) {
                    // The targets add up to 1: weights of 3 and 1 give 0.75 and 0.25.
                    const double targetA = toAcceptor / sum;
                    const double targetD = toDonor / sum;
                    if (useclamping == 1) {
                        // The smaller fraction takes the logarithmic step and the larger becomes
                        // its complement, which keeps the sum at 1 without losing a tiny fraction
                        // to rounding. From A = 0.01 and D = 0.99 with targetA = 0.04 and s = 0.5
                        // follow A = 0.02 and D = 0.98. Equal fractions step D.
                        if (D > A) {
                            A = DampedStep(A, targetA, s);
                            D = 1.0 - A;
                        } else {
                            D = DampedStep(D, targetD, s);
                            A = 1.0 - D;
                        }
                    } else {
                        A = targetA;
                        D = targetD;
                    }
                }
                // Outside the test on `sum`, so a node that kept its fractions still gets its
                // densities written, as the tables may have been interpolated from another mesh.
                for (const Target& g : targets) {
                    const double density = (*g.fraction)[i] * r.NtTotal[M];
                    for (int q = 0; q < g.levels; ++q) {
                        const auto Q = static_cast<std::size_t>(q);
                        // The table and the solver's record must carry the same density; the table
                        // takes the local index i, Ntx the global M.
                        calc.srh[L][static_cast<std::size_t>(g.defect)][Q].Nt.ylist[i] = density;
                        std::vector<RecData>& recs = cv.rdata[L][static_cast<std::size_t>(g.defect)][Q];
                        if (!recs.empty()) recs[0].Ntx[M] = density;
                    }
                }
            }
            if (last - first < 2) return;  // no interior node
            const auto F = static_cast<std::size_t>(first), E = static_cast<std::size_t>(last);
            const auto n = static_cast<std::size_t>(last - first);
            for (const Target& g : targets)
                for (int q = 0; q < g.levels; ++q) {
                    const auto Q = static_cast<std::size_t>(q);
                    std::vector<double>& table = calc.srh[L][static_cast<std::size_t>(g.defect)][Q].Nt.ylist;
                    // The node loop skips the two end nodes, so they take the density of their
                    // interior neighbour. For 21 nodes n is 20: entry 0 copies entry 1, and entry
                    // 20 copies entry 19.
                    table[0] = table[1];
                    table[n] = table[n - 1];
                    std::vector<RecData>& recs = cv.rdata[L][static_cast<std::size_t>(g.defect)][Q];
                    if (recs.empty()) continue;
                    recs[0].Ntx[F] = recs[0].Ntx[F + 1];
                    recs[0].Ntx[E] = recs[0].Ntx[E - 1];
                }
        });
    }
}

double Bereken_MetaUpdate_afwijking(CalculationVariables& cv, const MeshData& meshbefore, const MetastableWork& work) {
    const double tolerance = cv.calcParas->convParas.termination_Meta_full;
    // Exceeds the tolerance however large that is set, so a changed mesh cannot pass for
    // convergence: a tolerance of 0.001 gives 1000, one of 2000 gives 2200.
    const double changedMesh = std::max(1000.0, 1.1 * tolerance);
    const MeshData& mesh = cv.mesh;
    if (meshbefore.N != mesh.N) return changedMesh;
    const int layers = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        const auto L = static_cast<std::size_t>(l);
        if (meshbefore.firstPoint[L] != mesh.firstPoint[L] || meshbefore.lastPoint[L] != mesh.lastPoint[L])
            return changedMesh;
        // Positions are compared exactly because the saved lists are matched by node index alone,
        // which has no meaning once nodes have moved.
        for (int m = std::max(mesh.firstPoint[L], 0); m < std::min(mesh.lastPoint[L], MAX_NUM_MESHPOINTS); ++m)
            if (meshbefore.x[static_cast<std::size_t>(m)] != mesh.x[static_cast<std::size_t>(m)]) return changedMesh;
    }
    const auto N = static_cast<std::size_t>(std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS));
    double deviation = 0.0;
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
        const auto T = static_cast<std::size_t>(t);
        const auto& occupations = work.oldOccupations[T];
        const auto& fractions = work.previousFractions[T];
        ForEachLinked(cv, t, [&](const LinkedTransition& k) {
            // Lists that were not filled for this mesh size count as a changed mesh, which also
            // keeps the indexing by M below within bounds.
            for (const auto* list :
                 {&occupations[0], &occupations[1], &occupations[2], &occupations[3], &fractions[0], &fractions[1]})
                if (list->size() != N) {
                    deviation = std::max(deviation, changedMesh);
                    return;
                }
            const RecData& d = LevelRecord(cv, k.layer, k.donor, k.donorLevel);
            const RecData& a = LevelRecord(cv, k.layer, k.acceptor, k.acceptorLevel);
            for (int m = k.nodes.first + 1; m < k.nodes.first + k.nodes.count - 1; ++m) {
                const auto i = static_cast<std::size_t>(m - k.nodes.first);
                const auto M = static_cast<std::size_t>(m);
                // std::max would silently drop a NaN given as its second argument, so a NaN change
                // is turned into infinity, which then stays the maximum.
                for (const double change :
                     {RelativeChange(k.rec->acceptorFraction[i], fractions[0][M]),
                      RelativeChange(k.rec->donorFraction[i], fractions[1][M]),
                      RelativeChange(d.f_t[i], occupations[0][M]), RelativeChange(d.een_min_f_t[i], occupations[1][M]),
                      RelativeChange(a.f_t[i], occupations[2][M]), RelativeChange(a.een_min_f_t[i], occupations[3][M])})
                    deviation =
                        std::isnan(change) ? std::numeric_limits<double>::infinity() : std::max(deviation, change);
            }
        });
    }
    // Remains 0 when no transition is linked or no linked layer has an interior node.
    return deviation;
}
