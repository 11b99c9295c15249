#include "optics/generation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/mesh.h"
#include "model/workpoint.h"
#include "optics/model_curves.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr const char* TITLE_SIZE = "Error trying to get the filesize of the generation file G(x)";
constexpr const char* TITLE_READ = "Error trying to read the generation file G(x)";

std::size_t Index(int k) { return static_cast<std::size_t>(k); }

// Factor that turns a generation in 1/(m3 s) into the scaled generation of layer l.
double GenerationScale(int l) {
    const double N = schaal.density[Index(l)];
    return schaal.length * schaal.length / (schaal.diffusion * N);
}

// Value of the profile at x: linear between its points, the first of two equal positions at that
// position, 0 outside. The interval is sought from `from` up: any interval at or below the one of x
// (that of a smaller position) gives the same one; it is left in `from` for the next position.
double ProfileValue(const std::vector<double>& X, const std::vector<double>& G, double x, int& from) {
    const int n = static_cast<int>(X.size());
    if (n < 1 || x < X[0] || x > X[Index(n - 1)]) return 0.0;
    if (x == X[0]) return G[0];
    if (x == X[Index(n - 1)]) return G[Index(n - 1)];
    int k = std::max(from, 0);
    while (k + 1 < n - 1 && X[Index(k + 1)] < x) ++k;
    from = k;
    while (k > 0 && X[Index(k)] >= x) --k;
    const double x0 = X[Index(k)];
    const double x1 = X[Index(k + 1)];
    if (x1 == x0) return G[Index(k)];
    return G[Index(k)] + (x - x0) / (x1 - x0) * (G[Index(k + 1)] - G[Index(k)]);
}

// The integral of the profile over [a, b] (a <= b): exact, the profile being linear between its
// points, a step at a repeated position and 0 outside.
double ProfileIntegral(const std::vector<double>& X, const std::vector<double>& G, double a, double b) {
    const int n = static_cast<int>(X.size());
    double sum = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
        const double x0 = X[Index(k)], x1 = X[Index(k + 1)];
        if (!(x1 > x0) || x1 <= a) continue;
        if (x0 >= b) break;
        const double lo = std::max(a, x0), hi = std::min(b, x1);
        if (!(hi > lo)) continue;
        const double slope = (G[Index(k + 1)] - G[Index(k)]) / (x1 - x0);
        const double glo = G[Index(k)] + (lo - x0) * slope, ghi = G[Index(k)] + (hi - x0) * slope;
        sum += 0.5 * (glo + ghi) * (hi - lo);
    }
    return sum;
}

// Marks of the nodes whose generation a pass has written, cleared for each pass; kept between calls.
std::vector<char>& WrittenNodes(int N) {
    thread_local std::vector<char> written;
    written.assign(Index(N), 0);
    return written;
}

void Scale(std::vector<double>& G, double factor) {
    for (double& g : G) g *= factor;
}

}  // namespace

namespace {

// The integrals of a generation over the two halves of an interval of length h between node values
// a and b: exponential between them where both are positive (exact for light that one absorption
// attenuates over the interval), linear otherwise.
void HalfIntervalIntegrals(double a, double b, double h, double& left, double& right) {
    if (a > 0.0 && b > 0.0 && std::isfinite(a) && std::isfinite(b)) {
        const double s = std::log(b / a);
        if (std::fabs(s) < 1e-8) {
            left = a * h * (0.5 + s / 8.0);
            right = a * h * (0.5 + 3.0 * s / 8.0);
        } else {
            const double e = std::expm1(0.5 * s) / s;
            left = a * h * e;
            right = a * h * std::exp(0.5 * s) * e;
        }
        return;
    }
    left = h * (3.0 * a + b) / 8.0;
    right = h * (a + 3.0 * b) / 8.0;
}

}  // namespace

void GenerationBoxMeans(const MeshData& mesh, std::array<double, MAX_NUM_MESHPOINTS>& G) {
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    thread_local std::array<double, MAX_NUM_MESHPOINTS> means;
    for (int l = 0; l < mesh.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        const int f = std::max(nodes.first, 0), e = std::min(nodes.first + nodes.count, N) - 1;
        if (e <= f) continue;
        double fromLeft = 0.0;  // the right half of the interval on the node's left
        for (int k = f; k <= e; ++k) {
            double left = 0.0, right = 0.0;
            if (k < e) HalfIntervalIntegrals(G[Index(k)], G[Index(k + 1)], mesh.h[Index(k)], left, right);
            const double box = (k > f ? 0.5 * mesh.h[Index(k - 1)] : 0.0) + (k < e ? 0.5 * mesh.h[Index(k)] : 0.0);
            means[Index(k)] = box > 0.0 ? (fromLeft + left) / box : G[Index(k)];
            fromLeft = right;
        }
        for (int k = f; k <= e; ++k) G[Index(k)] = means[Index(k)];
    }
}

void CalculateGeneration(CalculationVariables* cv, GenerationParameters* gp) {
    const int N = std::clamp(cv->mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int nlambda = std::max(gp->nlambda, 0);
    gp->G.fill(0.0);
    if (gp->flux.size() < Index(N) * Index(nlambda)) {
        gp->generation.clear();  // no fluxes, no generation per wavelength
        return;
    }
    // Every entry is written below: a node without absorption, or outside every layer, gets 0.
    SizeWavelengthBlock(gp->generation, N, nlambda);
    std::vector<char>& written = WrittenNodes(N);
    for (int l = 0; l < cv->mesh.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(cv->mesh, l);
        for (int k = nodes.first; k < nodes.first + nodes.count; ++k) {
            const AbsorptionRow& alfa = gp->alfa[Index(k)];
            if (alfa.size() < Index(nlambda)) continue;
            written[Index(k)] = 1;
            double sum = 0.0;
            for (int i = 0; i < nlambda; ++i) {
                const std::size_t at = Index(i) * Index(N) + Index(k);
                const double g = alfa[Index(i)] * gp->flux[at];
                gp->generation[at] = g;
                sum += g;
            }
            gp->G[Index(k)] = sum;
        }
    }
    for (int k = 0; k < N; ++k)
        if (written[Index(k)] == 0)
            for (int i = 0; i < nlambda; ++i) gp->generation[Index(i) * Index(N) + Index(k)] = 0.0;
    GenerationBoxMeans(cv->mesh, gp->G);
}

int GetGenerationFromFile(WorkPoint point, std::vector<double>& x, std::vector<double>& G, int& count) {
    x.clear();
    G.clear();
    count = 0;
    const std::string& path = point.generationfile;
    long size = 0;
    if (!ui::FileExists(path, &size)) {
        VELDOErrorMessage(TITLE_SIZE, ui::Format("%s<Path of the generation file: %s\n%s", path,
                                                 "File not found or directory in path not found"));
        return -1;
    }
    if (CountLinesInFile(path, FILEKIND_GENERATION) < 1) {
        ui::MessagePopup(TITLE_READ, ui::Format("%s<The generation file '%s' contains no points", path));
        return -1;
    }
    const int n = ReadVELDOFile(path, x, G, FILEKIND_GENERATION);
    if (n < 1) {
        x.clear();
        G.clear();
        return -1;
    }
    if (n > MAX_GENERATION_PROFILE_POINTS) {
        ui::MessagePopup(TITLE_READ, ui::Format("%s<The generation file '%s' contains too many %i(>%i) points.", path,
                                                n, MAX_GENERATION_PROFILE_POINTS));
        x.clear();
        G.clear();
        return -1;
    }
    for (int k = 1; k < n; ++k)
        if (x[Index(k)] < x[Index(k - 1)]) {
            VELDOErrorMessage(TITLE_READ,
                              ui::Format("%s<The positions of the generation file '%s' must rise; the position "
                                         "of data line %i lies below that of the line before it.",
                                         path, k + 1));
            x.clear();
            G.clear();
            return -1;
        }
    Scale(G, point.attenuation / 100.0);
    count = n;
    return 0;
}

int GetGenerationFromModel(const WorkPoint& point, std::vector<double>& x, std::vector<double>& G, int& count) {
    ModelParameters model = point.generationmodel;
    const std::size_t requested = Index(std::max(model.npoints, 0));
    x.assign(requested, 0.0);
    G.assign(requested, 0.0);
    CalculateBasicModelXY(&model, x, G);
    const int n = std::clamp(model.npointsmade, 0, static_cast<int>(x.size()));
    count = n;
    if (n < 1) {
        x.clear();
        G.clear();
        count = 0;
        return -1;
    }
    x.resize(Index(n));
    G.resize(Index(n));
    Scale(x, 1e-6);
    // The attenuation percentage scales a model as it scales a file.
    Scale(G, 1e6 * point.attenuation / 100.0);
    return n;
}

namespace {

const WorkPoint& PointOf(const GenerationParameters* gp) { return gp == &secondgeneratieparameters ? secondwp : wp; }

// True when gp keeps the profile of the file `point` names, read with its attenuation.
bool KeepsProfileOf(const GenerationParameters* gp, const WorkPoint& point) {
    return point.dark != 1 && point.generationfromfile == 1 && !gp->fileProfileX.empty() &&
           gp->fileProfilePath == point.generationfile && gp->fileProfileAttenuation == point.attenuation;
}

// G of every node of cv's mesh from the profile (X, G): the mean of the profile over the node's box
// (from the middle of the interval on its left to the middle of the one on its right, within its
// layer), so that the box receives the integral of the profile over it, exactly, also where the
// profile steps inside a box or at the node itself. A node without a box (a layer of one node)
// takes the profile's value at its position.
void LayProfileOnMesh(CalculationVariables* cv, GenerationParameters* gp, const std::vector<double>& X,
                      const std::vector<double>& G) {
    const MeshData& mesh = cv->mesh;
    int interval = 0;
    double last = 0.0;
    for (int l = 0; l < mesh.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        const double scale = GenerationScale(l);
        const int f = nodes.first, e = nodes.first + nodes.count - 1;
        for (int k = f; k <= e; ++k) {
            const double x = mesh.x_m[Index(k)];
            if (!(x >= last)) interval = 0;  // positions that do not rise are sought from the start
            last = x;
            const double a = k > f ? 0.5 * (mesh.x_m[Index(k - 1)] + x) : x;
            const double b = k < e ? 0.5 * (x + mesh.x_m[Index(k + 1)]) : x;
            const double value = b > a ? ProfileIntegral(X, G, a, b) / (b - a) : ProfileValue(X, G, x, interval);
            gp->G[Index(k)] = value * scale;
        }
    }
}

}  // namespace

int CalculateGenerationFromFileOrFromModel(CalculationVariables* cv, GenerationParameters* gp) {
    const WorkPoint& point = PointOf(gp);
    gp->G.fill(0.0);
    ForgetGenerationProfile(gp);
    if (point.dark == 1) return 1;
    std::vector<double> X;
    std::vector<double> G;
    int n = 0;
    const bool fromFile = point.generationfromfile == 1;
    const int result = fromFile ? GetGenerationFromFile(point, X, G, n) : GetGenerationFromModel(point, X, G, n);
    if (result < 0) return 0;
    LayProfileOnMesh(cv, gp, X, G);
    if (fromFile) {
        gp->fileProfileX = std::move(X);
        gp->fileProfileG = std::move(G);
        gp->fileProfilePath = point.generationfile;
        gp->fileProfileAttenuation = point.attenuation;
    }
    return 1;
}

double GivenGenerationAt(const GenerationParameters& gp, double x) {
    int interval = 0;
    return ProfileValue(gp.fileProfileX, gp.fileProfileG, x, interval);
}

void ForgetGenerationProfile(GenerationParameters* gp) {
    gp->fileProfileX.clear();
    gp->fileProfileG.clear();
    gp->fileProfilePath.clear();
    gp->fileProfileAttenuation = 0.0;
}

int GivenGenerationOnNewMesh(CalculationVariables* cv, GenerationParameters* gp) {
    const WorkPoint& point = PointOf(gp);
    if (!KeepsProfileOf(gp, point)) return CalculateGenerationFromFileOrFromModel(cv, gp);
    gp->G.fill(0.0);
    LayProfileOnMesh(cv, gp, gp->fileProfileX, gp->fileProfileG);
    return 1;
}

void AddQEGeneration(const GenerationParameters* bias, const GenerationParameters* probe, GenerationParameters* total) {
    const int N = std::clamp(currentCalcVars.mesh.N, 0, MAX_NUM_MESHPOINTS);
    for (int i = 0; i < N; ++i) total->G[Index(i)] = bias->G[Index(i)] + probe->G[Index(i)];
}

void RemoveQEGeneration(const GenerationParameters* bias, const GenerationParameters* probe,
                        GenerationParameters* total) {
    (void)bias;
    const int N = std::clamp(currentCalcVars.mesh.N, 0, MAX_NUM_MESHPOINTS);
    for (int i = 0; i < N; ++i) total->G[Index(i)] -= probe->G[Index(i)];
}
