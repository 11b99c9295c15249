#include "grading/mesh_properties.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "grading/grading_file.h"
#include "grading/laws.h"
#include "grading/nw_epsilon.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/quad_lanes.h"
#include "model/recombination_data.h"
#include "model/same_bits.h"
#include "model/vector_clones.h"
#include "ui/format.h"

namespace {

using NodeValues = std::array<double, MAX_NUM_MESHPOINTS>;

// The copy in the calculation set of a layer's profile of a quantity; null for any other.
Profile* CalculationProfile(CalculationParameters& calc, int layer, int quantity) {
    if (layer < 0 || layer >= MAX_NUM_LAYERS) return nullptr;
    const auto l = static_cast<std::size_t>(layer);
    switch (quantity) {
        case QUANTITY_COMPOSITION: return &calc.CompositionProfile[l];
        case QUANTITY_EG: return &calc.EgProfile[l];
        case QUANTITY_CHI: return &calc.ChiProfile[l];
        case QUANTITY_EPS: return &calc.EpsProfile[l];
        case QUANTITY_NC: return &calc.NCProfile[l];
        case QUANTITY_NV: return &calc.NVProfile[l];
        case QUANTITY_VTH_N: return &calc.vthnProfile[l];
        case QUANTITY_VTH_P: return &calc.vthpProfile[l];
        case QUANTITY_MU_N: return &calc.munProfile[l];
        case QUANTITY_MU_P: return &calc.mupProfile[l];
        case QUANTITY_ND: return &calc.NDProfile[l];
        case QUANTITY_NA: return &calc.NAProfile[l];
        case QUANTITY_KRAD: return &calc.RadrecProfile[l];
        case QUANTITY_CN_AUGER: return &calc.AugnProfile[l];
        case QUANTITY_CP_AUGER: return &calc.AugpProfile[l];
        case QUANTITY_MASSN: return &calc.MassnProfile[l];
        case QUANTITY_MASSP: return &calc.MasspProfile[l];
        default: return nullptr;
    }
}

// Grading files of the state are placed with the layers of its mesh: the cell being calculated.
GradingLayout CalculatedCellLayout(CalculationVariables& cv) {
    GradingLayout layout;
    CalculationParameters* calc = cv.calcParas;
    layout.numberOfLayers = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layout.numberOfLayers; ++l) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, l);
        if (nodes.count > 0)
            layout.thickness[static_cast<std::size_t>(l)] =
                cv.mesh.x_um[static_cast<std::size_t>(nodes.first + nodes.count - 1)] -
                cv.mesh.x_um[static_cast<std::size_t>(nodes.first)];
    }
    layout.profile = [calc](int layer, int quantity) { return CalculationProfile(*calc, layer, quantity); };
    return layout;
}

// Positions (um) of the nodes of a layer.
void NodePositions(const MeshData& mesh, const LayerNodes& nodes, NodeValues& x) {
    for (int k = 0; k < nodes.count; ++k)
        x[static_cast<std::size_t>(k)] = mesh.x_um[static_cast<std::size_t>(nodes.first + k)];
}

bool PositiveNumber(double v) { return std::isfinite(v) && v > 0.0; }

// The number of the count values at v that are not positive numbers, four at a time: a value is
// one when it is above zero and at most the largest double (not NaN, not infinite).
VELDO_VECTOR_CLONES int NotPositiveNumbers(const double* v, int count) {
    int bad = 0;
    int i = 0;
    const Quad zero{};
    const Quad largest = Broadcast(std::numeric_limits<double>::max());
    for (; i + 4 <= count; i += 4) {
        const Quad q = Load4(v + i);
        if (AllLanes((q > zero) & (q <= largest))) continue;
        for (int k = i; k < i + 4; ++k) bad += PositiveNumber(v[k]) ? 0 : 1;
    }
    for (; i < count; ++i) bad += PositiveNumber(v[i]) ? 0 : 1;
    return bad;
}

// z[i] = v for i < count, four at a time.
VELDO_VECTOR_CLONES void FillWith(double* z, double v, int count) {
    int i = 0;
    const Quad v4 = Broadcast(v);
    for (; i + 4 <= count; i += 4) Store4(z + i, v4);
    for (; i < count; ++i) z[i] = v;
}

// z[i] = x[i] * s for i < count, four at a time (each lane the product of its own value).
VELDO_VECTOR_CLONES void ScaledInto(double* z, const double* x, double s, int count) {
    int i = 0;
    const Quad s4 = Broadcast(s);
    for (; i + 4 <= count; i += 4) Store4(z + i, Load4(x + i) * s4);
    for (; i < count; ++i) z[i] = x[i] * s;
}

// Properties the solver divides by or takes the logarithm of.
struct RequiredProperty {
    const char* what;
    CalculationParameters::PerNode<double> CalculationParameters::*values;
};
constexpr RequiredProperty kRequired[] = {
    {"relative permittivity", &CalculationParameters::Eps_x},
    {"effective density of states NC", &CalculationParameters::NC_x},
    {"effective density of states NV", &CalculationParameters::NV_x},
    {"electron mobility", &CalculationParameters::Dn_x},
    {"hole mobility", &CalculationParameters::Dp_x},
};

// Evaluates the layer's profiles at its nodes into the calculation set; adds a line to `problems`
// for every required property that is not a positive number at some node and returns false then.
bool LayerProperties(CalculationVariables& cv, int l, const LayerNodes& nodes, std::vector<std::string>& problems) {
    CalculationParameters& calc = *cv.calcParas;
    MeshData& mesh = cv.mesh;
    const auto L = static_cast<std::size_t>(l);
    const int n = nodes.count;
    const auto first = static_cast<std::size_t>(nodes.first);
    const double tau = calc.kTq / 0.0259;
    const double tau15 = tau * std::sqrt(tau);
    const double sqrtTau = std::sqrt(tau);
    const double S = schaal.density[L];
    const double L2 = schaal.length * schaal.length;
    const double D = schaal.diffusion;

    // Work rows over the layer's nodes (entries beyond them are neither set nor read).
    NodeValues x;
    NodeValues y;
    NodeValues v;
    for (NodeValues* row : {&x, &y, &v}) std::fill_n(row->begin(), std::max(n, 0), 0.0);
    NodePositions(mesh, nodes, x);
    interpolation(calc.CompositionProfile[L], x.data(), y.data(), 0, n);
    for (int k = 0; k < n; ++k) mesh.y[first + static_cast<std::size_t>(k)] = y[static_cast<std::size_t>(k)];

    struct Stored {
        CalculationParameters::PerLayer<Profile> CalculationParameters::*profile;
        CalculationParameters::PerNode<double> CalculationParameters::*values;
        double factor;
    };
    const Stored stored[] = {
        {&CalculationParameters::ChiProfile, &CalculationParameters::Chi_x, 1.0},
        {&CalculationParameters::EgProfile, &CalculationParameters::Eg_x, 1.0},
        {&CalculationParameters::EpsProfile, &CalculationParameters::Eps_x, 1.0},
        {&CalculationParameters::NCProfile, &CalculationParameters::NC_x, tau15 / S},
        {&CalculationParameters::NVProfile, &CalculationParameters::NV_x, tau15 / S},
        {&CalculationParameters::vthnProfile, &CalculationParameters::vthn_x, sqrtTau / schaal.velocity},
        {&CalculationParameters::vthpProfile, &CalculationParameters::vthp_x, sqrtTau / schaal.velocity},
        {&CalculationParameters::munProfile, &CalculationParameters::Dn_x, sqrtTau * calc.kTq / D},
        {&CalculationParameters::mupProfile, &CalculationParameters::Dp_x, sqrtTau * calc.kTq / D},
        {&CalculationParameters::MassnProfile, &CalculationParameters::Massn_x, 1.0},
        {&CalculationParameters::MasspProfile, &CalculationParameters::Massp_x, 1.0},
        {&CalculationParameters::RadrecProfile, &CalculationParameters::Radrec_x, S * L2 / D},
        {&CalculationParameters::AugnProfile, &CalculationParameters::Augn_x, S * S * L2 / D},
        {&CalculationParameters::AugpProfile, &CalculationParameters::Augp_x, S * S * L2 / D},
        {&CalculationParameters::NDProfile, &CalculationParameters::ND_x, 1.0 / S},
        {&CalculationParameters::NAProfile, &CalculationParameters::NA_x, 1.0 / S},
    };
    for (const Stored& s : stored) {
        Profile& p = (calc.*s.profile)[L];
        const bool onPositions =
            (s.values == &CalculationParameters::ND_x || s.values == &CalculationParameters::NA_x) &&
            p.dependence == DEPENDENCE_POSITION;
        if (n > 0 && p.dependence == DEPENDENCE_UNIFORM) {
            // A uniform profile's one value (its ends set as for any count of nodes), scaled once.
            interpolation(p, y.data(), v.data(), 1, 1);
            FillWith((calc.*s.values).data() + first, v[0] * s.factor, n);
            continue;
        }
        interpolation(p, onPositions ? x.data() : y.data(), v.data(), 1, n);
        if (n > 0) ScaledInto((calc.*s.values).data() + first, v.data(), s.factor, n);
    }

    bool usable = true;
    for (const RequiredProperty& r : kRequired) {
        auto& values = calc.*r.values;
        const int bad = n > 0 ? NotPositiveNumbers(values.data() + first, n) : 0;
        if (bad > 0)
            for (int k = 0; k < n; ++k) {
                double& value = values[first + static_cast<std::size_t>(k)];
                if (!PositiveNumber(value)) value = 0.0;
            }
        if (bad > 0) {
            usable = false;
            problems.push_back(ui::Format("Layer %i: the %s is not a positive number at %i of its %i mesh points.",
                                          l + 1, r.what, bad, n));
        }
    }
    return usable;
}

struct LayerMaxima {
    double NC = 0.0, NV = 0.0, chi = 0.0, chiEg = 0.0;
};

LayerMaxima MaximaOfLayer(const double* NC, const double* NV, const double* Chi, const double* Eg, std::size_t first,
                          std::size_t end) {
    LayerMaxima m;
    for (std::size_t k = first; k < end; ++k) {
        m.NC = std::max(m.NC, NC[k]);
        m.NV = std::max(m.NV, NV[k]);
        m.chi = std::max(m.chi, Chi[k]);
        m.chiEg = std::max(m.chiEg, Chi[k] + Eg[k]);
    }
    return m;
}

// The band terms of a kept node, for the terms whose inputs are the same.
struct KeptBandTerms {
    const BandTermsKept* kept = nullptr;
    const int* from = nullptr;
    int layer = 0;
};

// Net doping, carrier density factors and band-edge terms of a layer whose properties are usable;
// zeros for one whose are not. With `k.kept`, a node takes each term of its kept node whose inputs
// have the same bits.
void LayerBandTerms(CalculationParameters& calc, const LayerNodes& nodes, bool usable, const KeptBandTerms& k = {}) {
    const auto first = static_cast<std::size_t>(nodes.first);
    const auto end = first + static_cast<std::size_t>(nodes.count);
    const double kT = calc.kT;
    const LayerMaxima m = MaximaOfLayer(calc.NC_x.data(), calc.NV_x.data(), calc.Chi_x.data(), calc.Eg_x.data(), first, end);
    const double NCmax = m.NC, NVmax = m.NV, chimax = m.chi, chiEgmax = m.chiEg;
    const BandTermsKept* kept = k.kept;
    const auto L = static_cast<std::size_t>(k.layer);
    const bool reuse = kept != nullptr && usable && L < MAX_NUM_LAYERS && kept->usable[L] && SameBits(kept->kT, kT);
    const bool sameLeft = reuse && SameBits(kept->Fi_m_left, calc.Fi_m_left);
    const bool sameNC = reuse && SameBits(kept->NCmax[L], NCmax) && SameBits(kept->chimax[L], chimax);
    const bool sameNV = reuse && SameBits(kept->NVmax[L], NVmax) && SameBits(kept->chiEgmax[L], chiEgmax);
    const int keptN = reuse ? std::clamp(kept->N, 0, MAX_NUM_MESHPOINTS) : 0;
    for (std::size_t n = first; n < end; ++n) {
        calc.Ndop_x[n] = calc.ND_x[n] - calc.NA_x[n];
        if (!usable) {
            calc.n0_x[n] = calc.p0_x[n] = calc.Ecshift_x[n] = calc.Evshift_x[n] = 0.0;
            continue;
        }
        const double chi = calc.Chi_x[n];
        const double Eg = calc.Eg_x[n];
        const int o = reuse ? k.from[n] : -1;
        const bool kNode = o >= 0 && o < keptN;
        const auto O = static_cast<std::size_t>(kNode ? o : 0);
        const bool sameChi = kNode && SameBits(kept->Chi[O], chi);
        const bool sameC = sameChi && SameBits(kept->NC[O], calc.NC_x[n]);
        const bool sameV = sameChi && SameBits(kept->Eg[O], Eg) && SameBits(kept->NV[O], calc.NV_x[n]);
        calc.n0_x[n] = sameC && sameLeft ? kept->n0[O] : calc.NC_x[n] * std::exp((chi - calc.Fi_m_left) / kT);
        calc.p0_x[n] = sameV && sameLeft ? kept->p0[O] : calc.NV_x[n] * std::exp((calc.Fi_m_left - chi - Eg) / kT);
        calc.Ecshift_x[n] = sameC && sameNC ? kept->Ecshift[O] : std::log(calc.NC_x[n] / NCmax) + (chi - chimax) / kT;
        calc.Evshift_x[n] =
            sameV && sameNV ? kept->Evshift[O] : (chi + Eg - chiEgmax) / kT - std::log(calc.NV_x[n] / NVmax);
    }
}

// Evaluates a defect density profile at the nodes of its layer into `values`; the values of a
// grading file (m^-3) are brought to the layer's density unit like those of the other laws. The
// profile is evaluated as a copy: the ends the evaluation sets would otherwise move by rounding
// at every rebuild of the records, and records rebuilt from one calculation set must agree.
LayerNodes DefectDensities(CalculationVariables& cv, const Profile& density, int layer, NodeValues& values) {
    Profile nt = density;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, layer);
    if (nodes.count == 0 || cv.calcParas == nullptr) return {};
    NodeValues abscissa;  // the layer's nodes only are set and read
    if (nt.dependence != DEPENDENCE_COMPOSITION) {
        NodePositions(cv.mesh, nodes, abscissa);
    } else {
        for (int k = 0; k < nodes.count; ++k)
            abscissa[static_cast<std::size_t>(k)] = cv.mesh.y[static_cast<std::size_t>(nodes.first + k)];
    }
    std::fill_n(values.begin(), nodes.count, 0.0);
    {
        const GradingLayoutScope scope(CalculatedCellLayout(cv));
        interpolation(nt, abscissa.data(), values.data(), 1, nodes.count);
    }
    if (nt.law == LAW_FROM_FILE) {
        const double S = schaal.density[static_cast<std::size_t>(layer)];
        for (int k = 0; k < nodes.count; ++k) values[static_cast<std::size_t>(k)] /= S;
    }
    return nodes;
}

}  // namespace

namespace {

int FormProperties(CalculationVariables& cv, const BandTermsKept* kept, const int* from) {
    CalculationParameters* calc = cv.calcParas;
    if (calc == nullptr) return 0;
    const GradingLayoutScope scope(CalculatedCellLayout(cv));
    std::vector<std::string> problems;
    const int layers = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, l);
        if (nodes.count == 0) continue;
        const bool usable = LayerProperties(cv, l, nodes, problems);
        LayerBandTerms(*calc, nodes, usable, {kept, from, l});
    }
    SetNW_Epsilon_x(NW, cv);
    if (problems.empty()) return 0;
    std::string text = "The material properties cannot be calculated on the mesh:";
    for (const std::string& p : problems) text += "\n" + p;
    VELDOErrorMessage("Cell properties over position not calculated", text);
    return -1;
}

}  // namespace

int Full_x_Dependence(CalculationVariables& cv) { return FormProperties(cv, nullptr, nullptr); }

int Full_x_Dependence(CalculationVariables& cv, const BandTermsKept& kept, const int* from) {
    return FormProperties(cv, &kept, from);
}

void KeepBandTerms(const CalculationVariables& cv, BandTermsKept& kept) {
    const CalculationParameters* calc = cv.calcParas;
    kept.N = 0;
    kept.usable.fill(false);
    if (calc == nullptr) return;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    kept.N = N;
    kept.kT = calc->kT;
    kept.Fi_m_left = calc->Fi_m_left;
    std::copy_n(calc->Chi_x.begin(), N, kept.Chi.begin());
    std::copy_n(calc->Eg_x.begin(), N, kept.Eg.begin());
    std::copy_n(calc->NC_x.begin(), N, kept.NC.begin());
    std::copy_n(calc->NV_x.begin(), N, kept.NV.begin());
    std::copy_n(calc->n0_x.begin(), N, kept.n0.begin());
    std::copy_n(calc->p0_x.begin(), N, kept.p0.begin());
    std::copy_n(calc->Ecshift_x.begin(), N, kept.Ecshift.begin());
    std::copy_n(calc->Evshift_x.begin(), N, kept.Evshift.begin());
    const int layers = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, l);
        if (nodes.count <= 0 || nodes.first < 0 || nodes.first + nodes.count > N) continue;
        const auto first = static_cast<std::size_t>(nodes.first);
        const auto end = first + static_cast<std::size_t>(nodes.count);
        // A layer's band terms were formed where every required property is positive (else they
        // were stored as zeros with the properties).
        bool usable = true;
        for (const RequiredProperty& r : kRequired) {
            const double* v = (calc->*r.values).data();
            usable = usable && NotPositiveNumbers(v + first, static_cast<int>(end - first)) == 0;
        }
        const auto L = static_cast<std::size_t>(l);
        kept.usable[L] = usable;
        const LayerMaxima m =
            MaximaOfLayer(calc->NC_x.data(), calc->NV_x.data(), calc->Chi_x.data(), calc->Eg_x.data(), first, end);
        kept.NCmax[L] = m.NC;
        kept.NVmax[L] = m.NV;
        kept.chimax[L] = m.chi;
        kept.chiEgmax[L] = m.chiEg;
    }
}

void Full_Nt_x_Dependence(CalculationVariables& cv, BulkRecombinationParameters& level, RecData& rec, double factor) {
    NodeValues values;  // set over the layer's nodes, the only ones read
    const LayerNodes nodes = DefectDensities(cv, level.Nt, level.layernumber, values);
    const double ratio = level.energydistribution.peaktototal;
    for (int k = 0; k < nodes.count; ++k)
        rec.Ntx[static_cast<std::size_t>(nodes.first + k)] = factor * values[static_cast<std::size_t>(k)] * ratio;
}

void Full_MetaNt_x_Dependence(CalculationVariables& cv, MetaStableDefectParameters& meta, MetaRecData& mrec) {
    NodeValues values;  // set over the layer's nodes, the only ones read
    const LayerNodes nodes = DefectDensities(cv, meta.NtProfile, meta.layernumber, values);
    for (int k = 0; k < nodes.count; ++k)
        mrec.NtTotal[static_cast<std::size_t>(nodes.first + k)] = values[static_cast<std::size_t>(k)];
}
