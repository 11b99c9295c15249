#include "solver/mesh_refinement.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "grading/laws.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/profile.h"
#include "model/workpoint.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "physics/bernoulli.h"
#include "physics/recombination_input.h"
#include "solver/matrix_kit.h"
#include "solver/mesh.h"
#include "solver/solver_counters.h"
#include "solver/trap_loop.h"
#include "ui/analysis.h"
#include "ui/format.h"

namespace {

constexpr double ELEMENTARY_CHARGE = 1.602e-19;
// Bounds of a stored configuration fraction before its logit is taken.
constexpr double FRACTION_MIN = 1e-100;
constexpr double FRACTION_MAX = 0.999999999999999;
// Nodes inserted into one interval per call, nodes removed in a row.
constexpr double MAX_INSERTED = 5.0;
constexpr int MAX_REMOVED_IN_ROW = 4;

// Ratio of two values: the larger magnitude over the smaller when they have the same sign, else
// the minimum ratio B.
double Ratio(double a, double b, double B) {
    if (!(a * b > 0.0)) return B;
    const double fa = std::fabs(a), fb = std::fabs(b);
    return fb >= fa ? fb / fa : fa / fb;
}

// Work of one refinement, sized for the largest mesh; made once for the run.
struct RefinementWork {
    MeshData oldMesh;
    MeshData newMesh;
    std::array<double, MAX_NUM_MESHPOINTS> ratio{};
    std::array<double, MAX_NUM_MESHPOINTS> old{};
    std::array<double, MAX_NUM_MESHPOINTS> newAcceptor{};
    std::array<double, MAX_NUM_MESHPOINTS> newDonor{};
    std::array<std::array<std::array<double, MAX_NUM_MESHPOINTS>, MAX_NUM_LEVELS>, 4> levelValues{};
    std::array<double, MAX_NUM_MESHPOINTS> tableX{};
    std::array<double, MAX_NUM_MESHPOINTS> tableY{};
    PsiVariables psiKept;                        // the old mesh's potential and its arrays
    BandTermsKept bandKept;                      // the old mesh's band terms
    std::array<int, MAX_NUM_MESHPOINTS> keptNode{};  // per new node, the old node at its position or -1
    // Per new node but its layer's last, the old node that starts the old interval holding it (as
    // ForEachNewNode finds it): found once per mesh change for every array carried over.
    std::array<int, MAX_NUM_MESHPOINTS> oldInterval{};
};

// The watch's record: whether a watch is on, whether its refinements are held to adding nodes, its
// refills so far, and the nodes of the meshes its last refinements left (a ring, newest at
// `next - 1`).
struct ChurnRecord {
    bool active = false;
    bool held = false;
    int refills = 0;
    int kept = 0;
    int next = 0;
    std::array<int, kChurnMeshes> N{};
    std::array<std::array<double, MAX_NUM_MESHPOINTS>, kChurnMeshes> x{};
};
long heldForChurn = 0;

ChurnRecord& Churn() {
    static const std::unique_ptr<ChurnRecord> record = std::make_unique<ChurnRecord>();
    return *record;
}

// Whether the new mesh holds a node that the old one lacks and one of the kept meshes had: the
// nodes of every mesh rise, so each test is one walk along both.
bool PutsBackARemovedNode(const ChurnRecord& c, const MeshData& oldMesh, const MeshData& newMesh) {
    const int N = std::clamp(newMesh.N, 0, MAX_NUM_MESHPOINTS);
    const int oldN = std::clamp(oldMesh.N, 0, MAX_NUM_MESHPOINTS);
    for (int m = 0; m < c.kept; ++m) {
        const double* kx = c.x[static_cast<std::size_t>(m)].data();
        const int kN = c.N[static_cast<std::size_t>(m)];
        int o = 0, q = 0;
        for (int j = 0; j < N; ++j) {
            const double x = newMesh.x[j];
            while (o < oldN && oldMesh.x[o] < x) ++o;
            if (o < oldN && oldMesh.x[o] == x) continue;
            while (q < kN && kx[q] < x) ++q;
            if (q < kN && kx[q] == x) return true;
        }
    }
    return false;
}

// Records a refinement of the watch from `oldMesh` to the state's new mesh.
void WatchRefinement(const MeshData& oldMesh, const MeshData& newMesh) {
    ChurnRecord& c = Churn();
    if (!c.active) return;
    if (!c.held && PutsBackARemovedNode(c, oldMesh, newMesh) && ++c.refills >= kChurnRefills) {
        c.held = true;
        ++heldForChurn;
    }
    const auto m = static_cast<std::size_t>(c.next);
    c.N[m] = std::clamp(oldMesh.N, 0, MAX_NUM_MESHPOINTS);
    std::copy_n(oldMesh.x.begin(), c.N[m], c.x[m].begin());
    c.next = (c.next + 1) % kChurnMeshes;
    c.kept = std::min(c.kept + 1, kChurnMeshes);
}

// Installs w.newMesh in the state and carries the state over from w.oldMesh (the state's mesh);
// with `bernoulliBehind` the Bernoulli values are left behind the potential (see RecalculateIntervals).
void CarryOntoNewMesh(CalculationVariables& cv, RefinementWork& w, int L, bool bernoulliBehind = false);

RefinementWork& Work() {
    static const std::unique_ptr<RefinementWork> work = std::make_unique<RefinementWork>();
    return *work;
}

// Copies the layer table and the nodes of `from` into `to`; entries beyond its nodes are left as
// they are (the refinement reads a mesh only over its nodes).
void KeepMeshNodes(const MeshData& from, MeshData& to) {
    const int N = std::clamp(from.N, 0, MAX_NUM_MESHPOINTS);
    to.N = from.N;
    to.numberOfLayers = from.numberOfLayers;
    to.pointsInLayer = from.pointsInLayer;
    to.firstPoint = from.firstPoint;
    to.lastPoint = from.lastPoint;
    std::copy_n(from.x.begin(), N, to.x.begin());
    std::copy_n(from.x_m.begin(), N, to.x_m.begin());
    std::copy_n(from.x_um.begin(), N, to.x_um.begin());
    std::copy_n(from.y.begin(), N, to.y.begin());
    std::copy_n(from.h.begin(), std::clamp(N - 1, 0, MAX_NUM_MESHPOINTS - 1), to.h.begin());
}

// Calls f(j, k) for every new node j of layer l but its last, with k the old node that starts the
// old interval holding it (oldX[k] <= newX[j] < oldX[k + 1]).
template <typename F>
void ForEachNewNode(const MeshData& newMesh, const MeshData& oldMesh, int l, F&& f) {
    int k = oldMesh.firstPoint[l];
    const int oldLast = oldMesh.lastPoint[l];
    for (int j = newMesh.firstPoint[l]; j < newMesh.lastPoint[l]; ++j) {
        while (k + 1 < oldLast && oldMesh.x[k + 1] <= newMesh.x[j]) ++k;
        f(j, k);
    }
}

// Calls f(j, k) as ForEachNewNode does, with the old intervals w.oldInterval holds for the new mesh.
template <typename F>
void ForEachMappedNode(const RefinementWork& w, int l, F&& f) {
    for (int j = w.newMesh.firstPoint[l]; j < w.newMesh.lastPoint[l]; ++j) f(j, w.oldInterval[j]);
}

// Linear interpolation in the old interval k at position x.
double Interpolate(const MeshData& oldMesh, const double* v, int k, double x) {
    return (v[k] * (oldMesh.x[k + 1] - x) + v[k + 1] * (x - oldMesh.x[k])) / oldMesh.h[k];
}

// The share of the doping above which the space charge of a node enters the refinement test.
constexpr double kSpaceChargeShare = 0.1;

// Net density of the ionised dopants and free carriers at node i, in the layer's density unit.
[[gnu::always_inline]] inline double SpaceCharge(const CalculationVariables& cv, int i) {
    const CalculationParameters& c = *cv.calcParas;
    return c.ND_x[i] - c.NA_x[i] + c.p0_x[i] * cv.exp_min_psi[i] * (cv.v[i] + cv.ap) -
           c.n0_x[i] * cv.exp_psi[i] * (cv.u[i] + cv.an);
}
double Doping(const CalculationVariables& cv, int i) {
    return std::max(cv.calcParas->ND_x[i], cv.calcParas->NA_x[i]);
}

// The generation at node k of the layer [f, l] for the refinement test. A node holds the mean of the
// generation over its box; at an end node of a layer that box is the half interval next to it, whose
// mean lies a quarter step inside: the value at the node is taken on the straight line through that
// mean and the inner neighbour's (for a profile that rises linearly from zero at a contact the mean
// ratio of the two would stay 4 however fine the mesh, the values' ratio is that of the positions).
double GenerationAtNode(const MeshData& m, const double* G, int f, int l, int k) {
    if (l - f < 2 || (k != f && k != l)) return G[k];
    const int inner = k == f ? f + 1 : l - 1;
    const double h0 = k == f ? m.h[f] : m.h[l - 1];
    const double h1 = k == f ? m.h[f + 1] : m.h[l - 2];
    if (!(2.0 * h0 + h1 > 0.0)) return G[k];
    return G[k] + (G[k] - G[inner]) * h0 / (2.0 * h0 + h1);
}

// Whether positions asked in rising order are nodes of a layer of `mesh`, as PointExists finds
// them: one walk along the layer's nodes instead of a search for each position.
class LayerNodeWalk {
public:
    LayerNodeWalk(const MeshData& mesh, int layer) : x_(mesh.x.data()) {
        if (layer < 0 || layer >= MAX_NUM_LAYERS) return;
        next_ = std::max(mesh.firstPoint[layer], 0);
        last_ = std::min(mesh.lastPoint[layer], MAX_NUM_MESHPOINTS - 1);
    }
    bool Holds(double position) {
        while (next_ <= last_ && x_[next_] < position) ++next_;
        return next_ <= last_ && x_[next_] == position;
    }

private:
    const double* x_;
    int next_ = 0;
    int last_ = -1;
};

// The refinement test: fills the layer table and positions of `m` (first and last node of every
// layer, x) from the state's solution on its mesh `o`. Returns 1 when a node is added or removed,
// 0 when not, -1 when the mesh would exceed its capacity.
int NewMeshPoints(const CalculationVariables& cv, const MeshData& o, RefinementWork& w) {
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const double A = s.max_ratio;
    const double B = s.min_ratio;
    const double generationLimit = 0.01 * s.generation_limit;
    const double recombinationLimit = 0.01 * s.recombination_limit;
    MeshData& m = w.newMesh;
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    const double lnA = std::log(A);
    const bool subdivide = A > 1.0;  // a maximum ratio of 1 or less subdivides nothing
    const bool coarseningHeld = RefinementCoarseningHeld();
    const auto* G = cv.gp != nullptr ? cv.gp->G.data() : nullptr;
    const auto& R = cv.dc_total.rec;
    auto& r = w.ratio;
    int changed = 0;
    int n = 0;
    for (int l = 0; l < L; ++l) {
        const int f = o.firstPoint[l];
        const int last = o.lastPoint[l];
        const double J = ELEMENTARY_CHARGE * schaal.diffusion * schaal.density[l] / schaal.length;
        r[f] = 1.0;
        // The space charge of a node and whether it is a noticeable part of the doping, formed once
        // for the two intervals beside the node.
        double rho0 = f < last ? SpaceCharge(cv, f) : 0.0;
        bool noticeable0 = f < last && std::fabs(rho0) > kSpaceChargeShare * Doping(cv, f);
        for (int i = f + 1; i <= last; ++i) {
            double q = Ratio(cv.exp_psi[i - 1], cv.exp_psi[i], B);
            q = std::max(q, Ratio(cv.u[i - 1] + cv.an, cv.u[i] + cv.an, B));
            q = std::max(q, Ratio(cv.v[i - 1] + cv.ap, cv.v[i] + cv.ap, B));
            if (G != nullptr && (J * G[i] > generationLimit || J * G[i - 1] > generationLimit)) {
                // A given G(x) is judged by its values at the nodes (the means over the boxes of nodes
                // next to a step or a ramp narrower than an interval keep their ratio however fine the
                // mesh), the light by its means, which an exponential keeps in the ratio of its values.
                const bool profile = cv.gp->fileProfileX.size() > 1;
                const double a = profile ? GivenGenerationAt(*cv.gp, o.x[i - 1] * schaal.length)
                                         : GenerationAtNode(o, G, f, last, i - 1);
                const double b = profile ? GivenGenerationAt(*cv.gp, o.x[i] * schaal.length)
                                         : GenerationAtNode(o, G, f, last, i);
                q = std::max(q, Ratio(a, b, B));
            }
            if (std::fabs(J * R[i]) > recombinationLimit || std::fabs(J * R[i - 1]) > recombinationLimit)
                q = std::max(q, Ratio(R[i - 1], R[i], B));
            // The space charge of the dopants and free carriers where it is a noticeable part of the
            // doping: it falls off over a few Debye lengths at the edge of a depletion layer, where
            // the potential is already nearly flat, and the capacitance is made there.
            const double rho1 = SpaceCharge(cv, i);
            const bool noticeable1 = std::fabs(rho1) > kSpaceChargeShare * Doping(cv, i);
            if (noticeable0 || noticeable1) q = std::max(q, Ratio(rho0, rho1, B));
            rho0 = rho1;
            noticeable0 = noticeable1;
            r[i] = q;
        }

        const int first = l == 0 ? 0 : n;
        if (first >= MAX_NUM_MESHPOINTS - 1) return -1;
        m.firstPoint[l] = first;
        m.x[first] = o.x[f];
        n = first + 1;
        int removed = 0;
        LayerNodeWalk initial(cv.initialMesh, l);  // asked at the old nodes, which rise
        for (int i = f + 1; i < last; ++i) {
            if (subdivide && r[i] >= A) {
                removed = 0;
                const double t = std::min(std::log(r[i]) / lnA - 0.5, MAX_INSERTED);
                const int inserted = static_cast<int>(ui::RoundRealToNearestInteger(t));
                const int parts = std::max(inserted, 0);
                if (parts > 0) changed = 1;
                if (n + parts >= MAX_NUM_MESHPOINTS) return -1;
                for (int k = 0; k <= parts; ++k) m.x[n++] = ((k + 1) * o.x[i] + (parts - k) * o.x[i - 1]) / (parts + 1);
            } else if (!coarseningHeld && r[i] * r[i + 1] <= B && removed < MAX_REMOVED_IN_ROW &&
                       !initial.Holds(o.x[i])) {
                changed = 1;
                ++removed;
                r[i + 1] = r[i] * r[i + 1];
            } else {
                m.x[n++] = o.x[i];
                removed = 0;
            }
            if (n >= MAX_NUM_MESHPOINTS) return -1;
        }
        m.lastPoint[l] = n;
        m.x[n] = o.x[last];
        ++n;
    }
    return changed;
}

// Installs the new mesh in the state: layer table, positions in all three units and steps.
void InstallMesh(CalculationVariables& cv, const MeshData& fresh) {
    MeshData& m = cv.mesh;
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    m.numberOfLayers = L;
    m.N = fresh.lastPoint[L - 1] + 1;
    for (int l = 0; l < L; ++l) {
        m.firstPoint[l] = fresh.firstPoint[l];
        m.lastPoint[l] = fresh.lastPoint[l];
        m.pointsInLayer[l] = fresh.lastPoint[l] - fresh.firstPoint[l] + 1;
    }
    m.x[0] = m.x_m[0] = m.x_um[0] = 0.0;
    for (int i = 1; i < m.N; ++i) {
        m.x[i] = fresh.x[i];
        m.h[i - 1] = m.x[i] - m.x[i - 1];
        m.x_m[i] = m.x[i] * schaal.length;
        m.x_um[i] = m.x[i] * schaal.length * 1e6;
    }
}

// Carries one node array of the state from the old mesh to the new one.
void CarryOver(CalculationVariables::PerNode& values, RefinementWork& w, int layers) {
    std::copy_n(values.begin(), w.oldMesh.N, w.old.begin());
    const MeshData& o = w.oldMesh;
    const MeshData& nm = w.newMesh;
    // InterpolateAndCopy, with the old intervals found once for the mesh change.
    for (int l = 0; l < std::clamp(layers, 0, MAX_NUM_LAYERS); ++l) {
        ForEachMappedNode(w, l, [&](int j, int k) { values[j] = Interpolate(o, w.old.data(), k, nm.x[j]); });
        values[nm.lastPoint[l]] = w.old[o.lastPoint[l]];
    }
}

// The two configuration fractions of a metastable transition, carried over through the
// logarithm of their ratio, and its record rebuilt on the new mesh.
void CarryMetastable(CalculationVariables& cv, RefinementWork& w, int l, int s) {
    MetaRecData* M = cv.mrdata[l][s].get();
    if (M == nullptr) return;
    const MeshData& o = w.oldMesh;
    const MeshData& nm = w.newMesh;
    const int oldFirst = o.firstPoint[l];
    const int newFirst = nm.firstPoint[l];
    const int oldCount = o.lastPoint[l] - oldFirst + 1;
    auto& A = M->acceptorFraction;
    auto& D = M->donorFraction;
    if (static_cast<int>(A.size()) < oldCount || static_cast<int>(D.size()) < oldCount) return;
    auto logit = [&](int ko) {
        const double q = D[ko] / A[ko];
        return q > 0.0 ? std::log(q) : -100.0;
    };
    // An old interval's fractions clamped, and the logarithms of its two nodes formed, when the first
    // new node in it comes; kept while the new nodes lie in it, the upper one taken as the lower one
    // of the next interval: a fraction once clamped stays as it is.
    int lastKo = -2;
    double Fk = 0.0, Fk1 = 0.0;
    ForEachMappedNode(w, l, [&](int j, int k) {
        const int ko = k - oldFirst;
        const int jn = j - newFirst;
        if (ko != lastKo) {
            for (double* f : {&A[ko], &D[ko], &A[ko + 1], &D[ko + 1]}) coerce(*f, FRACTION_MIN, FRACTION_MAX);
            Fk = ko == lastKo + 1 ? Fk1 : logit(ko);
            Fk1 = logit(ko + 1);
            lastKo = ko;
        }
        const double F = ((nm.x[j] - o.x[k]) * Fk1 + (o.x[k + 1] - nm.x[j]) * Fk) / o.h[k];
        const double e = std::exp(F);
        w.newAcceptor[jn] = 1.0 / (1.0 + e);
        w.newDonor[jn] = 1.0 / (1.0 + 1.0 / e);
        const bool outOfRange = !(w.newAcceptor[jn] <= 1.0);
        // 1 / (1 + e) rounds to 1 or 0 beyond a logit of about 37: keep the carried fractions inside
        // the bounds the old ones were clamped to.
        if (!outOfRange) {
            coerce(w.newAcceptor[jn], FRACTION_MIN, FRACTION_MAX);
            coerce(w.newDonor[jn], FRACTION_MIN, FRACTION_MAX);
        }
        if (outOfRange)
            VELDOErrorMessage(
                "Metastable occupation out of range on the new mesh",
                ui::Format("%s<layer %i, meshpoint %i\nft[i] = %f; 1-ft[i] = %f; ft[i+1] = %f; 1-ft[i+i]= "
                           "%f\nold_F[i] = %f; old_F[i+1] = %f; newF = %f\nnewMetaFt[hulpK] = %f[w20p16] %> "
                           "1.0\nnewMetaEenMinFt[hulpK] = %f[w20e2p10]",
                           l, k, A[ko], D[ko], A[ko + 1], D[ko + 1], Fk, Fk1, F, w.newAcceptor[jn], w.newDonor[jn]));
    });
    const int newCount = nm.lastPoint[l] - newFirst + 1;
    w.newAcceptor[newCount - 1] = A[oldCount - 1];
    w.newDonor[newCount - 1] = D[oldCount - 1];
    mr_input_energie(&cv, &cv.calcParas->metadefect[l][s], M, l);
    A.resize(newCount);
    D.resize(newCount);
    std::copy_n(w.newAcceptor.begin(), newCount, A.begin());
    std::copy_n(w.newDonor.begin(), newCount, D.begin());
}

// A per-layer-node array carried over by the interpolation rule into `out`.
void CarryLayerArray(const std::vector<double>& in, std::array<double, MAX_NUM_MESHPOINTS>& out,
                     const RefinementWork& w, int l) {
    const MeshData& o = w.oldMesh;
    const MeshData& nm = w.newMesh;
    const int oldFirst = o.firstPoint[l];
    const int newFirst = nm.firstPoint[l];
    const int oldCount = o.lastPoint[l] - oldFirst + 1;
    const int newCount = nm.lastPoint[l] - newFirst + 1;
    if (static_cast<int>(in.size()) < oldCount) {
        std::fill_n(out.begin(), newCount, 0.0);
        return;
    }
    ForEachMappedNode(w, l,
                      [&](int j, int k) { out[j - newFirst] = Interpolate(o, in.data() - oldFirst, k, nm.x[j]); });
    out[newCount - 1] = in[oldCount - 1];
}

// The density table (law 13) of a level rebuilt on the new nodes: the old table evaluated at the
// new node positions, so the density the table gives does not change.
void RebuildDensityTable(CalculationVariables& cv, RefinementWork& w, Profile& nt, int l) {
    const MeshData& m = cv.mesh;
    const int first = m.firstPoint[l];
    const int count = m.pointsInLayer[l];
    for (int k = 0; k < count; ++k) w.tableX[k] = m.x_um[first + k];
    Profile old = nt;
    interpolation(old, w.tableX.data(), w.tableY.data(), 0, count);
    nt.nf = count;
    nt.xlist.assign(w.tableX.begin(), w.tableX.begin() + count);
    nt.ylist.assign(w.tableY.begin(), w.tableY.begin() + count);
}

// The bulk defect levels of layer l: occupations and optical rates carried over, records
// rebuilt on the new mesh.
void CarryDefects(CalculationVariables& cv, RefinementWork& w, int l) {
    CalculationParameters& calc = *cv.calcParas;
    const int defects = std::clamp(calc.srhteller[l], 0, MAX_NUM_DEFECTS);
    const int newCount = w.newMesh.lastPoint[l] - w.newMesh.firstPoint[l] + 1;
    for (int d = 0; d < defects; ++d) {
        const DefectPoints p = PointsOfDefect(calc, l, d);
        std::array<bool, MAX_NUM_LEVELS> tableDone{};
        for (int e = 0; e < p.points; ++e)
            for (int v = 0; v < p.levels; ++v) {
                auto& records = cv.rdata[l][d][v];
                if (e >= static_cast<int>(records.size())) continue;
                RecData& R = records[e];
                BulkRecombinationParameters& level = calc.srh[l][d][v];
                CarryLayerArray(R.g_p_max, w.levelValues[0][v], w, l);
                CarryLayerArray(R.g_n_max, w.levelValues[1][v], w, l);
                CarryLayerArray(R.f_t, w.levelValues[2][v], w, l);
                CarryLayerArray(R.een_min_f_t, w.levelValues[3][v], w, l);
                r_input_energie(&cv, calc.energyaxis[l][d][v].E[e], &level, &R);
                if (level.Nt.law == LAW_TABLE && !tableDone[v]) {
                    RebuildDensityTable(cv, w, level.Nt, l);
                    tableDone[v] = true;
                }
                std::vector<double>* arrays[] = {&R.g_p_max, &R.g_n_max, &R.f_t, &R.een_min_f_t};
                for (int q = 0; q < 4; ++q) {
                    arrays[q]->resize(newCount);
                    std::copy_n(w.levelValues[q][v].begin(), newCount, arrays[q]->begin());
                }
            }
    }
}

thread_local GenerationParameters* summedRecord = nullptr;
thread_local SummedGenerationForm summedForm = nullptr;

// Absorption, fluxes and generation on the new mesh: the absorption rows of the compositions and a
// G(x) profile read for this calculation are taken again; the work of the nodes is done anew.
void RecomputeGeneration(CalculationVariables& cv) {
    if (cv.gp == nullptr) return;
    if (wp.generationspecified == 1) {
        GivenGenerationOnNewMesh(&cv, cv.gp);
        return;
    }
    GenerationParameters* records[] = {cv.gp, cv.gpBias != cv.gp ? cv.gpBias : nullptr, cv.gpProbe};
    GenerationParameters* summed = nullptr;
    for (GenerationParameters* g : records) {
        if (g == nullptr) continue;
        AbsorptionRowsOnNewMesh(&cv, g);
        if (g == summedRecord && summedForm != nullptr)
            summed = g;  // formed from the others, below
        else if (g == cv.gpProbe && summedRecord == cv.gp && summedForm != nullptr)
            continue;  // the sum forms the probe's light with its own
        else
            CalculateGenerationOfLight(&cv, g, 0);
    }
    if (summed != nullptr) summedForm(cv, *summed);
}

}  // namespace

int issueMeshWarning = 1;

void SetSummedGeneration(GenerationParameters* record, SummedGenerationForm form) {
    summedRecord = record;
    summedForm = record != nullptr ? form : nullptr;
}

int PointExists(const MeshData& mesh, int layer, double position) {
    if (layer < 0 || layer >= MAX_NUM_LAYERS) return 0;
    const int last = std::min(mesh.lastPoint[layer], MAX_NUM_MESHPOINTS - 1);
    const int first = std::max(mesh.firstPoint[layer], 0);
    if (first > last) return 0;
    // The nodes of a layer increase (a mesh whose steps are not all positive is not made), so the
    // first node not before the position is found by halving.
    const auto begin = mesh.x.begin();
    const auto j = std::lower_bound(begin + first, begin + last + 1, position);
    return j != begin + last + 1 && *j == position ? 1 : 0;
}

void InterpolateAndCopy(double* dest, const double* src, const MeshData& newMesh, const MeshData& oldMesh, int layers) {
    layers = std::clamp(layers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        ForEachNewNode(newMesh, oldMesh, l,
                       [&](int j, int k) { dest[j] = Interpolate(oldMesh, src, k, newMesh.x[j]); });
        dest[newMesh.lastPoint[l]] = src[oldMesh.lastPoint[l]];
    }
}

int RecalculateIntervals(CalculationVariables& cv, bool bernoulliBehind) {
    if (cv.calcParas == nullptr) return 0;
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    if (L == 0 || cv.mesh.N <= 0) return 0;
    RefinementWork& w = Work();
    // The test reads the state's mesh itself; its nodes are kept aside only for a new mesh.
    const int changed = NewMeshPoints(cv, cv.mesh, w);
    if (changed <= 0) return changed;
    // Values a bias estimate left behind are formed before the state is kept for the new mesh.
    FormBernoulliValuesBehind(cv);
    KeepMeshNodes(cv.mesh, w.oldMesh);
    CarryOntoNewMesh(cv, w, L, bernoulliBehind);
    WatchRefinement(w.oldMesh, cv.mesh);
    return 1;
}

RefinementChurnWatch::RefinementChurnWatch() {
    ChurnRecord& c = Churn();
    active_ = c.active;
    held_ = c.held;
    refills_ = c.refills;
    c.active = true;
    c.held = false;
    c.refills = 0;
    c.kept = c.next = 0;
}

RefinementChurnWatch::~RefinementChurnWatch() {
    ChurnRecord& c = Churn();
    c.active = active_;
    c.held = held_;
    c.refills = refills_;
    // The outer watch's meshes were not kept: its record starts again.
    c.kept = c.next = 0;
}

bool RefinementCoarseningHeld() {
    const ChurnRecord& c = Churn();
    return c.active && c.held;
}

long RefinementsHeldForChurn() { return heldForChurn; }

int ReturnToMesh(CalculationVariables& cv, const MeshData& earlier) {
    if (cv.calcParas == nullptr) return -1;
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    if (L == 0 || cv.mesh.N <= 0 || earlier.N < 2 || earlier.N > MAX_NUM_MESHPOINTS) return -1;
    for (int l = 0; l < L; ++l) {
        const int f = earlier.firstPoint[l], e = earlier.lastPoint[l];
        const int cf = cv.mesh.firstPoint[l], ce = cv.mesh.lastPoint[l];
        if (f < 0 || e <= f || e >= earlier.N || (l > 0 && f <= earlier.lastPoint[l - 1]) || cf < 0 || ce <= cf)
            return -1;
        // The same layer positions, intervals of positive length.
        if (earlier.x[f] != cv.mesh.x[cf] || earlier.x[e] != cv.mesh.x[ce]) return -1;
        for (int i = f; i < e; ++i)
            if (!(earlier.x[i + 1] > earlier.x[i])) return -1;
    }
    if (earlier.lastPoint[L - 1] + 1 != earlier.N) return -1;
    RefinementWork& w = Work();
    KeepMeshNodes(cv.mesh, w.oldMesh);
    w.newMesh = earlier;
    CarryOntoNewMesh(cv, w, L);
    return 1;
}

namespace {

// For every node of the new mesh the node of the old mesh at the same position in the same layer,
// -1 where there is none; and the old interval of every node but a layer's last.
void MapKeptNodes(RefinementWork& w, int L) {
    const MeshData& o = w.oldMesh;
    const MeshData& nm = w.newMesh;
    std::fill_n(w.keptNode.begin(), std::clamp(nm.N, 0, MAX_NUM_MESHPOINTS), -1);
    for (int l = 0; l < L; ++l) {
        ForEachNewNode(nm, o, l, [&](int j, int k) {
            w.oldInterval[j] = k;
            if (o.x[k] == nm.x[j]) w.keptNode[j] = k;
        });
        if (o.x[o.lastPoint[l]] == nm.x[nm.lastPoint[l]]) w.keptNode[nm.lastPoint[l]] = o.lastPoint[l];
    }
}

void CarryOntoNewMesh(CalculationVariables& cv, RefinementWork& w, int L, bool bernoulliBehind) {
    // The band terms, exponentials and Bernoulli values of kept nodes and intervals whose inputs
    // come out the same are taken over rather than formed again.
    KeepPsiVariables(cv, w.psiKept);
    KeepBandTerms(cv, w.bandKept);
    MapKeptNodes(w, L);
    InstallMesh(cv, w.newMesh);
    Full_x_Dependence(cv, w.bandKept, w.keptNode.data());
    CarryOver(cv.psi, w, L);
    if (bernoulliBehind)
        UpdatePsiExponentialsLeavingBernoulli(cv, w.psiKept, w.keptNode.data());
    else
        update_psivar(cv, w.psiKept, w.keptNode.data());
    CarryOver(cv.u, w, L);
    CarryOver(cv.v, w, L);
    // The quasi-Fermi levels follow the carried carrier variables.
    for (int i = 0; i < cv.mesh.N; ++i) {
        cv.EFn[i] = std::log(cv.u[i] + cv.an);
        cv.EFp[i] = -std::log(cv.v[i] + cv.ap);
    }
    for (int l = 0; l < L; ++l) {
        for (int s = 0; s < MAX_NUM_METATRANSITIONS; ++s) CarryMetastable(cv, w, l, s);
        CarryDefects(cv, w, l);
    }
    RecomputeGeneration(cv);
    ++solverCounters.meshChanges;
}

}  // namespace
