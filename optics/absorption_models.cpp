/*
 * Evaluates the absorption coefficient as a sum of submodels held in shared rows of
 * ActualModelParameters, and moves the same submodels between model records and text lines. On the
 * curve path AddSubbandgapAbsorption finds where the exponential tail joins and stores that point
 * in the tail's row; CalculateAbsorptionFromModel later reads it to choose between the tail and
 * the above-gap laws. The table must therefore be filled first, and the join found before single
 * wavelengths are asked for with the tail in use. The functions on model records write gaps,
 * derive A and B and parse lines without changing the table.
 */
#include "optics/absorption_models.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>

#include "model/cell.h"
#include "model/line_writer.h"
#include "model/model_table.h"
#include "ui/format.h"

namespace {

constexpr int kSqrtLawIndex = FIRST_ABSORPTION_MODEL_INDEX + 2;  // row 14
// Stands for a missing gap; it is so large that it sorts behind the real gaps.
constexpr double kNoGap = 1e30;

// Gives a reference into the shared table without a range check, so the index must lie within 0 to
// 5.
ModelParameters& Row(int absorptionIndex) {
    return ActualModelParameters[FIRST_ABSORPTION_MODEL_INDEX + absorptionIndex];
}

const ModelParameters& Background() { return Row(0); }
const ModelParameters& Tail() { return Row(5); }

// The tail takes part when it is in use and its decay energy is positive.
bool TailActive() { return Tail().inuse != 0 && Tail().values[0] > 0.0; }

bool ContainsNoCase(std::string_view text, std::string_view word) {
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        // The casts matter: tolower is undefined for a negative char, which a letter beyond ASCII
        // can be.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// Gap of an above-gap submodel in use (62 to 65), kNoGap when it is not in use or has no
// positive gap.
double AboveGapOf(int absorptionIndex) {
    const ModelParameters& row = Row(absorptionIndex);
    if (row.inuse == 0) return kNoGap;
    // Submodels 1 and 2 start at the band gap itself, the power laws 3 and 4 at their own
    // effective gap.
    const double gap = (absorptionIndex <= 2) ? row.values[4] : PowerLawGap(row);
    return gap > 0.0 ? gap : kNoGap;
}

}  // namespace

int AbsorptionModelNumberToModelIndex(int number) {
    const int k = ModelNumberToActualParametersIndex(number);
    return k < NUMBER_OF_MODELS ? k : kSqrtLawIndex;
}

int AbsorptionModelNumberToAbsorptionIndex(int number) {
    // Only an absorption row counts: a number that names no initialised absorption row (-1 for a
    // name that matched nothing) gives the square-root law's index, never an index before the table.
    int count = 0;
    for (int k = 0; k < NUMBER_OF_MODELS; ++k) {
        if (ActualModelParameters[k].kind != MODELKIND_ABSORPTION) continue;
        ++count;
        if (ActualModelParameters[k].modelnumber == number && count <= NUMBER_OF_ABSORPTION_SUBMODELS) return count - 1;
    }
    // Index 2 is the square-root law, the same fallback as row 14 in
    // AbsorptionModelNumberToModelIndex, so the two lookups agree for an unknown number.
    return 2;
}

int AbsorptionIndexToAbsorptionModelNumber(int i) {
    if (i < 0 || i >= NUMBER_OF_ABSORPTION_SUBMODELS) return -1;
    return Row(i).modelnumber;
}

int AbsorptionIndexToModelIndex(int i) { return i + FIRST_ABSORPTION_MODEL_INDEX; }

// There is no upper limit: a row above 17 gives an index above 5, which the caller must not use on
// the submodels.
int ModelIndexToAbsorptionIndex(int k) { return std::max(k - FIRST_ABSORPTION_MODEL_INDEX, 0); }

double PowerLawGap(const ModelParameters& row) {
    const double p2 = row.values[2];
    // A negative p2 is a multiple of the band gap: p2 = -1.2 with a gap of 1.5 eV gives 1.8 eV.
    // With p2 = 0 the result is zero, which callers treat as no gap.
    return p2 > 0.0 ? p2 : -p2 * row.values[4];
}

double AbsorptionContributionOfModel(double lambda, int flag, int number, int tableIndex, int absorptionIndex) {
    (void)absorptionIndex;
    if (tableIndex < 0 || tableIndex >= NUMBER_OF_MODELS) return 0.0;
    const ModelParameters& row = ActualModelParameters[tableIndex];
    const double p0 = row.values[0];
    const double p1 = row.values[1];
    const double p3 = row.values[3];
    const double p4 = row.values[4];
    // The wavelength must not be zero, since the photon energy is found by dividing by it.
    const double hv = MODEL_HC / lambda;
    switch (number) {
        case ABSMODEL_BACKGROUND: return flag == 0 ? p0 : 0.0;
        case ABSMODEL_CONSTANT: {
            // The step is tested in wavelength: a gap of 1.5 eV puts it near 826.7 nm, with p0
            // below that, half of p0 exactly on it and 0 beyond.
            const double lambdaG = MODEL_HC / p4;
            if (lambda < lambdaG) return p0;
            if (lambda == lambdaG) return 0.5 * p0;
            return 0.0;
        }
        case ABSMODEL_SQRT: {
            const double Eg = p4;
            // A gap of zero or below (not yet written) would make the law infinite.
            if (Eg <= 0.0 || Eg >= hv) return 0.0;
            // Above the gap the root's argument is positive; at hv = 2 Eg the root is 1 and the
            // result is p0 + p1 / 2.
            return (p0 + p1 * Eg / hv) * std::sqrt(hv / Eg - 1.0);
        }
        case ABSMODEL_POWER1:
        case ABSMODEL_POWER2: {
            const double E1 = PowerLawGap(row);
            // E1 = 0 would make the law infinite: such a law contributes nothing.
            if (E1 <= 0.0 || E1 >= hv) return 0.0;
            // Same form as the square-root law, but with the effective gap E1 and the free
            // exponent p3.
            return (p0 + p1 * E1 / hv) * std::pow(hv / E1 - 1.0, p3);
        }
        case ABSMODEL_TAIL: {
            if (flag == 1) return 0.0;
            const double E0 = p0;
            const double lambdaT = row.values[2];
            // No join point yet (or no decay energy): no tail.
            if (E0 <= 0.0 || lambdaT <= 0.0 || lambda <= lambdaT) return 0.0;
            // Equals p1 at the join and falls by a factor e for each E0 of photon energy below it:
            // with E0 = 0.05 eV, about 0.37 p1 at 0.05 eV under the join.
            return p1 * std::exp(-(MODEL_HC / lambdaT - hv) / E0);
        }
        default: return 0.0;
    }
}

double CalculateAboveGapAbsorptionFromModel(double lambda) {
    double alpha = 0.0;
    for (int i = 0; i < NUMBER_OF_ABSORPTION_SUBMODELS; ++i) {
        const ModelParameters& row = Row(i);
        if (row.inuse == 0) continue;
        // Flag 1 makes the background and tail rows return 0, so the loop can run over all six
        // rows without counting them here.
        alpha += AbsorptionContributionOfModel(lambda, 1, row.modelnumber, AbsorptionIndexToModelIndex(i), i);
    }
    return alpha;
}

double CalculateAbsorptionFromModel(double lambda, int withoutTail) {
    double alpha;
    // With the tail active and a join wavelength still at 0, this branch is taken and the tail
    // gives 0, so the above-gap laws would be lost; the join must be stored first or withoutTail
    // set.
    if (withoutTail == 0 && TailActive() && lambda > Tail().values[2])
        alpha = AbsorptionContributionOfModel(lambda, 0, ABSMODEL_TAIL, AbsorptionIndexToModelIndex(5), 5);
    else
        alpha = CalculateAboveGapAbsorptionFromModel(lambda);
    if (Background().inuse != 0) alpha += Background().values[0];
    return alpha;
}

// Joins where the curve's logarithmic slope matches that of the exponential. The wavelengths
// ascend, so the photon energies fall with the index and the scans from the end start at the
// lowest energy. The background should not yet be in the curve, as it would change the slope and
// be replaced beyond the join.
void AddSubbandgapAbsorption(const double* lambda, double* alpha, int n) {
    if (!TailActive() || n <= 0) return;
    std::array<double, 4> gaps{AboveGapOf(1), AboveGapOf(2), AboveGapOf(3), AboveGapOf(4)};
    const int inUse = static_cast<int>(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g < kNoGap; }));
    if (inUse == 0) return;
    // Missing gaps move to the back, so the first entry is the lowest real gap and the second the
    // next one, or kNoGap when there is no other.
    std::sort(gaps.begin(), gaps.end());
    const double G1 = gaps[0];
    const double G2 = gaps[1];

    std::vector<double> hv(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) hv[static_cast<std::size_t>(i)] = MODEL_HC / lambda[i];

    const double E0 = Tail().values[0];
    // The slope of ln(alpha) along the tail is 1 / E0, 20 per eV for E0 = 0.05 eV. A pure sqrt(hv
    // - Eg) law has slope 1 / (2 (hv - Eg)) and gets below that from 0.025 eV above the gap.
    const double slopeLimit = 1.0 / E0;

    // Becomes the longest wavelength still absorbed across the lowest gap; it stays at the last
    // point when the whole grid lies below that gap.
    int t = n - 1;
    for (int r = n - 1; r >= 0; --r)
        if (hv[static_cast<std::size_t>(r)] >= G1) {
            t = r;
            break;
        }

    // Bounds the search at the second gap, so that the tail joins the absorption edge of the
    // lowest gap; 0 means no such bound.
    int u = 0;
    if (inUse > 1)
        for (int r = t - 1; r >= 0; --r)
            if (hv[static_cast<std::size_t>(r)] >= G2) {
                u = r;
                break;
            }

    int v = 0;
    // Walks from just below the lowest gap toward higher energy. The lower limit of 1 keeps r - 1
    // inside the arrays.
    for (int r = std::min(t + 1, n - 1); r >= std::max(u, 1); --r) {
        const double a = alpha[r];
        const double b = alpha[r - 1];
        const double dE = hv[static_cast<std::size_t>(r)] - hv[static_cast<std::size_t>(r - 1)];
        // Points without absorption are passed over, because the relative slope divides by a;
        // equal energies would divide by zero.
        if (a > 0.0 && b > 0.0 && dE != 0.0 && (a - b) / dE / a < slopeLimit) {
            v = r;
            break;
        }
    }
    // Reached when no point up to the second gap was flat enough: the join is then put one point
    // to the long-wavelength side of that gap.
    if (v < u) v = u + 1;
    v = std::min(v, n - 1);

    ModelParameters& tail = Row(5);
    const double alphaT = alpha[v];
    // Stored in the shared row, from which the tail's contribution is later computed at single
    // wavelengths.
    tail.values[1] = alphaT;
    tail.values[2] = MODEL_HC / hv[static_cast<std::size_t>(v)];
    // Index 0 means that no join was found, and the curve is left as it is. Otherwise the join
    // point keeps its value, since the exponent is 0 there.
    if (v > 0)
        for (int r = v; r < n; ++r)
            alpha[r] = alphaT * std::exp((hv[static_cast<std::size_t>(r)] - hv[static_cast<std::size_t>(v)]) / E0);
}

// Belongs after AddSubbandgapAbsorption, so that the constant lies on top of the tail as in
// CalculateAbsorptionFromModel.
int AddBackgroundAbsorption(const double* lambda, double* alpha, int n) {
    (void)lambda;
    if (Background().inuse == 0) return 0;
    for (int i = 0; i < n; ++i) alpha[i] += Background().values[0];
    return n;
}

void WriteEgInAbsorptionModel(AbsorptionModel* model, double Eg) {
    if (model == nullptr) return;
    model->Eg = Eg;
    // The background (0) and the tail (5) have no gap of their own and are skipped. For the power
    // laws this value counts when their p2 is zero or negative.
    for (int i = 1; i <= 4; ++i) model->submodels[static_cast<std::size_t>(i)].values[4] = Eg;
}

void WriteEgInAllAbsorptionModels(CellDefinition* cell) {
    if (cell == nullptr) return;
    // Holds the count within the layer array before it is used as an index.
    const int layers = std::clamp(cell->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        MaterialParameters& m = cell->layer[static_cast<std::size_t>(l)].material;
        WriteEgInAbsorptionModel(&m.absorption.absorptionmodelA, m.Eg.pureA);
        WriteEgInAbsorptionModel(&m.absorption.absorptionmodelB, m.Eg.pureB);
    }
}

// Rewrites each law as (A + B / hv) sqrt(hv - Eg). Taking Eg out of the root gives A = p0 /
// sqrt(Eg) and B = p1 sqrt(Eg). The power laws are treated as square-root laws at the band gap, so
// their exponent and own gap do not enter.
void ExtractBestAandBFromAbsorptionModel(const AbsorptionModel* model, double* A, double* B) {
    double a = 0.0;
    double b = 0.0;
    bool aboveGap = false;
    if (model != nullptr) {
        auto sub = [model](int i) -> const ModelParameters& { return model->submodels[static_cast<std::size_t>(i)]; };
        // Order of the sums: the square-root law, the constant, the two power laws. A submodel
        // without a positive band gap has no finite coefficient and is passed over.
        for (int i : {2, 1, 3, 4}) {
            const ModelParameters& s = sub(i);
            if (s.inuse == 0) continue;
            aboveGap = true;
            const double Eg = s.values[4];
            if (Eg <= 0.0) continue;
            a += s.values[0] / std::sqrt(Eg);
            // The constant submodel has no 1 / hv term and adds to A alone.
            if (i != 1) b += s.values[1] * std::sqrt(Eg);
        }
        if (sub(0).inuse != 0) {
            if (aboveGap) {
                a += sub(0).values[0];
            } else {
                a = sub(0).values[0];
                b = 0.0;
            }
        }
    }
    // Converts from 1/cm to 1/m.
    if (A) *A = 100.0 * a;
    if (B) *B = 100.0 * b;
}

// The lookups after the search read the working table, so it must be filled; otherwise even a
// recognised name ends at the fallback row and index.
int AbsorptionModelKeywordToIndices(std::string_view text, int* number, int* tableIndex, int* absorptionIndex) {
    static const char* const kKeywords[NUMBER_OF_ABSORPTION_SUBMODELS] = {
        "constant background alpha", "constant alpha for hv > Eg", "sqrt(hv-Eg) law", "power law 1", "power law 2",
        "sub bandgap tail"};
    int found = -1;
    for (int i = 0; i < NUMBER_OF_ABSORPTION_SUBMODELS; ++i)
        if (ContainsNoCase(text, kKeywords[i])) {
            // The keywords stand in the order of the submodel numbers, so the position gives the
            // number: "power law 1" at position 3 gives 64.
            found = 61 + i;
            break;
        }
    if (number) *number = found;
    if (tableIndex) *tableIndex = AbsorptionModelNumberToModelIndex(found);
    if (absorptionIndex) *absorptionIndex = AbsorptionModelNumberToAbsorptionIndex(found);
    return found;
}

namespace {

const char* LinePrefix(int material) {
    if (material == 0) return "absorption model A, ";
    if (material == 1) return "absorption model B, ";
    return nullptr;
}

}  // namespace

std::vector<std::string> AbsorptionModelLines(const AbsorptionModel& model) {
    std::vector<std::string> lines;
    const char* prefix = LinePrefix(model.material);
    if (prefix == nullptr) return lines;
    for (const ModelParameters& sub : model.submodels) {
        if (sub.inuse == 0) continue;
        lines.push_back(std::string(prefix) + "model : " + sub.modelname);
        // Keeps a wrong parameter count from reading past the values array.
        const int count = std::clamp(sub.nparameters, 0, MAX_MODEL_PARAMETERS);
        for (int j = 1; j <= count; ++j)
            lines.push_back(ui::Format("%s<%svalue of parameter %i : %f[w14p6e2]", prefix, j,
                                       sub.values[static_cast<std::size_t>(j - 1)]));
    }
    return lines;
}

void OutputAbsorptionModelInformation(int file, const AbsorptionModel* model) {
    if (model == nullptr) return;
    for (const std::string& line : AbsorptionModelLines(*model)) WriteLine_RTE_dependent(file, line, -1);
}

// Lines for the other material do not match the prefix and give 0, so a caller can offer the same
// line to both models. After "absorption model A, model : power law 1", the line "absorption model
// A, value of parameter 2 : 0.5" sets values[1] of submodel 3.
int ReadAbsorptionModelLine(std::string_view line, AbsorptionModel* model, int* currentSubmodel) {
    if (model == nullptr || currentSubmodel == nullptr) return 0;
    const char* prefix = LinePrefix(model->material);
    if (prefix == nullptr) return 0;
    const std::string modelKey = std::string(prefix) + "model :";
    const std::string valueKey = std::string(prefix) + "value of parameter";

    if (line.find(modelKey) != std::string_view::npos) {
        const std::size_t colon = line.find(':');
        int absorptionIndex = 2;
        // An unknown name also returns index 2, so such a line puts the square-root law in use.
        AbsorptionModelKeywordToIndices(line.substr(colon + 1), nullptr, nullptr, &absorptionIndex);
        // Submodels already in use stay so; a caller that wants to replace a model has to clear
        // them beforehand.
        model->submodels[static_cast<std::size_t>(absorptionIndex)].inuse = 1;
        *currentSubmodel = absorptionIndex;
        return 1;
    }
    if (line.find(valueKey) != std::string_view::npos) {
        int k = 0;
        double v = 0.0;
        // File parameters count from 1, the array from 0. The checks keep a bad number, or a value
        // before the first model line, from writing outside the arrays.
        if (ui::Scan(line, "%s>%s[dt#]%i%s[dt#]%f", &k, &v) == 2 && k >= 1 && k <= MAX_MODEL_PARAMETERS &&
            *currentSubmodel >= 0 && *currentSubmodel < NUMBER_OF_ABSORPTION_SUBMODELS)
            model->submodels[static_cast<std::size_t>(*currentSubmodel)].values[static_cast<std::size_t>(k - 1)] = v;
        return 2;
    }
    return 0;
}
