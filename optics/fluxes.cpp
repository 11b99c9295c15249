#include "optics/fluxes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/generation_parameters.h"
#include "model/light_settings.h"
#include "model/mesh.h"
#include "model/same_bits.h"
#include "optics/generation.h"

namespace {

std::size_t Index(int k) { return static_cast<std::size_t>(k); }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Share of the band of point i inside the window [ls, ll] (grid of n points, n >= 2).
double WindowWeight(const std::vector<double>& l, int n, int i, double ls, double ll) {
    const std::size_t k = Index(i);
    double w1 = 1.0;
    double w2 = 1.0;
    if (l[0] <= ls) {
        if (i == n - 1)
            w1 = 2.0 * (l[k] - ls) / (l[k] - l[k - 1]);
        else if (i == 0)
            w1 = (l[1] + l[0] - 2.0 * ls) / (l[1] - l[0]);
        else
            w1 = (l[k] + l[k + 1] - 2.0 * ls) / (l[k + 1] - l[k - 1]);
        w1 = Clamp01(w1);
    }
    if (ll <= l[Index(n - 1)]) {
        if (i == n - 1)
            w2 = (2.0 * ll - l[k] - l[k - 1]) / (l[k] - l[k - 1]);
        else if (i == 0)
            w2 = 2.0 * (ll - l[0]) / (l[1] - l[0]);
        else
            w2 = (2.0 * ll - l[k] - l[k - 1]) / (l[k + 1] - l[k - 1]);
        w2 = Clamp01(w2);
    }
    return Clamp01(w1 + w2 - 1.0);
}

// Absorption of the defect levels of layer l at node k (the j-th node of the layer) and
// wavelength a, in the scaled units of alfa.
double DefectAbsorption(const CalculationVariables& cv, int l, int k, int j, int a) {
    const CalculationParameters* calc = cv.calcParas;
    if (calc == nullptr) return 0.0;
    double sum = 0.0;
    const int defects = std::clamp(calc->srhteller[Index(l)], 0, MAX_NUM_DEFECTS);
    for (int d = 0; d < defects; ++d) {
        const int levels = std::clamp(calc->srh[Index(l)][Index(d)][0].numberoflevels, 1, MAX_NUM_LEVELS);
        for (int lev = 0; lev < levels; ++lev)
            for (const RecData& rec : cv.rdata[Index(l)][Index(d)][Index(lev)]) {
                const double Nt = rec.Ntx[Index(k)];
                const OpticalCaptureProperties* n = rec.optCaptElectrons;
                if (n != nullptr && Index(j) < rec.f_t.size()) {
                    const int at = a - n->firstIndex;
                    if (at >= 0 && at < n->npoints && Index(at) < n->sigmas.size())
                        sum += n->sigmas[Index(at)] * Nt * rec.f_t[Index(j)];
                }
                const OpticalCaptureProperties* p = rec.optCaptHoles;
                if (p != nullptr && Index(j) < rec.een_min_f_t.size()) {
                    const int at = a - p->firstIndex;
                    if (at >= 0 && at < p->npoints && Index(at) < p->sigmas.size())
                        sum += p->sigmas[Index(at)] * Nt * rec.een_min_f_t[Index(j)];
                }
            }
    }
    return sum;
}

// Work arrays of one wavelength: absorption, optical depth from the left and from the right.
// Kept between calls, so that the trap-occupation loop, which asks for single wavelengths again
// and again, does not allocate.
struct Depths {
    std::vector<double> alfa;
    std::vector<const AbsorptionRow*> row;  // per node, nullptr outside every layer
    std::vector<double> D;
    std::vector<double> E;
    void resize(int N) {
        alfa.resize(Index(N));
        row.resize(Index(N));
        D.resize(Index(N));
        E.resize(Index(N));
    }
};

// True when rows p and q are one row (nodes of one composition share theirs); null is no row. The
// distinct rows of the generation of the light alone and the runs of the optical depths are told
// apart by it alike, so that both give the same depths to the bit.
bool SameRow(const AbsorptionRow* p, const AbsorptionRow* q) {
    return p == q || (p != nullptr && q != nullptr && p->data() == q->data() && p->size() == q->size());
}

// True when nodes with rows p and q and absorptions a and b lie in one run of the optical depth:
// the same row and the same absorption to the bit.
bool OneRun(const AbsorptionRow* p, const AbsorptionRow* q, double a, double b) {
    return SameRow(p, q) && SameBits(&a, &b, 1);
}

Depths& Work(int N) {
    thread_local Depths work;
    work.resize(N);
    return work;
}

// True when the layers' node ranges follow one another from node 0 to the last node, so that a
// loop over the layers writes every node.
bool MeshCoveredByLayers(const MeshData& mesh) {
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    int next = 0;
    for (int l = 0; l < mesh.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        if (nodes.count == 0 || nodes.first != next) return false;
        next = nodes.first + nodes.count;
    }
    return next == N;
}

// The flux of wavelength `a` at every node into block[0 .. N-1]; with `upTo` given, only the fluxes
// of the nodes [from, upTo) are formed (the optical depths always over the whole mesh).
void FluxesOfWavelength(CalculationVariables* cv, GenerationParameters* gp, int a, int generationMode, Depths& w,
                        double* block, int from = 0, int upTo = MAX_NUM_MESHPOINTS) {
    const MeshData& mesh = cv->mesh;
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    if (N < 1) return;
    const double incoming = a < static_cast<int>(gp->incomingFlux_us.size()) ? gp->incomingFlux_us[Index(a)] : 0.0;
    if (incoming == 0.0 || generationMode == 1) {
        std::fill(block, block + N, 0.0);
        return;
    }
    const double unscale = schaal.length / schaal.diffusion;  // times 1 / N_i per layer

    std::fill(w.alfa.begin(), w.alfa.end(), 0.0);
    std::fill(w.row.begin(), w.row.end(), nullptr);
    // The block is not cleared beforehand: a node outside every layer gets its 0 here.
    if (!MeshCoveredByLayers(mesh)) std::fill(block, block + N, 0.0);
    for (int l = 0; l < mesh.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        for (int j = 0; j < nodes.count; ++j) {
            const int k = nodes.first + j;
            const AbsorptionRow& row = gp->alfa[Index(k)];
            double alfa = Index(a) < row.size() ? row[Index(a)] : 0.0;
            if (IPV_Mode == 1 && j < nodes.count - 1) alfa += DefectAbsorption(*cv, l, k, j, a);
            w.alfa[Index(k)] = alfa;
            w.row[Index(k)] = &row;
        }
    }
    // The optical depths from the left and from the right. Each step adds the absorption of its node
    // nearer the entry times its length; along a run of nodes of one row and absorption (see OneRun)
    // the depth is that at the run's first node plus the absorption times the distance from it, so
    // that a node added or taken away inside a run leaves the depths of the other nodes as they were,
    // to the bit (the generation of the last mesh lends its fluxes only where they are).
    w.D[0] = 0.0;
    for (int i = 1, s = 0; i < N; ++i) {
        if (i - 1 > s && !OneRun(w.row[Index(i - 1)], w.row[Index(i - 2)], w.alfa[Index(i - 1)], w.alfa[Index(i - 2)]))
            s = i - 1;
        w.D[Index(i)] = w.D[Index(s)] + w.alfa[Index(s)] * (mesh.x[Index(i)] - mesh.x[Index(s)]);
    }
    w.E[Index(N - 1)] = 0.0;
    for (int i = N - 2, t = N - 1; i >= 0; --i) {
        if (i + 1 < t && !OneRun(w.row[Index(i + 1)], w.row[Index(i + 2)], w.alfa[Index(i + 1)], w.alfa[Index(i + 2)]))
            t = i + 1;
        w.E[Index(i)] = w.E[Index(t)] + w.alfa[Index(t)] * (mesh.x[Index(t)] - mesh.x[Index(i)]);
    }

    const bool fromLeft = gp->side == -1;
    const std::vector<double>& far = fromLeft ? gp->rightFilter : gp->leftFilter;
    const double R = Index(a) < far.size() ? far[Index(a)] : 0.0;
    const double Rf = Clamp01(Rfront);
    const double total = w.E[0] + w.D[Index(N - 1)];
    // The geometric series of the reflections; where nothing on the path absorbs and both contacts
    // reflect fully the series does not converge, and nothing is absorbed: one pass is taken.
    const double denominator = 1.0 - Rf * R * std::exp(-total);
    const double M = denominator > 0.0 ? 1.0 / denominator : 1.0;

    for (int l = 0; l < mesh.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        const double phi = incoming * unscale / schaal.density[Index(l)] * M;
        const int end = std::min(nodes.first + nodes.count, upTo);
        for (int k = std::max(nodes.first, from); k < end; ++k) {
            const std::size_t i = Index(k);
            // The path of the reflected light; without reflection (R = 0) and with a path that
            // cannot make its exponential infinite or NaN (s >= 0) its term adds an exact zero.
            const double s = fromLeft ? w.D[Index(N - 1)] + w.E[i] : w.E[0] + w.D[i];
            const double direct = std::exp(-(fromLeft ? w.D[i] : w.E[i]));
            block[i] = R == 0.0 && s >= 0.0 ? phi * direct : phi * (direct + R * std::exp(-s));
        }
    }
}

// True when wavelength `a` adds only zeros to G, which leave G as it is (its sums start at +0):
// no light reaches the cell (the flux is 0 everywhere) while every absorption taking part is
// finite, or nothing absorbs it anywhere (the flux is then the same finite value phi (1 + R) at
// every node of a layer) while that flux is finite. `rows` are the distinct rows of the layers'
// nodes.
bool AddsNothing(const CalculationVariables& cv, const GenerationParameters& gp, int a, int generationMode,
                 const std::vector<const AbsorptionRow*>& rows) {
    const std::size_t at = Index(a);
    const double incoming = at < gp.incomingFlux_us.size() ? gp.incomingFlux_us[at] : 0.0;
    bool finite = true;
    bool absorbs = false;
    for (const AbsorptionRow* row : rows) {
        const double alfa = at < row->size() ? (*row)[at] : 0.0;
        finite = finite && std::isfinite(alfa);
        absorbs = absorbs || alfa != 0.0;
    }
    if (incoming == 0.0 || generationMode == 1) return finite;
    if (absorbs) return false;
    // As the flux of the wavelength with zero optical depths everywhere.
    const std::vector<double>& far = gp.side == -1 ? gp.rightFilter : gp.leftFilter;
    const double R = at < far.size() ? far[at] : 0.0;
    const double denominator = 1.0 - Clamp01(Rfront) * R * std::exp(-0.0);
    const double M = denominator > 0.0 ? 1.0 / denominator : 1.0;
    const double unscale = schaal.length / schaal.diffusion;
    for (int l = 0; l < cv.mesh.numberOfLayers; ++l) {
        const double phi = incoming * unscale / schaal.density[Index(l)] * M;
        if (!std::isfinite(phi * (1.0 + R))) return false;
    }
    return true;
}

// Whether AddsNothing holds for every wavelength because none brings light (or the mode takes
// none) and every absorption of the layers' nodes at those wavelengths is finite: the same verdict
// without sorting out the nodes' distinct rows first. False where some wavelength has light.
bool NoWavelengthAdds(const CalculationVariables& cv, const GenerationParameters& gp, int nlambda,
                      int generationMode) {
    if (generationMode != 1)
        for (int a = 0; a < nlambda; ++a) {
            const std::size_t at = Index(a);
            if ((at < gp.incomingFlux_us.size() ? gp.incomingFlux_us[at] : 0.0) != 0.0) return false;
        }
    const MeshData& mesh = cv.mesh;
    const double* lastRow = nullptr;
    std::size_t lastSize = 0;
    bool checked = false;
    for (int l = 0; l < mesh.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        for (int k = nodes.first; k < nodes.first + nodes.count; ++k) {
            const AbsorptionRow& row = gp.alfa[Index(k)];
            if (checked && row.data() == lastRow && row.size() == lastSize) continue;
            checked = true;
            lastRow = row.data();
            lastSize = row.size();
            const std::size_t n = std::min(row.size(), Index(nlambda));
            for (std::size_t a = 0; a < n; ++a)
                if (!std::isfinite(row[a])) return false;
        }
    }
    return true;
}

// The generation of the light alone as last formed, with all it was formed from. Without
// reflection at the far contact and with absorptions and steps that are not negative, the flux of
// a node is phi exp(-depth), phi that of its layer and the depth formed over the nodes between it
// and the entry contact in their order: a node whose layer and row and whose whole path to the
// entry contact (positions, steps, rows and layers of the nodes on it) are those of a node of the
// last mesh has that node's G to the bit. A refinement adds and removes nodes in a few places and
// leaves long runs next to the entry contact as they were; a stored state's mesh taken up again
// is found whole.
struct LastGeneration {
    bool valid = false;
    int N = 0;
    int layers = 0;
    int nlambda = 0;
    int generationMode = 0;
    int side = 0;
    double unscale = 0.0;
    std::vector<double> density;             // per layer
    std::vector<double> incoming;            // incomingFlux_us
    std::vector<std::vector<double>> rows;   // the distinct rows, in node order
    std::vector<double> x;                   // positions
    std::vector<double> h;                   // steps, N - 1
    std::vector<int> layer;                  // per node
    std::vector<int> row;                    // per node, index into rows
    std::vector<double> G;
    // The wavelengths that added to G; per node counted from the entry contact its row (`slot`) of
    // `adding.size()` entries in `depth` and `flux`: the optical depth of each wavelength and its
    // flux. Rows no node holds are `spare`; a new mesh takes the rows of its kept nodes as they are.
    std::vector<int> adding;
    std::vector<double> depth;
    std::vector<double> flux;
    std::vector<int> slot;
    std::vector<int> spare;
    std::size_t width = 0;  // entries per row
};

LastGeneration& Last() {
    thread_local LastGeneration last;
    return last;
}

thread_local int keptLastCall = 0;
thread_local long fluxesTakenLastCall = 0;
thread_local long fluxesFormedLastCall = 0;

// True when the flux of every wavelength is phi exp(-depth from the entry contact) at every node:
// no reflection at the far contact, the layers cover the mesh, no step and no absorption negative
// or NaN.
bool DirectLightOnly(const CalculationVariables& cv, const GenerationParameters& gp,
                     const std::vector<const AbsorptionRow*>& rows) {
    const MeshData& mesh = cv.mesh;
    if (IPV_Mode == 1 || !MeshCoveredByLayers(mesh)) return false;
    const std::vector<double>& far = gp.side == -1 ? gp.rightFilter : gp.leftFilter;
    for (double R : far)
        if (R != 0.0) return false;
    for (const AbsorptionRow* r : rows)
        for (double v : *r)
            if (!(v >= 0.0)) return false;
    for (int i = 0; i + 1 < mesh.N; ++i)
        if (!(mesh.h[Index(i)] >= 0.0)) return false;
    return true;
}

// True when `last` was formed from the same light, layers and distinct rows as the present call.
bool SameLight(const LastGeneration& last, const CalculationVariables& cv, const GenerationParameters& gp,
               int generationMode, const std::vector<const AbsorptionRow*>& rows) {
    const int L = std::clamp(cv.mesh.numberOfLayers, 0, MAX_NUM_LAYERS);
    if (!last.valid || last.nlambda != gp.nlambda || last.generationMode != generationMode || last.side != gp.side ||
        last.layers != L || last.rows.size() != rows.size() || last.incoming.size() != gp.incomingFlux_us.size())
        return false;
    const double unscale = schaal.length / schaal.diffusion;
    if (!SameBits(&last.unscale, &unscale, 1) || !SameBits(last.density.data(), schaal.density.data(), Index(L)) ||
        !SameBits(last.incoming.data(), gp.incomingFlux_us.data(), last.incoming.size()))
        return false;
    for (std::size_t d = 0; d < rows.size(); ++d)
        if (last.rows[d].size() != rows[d]->size() || !SameBits(last.rows[d].data(), rows[d]->data(), rows[d]->size()))
            return false;
    return true;
}

// Nodes of the present mesh, counted from the entry contact, whose G is that of the last mesh's
// node as far from the entry contact in nodes (see LastGeneration).
int KeptFromEntry(const LastGeneration& last, const MeshData& mesh, const std::vector<int>& layer,
                  const std::vector<int>& row) {
    const int N = mesh.N;
    const int M = last.N;
    const bool fromLeft = last.side == -1;
    int kept = 0;
    while (kept < N && kept < M) {
        const int k = fromLeft ? kept : N - 1 - kept;  // node of the present mesh
        const int o = fromLeft ? kept : M - 1 - kept;  // node of the last mesh
        if (!SameBits(&mesh.x[Index(k)], &last.x[Index(o)], 1) || layer[Index(k)] != last.layer[Index(o)] ||
            row[Index(k)] != last.row[Index(o)])
            break;
        // The step between the node and its neighbour towards the entry contact.
        if (kept > 0 && !SameBits(&mesh.h[Index(fromLeft ? k - 1 : k)], &last.h[Index(fromLeft ? o - 1 : o)], 1))
            break;
        ++kept;
    }
    return kept;
}

void Remember(LastGeneration& last, const CalculationVariables& cv, const GenerationParameters& gp, int generationMode,
              const std::vector<const AbsorptionRow*>& rows, const std::vector<int>& layer,
              const std::vector<int>& row) {
    const MeshData& mesh = cv.mesh;
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int L = std::clamp(mesh.numberOfLayers, 0, MAX_NUM_LAYERS);
    last.N = N;
    last.layers = L;
    last.nlambda = gp.nlambda;
    last.generationMode = generationMode;
    last.side = gp.side;
    last.unscale = schaal.length / schaal.diffusion;
    last.density.assign(schaal.density.begin(), schaal.density.begin() + L);
    last.incoming.assign(gp.incomingFlux_us.begin(), gp.incomingFlux_us.end());
    last.rows.resize(rows.size());
    for (std::size_t d = 0; d < rows.size(); ++d) last.rows[d].assign(rows[d]->begin(), rows[d]->end());
    last.x.assign(mesh.x.begin(), mesh.x.begin() + N);
    last.h.assign(mesh.h.begin(), mesh.h.begin() + std::max(N - 1, 0));
    last.layer.assign(layer.begin(), layer.begin() + N);
    last.row.assign(row.begin(), row.begin() + N);
    last.G.assign(gp.G.begin(), gp.G.begin() + N);
    last.valid = true;
}

// For every node of `mesh`, the node of the last mesh at the same position (the same bits) in the
// same layer, or -1. The positions of both meshes rise (no step is negative).
void MatchLastNodes(const LastGeneration& last, const MeshData& mesh, const std::vector<int>& layer,
                    std::vector<int>& match) {
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    int o = 0;
    for (int k = 0; k < N; ++k) {
        const double x = mesh.x[Index(k)];
        while (o < last.N &&
               (last.x[Index(o)] < x || (last.x[Index(o)] == x && last.layer[Index(o)] < layer[Index(k)])))
            ++o;
        match[Index(k)] =
            o < last.N && SameBits(&last.x[Index(o)], &x, 1) && last.layer[Index(o)] == layer[Index(k)] ? o : -1;
    }
}


// G of every node under direct light only (see DirectLightOnly), the flux of wavelength a at a node
// phi exp(-depth): phi that of FluxesOfWavelength with its reflection factor 1, the depth formed from
// the entry contact as there (run by run); each node's sum over the wavelengths in their order, as
// in CalculateGeneration. The nodes are gone through from the entry contact inwards, all wavelengths
// of a node together. With the same light as the last call:
// - the nodes next to the entry contact whose path is that of the last mesh (KeptFromEntry) take
//   their G, depths and fluxes from it;
// - a further node at the position of a node of the last mesh in the same layer and row whose depths
//   that mesh formed from the same run start, with the same depths there, takes over that node's
//   depths, fluxes and G whole: a refinement inside a layer of one row leaves the others' depths as
//   they were;
// - any other node at the position of a node of the last mesh in the same layer takes that node's
//   flux of each wavelength whose depth has the same bits (the flux is a function of the layer and
//   the depth), and exp is the cost of the others.
void DirectGeneration(const CalculationVariables& cv, GenerationParameters& gp, int generationMode,
                      const std::vector<int>& adding, const std::vector<const AbsorptionRow*>& distinct,
                      const std::vector<int>& layerOf, const std::vector<int>& distinctOf,
                      const std::vector<const double*>& rowOf) {
    LastGeneration& last = Last();
    const MeshData& mesh = cv.mesh;
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    const std::size_t n = adding.size();
    const bool fromLeft = gp.side == -1;
    auto node = [&](int j) { return fromLeft ? j : N - 1 - j; };

    // Rows of another width hold nothing for this call.
    if (last.width != n) {
        last.width = n;
        last.depth.clear();
        last.flux.clear();
        last.slot.clear();
        last.spare.clear();
    }
    const bool same = last.valid && last.adding == adding && static_cast<int>(last.slot.size()) == last.N &&
                      SameLight(last, cv, gp, generationMode, distinct);
    const int kept = same ? KeptFromEntry(last, mesh, layerOf, distinctOf) : 0;
    keptLastCall = kept;
    fluxesTakenLastCall = 0;
    fluxesFormedLastCall = 0;
    for (int j = 0; j < kept; ++j) gp.G[Index(node(j))] = last.G[Index(fromLeft ? j : last.N - 1 - j)];
    const int lastN = same ? last.N : 0;
    if (!same)
        for (const int r : last.slot) last.spare.push_back(r);
    thread_local std::vector<int> slot;
    slot.assign(last.slot.begin(), last.slot.begin() + kept);
    slot.resize(Index(N), -1);
    // A row for a node: a spare one, else one more (the rows grow by a quarter at a time).
    auto take = [&]() {
        if (last.spare.empty()) {
            const std::size_t rows = n == 0 ? 0 : last.depth.size() / n;
            const std::size_t more = std::max<std::size_t>(8, rows / 4);
            last.depth.resize((rows + more) * n);
            last.flux.resize((rows + more) * n);
            for (std::size_t r = rows + more; r-- > rows;) last.spare.push_back(static_cast<int>(r));
        }
        const int r = last.spare.back();
        last.spare.pop_back();
        return r;
    };

    if (kept < N) {
        // Each distinct row and each layer's phi over the adding wavelengths.
        thread_local std::vector<double> alfa;
        thread_local std::vector<double> phi;
        thread_local std::vector<char> dark;
        alfa.resize(distinct.size() * n);
        for (std::size_t d = 0; d < distinct.size(); ++d)
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t at = Index(adding[i]);
                alfa[d * n + i] = at < distinct[d]->size() ? (*distinct[d])[at] : 0.0;
            }
        const int L = std::clamp(mesh.numberOfLayers, 0, MAX_NUM_LAYERS);
        const double unscale = schaal.length / schaal.diffusion;
        const double M = 1.0;
        phi.resize(Index(L) * n);
        dark.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = Index(adding[i]);
            const double incoming = at < gp.incomingFlux_us.size() ? gp.incomingFlux_us[at] : 0.0;
            dark[i] = incoming == 0.0 || generationMode == 1 ? 1 : 0;
            for (int l = 0; l < L; ++l) phi[Index(l) * n + i] = incoming * unscale / schaal.density[Index(l)] * M;
        }
        thread_local std::vector<int> match;
        match.assign(Index(N), -1);
        if (same) MatchLastNodes(last, mesh, layerOf, match);
        // The last mesh's rows beyond the kept nodes are given up once no further node can take
        // from them (the nodes matched rise with j).
        int released = kept;
        auto releaseUpTo = [&](int end) {
            for (; released < std::min(end, lastN); ++released) last.spare.push_back(last.slot[Index(released)]);
        };

        // The first node of the run that holds the last kept node (see FluxesOfWavelength).
        int anchor = std::max(kept - 1, 0);
        while (anchor > 0 && distinctOf[Index(node(anchor))] == distinctOf[Index(node(anchor - 1))]) --anchor;
        // Counted from the entry contact: for each node of the last mesh the first node of the run
        // that held the node before it; for each node of this mesh the last mesh's node at its place
        // and whether its depths are those of that node.
        thread_local std::vector<int> lastAnchor;
        thread_local std::vector<int> lastAt;
        thread_local std::vector<char> sameDepths;
        lastAnchor.assign(Index(lastN), 0);
        for (int jo = 1, a = 0; jo < lastN; ++jo) {
            const auto rowAt = [&](int i) { return last.row[Index(fromLeft ? i : lastN - 1 - i)]; };
            if (jo - 1 > a && rowAt(jo - 1) != rowAt(jo - 2)) a = jo - 1;
            lastAnchor[Index(jo)] = a;
        }
        lastAt.resize(Index(N));
        sameDepths.assign(Index(N), 0);
        for (int j = 0; j < kept; ++j) {
            lastAt[Index(j)] = j;
            sameDepths[Index(j)] = 1;
        }
        const long lit = std::count(dark.begin(), dark.end(), 0);
        for (int j = kept; j < N; ++j) {
            const int k = node(j);
            const int o = match[Index(k)];
            const int jo = o < 0 ? -1 : (fromLeft ? o : lastN - 1 - o);
            lastAt[Index(j)] = jo;
            if (j - 1 > anchor && distinctOf[Index(node(j - 1))] != distinctOf[Index(node(j - 2))]) anchor = j - 1;
            // A node of the last mesh whose depths were formed from the node that is this node's
            // run start, with the same depths and row, has this node's depths, fluxes and G to the
            // bit (the same light, rows, layer and positions): its row of depths and fluxes is
            // taken over as it is.
            if (j > 0 && jo >= kept && jo >= released && jo >= 1 && distinctOf[Index(k)] == last.row[Index(o)] &&
                sameDepths[Index(anchor)] != 0 &&
                lastAnchor[Index(jo)] == lastAt[Index(anchor)] &&
                distinctOf[Index(node(anchor))] ==
                    last.row[Index(fromLeft ? lastAt[Index(anchor)] : lastN - 1 - lastAt[Index(anchor)])]) {
                releaseUpTo(jo);
                slot[Index(j)] = last.slot[Index(jo)];
                released = std::max(released, jo + 1);
                sameDepths[Index(j)] = 1;
                if (rowOf[Index(k)] != nullptr) gp.G[Index(k)] = last.G[Index(o)];
                fluxesTakenLastCall += lit;
                continue;
            }
            if (jo >= kept) releaseUpTo(jo);
            slot[Index(j)] = take();
            double* D = last.depth.data() + Index(slot[Index(j)]) * n;
            double* F = last.flux.data() + Index(slot[Index(j)]) * n;
            if (j == 0) {
                std::fill_n(D, n, 0.0);
            } else {
                // The depth at the first node of the run that holds the node's neighbour towards
                // the entry contact, the distance from it and the run's absorption (as in
                // FluxesOfWavelength: nodes of one distinct row have the same absorption).
                const int a = node(anchor);
                const double d = fromLeft ? mesh.x[Index(k)] - mesh.x[Index(a)] : mesh.x[Index(a)] - mesh.x[Index(k)];
                const double* A = alfa.data() + Index(distinctOf[Index(a)]) * n;
                const double* P = last.depth.data() + Index(slot[Index(anchor)]) * n;
                for (std::size_t i = 0; i < n; ++i) D[i] = P[i] + A[i] * d;
            }
            const double* ph = phi.data() + Index(layerOf[Index(k)]) * n;
            if (jo >= kept && jo >= released) {
                const double* OD = last.depth.data() + Index(last.slot[Index(jo)]) * n;
                const double* OF = last.flux.data() + Index(last.slot[Index(jo)]) * n;
                long taken = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    if (dark[i] != 0) {
                        F[i] = 0.0;
                    } else if (SameBits(D[i], OD[i])) {
                        F[i] = OF[i];
                        ++taken;
                    } else {
                        F[i] = ph[i] * std::exp(-D[i]);
                    }
                }
                fluxesTakenLastCall += taken;
                fluxesFormedLastCall += lit - taken;
                sameDepths[Index(j)] = SameBits(D, OD, n) ? 1 : 0;
                releaseUpTo(jo + 1);
            } else {
                for (std::size_t i = 0; i < n; ++i) F[i] = dark[i] != 0 ? 0.0 : ph[i] * std::exp(-D[i]);
                fluxesFormedLastCall += lit;
            }
            if (rowOf[Index(k)] != nullptr) {
                const double* A = alfa.data() + Index(distinctOf[Index(k)]) * n;
                double sum = gp.G[Index(k)];
                for (std::size_t i = 0; i < n; ++i) sum += A[i] * F[i];
                gp.G[Index(k)] = sum;
            }
        }
        releaseUpTo(lastN);
    } else {
        // A mesh kept whole gives up the rows of the last mesh's nodes beyond its own.
        for (int j = N; j < lastN; ++j) last.spare.push_back(last.slot[Index(j)]);
    }
    last.slot.swap(slot);
    Remember(last, cv, gp, generationMode, distinct, layerOf, distinctOf);
    last.adding = adding;
    // The rates at the nodes (kept above for the next call) into their means over the boxes.
    GenerationBoxMeans(mesh, gp.G);
}

}  // namespace

void CalculateIncomingFluxes(CalculationVariables* cv, GenerationParameters* gp, double c_ph, int mode) {
    (void)cv;
    const int n = std::max(gp->nlambda, 0);
    gp->incomingFlux_us.assign(Index(n), 0.0);
    if (n < 1 || gp->lambda.size() < Index(n) || gp->watt_lambda.size() < Index(n)) return;
    const double F = mode == INCOMING_WORKING_POINT ? gp->transmissionND : mode == INCOMING_QE_PROBE ? 1.0 : 0.0;
    const std::vector<double>& T = gp->side == -1 ? gp->leftFilter : gp->rightFilter;
    const std::vector<double>& l = gp->lambda;
    const double ls = gp->shortlambda;
    const double ll = gp->longlambda;
    const bool window = gp->spectrumcutoff == 1 && mode == INCOMING_WORKING_POINT;
    const bool allInside = l[0] > ls && l[Index(n - 1)] < ll;
    const bool allOutside = l[Index(n - 1)] <= ls || l[0] >= ll;
    for (int i = 0; i < n; ++i) {
        double w = 1.0;
        if (window && !allInside) w = allOutside || n < 2 ? 0.0 : WindowWeight(l, n, i, ls, ll);
        const double t = Index(i) < T.size() ? T[Index(i)] : 1.0;
        gp->incomingFlux_us[Index(i)] = t * l[Index(i)] * gp->watt_lambda[Index(i)] * c_ph * F * w;
    }
}

int CalculateFluxes(CalculationVariables* cv, GenerationParameters* gp, int generationMode) {
    const int N = std::clamp(cv->mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int nlambda = std::max(gp->nlambda, 0);
    SizeWavelengthBlock(gp->flux, N, nlambda);
    Depths& work = Work(N);
    for (int a = 0; a < nlambda; ++a)
        FluxesOfWavelength(cv, gp, a, generationMode, work, gp->flux.data() + Index(a) * Index(N));
    return nlambda;
}

void CalculateFluxesEverywhere(CalculationVariables* cv, GenerationParameters* gp, int a, int generationMode) {
    const int N = std::clamp(cv->mesh.N, 0, MAX_NUM_MESHPOINTS);
    if (a < 0 || a >= gp->nlambda || gp->flux.size() < Index(a + 1) * Index(N)) return;
    FluxesOfWavelength(cv, gp, a, generationMode, Work(N), gp->flux.data() + Index(a) * Index(N));
}

void CalculateGenerationOfLight(CalculationVariables* cv, GenerationParameters* gp, int generationMode) {
    LastGeneration& last = Last();
    // The optical capture of the defect levels reads the flux block; a record whose flux block a
    // step has asked for keeps it up to date.
    if (IPV_Mode == 1 || !gp->flux.empty()) {
        last.valid = false;
        keptLastCall = 0;
        fluxesTakenLastCall = 0;
        fluxesFormedLastCall = 0;
        CalculateFluxes(cv, gp, generationMode);
        CalculateGeneration(cv, gp);
        return;
    }
    const MeshData& mesh = cv->mesh;
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int nlambda = std::max(gp->nlambda, 0);
    gp->generation.clear();
    gp->G.fill(0.0);
    // No light at all (every wavelength dark, or a mode that takes none) with finite absorptions
    // everywhere: no wavelength adds to G (as the test of each wavelength below finds), and the
    // nodes' rows need not be sorted out.
    if (NoWavelengthAdds(*cv, *gp, nlambda, generationMode)) {
        last.valid = false;
        keptLastCall = 0;
        fluxesTakenLastCall = 0;
        fluxesFormedLastCall = 0;
        return;
    }
    // The rows that take part, as in CalculateGeneration: those of the layers' nodes that cover the
    // grid; every other node keeps G = 0.
    thread_local std::vector<const double*> rowOf;
    rowOf.assign(Index(N), nullptr);
    for (int l = 0; l < mesh.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        for (int k = nodes.first; k < nodes.first + nodes.count; ++k) {
            const AbsorptionRow& row = gp->alfa[Index(k)];
            if (row.size() >= Index(nlambda)) rowOf[Index(k)] = row.data();
        }
    }
    // The distinct rows of the layers' nodes (nodes of one composition share theirs), with their
    // lengths, for the test below; and each node's layer and distinct row.
    thread_local std::vector<const AbsorptionRow*> distinct;
    thread_local std::vector<int> layerOf;
    thread_local std::vector<int> distinctOf;
    distinct.clear();
    layerOf.assign(Index(N), -1);
    distinctOf.assign(Index(N), -1);
    for (int l = 0; l < mesh.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        for (int k = nodes.first; k < nodes.first + nodes.count; ++k) {
            const AbsorptionRow& row = gp->alfa[Index(k)];
            if (distinct.empty() || !SameRow(distinct.back(), &row))
                distinct.push_back(&row);
            if (k >= 0 && k < N) {
                layerOf[Index(k)] = l;
                distinctOf[Index(k)] = static_cast<int>(distinct.size()) - 1;
            }
        }
    }
    // The wavelengths that add to G; with none (a dark calculation) every G stays 0.
    thread_local std::vector<int> adding;
    adding.clear();
    for (int a = 0; a < nlambda; ++a)
        if (!AddsNothing(*cv, *gp, a, generationMode, distinct)) adding.push_back(a);
    if (adding.empty()) {
        last.valid = false;
        keptLastCall = 0;
        fluxesTakenLastCall = 0;
        fluxesFormedLastCall = 0;
        return;
    }
    if (DirectLightOnly(*cv, *gp, distinct)) {
        DirectGeneration(*cv, *gp, generationMode, adding, distinct, layerOf, distinctOf, rowOf);
        return;
    }
    last.valid = false;
    keptLastCall = 0;
    fluxesTakenLastCall = 0;
    fluxesFormedLastCall = 0;
    Depths& work = Work(N);
    thread_local std::vector<double> column;
    column.resize(Index(N));
    // Each node's sum runs over the wavelengths in their order, as in CalculateGeneration, so G is
    // the same to the bit.
    for (const int a : adding) {
        FluxesOfWavelength(cv, gp, a, generationMode, work, column.data());
        for (int k = 0; k < N; ++k)
            if (const double* row = rowOf[Index(k)]; row != nullptr) gp->G[Index(k)] += row[a] * column[Index(k)];
    }
    GenerationBoxMeans(mesh, gp->G);
}

int GenerationNodesKeptLastCall() { return keptLastCall; }

long GenerationFluxesTakenLastCall() { return fluxesTakenLastCall; }

long GenerationFluxesFormedLastCall() { return fluxesFormedLastCall; }
