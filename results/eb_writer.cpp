// The energy-band result file: the profile of a solved state along the mesh, its interface
// currents and charges, and the same quantities handed to a recording step or to script vectors.
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/plot_arrays.h"
#include "model/recorder.h"
#include "model/simulation_record.h"
#include "results/generation_extraction.h"
#include "results/header.h"
#include "results/profile_writers.h"
#include "results/writers.h"
#include "solver/current_extraction.h"
#include "solver/mesh_refinement.h"
#include "ui/format.h"

// Null until a receiver is set; ScriptGet hands nothing over while it is null.
ScriptVectorPut ebScriptVectorPut = nullptr;

namespace {

constexpr double kCharge = 1.602e-19;  // C, the value used throughout the result files

const ResultWriterKind kEB{"*.eb", "Select a file to save EB-data", &VELDO_RESULTS_DIRECTORY,
                           "Energy bands not saved or shown",
                           "No calculation is made yet: nothing to save or to show !"};

using Profile = std::array<double, MAX_NUM_MESHPOINTS>;

// The profile of one state in the units the output carries, with its interface values.
struct BandProfile {
    int N = 0;
    int K = 0;
    Profile EC{}, EV{}, EFn{}, EFp{};
    // ComputeProfile keeps these in m^-3 while it works and converts them at its very end.
    Profile n{}, p{}, rhoDefect{}, netDoping{}, rho{};  // cm^-3
    Profile E{};                                        // V/cm
    Profile G{};                                        // cm^-3 s^-1
    Profile R{};                                        // cm^-3 s^-1
    Profile Gc{}, RcLR{}, RcRL{};                       // mA/cm2
    // Per interface, mA/cm2 (the last three: C/cm2 and cm^-2 of the interface charge).
    std::array<std::array<double, MAX_NUM_INTERFACES>, 9> currents{};
    // Kept in C/cm2; the text output divides by kCharge for the column in cm^-2.
    std::array<double, MAX_NUM_INTERFACES> charge{};
};

// The values of a band-quantity code (its output unit), null for a code without a quantity.
const double* QuantityOfCode(const BandProfile& b, int code) {
    // The five current codes (20 to 22, 30 and 31) point into the shared arrays and not into b, so
    // ComputeProfile must have run for the same state just before. The pointers stay valid only as
    // long as b does.
    switch (code) {
        case 10: return b.EV.data();
        case 11: return b.EC.data();
        case 12: return b.EFn.data();
        case 13: return b.EFp.data();
        case 14: return b.n.data();
        case 15: return b.p.data();
        case 16: return b.rhoDefect.data();
        case 17: return b.netDoping.data();
        case 18: return b.rho.data();
        case 19: return b.E.data();
        case 20: return j_n.data();
        case 21: return j_p.data();
        case 22: return j_tot.data();
        case 23: return b.G.data();
        case 24:
        case 69: return b.R.data();
        case 25: return b.Gc.data();
        case 26:
        case 27: return b.RcLR.data();
        case 28: return b.RcRL.data();
        case 30: return jn_tunnel.data();
        case 31: return jp_tunnel.data();
        default: return nullptr;
    }
}

const char* TitleOfCode(int code) {
    switch (code) {
        case 10: return "EV (eV)";
        case 11: return "EC (eV)";
        case 12: return "EFn (eV)";
        case 13: return "EFp (eV)";
        case 14: return "n (1/cm3)";
        case 15: return "p (1/cm3)";
        case 16: return "charge in defects/q (1/cm3)";
        case 17: return "net doping ND-NA (1/cm3)";
        case 18: return "charge density/q (1/cm3)";
        case 19: return "Electric field (V/cm)";
        case 20: return "Jn (mA/cm2)";
        case 21: return "Jp (mA/cm2)";
        case 22: return "Jtot (mA/cm2)";
        case 23: return "G (#/cm3/s)";
        case 24: return "R (#/cm3/s)";
        case 25: return "Gcumul (mA/cm2)";
        case 26:
        case 27: return "Rcumul L to R (mA/cm2)";
        case 28: return "Rcumul R to L (mA/cm2)";
        case 30: return "Jn tunnel (mA/cm2)";
        case 31: return "Jp tunnel (mA/cm2)";
        default: return nullptr;
    }
}

bool SameMesh(const MeshData& a, const MeshData& b) {
    if (a.N != b.N || a.numberOfLayers != b.numberOfLayers) return false;
    // Positions are compared exactly, without tolerance: one moved node makes the meshes
    // different, and the generation is then interpolated instead of copied.
    for (int i = 0; i < a.N && i < MAX_NUM_MESHPOINTS; ++i)
        if (a.x[i] != b.x[i]) return false;
    return true;
}

// dpsi/dx at the nodes of one layer from its own nodes only: three-point formulas on the
// non-uniform mesh; a layer of two nodes takes the slope between them, one of one node 0.
void FieldOfLayer(const CalculationVariables& cv, int f, int l, Profile& dpsi) {
    // f and l are the first and last node of the layer. The derivative is taken against the scaled
    // position m.x, and ComputeProfile converts it to a field. Staying inside the layer keeps a
    // kink of psi at an interface from being averaged away.
    const MeshData& m = cv.mesh;
    const auto& psi = cv.psi;
    // With l below f the layer is empty and nothing is written.
    if (l <= f) {
        if (l == f) dpsi[f] = 0.0;
        return;
    }
    if (l == f + 1) {
        const double slope = (psi[l] - psi[f]) / (m.x[l] - m.x[f]);
        dpsi[f] = dpsi[l] = slope;
        return;
    }
    {
        // Three nodes are certain here, because the shorter layers have returned above.
        const double a = m.x[f + 1] - m.x[f], b = m.x[f + 2] - m.x[f + 1];
        // One-sided formula, exact for a parabola. With equal steps of 1 the weights are -3/2, 2
        // and -1/2, so psi = x^2 at 0, 1 and 2 gives 2 - 2 = 0, the true slope at 0.
        dpsi[f] =
            -psi[f] * (2 * a + b) / (a * (a + b)) + psi[f + 1] * (a + b) / (a * b) - psi[f + 2] * a / (b * (a + b));
    }
    for (int i = f + 1; i < l; ++i) {
        const double a = m.x[i] - m.x[i - 1], b = m.x[i + 1] - m.x[i];
        // The weights allow for unequal steps. With a = 1 and b = 2 they are -2/3, 1/2 and 1/6;
        // psi = x^2 at -1, 0 and 2 gives -2/3 + 0 + 4/6 = 0, as it should.
        dpsi[i] = -psi[i - 1] * b / (a * (a + b)) + psi[i] * (b - a) / (a * b) + psi[i + 1] * a / (b * (a + b));
    }
    {
        const double a = m.x[l - 1] - m.x[l - 2], b = m.x[l] - m.x[l - 1];
        // Mirror image of the formula for the first node: equal steps of 1 give the weights 1/2,
        // -2 and 3/2.
        dpsi[l] =
            psi[l - 2] * b / (a * (a + b)) - psi[l - 1] * (a + b) / (a * b) + psi[l] * (a + 2 * b) / (b * (a + b));
    }
}

// Computes the whole profile of `cv`; fills the shared current arrays on the way.
void ComputeProfile(CalculationVariables* cv, BandProfile& b) {
    // The order of the steps matters. The currents must be extracted before the contact currents
    // are read, the generation must be present before it is accumulated, the interface currents js
    // must exist before the recombination sums, and the change to cm units comes last.
    const CalculationParameters& c = *cv->calcParas;
    const MeshData& m = cv->mesh;
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
    const int K = std::clamp(c.numberoflayers, 0, MAX_NUM_LAYERS);
    b.N = N;
    b.K = K;
    // Later steps use nodes 0 and N - 1, which do not exist in an empty mesh.
    if (N == 0) return;
    const double kT = c.kT;
    const double L = schaal.length;
    const double D = schaal.diffusion;
    // S is the velocity scale here, whereas in band_extraction.cpp the same letter holds a layer's
    // density scale.
    const double S = schaal.velocity;
    // 1, 2: bands and quasi-Fermi levels.
    const double EC0 = c.Fi_m_left - c.Chi_x[0] - kT * cv->psi[0];
    for (int i = 0; i < N; ++i) {
        b.EC[i] = i == 0 ? EC0 : EC0 - (c.Chi_x[i] - c.Chi_x[0]) - kT * cv->psi[i];
        b.EV[i] = b.EC[i] - c.Eg_x[i];
        b.EFn[i] = kT * cv->EFn[i];
        b.EFp[i] = kT * cv->EFp[i];
    }
    // 3: densities and charges, m^-3 for now.
    for (int k = 0; k < K; ++k) {
        const LayerNodes nodes = NodesOfLayer(m, k);
        const double Nk = schaal.density[k];
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            b.n[i] = Nk * c.n0_x[i] * cv->exp_psi[i] * (cv->u[i] + cv->an);
            b.p[i] = Nk * c.p0_x[i] * cv->exp_min_psi[i] * (cv->v[i] + cv->ap);
            b.rhoDefect[i] = Nk * cv->dc_total.rho[i];
            b.netDoping[i] = Nk * c.Ndop_x[i];
            // Signed, unlike the rho of EBplots, which is stored as a magnitude. The four terms
            // are all in m^-3 at this point.
            b.rho[i] = b.p[i] - b.n[i] + b.rhoDefect[i] + b.netDoping[i];
        }
    }
    // 4: current densities, computed only.
    extraheer_stroom(cv, -2);
    // 5: field per layer, V/m.
    Profile dpsi{};
    for (int k = 0; k < K; ++k) {
        const LayerNodes nodes = NodesOfLayer(m, k);
        if (nodes.count > 0) FieldOfLayer(*cv, nodes.first, nodes.first + nodes.count - 1, dpsi);
    }
    // psi is in thermal voltages and x in units of L, so kTq / L turns the slope into V/m; the
    // minus sign makes it a field.
    for (int i = 0; i < N; ++i) b.E[i] = -(c.kTq / L) * dpsi[i];
    // 6: generation of the live state, carried onto this state's mesh when the two differ.
    GenerationParameters* gp = currentCalcVars.gp;
    // Without generation parameters the side defaults to 1 and G stays zero, so the cumulative
    // generation is zero at all nodes.
    int side = gp != nullptr ? gp->side : 1;
    if (gp != nullptr && currentCalcVars.calcParas != nullptr) {
        const std::vector<double> G = ExtractGeneration(&currentCalcVars, gp, 1e-6);
        // Limits the copy to what both the extracted vector and this mesh hold.
        const int n = std::min<int>(static_cast<int>(G.size()), N);
        // An unchanged mesh allows a plain copy, node by node. A different one needs
        // interpolation, which is done only if the vector has one value per live node; failing
        // that, G stays zero.
        if (cv == &currentCalcVars || SameMesh(cv->mesh, currentCalcVars.mesh)) {
            std::copy(G.begin(), G.begin() + n, b.G.begin());
        } else if (static_cast<int>(G.size()) == currentCalcVars.mesh.N) {
            InterpolateAndCopy(b.G.data(), G.data(), cv->mesh, currentCalcVars.mesh,
                               std::min(K, currentCalcVars.mesh.numberOfLayers));
        }
    }
    // 7: cumulative generation from the lit contact.
    if (side == -1) {
        // Side -1 accumulates from node 0 to the right, the other branch from node N - 1 to the
        // left, so the sum is zero at its starting contact and largest at the far end when G is
        // not negative.
        b.Gc[0] = 0.0;
        // Trapezium rule. The factor 50000 is 0.5 for the mean, 1e6 from cm^-3 to m^-3 and 0.1
        // from A/m2 to mA/cm2. A uniform G of 1e21 over 1 um gives 16.02 mA/cm2.
        for (int i = 1; i < N; ++i)
            b.Gc[i] = b.Gc[i - 1] + 50000.0 * kCharge * (b.G[i - 1] + b.G[i]) * (m.x[i] - m.x[i - 1]) * L;
    } else {
        b.Gc[N - 1] = 0.0;
        for (int i = N - 2; i >= 0; --i)
            b.Gc[i] = b.Gc[i + 1] + 50000.0 * kCharge * (b.G[i] + b.G[i + 1]) * (m.x[i + 1] - m.x[i]) * L;
    }
    // 8: contact currents.
    const double JL = K > 0 && c.dopingTypeLeft[0] == 1 ? j_n[0] : j_p[0];
    const double JR = K > 0 && c.dopingTypeRight[K - 1] == 1 ? j_n[N - 1] : j_p[N - 1];
    // 9: interface values.
    const InterfaceDCTerms& t = cv->dc_interface;
    std::array<double, MAX_NUM_LAYERS> js{};
    // Interface k lies between layers k and k + 1, so three layers have the interfaces 0 and 1.
    for (int k = 0; k + 1 < K && k < MAX_NUM_INTERFACES; ++k) {
        // Each side of the interface is scaled with the density of its own layer.
        const double a = kCharge * S * schaal.density[k];
        const double bb = kCharge * S * schaal.density[k + 1];
        // The order is electrons left and right, holes left and right, then the same four with
        // tunnelling. The column titles of the interface table and the recorder codes count on it.
        const std::array<double, 8> v{a * t.Un_left[k],        bb * t.Un_right[k],       a * t.Up_left[k],
                                      bb * t.Up_right[k],      a * t.Un_left_tunnel[k],  bb * t.Un_right_tunnel[k],
                                      a * t.Up_left_tunnel[k], bb * t.Up_right_tunnel[k]};
        // 1 A/m2 is 0.1 mA/cm2.
        for (int j = 0; j < 8; ++j) b.currents[j][k] = 0.1 * v[j];
        // The electron currents from both sides, tunnelling included, add up to the current lost
        // at the interface. The sums below use it as their step from one layer to the next.
        js[k] = 0.1 * (v[4] + v[5]);
        b.currents[8][k] = js[k];
        // From C/m2 to C/cm2.
        b.charge[k] = 1e-4 * t.rho_if[k];
    }
    // 10, 11: cumulative recombination from either side.
    const auto& Rs = cv->dc_total.rec;
    for (int k = 0; k < K; ++k) {
        const LayerNodes nodes = NodesOfLayer(m, k);
        if (nodes.count == 0) continue;
        const int f = nodes.first, l = nodes.first + nodes.count - 1;
        // Scaled rate times scaled length becomes a current density in A/m2 with this factor. The
        // 0.05 in the sum is 0.5 for the trapezium rule times 0.1 for mA/cm2.
        const double ck = kCharge * D * schaal.density[k] / L;
        // The first layer starts with the left contact. A later layer goes on from the last node
        // of the layer before it plus the interface between them: an end value of 5 and a js of 2
        // make it start at 7 mA/cm2.
        b.RcLR[f] = k == 0 ? JL : b.RcLR[NodesOfLayer(m, k - 1).first + NodesOfLayer(m, k - 1).count - 1] + js[k - 1];
        for (int i = f + 1; i <= l; ++i)
            b.RcLR[i] = b.RcLR[i - 1] + 0.05 * (Rs[i] + Rs[i - 1]) * (m.x[i] - m.x[i - 1]) * ck;
    }
    // The right contact is added after the loop and to the last node alone, so it shows as a step
    // there.
    b.RcLR[N - 1] += JR;
    // The same sum from the right: it starts with the right contact, picks up js[k] on entering
    // layer k from layer k + 1, and receives the left contact at node 0. When all layers have
    // nodes, both sums end on the same total, apart from rounding.
    for (int k = K - 1; k >= 0; --k) {
        const LayerNodes nodes = NodesOfLayer(m, k);
        if (nodes.count == 0) continue;
        const int f = nodes.first, l = nodes.first + nodes.count - 1;
        const double ck = kCharge * D * schaal.density[k] / L;
        b.RcRL[l] = k == K - 1 ? JR : b.RcRL[NodesOfLayer(m, k + 1).first] + js[k];
        for (int i = l - 1; i >= f; --i)
            b.RcRL[i] = b.RcRL[i + 1] + 0.05 * (Rs[i + 1] + Rs[i]) * (m.x[i + 1] - m.x[i]) * ck;
    }
    b.RcRL[0] += JL;
    // 12 and units: rates and densities to cm^-3.
    for (int k = 0; k < K; ++k) {
        const LayerNodes nodes = NodesOfLayer(m, k);
        // The rate unit is density times diffusion over length squared, in m^-3 s^-1; 1e-6 makes
        // it cm^-3 s^-1. The density scale belongs to the layer, hence the loop over layers.
        const double scale = schaal.density[k] * D * 1e-6 / (L * L);
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) b.R[i] = Rs[i] * scale;
    }
    // Converted once, after the sums that need m^-3 and V/m. Code added above this loop must still
    // reckon in those units. The factor 0.01 turns V/m into V/cm.
    for (int i = 0; i < N; ++i) {
        b.n[i] *= 1e-6;
        b.p[i] *= 1e-6;
        b.rhoDefect[i] *= 1e-6;
        b.netDoping[i] *= 1e-6;
        b.rho[i] *= 1e-6;
        b.E[i] *= 0.01;
    }
}

// The 23 titles must keep the order of the values in the row format of WriteText, where Ec, Fn, Fp
// and Ev follow one another in that order.
const char* const kBulkTitles =
    "   i\t       x(um)\t        y\t      Ec(eV)\t      Fn(eV)\t      Fp(eV)\t      Ev(eV)\t     n(/cm3)\t"
    "     p(/cm3)\trho(defect) (/cm3)\tnet doping (/cm3)\t   rho(/cm3)\t     E(V/cm)\t  jn(mA/cm2)\t"
    "  jp(mA/cm2)\t  jn_tunnel(mA/cm2)\t  jp_tunnel(mA/cm2)\tjtot(mA/cm2)\t generation(#/cm3.s)\t"
    "  recombination(#/cm3.s)\tcumulative generation (mA/cm2)\tcumulative recombination L to R (mA/cm2)\t"
    "cumulative recombination R to L (mA/cm2)";

const char* const kInterfaceTitles =
    "  IF\t       x(um)\t jn1(mA/cm2)\t jn2(mA/cm2)\t jp1(mA/cm2)\t jp2(mA/cm2)\t jn1[with tunnel](mA/cm2)\t"
    " jn2[with tunnel](mA/cm2)\t jp1[with tunnel](mA/cm2)\t jp2[with tunnel](mA/cm2)\t  js(mA/cm2)\t"
    "   pi(C/cm2)\t  pi/q(/cm2)";

void WriteText(ResultOutput& out, const CalculationVariables& cv, const BandProfile& b) {
    bool anyRequest = false;
    for (const MeasurementRequest& r : actie) anyRequest = anyRequest || r.enabled != 0;
    // The header is built from the shared pointer_naar_huidige and not from cv; the bias line
    // below does come from cv.
    WriteOutputHeaderWith(out.handle(), pointer_naar_huidige, HEADER_ENERGYBANDS, 1, anyRequest ? 0 : 1, 0.0);
    out.line(ui::Format("Band diagramme at actual bias voltage\t%f[w10p4]\tVolt", cv.Va));
    out.line("");
    out.line("bulk");
    out.line("");
    out.line(kBulkTitles);
    out.line("");
    const MeshData& m = cv.mesh;
    // The sign factor is applied to the five current columns of the bulk table as they are
    // written. The recorder and the scripts take the same arrays without it.
    const double sign = zonnecel.signJ;
    for (int k = 0; k < b.K; ++k) {
        const LayerNodes nodes = NodesOfLayer(m, k);
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            out.line(ui::Format(
                " %i[w3]\t %f[w14p6]\t %f[w14p8]\t %f[w14p8]\t %f[w14p8]\t %f[w14p8]\t %f[w14p8]\t %f[w16p8e2]"
                "\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]"
                "\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t  %f[w16p8e2]\t %f[w16p8e2]"
                "\t  %f[w16p8e2]\t  %f[w16p8e2]",
                i, 1e6 * schaal.length * m.x[i], m.y[i], b.EC[i], b.EFn[i], b.EFp[i], b.EV[i], b.n[i], b.p[i],
                b.rhoDefect[i], b.netDoping[i], b.rho[i], b.E[i], sign * j_n[i], sign * j_p[i], sign * jn_tunnel[i],
                sign * jp_tunnel[i], sign * j_tot[i], b.G[i], b.R[i], b.Gc[i], b.RcLR[i], b.RcRL[i]));
        }
    }
    out.line("");
    out.line("");
    out.line("\ninterface");
    out.line("");
    out.line(kInterfaceTitles);
    out.line("");
    for (int k = 0; k + 1 < b.K && k < MAX_NUM_INTERFACES; ++k) {
        const LayerNodes nodes = NodesOfLayer(m, k);
        // The position of an interface is that of the last node of the layer on its left.
        const int l = nodes.first + nodes.count - 1;
        out.line(
            ui::Format("   %i\t  %f[w14p6]\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]"
                       "\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]",
                       k, 1e6 * schaal.length * m.x[l], b.currents[0][k], b.currents[1][k], b.currents[2][k],
                       b.currents[3][k], b.currents[4][k], b.currents[5][k], b.currents[6][k], b.currents[7][k],
                       b.currents[8][k], b.charge[k], b.charge[k] / kCharge));
    }
}

// The interface-defect occupation handed to the recorder: the middle energy point, or the
// geometric mean of the two middle points of an even count; 0 without energy points.
double MiddleOccupation(const CalculationVariables& cv, int k, int d, bool holes) {
    const std::vector<IFRecData>& points = cv.ifrdata[k][d];
    // The smaller of the two counts is used, so a stored count larger than the vector cannot lead
    // past its end.
    const int m = std::min<int>(cv.nIFenergies[k][d], static_cast<int>(points.size()));
    if (m <= 0) return 0.0;
    auto value = [&](int j) { return holes ? points[j].een_min_f_t : points[j].f_t; };
    // Five points give index 2. Four points give indices 1 and 2, so values of 0.01 and 0.04 yield
    // 0.02.
    if (m % 2 == 1) return value(m / 2);
    return std::sqrt(value(m / 2 - 1) * value(m / 2));
}

void Record(const CalculationVariables& cv, const BandProfile& b, RecordingResults& result) {
    // A step number outside the prepared steps is ignored without a message.
    if (result.currentstep < 0 || result.currentstep >= static_cast<int>(result.steps.size())) return;
    RecordedStep& step = result.steps[static_cast<std::size_t>(result.currentstep)];
    // The mesh is stored with the values, since a profile can be read only against the positions
    // it was computed on.
    step.mesh = cv.mesh;
    const int rows = std::clamp(result.recorddef.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    for (int r = 0; r < rows; ++r) {
        const RecorderParameter& row = result.recorddef.rp[static_cast<std::size_t>(r)];
        const int code = row.property;
        const int slot = BandSlotOfCode(code);
        // A code with a slot is a profile along the mesh and needs no layer. The other codes are
        // single values at an interface, whose number is in the row's layer field.
        if (slot >= 0) {
            assignRecordData(b.N, QuantityOfCode(b, code), 1.0, step.bandprofile[static_cast<std::size_t>(slot)]);
            continue;
        }
        const int k = row.layer;
        if (k < 0 || k >= MAX_NUM_INTERFACES) continue;
        // The offset from the first code is also the row in currents, so both must keep the same
        // order. The charge follows in row 9.
        if (code >= FIRST_INTERFACE_CODE && code <= 118) {
            step.ifvalue[code - FIRST_INTERFACE_CODE][k] = b.currents[code - FIRST_INTERFACE_CODE][k];
        } else if (code == 119) {
            step.ifvalue[9][k] = b.charge[k];
        } else if (code == 120 || code == 121) {
            const int d = row.defect;
            if (d < 0 || d >= MAX_NUM_IFDEFECTS) continue;
            // Code 121 takes een_min_f_t and code 120 takes f_t.
            step.ifoccupation[code - 120][k][d] = MiddleOccupation(cv, k, d, code == 121);
        }
    }
}

void ScriptGet(int mode, const BandProfile& b, const MeshData& m) {
    // The mode packs three numbers: 1402 above the base means quantity 14 (n), abscissa vector 0
    // and ordinate vector 2.
    const int code = mode - EB_SCRIPTGET_BASE;
    const int ordinate = code % 10;
    const int abscissa = (code % 100) / 10;
    const int quantity = code / 100;
    if (ebScriptVectorPut == nullptr) return;
    const auto N = static_cast<std::size_t>(b.N);
    ebScriptVectorPut(abscissa, std::vector<double>(m.x_um.begin(), m.x_um.begin() + b.N), "position (\xB5m)");
    const double* values = QuantityOfCode(b, quantity);
    // An unknown quantity gives zeros of the same length, so the two vectors still match point by
    // point.
    if (values == nullptr)
        ebScriptVectorPut(ordinate, std::vector<double>(N, 0.0), "");
    else
        ebScriptVectorPut(ordinate, std::vector<double>(values, values + b.N), TitleOfCode(quantity));
}

}  // namespace

// Checks the state first and then splits into three routes: script vectors, recorder and text.
// Each computes a fresh profile, so nothing is reused between calls, and each overwrites the
// shared current arrays. Returns -1 after a refusal with a message; the text route passes on the
// result of opening or finishing the output.
int eb_naar_file(int mode, int file, CalculationVariables* state, RecordingResults* recording) {
    if (state == nullptr || state->calcParas == nullptr) {
        VELDOErrorMessage(kEB.nothingTitle, kEB.nothingText);
        return -1;
    }
    // The state of an iteration that failed is no result: it is not saved nor handed to a script (the
    // text window still shows it, to see where the iteration stood).
    if (state->iter_all == -1 && mode != WRITER_SHOW && mode != WRITER_RECORDER) {
        VELDOErrorMessage(kEB.nothingTitle, "The calculation did not converge: no energy bands to save !");
        return -1;
    }
    if (mode >= EB_SCRIPTGET_BASE) {
        const int code = mode - EB_SCRIPTGET_BASE;
        const int abscissa = (code % 100) / 10;
        const int ordinate = code % 10;
        // One decimal digit can run to 9 while the vectors end at 5. Both digits are checked
        // before the profile is computed, so a refused request leaves the shared current arrays
        // untouched.
        if (abscissa > 5) {
            VELDOErrorMessage("Script get command not carried out",
                              ui::Format("scriptvector %i is asked as abscissa (should be in [0,5]", abscissa));
            return -1;
        }
        if (ordinate > 5) {
            VELDOErrorMessage("Script get command not carried out",
                              ui::Format("scriptvector %i is asked as ordinate (should be in [0,5]", ordinate));
            return -1;
        }
        // Allocated on the heap because it holds fifteen arrays of the full mesh size, a heavy
        // load for the stack.
        auto b = std::make_unique<BandProfile>();
        ComputeProfile(state, *b);
        ScriptGet(mode, *b, state->mesh);
        return 0;
    }
    if (mode == WRITER_RECORDER) {
        assert(recording != nullptr && "result!=NULL");
        // Still needed where assertions are compiled out.
        if (recording == nullptr) return -1;
        auto b = std::make_unique<BandProfile>();
        ComputeProfile(state, *b);
        Record(*state, *b, *recording);
        return 0;
    }
    ResultOutput out;
    const int opened = out.open(mode, file, kEB);
    // A result of 0 or less ends the call before any computing and goes back to the caller
    // unchanged.
    if (opened <= 0) return opened;
    auto b = std::make_unique<BandProfile>();
    ComputeProfile(state, *b);
    WriteText(out, *state, *b);
    return out.finish();
}
