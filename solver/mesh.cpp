#include "solver/mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <string>

#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/workpoint.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "ui/format.h"

namespace {

constexpr double kMaxFirstStep_m = 1e-10;      // 0.1 nm
constexpr double kCoincidence_m = 1e-11;       // 0.01 nm: a G(x) position on top of a node
constexpr double kCrowding_m = 1e-9;           // 1 nm: a G(x) position close to a node
constexpr double kCrowdingFraction = 0.01;     // ... or 1 % of the cell, whichever is smaller
constexpr double kSmallestAbsorption = 1e-10;  // scaled absorption that bounds the first step
constexpr int kRectangularGenerationModel = 24;

constexpr double kAbsorptionWavelength = 300.0;  // nm

// The first step of a layer is never bounded below this fraction of the whole cell: finer steps
// resolve nothing and, beside their position, fall below the precision of a double.
constexpr double kSmallestStepFraction = 1e-10;

// The larger absorption coefficient (1/m) of the layer's pure materials at 300 nm. The state
// is still being created: its wavelength grid is that of the generation it was created with.
double LayerAbsorptionAt300nm(CalculationVariables& cv, int layer) {
    GenerationParameters* inUse = cv.gp;
    if (cv.gp == nullptr) cv.gp = cv.gpBias;
    const double alpha = ExtractAlpha(&cv, kAbsorptionWavelength, layer);
    cv.gp = inUse;
    return alpha;
}

// The positions (m) of the working point's prescribed G(x), from its model or its file; false
// when there are none (a file that cannot be used has been reported by its reader).
bool FetchGenerationPositions(std::vector<double>& xg) {
    std::vector<double> G;
    int count = 0;
    if (wp.generationfromfile == 0) {
        if (GetGenerationFromModel(wp, xg, G, count) < 0) return false;
    } else if (wp.generationfromfile == 1) {
        if (GetGenerationFromFile(wp, xg, G, count) < 0) return false;
    } else {
        return false;
    }
    if (count < 1) return false;
    xg.resize(std::min(static_cast<std::size_t>(count), xg.size()));
    return !xg.empty();
}

// The smaller of `bound` and `length`, where a length that is not a positive number bounds
// nothing (a layer without doping or band gap has no Debye or material length).
double BoundBy(double bound, double length) { return (length > 0.0 && length < bound) ? length : bound; }

// Positions of the nodes of one layer of thickness d with first and last step h0 and n nodes,
// graded so that the steps grow towards the middle. X[0] = 0, X[n-1] = d.
void GradedLayer(double d, double h0, int n, std::vector<double>& X) {
    X.assign(n, 0.0);
    const double c = std::exp(2.25 * std::pow(std::log(d / (h0 * (n - 1))), 0.23));
    const double m4 = std::pow(static_cast<double>(n - 2), 4);
    std::vector<double> s(n - 1);
    for (int j = 0; j <= n - 2; ++j) {
        const double a = static_cast<double>(j) * j;
        const double b = static_cast<double>(n - 2 - j) * (n - 2 - j);
        s[j] = h0 * std::exp(4.0 * c * a * b / m4);
        X[j + 1] = X[j] + s[j];
    }
    const double T = X[n - 1];
    const double ends = h0 * (n - 1);
    if (T > ends) {
        // Stretch the growth above h0 so that the steps sum to d; the end steps stay h0 exactly.
        const double f = (d - ends) / (T - ends);
        for (int j = 0; j <= n - 2; ++j) X[j + 1] = X[j] + h0 + (s[j] - h0) * f;
    } else {
        for (int j = 0; j <= n - 2; ++j) X[j] = X[j] * d / T;
    }
    X[n - 1] = d;
}

// Steps L1 to L11: the graded nodes of every layer. Returns the node count.
int BuildLayerMesh(CalculationVariables& cv, int layers) {
    MeshData& mesh = cv.mesh;
    const CalculationParameters& calc = *cv.calcParas;
    const double L = schaal.length;
    const double kT = calc.kT;
    const bool absorptionBound = wp.dark == 0 && wp.generationspecified == 0;
    std::vector<double> X;
    X.reserve(MAX_POINTS_PER_LAYER);
    double cell = 0.0;
    for (int l = 0; l < layers; ++l) cell += calc.d_scaled[l];

    for (int l = 0; l < layers; ++l) {
        const double d = calc.d_scaled[l];
        double h0 = kMaxFirstStep_m / L;
        h0 = BoundBy(h0, calc.LD_left[l] / std::sqrt(calc.EgProfile[l].left / kT));
        h0 = BoundBy(h0, calc.LD_right[l] / std::sqrt(calc.EgProfile[l].right / kT));
        if (absorptionBound) {
            // Resolve the absorption length at 300 nm. A negative coefficient (from an absorption file
            // with negative entries) bounds nothing.
            const double a = LayerAbsorptionAt300nm(cv, l) * L;
            if (a > kSmallestAbsorption) h0 = BoundBy(h0, 1.0 / a);
        }
        h0 = std::max(h0, kSmallestStepFraction * cell);

        int capacity = MAX_NUM_MESHPOINTS;
        if (l == 0) {
            mesh.firstPoint[0] = 0;
            mesh.x[0] = 0.0;
        } else {
            mesh.firstPoint[l] = mesh.lastPoint[l - 1] + 1;
            mesh.x[mesh.firstPoint[l]] = mesh.x[mesh.lastPoint[l - 1]];
            capacity = MAX_NUM_MESHPOINTS - mesh.lastPoint[l - 1];
        }

        const double q = d / h0;  // compared as a double: it may exceed every int
        int n = q >= MAX_POINTS_PER_LAYER ? MAX_POINTS_PER_LAYER
                                          : (q >= MIN_POINTS_PER_LAYER ? static_cast<int>(q) : MIN_POINTS_PER_LAYER);
        n = std::min(n, capacity / (layers - l));
        h0 = std::min(h0, 0.8 * d / n);

        GradedLayer(d, h0, n, X);
        mesh.pointsInLayer[l] = n;
        mesh.lastPoint[l] = mesh.firstPoint[l] + n - 1;
        const double start = mesh.x[mesh.firstPoint[l]];
        for (int j = 0; j < n; ++j) mesh.x[mesh.firstPoint[l] + j] = start + X[j];
    }
    return layers > 0 ? mesh.lastPoint[layers - 1] + 1 : 0;
}

// Why the nodes of the mesh cannot be used (a layer whose nodes coincide: too thin beside the
// whole cell to be told apart), or an empty text.
std::string MeshFault(const MeshData& mesh, const CalculationParameters& calc, int layers) {
    const double L = schaal.length;
    const int n = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    for (int l = 0; l < layers; ++l) {
        const int first = mesh.firstPoint[l];
        const int last = mesh.lastPoint[l];
        bool usable = first >= 0 && last > first && last < n;
        for (int k = first; usable && k < last; ++k) usable = mesh.h[k] > 0.0 && std::isfinite(mesh.h[k]);
        if (!usable)
            return ui::Format(
                "Layer %i is too thin beside the whole cell (%f[p3e2] m of %f[p3e2] m): its mesh nodes "
                "cannot be told apart. The cell cannot be calculated.",
                l + 1, L * calc.d_scaled[l], L);
    }
    return {};
}

bool IsGeneration(int kind) { return kind == GENERATION_POINT || kind == GENERATION_EDGE_POINT; }
bool IsLayer(int kind) { return kind == INTERIOR_POINT || kind == LAYER_EDGE_POINT; }

#ifndef NDEBUG
// The shape every discretisation relies on.
void AssertMeshInvariants(const MeshData& mesh, int layers) {
    assert(mesh.N >= 0 && mesh.N <= MAX_NUM_MESHPOINTS);
    if (mesh.N == 0) return;
    assert(mesh.x[0] == 0.0);
    assert(mesh.firstPoint[0] == 0);
    assert(mesh.lastPoint[layers - 1] == mesh.N - 1);
    for (int l = 0; l < layers; ++l) {
        assert(mesh.pointsInLayer[l] == mesh.lastPoint[l] - mesh.firstPoint[l] + 1);
        if (l + 1 < layers) {
            assert(mesh.firstPoint[l + 1] == mesh.lastPoint[l] + 1);
            assert(mesh.h[mesh.lastPoint[l]] == 0.0);
        }
        for (int k = mesh.firstPoint[l]; k < mesh.lastPoint[l]; ++k) assert(mesh.h[k] > 0.0);
    }
}
#endif

}  // namespace

void RemovePointFromMergedMesh(std::vector<double>& x_merged, std::vector<int>& origin, int index) {
    if (index < 0 || index >= static_cast<int>(x_merged.size()) || index >= static_cast<int>(origin.size())) return;
    x_merged.erase(x_merged.begin() + index);
    origin.erase(origin.begin() + index);
}

int MergeGenerationPositions(MeshData& mesh, int Ntot, const std::vector<double>& xg, bool rectangularModel,
                             std::string* unmerged) {
    if (unmerged != nullptr) unmerged->clear();
    const int ng = static_cast<int>(xg.size());
    if (Ntot < 1 || ng < 1 || ng + Ntot > MAX_NUM_MESHPOINTS) return Ntot;
    const double L = schaal.length;
    const int layers = std::clamp(mesh.numberOfLayers, 0, MAX_NUM_LAYERS);

    // M1: the layer nodes with their kinds, then the G(x) positions. A position at or before the
    // left contact would take the place of the first interior node and leave a zero step inside
    // the first layer: such positions are dropped, like those at or beyond the right contact.
    std::vector<double> x_merged;
    std::vector<int> origin;
    x_merged.reserve(Ntot + ng);
    origin.reserve(Ntot + ng);
    for (int k = 0; k < Ntot; ++k) {
        x_merged.push_back(mesh.x[k]);
        origin.push_back(INTERIOR_POINT);
    }
    for (int l = 0; l < layers; ++l) {
        origin[mesh.firstPoint[l]] = LAYER_EDGE_POINT;
        origin[mesh.lastPoint[l]] = LAYER_EDGE_POINT;
    }
    for (int k = 0; k < ng; ++k) {
        const double position = xg[k] / L;
        if (!(position > 0.0)) continue;
        const bool edge = rectangularModel && (k < 2 || k > ng - 3);
        x_merged.push_back(position);
        origin.push_back(edge ? GENERATION_EDGE_POINT : GENERATION_POINT);
    }
    int M = static_cast<int>(x_merged.size());

    // M2: exchange sort by position; equal positions keep their order against each other.
    for (int j = 0; j < M - 1; ++j)
        for (int k = j + 1; k < M; ++k)
            if (x_merged[k] < x_merged[j]) {
                std::swap(x_merged[j], x_merged[k]);
                std::swap(origin[j], origin[k]);
            }

    // M3: of positions on top of each other one stays. A position on top of the next one goes,
    // unless it is a layer edge; a G(x) position on top of a layer edge before it goes. After a
    // removal the same index is tested again, so that a run of three or more coincident
    // positions (a G(x) file that repeats a position) leaves one, not two a zero step apart.
    const double coincident = kCoincidence_m / L;
    for (int j = 1; j < M - 1;) {
        int removed = -1;
        if (std::fabs(x_merged[j + 1] - x_merged[j]) < coincident) {
            if (origin[j] != LAYER_EDGE_POINT)
                removed = j;
            else if (IsGeneration(origin[j + 1]))
                removed = j + 1;
        }
        if (removed < 0) {
            ++j;
            continue;
        }
        RemovePointFromMergedMesh(x_merged, origin, removed);
        --M;
    }

    // M4: thin crowded neighbours of different kinds; a layer edge is never removed.
    const double x_end = mesh.x[Ntot - 1];
    const double D = std::min(kCrowding_m / L, kCrowdingFraction * x_end);
    const auto close = [&](int a, int b) { return std::fabs(x_merged[b] - x_merged[a]) < D; };
    for (int j = 1; j < M - 1;) {
        const int here = origin[j];
        const int next = origin[j + 1];
        const int prev = origin[j - 1];
        int removed = -1;
        bool stay = false;
        if (here == INTERIOR_POINT && IsGeneration(next)) {
            if (close(j, j + 1)) removed = j;
        } else if (IsGeneration(here) && next == INTERIOR_POINT) {
            if (close(j, j + 1)) removed = j + 1;
        } else if (IsLayer(here) && next == GENERATION_POINT) {
            if (close(j, j + 1)) removed = j + 1;
        } else if (IsLayer(here) && prev == GENERATION_POINT) {
            if (close(j - 1, j)) removed = j - 1, stay = true;
        } else if (IsGeneration(here) && IsLayer(next)) {
            if (close(j, j + 1)) removed = j, stay = true;
        } else if (IsGeneration(here) && IsLayer(prev)) {
            if (close(j - 1, j)) removed = j, stay = true;
        } else if (here == GENERATION_POINT && next == GENERATION_POINT) {
            if (close(j, j + 1)) removed = j + 1;
        } else if (here == GENERATION_POINT && prev == GENERATION_POINT) {
            if (close(j - 1, j)) removed = j, stay = true;
        }
        if (removed >= 0) {
            RemovePointFromMergedMesh(x_merged, origin, removed);
            --M;
        }
        if (removed < 0 || !stay) ++j;
    }

    // M5: nothing of G(x) at or beyond the right contact.
    for (int j = 0; j < M; ++j)
        if (x_merged[j] >= x_end && IsGeneration(origin[j])) {
            M = j;
            x_merged.resize(M);
            origin.resize(M);
            break;
        }

    // M6: move the interior neighbour of an isolated G(x) position half-way to its other side.
    for (int j = 2; j < M - 3; ++j) {
        const int a = origin[j], b = origin[j + 1], c = origin[j + 2];
        if (a == INTERIOR_POINT && b == GENERATION_POINT && c == INTERIOR_POINT) {
            if (x_merged[j + 1] - x_merged[j] <= x_merged[j + 2] - x_merged[j + 1])
                x_merged[j] = (x_merged[j - 1] + x_merged[j + 1]) / 2.0;
            else
                x_merged[j + 2] = (x_merged[j + 1] + x_merged[j + 3]) / 2.0;
        } else if (a == INTERIOR_POINT && b == GENERATION_POINT && c == GENERATION_POINT) {
            x_merged[j] = (x_merged[j - 1] + x_merged[j + 1]) / 2.0;
        } else if (a == GENERATION_POINT && b == GENERATION_POINT && c == INTERIOR_POINT) {
            x_merged[j + 2] = (x_merged[j + 1] + x_merged[j + 3]) / 2.0;
        }
    }

    // M7: the layer table from the pairs of layer edges. Checked before anything is written: a
    // merge that does not give back the layers it started from (every interior node of a layer
    // thinned away) leaves the layer mesh as it was.
    std::array<int, MAX_NUM_LAYERS> first{};
    std::array<int, MAX_NUM_LAYERS> last{};
    int layer = 0;
    for (int j = 0; j + 1 < M; ++j)
        if (origin[j] == LAYER_EDGE_POINT && origin[j + 1] == LAYER_EDGE_POINT) {
            if (layer + 1 >= layers) return Ntot;
            last[layer] = j;
            first[++layer] = j + 1;
        }
    if (layer + 1 != layers || M < 1) return Ntot;
    last[layer] = M - 1;
    // Every step inside a layer must be positive; a merge that would leave a zero step keeps the
    // layer mesh and says so.
    for (int l = 0; l < layers; ++l)
        for (int k = first[l]; k < last[l]; ++k)
            if (!(x_merged[k + 1] > x_merged[k])) {
                if (unmerged != nullptr)
                    *unmerged = ui::Format(
                        "two of its positions, at %f[p6] um, would be mesh nodes of layer %i with "
                        "no distance between them",
                        1e6 * L * x_merged[k], l + 1);
                return Ntot;
            }
    for (int l = 0; l < layers; ++l) {
        mesh.firstPoint[l] = first[l];
        mesh.lastPoint[l] = last[l];
        mesh.pointsInLayer[l] = last[l] - first[l] + 1;
    }
    std::copy(x_merged.begin(), x_merged.begin() + M, mesh.x.begin());
    return M;
}

int DefineVELDOMesh(CalculationVariables* cv) {
    MeshData& mesh = cv->mesh;
    const CalculationParameters* calc = cv->calcParas;
    const int layers = calc == nullptr ? 0 : std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    const double L = schaal.length;

    int Ntot = layers > 0 ? BuildLayerMesh(*cv, layers) : 0;

    if (wp.dark == 0 && wp.generationspecified == 1 && calc->convParas.meshatgenerationpoints == 1 && layers >= 1 &&
        Ntot > 0) {
        std::vector<double> xg;
        if (FetchGenerationPositions(xg)) {
            const bool rectangular =
                wp.generationfromfile == 0 && wp.generationmodel.modelnumber == kRectangularGenerationModel;
            std::string unmerged;
            Ntot = MergeGenerationPositions(mesh, Ntot, xg, rectangular, &unmerged);
            // The fault lies with the profile, not with the cell: it is named, and the cell is
            // calculated on the mesh of its layers, on which the profile is interpolated.
            if (!unmerged.empty())
                VELDOErrorMessage(
                    "Generation positions not merged into the mesh",
                    (wp.generationfromfile == 1 ? "The positions of the generation file '" + wp.generationfile + "'"
                                                : std::string("The positions of the G(x) model")) +
                        " cannot be merged into the mesh: " + unmerged + ". The mesh is made without them.");
        }
    }

    mesh.N = layers > 0 ? std::min(Ntot, MAX_NUM_MESHPOINTS) : 0;
    mesh.x[0] = 0.0;
    mesh.x_m[0] = 0.0;
    mesh.x_um[0] = 0.0;
    for (int k = 1; k < mesh.N; ++k) {
        mesh.h[k - 1] = mesh.x[k] - mesh.x[k - 1];
        mesh.x_m[k] = L * mesh.x[k];
        mesh.x_um[k] = 1e6 * L * mesh.x[k];
    }
    const std::string fault = layers > 0 ? MeshFault(mesh, *calc, layers) : std::string();
    if (!fault.empty()) {
        VELDOErrorMessage("Mesh not made", fault);
        return -1;
    }
#ifndef NDEBUG
    AssertMeshInvariants(mesh, layers);
#endif
    cv->initialMesh = mesh;
    return Full_x_Dependence(*cv);
}
