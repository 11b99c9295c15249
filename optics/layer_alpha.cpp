#include "optics/layer_alpha.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "grading/laws.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/interpolation.h"
#include "model/material.h"
#include "model/mesh.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/run_hooks.h"
#include "optics/absorption_models.h"
#include "optics/model_curves.h"
#include "ui/format.h"

namespace {

// Row of the working table whose curve routine makes an absorption model's curve (the square-root
// law, absorption index 2), and the row of the tail.
constexpr int CURVE_ABSORPTION_INDEX = 2;
constexpr int TAIL_ABSORPTION_INDEX = 5;

// Cut-off wavelengths lie at least this far above the anchor wavelengths, nm.
constexpr double ANCHOR_MARGIN = 10.0;

int SourceOf(const LayerAbsorption& a, int which) { return which == 1 ? a.absorptionsourceB : a.absorptionsourceA; }
const std::string& FileOf(const LayerAbsorption& a, int which) {
    return which == 1 ? a.absorptionfileB : a.absorptionfileA;
}
AbsorptionModel& ModelOf(LayerAbsorption& a, int which) { return which == 1 ? a.absorptionmodelB : a.absorptionmodelA; }

// Reports an absorption file that cannot be used, naming its layer, material and file.
void ReportAbsorptionFile(const LayerAbsorption& a, int which, const std::string& reason) {
    VELDOErrorMessage(ui::Format("%s<Absorption of layer %i cannot be determined", a.absorptionmodelA.layer + 1),
                      ui::Format("%s<Absorption file of pure material %c of layer %i:\n%s\n%s", which == 1 ? 'B' : 'A',
                                 a.absorptionmodelA.layer + 1, FileOf(a, which), reason));
}

// The table of a model source: the model's own curve of n points in 1/m; the tail's join point
// goes back into the layer's model.
void ModelTable(LayerAbsorption& absorption, double* lambda, double* alpha, int n, int which) {
    AbsorptionModel& model = ModelOf(absorption, which);
    LoadActualAbsorptionModelParameterValuesFromAbsorptionModel(&model);
    ModelParameters& curve = ActualModelParameters[AbsorptionIndexToModelIndex(CURVE_ABSORPTION_INDEX)];
    curve.npoints = n;
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    std::vector<double> y(static_cast<std::size_t>(n), 0.0);
    CalculateBasicModelXY(&curve, x, y);
    const int made = std::clamp(curve.npointsmade, 0, n);
    for (int k = 0; k < made; ++k) {
        lambda[k] = x[static_cast<std::size_t>(k)];
        alpha[k] = 100.0 * y[static_cast<std::size_t>(k)];
    }
    for (int k = made; k < n; ++k) {
        lambda[k] = EMPTY_TABLE_WAVELENGTH;
        alpha[k] = 0.0;
    }
    const ModelParameters& tail = ActualModelParameters[AbsorptionIndexToModelIndex(TAIL_ABSORPTION_INDEX)];
    if (tail.inuse != 0) {
        ModelParameters& own = model.submodels[TAIL_ABSORPTION_INDEX];
        own.values[1] = tail.values[1];
        own.values[2] = tail.values[2];
    }
}

// Number of leading table entries that hold a wavelength.
int FilledEntries(const std::vector<double>& lambda) {
    int j = 0;
    while (j < static_cast<int>(lambda.size()) && lambda[static_cast<std::size_t>(j)] < EMPTY_TABLE_MARK) ++j;
    return j;
}

// The table of one pure material for the absorption on the mesh: 100 model points or the file's
// own points. False after a reported failure.
struct Table {
    std::vector<double> lambda;
    std::vector<double> alpha;
    int count = 0;
};

bool OwnTable(LayerAbsorption& absorption, int which, Table& table) {
    int n = MODEL_TABLE_POINTS;
    if (SourceOf(absorption, which) == 1) {
        n = CountLinesInFile(FileOf(absorption, which), FILEKIND_ABSORPTION);
        if (n < 1) {
            ReportAbsorptionFile(absorption, which, "The file cannot be read or holds no data line.");
            return false;
        }
    }
    table.lambda.assign(static_cast<std::size_t>(n), 0.0);
    table.alpha.assign(static_cast<std::size_t>(n), 0.0);
    table.lambda[0] = EMPTY_TABLE_WAVELENGTH;
    if (DetermineLayerAlpha(absorption, table.lambda.data(), table.alpha.data(), n, which, 0) != 0) return false;
    table.count = FilledEntries(table.lambda);
    return true;
}

// Band gap of the alloy at composition y: the band-gap profile over the composition between the
// two pure gaps given.
double AlloyGap(const Profile& egProfile, double EgA, double EgB, double y) {
    Profile p;
    CopyProfile(p, egProfile, 1.0);
    p.dependence = DEPENDENCE_COMPOSITION;
    p.pureA = EgA;
    p.pureB = EgB;
    if (y >= 0.0 && y <= 1.0) {
        const double x[3] = {0.0, y, 1.0};
        double g[3] = {0.0, 0.0, 0.0};
        interpolation(p, x, g, 1, 3);
        return g[1];
    }
    // A composition off the pure range (rounding of a grading) is evaluated alone, so that the
    // abscissae handed over never fall.
    double g = 0.0;
    interpolation(p, &y, &g, 1, 1);
    return g;
}

// Absorption (1/m) of one pure material at the mapped wavelengths: from its table, or from its
// model, loaded once for all wavelengths.
void PureAbsorption(int source, const AbsorptionModel& model, const double* table_lambda, const double* table_alpha,
                    int count, const std::vector<double>& mapped, std::vector<double>& out) {
    const std::size_t n = mapped.size();
    if (source == 1) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = LogarithmicInterpolationolateFromTable(mapped[i], table_lambda, table_alpha, count);
        return;
    }
    LoadActualAbsorptionModelParameterValuesFromAbsorptionModel(&model);
    for (std::size_t i = 0; i < n; ++i) out[i] = 100.0 * CalculateAbsorptionFromModel(mapped[i], 0);
}

// Row `r` of the store `rows`, `width` entries long, for a new absorption computation: written in
// place when only the store holds it, else a new row. Its entries are all written by the caller.
std::vector<double>& RowToWrite(std::vector<AbsorptionRow>& rows, std::size_t r, std::size_t width) {
    if (r >= rows.size()) rows.resize(r + 1);
    if (!rows[r].sole()) rows[r] = AbsorptionRow::OfSize(width);
    std::vector<double>& row = rows[r].storage();
    row.resize(width);
    return row;
}

}  // namespace

int DetermineLayerAlpha(LayerAbsorption& absorption, double* lambda, double* alpha, int n, int which,
                        int displayUnits) {
    if (n < 1) return 0;
    if (SourceOf(absorption, which) != 1) {
        ModelTable(absorption, lambda, alpha, n, which);
        return 0;
    }
    std::vector<double> xs;
    std::vector<double> ys;
    const int count = ReadVELDOFile(FileOf(absorption, which), xs, ys, FILEKIND_ABSORPTION);
    if (count < 1) {
        ReportAbsorptionFile(absorption, which, "The file cannot be read or holds no data line.");
        return -1;
    }
    for (int k = 1; k < count; ++k)
        if (xs[static_cast<std::size_t>(k)] < xs[static_cast<std::size_t>(k - 1)]) {
            ReportAbsorptionFile(absorption, which,
                                 ui::Format("%s<The wavelength of data line %i is below that of the line before it; "
                                            "the wavelengths must rise.",
                                            k + 1));
            return -1;
        }
    const double unit = displayUnits == 1 ? 0.01 : 1.0;
    if (lambda[0] <= EMPTY_TABLE_MARK) {
        for (int k = 0; k < n; ++k)
            alpha[k] = unit * LogarithmicInterpolationolateFromTable(lambda[k], xs.data(), ys.data(), count);
        return 0;
    }
    const int own = std::min(count, n);
    for (int k = 0; k < own; ++k) {
        lambda[k] = xs[static_cast<std::size_t>(k)];
        alpha[k] = unit * ys[static_cast<std::size_t>(k)];
    }
    for (int k = own; k < n; ++k) {
        lambda[k] = EMPTY_TABLE_WAVELENGTH;
        alpha[k] = 0.0;
    }
    return 0;
}

void InterpolateAlpha(const MaterialParameters& material, int compositionLaw, const LayerAbsorption& absorption,
                      const double* lambda, double* alphaOut, int n, const double* lambdaA, const double* alphaA,
                      int nA, const double* lambdaB, const double* alphaB, int nB, double y) {
    if (n < 1) return;
    const Profile& eg = material.Eg;
    const Profile& grading = absorption.absorptiongrading;
    const double EgA = compositionLaw == LAW_UNIFORM_PURE_B ? eg.pureB : eg.pureA;
    const double lambdaGA = MODEL_HC / EgA;
    double aA = grading.par3;
    const AbsorptionModel* modelB = &absorption.absorptionmodelA;
    double EgB = EgA;
    double lambdaGB = lambdaGA;
    double aB = aA;
    if (eg.law != LAW_UNIFORM && compositionLaw != LAW_UNIFORM) {
        EgB = eg.pureB;
        lambdaGB = MODEL_HC / EgB;
        aB = grading.par4;
        modelB = &absorption.absorptionmodelB;
    }
    aA = std::min(aA, lambdaGA - ANCHOR_MARGIN);
    aB = std::min(aB, lambdaGB - ANCHOR_MARGIN);
    const double lambdaGY = MODEL_HC / AlloyGap(eg, EgA, EgB, y);
    // The alloy's anchor stays below its cut-off as the pure anchors do, so that the mapping holds.
    const double anchor = std::min((1.0 - y) * aA + y * aB, lambdaGY - ANCHOR_MARGIN);
    const double span = lambdaGY - anchor;

    const std::size_t count = static_cast<std::size_t>(n);
    // Work rows kept between calls: a graded layer asks once for every node.
    thread_local std::vector<double> mappedA, mappedB, alphaPureA, alphaPureB;
    for (std::vector<double>* v : {&mappedA, &mappedB, &alphaPureA, &alphaPureB}) v->resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double l = lambda[i];
        mappedA[i] = ((lambdaGY - l) * aA + (l - anchor) * lambdaGA) / span;
        mappedB[i] = ((lambdaGY - l) * aB + (l - anchor) * lambdaGB) / span;
    }
    PureAbsorption(absorption.absorptionsourceA, absorption.absorptionmodelA, lambdaA, alphaA, nA, mappedA, alphaPureA);
    PureAbsorption(absorption.absorptionsourceB, *modelB, lambdaB, alphaB, nB, mappedB, alphaPureB);
    for (std::size_t i = 0; i < count; ++i) {
        double a = alphaPureA[i];
        double b = alphaPureB[i];
        if (a <= 0.0 && b > 0.0) a = 1e-10 * b;
        if (b <= 0.0 && a > 0.0) b = 1e-10 * a;
        alphaOut[i] = (a <= 0.0 || b <= 0.0) ? 0.0 : std::pow(a, 1.0 - y) * std::pow(b, y);
    }
}

int bepaal_alfa(CalculationVariables* cv, GenerationParameters* gp) {
    CellDefinition& cell = parameterset1.cellParas;
    const int layers = std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS);
    const int nlambda = std::max(gp->nlambda, 0);

    // The tables of every layer first, so that a file that cannot be used leaves gp untouched.
    std::vector<Table> tablesA(static_cast<std::size_t>(layers));
    std::vector<Table> tablesB(static_cast<std::size_t>(layers));
    for (int l = 0; l < layers; ++l) {
        LayerParameters& layer = cell.layer[static_cast<std::size_t>(l)];
        LayerAbsorption& absorption = layer.material.absorption;
        const Profile& eg = layer.material.Eg;
        absorption.absorptiongrading.pureA = MODEL_HC / eg.pureA;
        absorption.absorptiongrading.pureB = MODEL_HC / eg.pureB;
        const int first = layer.compositionMode == MATERIAL_PURE_B ? 1 : 0;
        Table& A = tablesA[static_cast<std::size_t>(l)];
        Table& B = tablesB[static_cast<std::size_t>(l)];
        if (!OwnTable(absorption, first, A)) return -1;
        if (eg.law == LAW_UNIFORM || layer.compositionMode == MATERIAL_PURE_A)
            B = A;
        else if (!OwnTable(absorption, 1, B))
            return -1;
    }

    const MeshData& mesh = cv->mesh;
    const CalculationParameters* calc = cv->calcParas;
    const std::size_t width = static_cast<std::size_t>(nlambda);
    // The nodes that take new rows let go of those of the last computation, so that rows no one
    // else holds are written again in place; any other node keeps what it holds.
    for (int l = 0; l < layers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        for (int j = nodes.first; j < nodes.first + nodes.count; ++j) {
            gp->alfa_us[static_cast<std::size_t>(j)].clear();
            gp->alfa[static_cast<std::size_t>(j)].clear();
        }
    }
    std::size_t rows = 0;
    for (int l = 0; l < layers; ++l) {
        const LayerParameters& layer = cell.layer[static_cast<std::size_t>(l)];
        const Table& A = tablesA[static_cast<std::size_t>(l)];
        const Table& B = tablesB[static_cast<std::size_t>(l)];
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        // The absorption depends on the node only through its composition: equal neighbours share it.
        bool haveRow = false;
        double rowY = 0.0;
        for (int j = nodes.first; j < nodes.first + nodes.count; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            const double y = mesh.y[k];
            if (!haveRow || y != rowY) {
                std::vector<double>& row = RowToWrite(gp->alfaRows_us, rows, width);
                std::vector<double>& scaledRow = RowToWrite(gp->alfaRows, rows, width);
                if (rows >= gp->alfaRowOrigins.size()) gp->alfaRowOrigins.resize(rows + 1);
                gp->alfaRowOrigins[rows] = {l, y};
                ++rows;
                InterpolateAlpha(layer.material, layer.composition.law, layer.material.absorption, gp->lambda.data(),
                                 row.data(), nlambda, A.lambda.data(), A.alpha.data(), A.count, B.lambda.data(),
                                 B.alpha.data(), B.count, y);
                for (std::size_t i = 0; i < width; ++i) scaledRow[i] = row[i] * schaal.length;
                haveRow = true;
                rowY = y;
            }
            const double Eg = calc != nullptr ? calc->Eg_x[k] : 0.0;
            gp->lambda_g[k] = Eg > 0.0 ? MODEL_HC / Eg : 0.0;
            gp->alfa_us[k] = gp->alfaRows_us[rows - 1];
            gp->alfa[k] = gp->alfaRows[rows - 1];
        }
    }
    // Rows a larger set of compositions needed before are given back.
    gp->alfaRows_us.resize(rows);
    gp->alfaRows.resize(rows);
    gp->alfaRowOrigins.resize(rows);
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    gp->alfaMesh.assign(mesh.x_m.begin(), mesh.x_m.begin() + N);
    if (runHooks.gradingControls != nullptr) runHooks.gradingControls(cv);
    return 1;
}

int AbsorptionRowsOnNewMesh(CalculationVariables* cv, GenerationParameters* gp) {
    const int layers = std::clamp(parameterset1.cellParas.numberoflayers, 0, MAX_NUM_LAYERS);
    const std::size_t width = static_cast<std::size_t>(std::max(gp->nlambda, 0));
    const std::size_t kept = gp->alfaRows.size();
    // Rows that belong to no mesh are left over from an earlier calculation.
    bool usable = !gp->alfaMesh.empty() && gp->alfaRows_us.size() == kept && gp->alfaRowOrigins.size() == kept;
    for (std::size_t r = 0; usable && r < kept; ++r)
        usable = gp->alfaRows[r].size() == width && gp->alfaRows_us[r].size() == width;
    if (!usable) return bepaal_alfa(cv, gp);

    const MeshData& mesh = cv->mesh;
    thread_local std::vector<std::size_t> rowOf;
    rowOf.assign(static_cast<std::size_t>(std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS)), 0);
    std::size_t r = 0;
    for (int l = 0; l < layers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        for (int j = nodes.first; j < nodes.first + nodes.count; ++j) {
            const std::pair<int, double> origin{l, mesh.y[static_cast<std::size_t>(j)]};
            if (r >= kept || gp->alfaRowOrigins[r] != origin) {
                r = static_cast<std::size_t>(
                    std::find(gp->alfaRowOrigins.begin(), gp->alfaRowOrigins.end(), origin) -
                    gp->alfaRowOrigins.begin());
                // A composition the kept rows do not hold: all rows are computed again.
                if (r >= kept) return bepaal_alfa(cv, gp);
            }
            rowOf[static_cast<std::size_t>(j)] = r;
        }
    }
    const CalculationParameters* calc = cv->calcParas;
    for (int l = 0; l < layers; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        for (int j = nodes.first; j < nodes.first + nodes.count; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            const double Eg = calc != nullptr ? calc->Eg_x[k] : 0.0;
            gp->lambda_g[k] = Eg > 0.0 ? MODEL_HC / Eg : 0.0;
            // A node that holds its row already keeps it (no count of its holders to change).
            if (!gp->alfa_us[k].SameRowAs(gp->alfaRows_us[rowOf[k]])) gp->alfa_us[k] = gp->alfaRows_us[rowOf[k]];
            if (!gp->alfa[k].SameRowAs(gp->alfaRows[rowOf[k]])) gp->alfa[k] = gp->alfaRows[rowOf[k]];
        }
    }
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    gp->alfaMesh.assign(mesh.x_m.begin(), mesh.x_m.begin() + N);
    if (runHooks.gradingControls != nullptr) runHooks.gradingControls(cv);
    return 1;
}

int EnsureAbsorptionRows(CalculationVariables* cv, GenerationParameters* gp) {
    const MeshData& mesh = cv->mesh;
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    const std::size_t width = static_cast<std::size_t>(std::max(gp->nlambda, 0));
    bool held = N > 0 && gp->alfaMesh.size() == static_cast<std::size_t>(N) &&
                std::equal(gp->alfaMesh.begin(), gp->alfaMesh.end(), mesh.x_m.begin());
    for (int k = 0; held && k < N; ++k)
        held = gp->alfa_us[static_cast<std::size_t>(k)].size() == width &&
               gp->alfa[static_cast<std::size_t>(k)].size() == width;
    return held ? 1 : bepaal_alfa(cv, gp);
}

double ExtractAlpha(CalculationVariables* cv, double lambda, int layer) {
    if (cv == nullptr || cv->gp == nullptr || cv->gp->nlambda <= 0) return 0.0;
    if (cv->calcParas == nullptr || layer < 0 || layer >= MAX_NUM_LAYERS) return 0.0;
    LayerAbsorption& absorption = cv->calcParas->absorption[static_cast<std::size_t>(layer)];
    double value[2] = {0.0, 0.0};
    for (int which = 0; which < 2; ++which) {
        double l[3] = {lambda - 10.0, lambda, lambda + 10.0};
        double a[3] = {0.0, 0.0, 0.0};
        if (DetermineLayerAlpha(absorption, l, a, 3, which, 0) != 0) continue;
        value[which] = SourceOf(absorption, which) == 1 ? a[1] : 100.0 * CalculateAbsorptionFromModel(lambda, 0);
    }
    return value[0] > value[1] ? value[0] : value[1];
}
