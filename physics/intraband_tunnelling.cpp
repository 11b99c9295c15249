// The intraband walks through a spike, from interface to interface and from bulk to bulk, the
// drivers that run them with the contact walks (contact_walk.cpp) on one band edge, and the check of
// the tunnelling masses.
#include "physics/intraband_tunnelling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/sparse_list.h"
#include "physics/intraband_internal.h"
#include "physics/tunnelling.h"
#include "physics/vector_clones.h"
#include "ui/format.h"

using namespace intraband;

namespace {

// The band edge of every node on the carrier's energy axis, as `CarrierBandEdge` forms it (the same
// operations on the same numbers), several nodes at a time.
VELDO_VECTOR_CLONES void BandEdges(const CalculationVariables& cv, bool electrons, int N, double* Ecv) {
    const CalculationParameters& calc = *cv.calcParas;
    const double Vt = calc.kTq, Fi = calc.Fi_m_left;
    const double* chi = calc.Chi_x.data();
    const double* gap = calc.Eg_x.data();
    const double* psi = cv.psi.data();
    if (electrons) {
        for (int k = 0; k < N; ++k) Ecv[k] = (Fi - chi[k]) / Vt - psi[k];
    } else {
        for (int k = 0; k < N; ++k) Ecv[k] = -((Fi - chi[k] - gap[k]) / Vt - psi[k]);
    }
}

// The first node n' >= n (N if none) at which the band turns against direction d (1 rising, -1
// falling): below its neighbour before it for d = 1, above it for d = -1. Not a number never turns.
int SameDirectionUntil(const double* Ecv, int n, int N, int d) {
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
    for (; n + 2 <= N; n += 2) {
        const __m128d here = _mm_loadu_pd(Ecv + n), before = _mm_loadu_pd(Ecv + n - 1);
        const __m128d turn = d == 1 ? _mm_cmplt_pd(here, before) : _mm_cmpgt_pd(here, before);
        const int mask = _mm_movemask_pd(turn);
        if (mask != 0) return (mask & 1) != 0 ? n : n + 1;
    }
#endif
    for (; n < N; ++n)
        if (d == 1 ? Ecv[n] < Ecv[n - 1] : Ecv[n] > Ecv[n - 1]) return n;
    return N;
}

}  // namespace

void CalculateTunnelCurrentsNew(CalculationVariables& cv, int carrier, int b, int direction, double* Ecv,
                                TunnelFluxArray& flux, SparseList* list, double* ifTerm) {
    const CalculationParameters& calc = *cv.calcParas;
    const double Bmin = calc.convParas.tunnelenergylimit;
    const int N = Nodes(cv), layers = Layers(cv);
    if (b < 0 || b + 1 >= layers || b >= MAX_NUM_INTERFACES) return;
    if (parameterset1.cellParas.interface[b].IBtunneling == 0) return;
    cv.tunneling_active = 1;

    CarrierView cw = View(cv, carrier);
    const auto& du = schaal.density;
    const MeshData& mesh = cv.mesh;
    const int L = mesh.lastPoint[b], F = mesh.firstPoint[b + 1];
    if (L < 0 || F >= N) return;
    const double m = InterfaceMass(b, carrier);
    const double A = cw.vif[b] * cw.E[L] * cw.fac[L];

    int dir, s, t, c0;
    if (Ecv[L] <= Ecv[F]) {
        dir = 1, s = L, t = F, c0 = b + 1;
    } else {
        dir = -1, s = F, t = L, c0 = b;
    }
    const double P = A * du[b] / du[c0];
    const double qs = du[c0] / du[dir == 1 ? b : b + 1];
    if (dir != direction) return;
    const int sigma = dir == 1 ? 1 : 0;

    // The bottom of the barrier: the lowest band edge at or above the source's.
    int e = LowestNodeAtOrAbove(Ecv, N, t, dir, Ecv[s]);
    if (e == t || !(Ecv[e] < Ecv[t])) return;

    // The turning point of the source energy inside the interval beyond e: that interval shortened
    // to its part above the source energy, for the duration of the call.
    bool shortened = false;
    int cut = -1;
    double savedStep = 0.0, savedEdge = 0.0;
    double shortStep = 0.0;
    if (e > 0 && e < N - 1 && Ecv[e + dir] < Ecv[s]) {
        cut = e - 1 + sigma;
        savedStep = mesh.h[cut];
        savedEdge = Ecv[e + dir];
        shortStep = savedStep * (Ecv[e] - Ecv[s]) / (Ecv[e] - Ecv[e + dir]);
        Ecv[e + dir] = Ecv[s];
        e += dir;
        shortened = true;
    }

    const int rule = parameterset1.convParas.TunnelMassChoice;
    const double K = TunnelConstant(1.0, calc.kTq) * schaal.length;  // x sqrt(mass)
    double E1 = Ecv[t], E2 = Ecv[t];
    double Sd = 0.0, Sw = 0.0;
    int c = c0;
    double rho = 1.0;
    double mt = m;
    bool stop = false;
    for (int k = t + dir; (k - e) * dir <= 0; k += dir) {
        if (stop) continue;
        bool entered = false;
        if (dir == -1 && c - 1 >= 0 && k == mesh.lastPoint[c - 1]) {
            --c;
            entered = true;
        } else if (dir == 1 && c + 1 < layers && k == mesh.firstPoint[c + 1]) {
            ++c;
            entered = true;
        }
        if (entered) rho = du[c0] / du[c];
        if (!(Ecv[k] < E1)) continue;
        E2 = E1;
        E1 = Ecv[k];
        if (entered && Ecv[k - dir] > Ecv[k]) E2 = E1;  // a step down at a layer boundary: zero width
        mt = ChooseTunnelMass(mt, cw.mass[k], rule);

        // Only energies at least Bmin below the top of the barrier tunnel (emission over it takes
        // the rest): the slice is cut at that energy, so that the current changes continuously as a
        // node's band edge passes it (a slice taken or left whole makes the current jump, and the
        // iterations swing between two states).
        double top = -std::numeric_limits<double>::infinity();
        for (int j = k; (t - j) * dir < 0; j -= dir) top = std::max(top, Ecv[j]);
        if (!(top - Ecv[k] > Bmin)) continue;
        const double E2cut = std::min(E2, top - Bmin);
        TunnelWork& work = Work();
        PathSegments(Ecv, mesh.h.data(), E1, std::min(t, k), std::max(t, k), dir, work, shortened ? cut : -1,
                     shortStep);
        double sum = 0.0;
        for (int j = k; (t - j) * dir < 0; j -= dir) sum += work.segment[j - sigma];
        const double S = K * std::sqrt(mt) * sum;

        const double dd = (E2cut - E1) * std::exp(Ecv[t] - (E1 + E2cut) / 2.0 - S);
        const double d = dir * (cw.w[s] - (cw.w[k - dir] + cw.w[k]) / 2.0) * dd;
        const double J = P * d, G = P * dd;
        Add(list, s, s, -qs * G);
        Add(list, s, k, qs * G / 2.0);
        Add(list, s, k - dir, qs * G / 2.0);
        Add(list, k, s, rho * G);
        Add(list, k, k, -rho * G / 2.0);
        Add(list, k, k - dir, -rho * G / 2.0);

        const int x = k == e && shortened ? k - dir : k;
        int cf = c0;
        double rf = 1.0;
        for (int j = t + dir; (x - j) * dir >= 0; j += dir) {
            if (dir == -1 && cf - 1 >= 0 && j == mesh.lastPoint[cf - 1]) {
                --cf;
                rf = du[c0] / du[cf];
            } else if (dir == 1 && cf + 1 < layers && j == mesh.firstPoint[cf + 1]) {
                ++cf;
                rf = du[c0] / du[cf];
            }
            flux[j - sigma] += rf * J;
        }
        // The current ends at x; a boundary row there does not read the interval currents.
        if (BoundaryNode(cv, x)) cw.end[x] += dir * rf * J;

        Sd += d;
        Sw += dd;
        const double R = dd / (E2cut - E1) * (E1 - Ecv[e]);
        if (E2 == E1 || kCutOff * Sw - R > 0.0) stop = true;
    }
    *ifTerm += Sd;
    if (shortened) Ecv[e] = savedEdge;
}

void CalculateTunnelIfaceToIface(CalculationVariables& cv, int carrier, int bif, int eif, const double* Ecv) {
    if (!(bif < eif)) return;
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& mesh = cv.mesh;
    const int layers = Layers(cv);
    if (bif < 0 || eif + 1 >= layers) return;
    const int L1 = mesh.lastPoint[bif], F1 = mesh.firstPoint[bif + 1];
    const int L2 = mesh.lastPoint[eif], F2 = mesh.firstPoint[eif + 1];
    if (!(Ecv[L1] < Ecv[F1] && Ecv[L2] > Ecv[F2])) return;
    const double Ex0 = std::max(Ecv[L1], Ecv[F2]);

    CarrierView cw = View(cv, carrier);
    const auto& du = schaal.density;
    const double mt = ChooseTunnelMass(InterfaceMass(bif, carrier), InterfaceMass(eif, carrier),
                                       parameterset1.convParas.TunnelMassChoice);
    const double A1 = cw.vif[bif] * cw.E[L1] * cw.fac[L1] * du[bif] / du[bif + 1];
    const double A2 = cw.vif[eif] * cw.E[L2] * cw.fac[L2];

    double Etop = Ecv[F1];
    for (int j = F1; j < F2; ++j) Etop = std::min(Etop, Ecv[j]);
    const int n = static_cast<int>((Etop - Ex0) / 1.0);
    if (n == 0) return;  // the barrier top less than 1 kT above the outer band edges: no slice
    const double K = TunnelConstant(mt, calc.kTq) * schaal.length;
    double S = 0.0;
    if (n > 0) {
        const double dE = (Etop - Ex0) / n;
        TunnelWork& work = Work();
        for (int s = 0; s < n; ++s) {
            const double Ex = Ex0 + s * dE;
            PathSegments(Ecv, mesh.h.data(), Ex, F1, L2, 1, work);
            double sum = 0.0;
            for (int j = F1 + 1; j <= L2; ++j) sum += work.segment[j - 1];
            S += std::exp(Ecv[F1] - Ex - K * sum);
        }
        S *= dE;
    }
    const double D = S * (cw.w[L1] - cw.w[F2]);
    const double J = A1 * D, G = A1 * S;
    if (n > 0) {
        cw.ifLast[bif] += D;
        cw.ifFirst[eif + 1] += D * A1 / A2;
    }
    const double q1 = du[bif + 1] / du[bif], q2 = du[bif + 1] / du[eif + 1];
    SparseList* list = cw.list;
    AddSparseElementToList(list, L1, L1, -G * q1);
    AddSparseElementToList(list, L1, F2, G * q1);
    AddSparseElementToList(list, F2, L1, G * q2);
    AddSparseElementToList(list, F2, F2, -G * q2);
    if (n < 0) return;
    int c = bif + 1;
    double rho = 1.0;
    for (int j = F1 + 1; j <= L2; ++j) {
        if (c + 1 < layers && j == mesh.firstPoint[c + 1]) {
            ++c;
            rho = du[bif + 1] / du[c];
        }
        cw.flux[j - 1] += rho * J;
    }
}

void CalculateTunnelBulkToBulk(CalculationVariables& cv, int carrier, const double* Ecv) {
    const CalculationParameters& calc = *cv.calcParas;
    const double Bmin = calc.convParas.tunnelenergylimit;
    const MeshData& mesh = cv.mesh;
    const int N = Nodes(cv);
    if (N < 2 || Layers(cv) < 1) return;
    TunnelWork& work = Work();
    auto& minima = work.minima;
    auto& maxima = work.maxima;
    int nmin = 0, nmax = 0;
    int d = 0;
    for (int n = 1; n < N; ++n) {
        // Nodes that go on in the present direction (or stay level) change nothing: passed several at
        // a time.
        if (d != 0) n = SameDirectionUntil(Ecv, n, N, d);
        if (n >= N) break;
        if (Ecv[n] > Ecv[n - 1]) {
            if (d <= 0) minima[nmin++] = n - 1;
            d = 1;
        } else if (Ecv[n] < Ecv[n - 1]) {
            if (d >= 0) maxima[nmax++] = n - 1;
            d = -1;
        }
    }
    if (d > 0)
        maxima[nmax++] = N - 1;
    else
        minima[nmin++] = N - 1;
    if (nmin == 0 || nmax == 0) return;

    CarrierView cw = View(cv, carrier);
    const auto& du = schaal.density;
    const int rule = parameterset1.convParas.TunnelMassChoice;
    const double K = TunnelConstant(1.0, calc.kTq) * schaal.length;
    const int o = minima[0] < maxima[0] ? 0 : 1;
    for (int p = 0; p < nmin && p + o < nmax; ++p) {
        const int lo = minima[p], top = maxima[p + o];
        // The lowest band edge beyond the top (edges that are not numbers left out): a node below it
        // finds no end of its path there.
        double lowestBeyond = std::numeric_limits<double>::infinity();
        bool anyBeyond = false;
        for (int k = top + 1; k < N; ++k)
            if (Ecv[k] == Ecv[k]) {
                lowestBeyond = std::min(lowestBeyond, Ecv[k]);
                anyBeyond = true;
            }
        for (int i = lo; i < top; ++i) {
            if (!anyBeyond || !(lowestBeyond <= Ecv[i])) continue;
            const int Li = LayerOf(cv, i);
            if (i == mesh.lastPoint[Li] || !LayerTunnels(Li)) continue;
            int j = -1;
            for (int k = top + 1; k < N; ++k)
                if (Ecv[k] <= Ecv[i]) {
                    j = k;
                    break;
                }
            if (j < 0) continue;
            const int Lj = LayerOf(cv, j);
            if (j == mesh.firstPoint[Lj] || !LayerTunnels(Lj)) continue;
            const double af = std::clamp((Ecv[j - 1] - Ecv[i]) / (Ecv[j - 1] - Ecv[j]), 0.0, 1.0);
            const double mturn = af * cw.mass[j] + (1.0 - af) * cw.mass[j - 1];
            const double mt = ChooseTunnelMass(cw.mass[i], mturn, rule);
            const double Pi = du[Li] * cw.E[i] * cw.fac[i] * cw.vth[i];
            const double Pj = du[Lj] * cw.E[j] * cw.fac[j] * cw.vth[j];
            const double P = std::min(Pi, Pj);
            double sum = 0.0;
            bool high = false;
            PathSegments(Ecv, mesh.h.data(), Ecv[i], i, j - 1, 1, work);
            for (int k = i + 1; k <= j - 1; ++k) {
                sum += work.segment[k - 1];
                if (Ecv[k] - Ecv[i] > Bmin) high = true;
            }
            sum += WKBSegment(af * mesh.h[j - 1], Above(Ecv[j - 1], Ecv[i]), 0.0);
            if (!high) continue;
            const double S = K * std::sqrt(mt) * sum;
            const double G = std::exp(-S) * P * (Ecv[i + 1] - Ecv[i]);
            const double J = G * (cw.w[i] - cw.w[j]);
            Add(cw.list, i, i, -G / du[Li]);
            Add(cw.list, i, j, G / du[Li]);
            int ls = Li;
            for (int k = i + 1; k <= j; ++k) {
                if (ls + 1 < Layers(cv) && k == mesh.firstPoint[ls + 1]) ++ls;
                cw.flux[k - 1] += J / du[ls];
            }
            Add(cw.list, j, i, G / du[ls]);
            Add(cw.list, j, j, -G / du[ls]);
            // Ends at a layer's first or last node: their rows do not read the interval currents.
            if (BoundaryNode(cv, i)) cw.end[i] -= J / du[Li];
            if (BoundaryNode(cv, j)) cw.end[j] += J / du[ls];
        }
    }
}


namespace {

// Whether IntrabandTunneling has anything to compute.
bool IntrabandPathsOn(const CalculationVariables& cv) {
    if (cv.calcParas->convParas.Tunnelintraband_allowed == 0) return false;
    const CellDefinition& cell = parameterset1.cellParas;
    const int faces = std::min(Layers(cv) - 1, MAX_NUM_INTERFACES);
    bool any = cell.leftContact.tunnelingToContact == 1 || cell.rightContact.tunnelingToContact == 1;
    for (int i = 0; i < faces; ++i) any = any || cell.interface[i].IBtunneling == 1;
    return any;
}

// Whether the walk to the contact of `side` (1 right, any other value left) is switched on; marks
// the state's tunnelling as active when it is.
bool ContactPathOn(CalculationVariables& cv, int side) {
    if (cv.calcParas->convParas.Tunnelcontact_allowed == 0) return false;
    const ContactParameters& contact =
        side == 1 ? parameterset1.cellParas.rightContact : parameterset1.cellParas.leftContact;
    if (contact.tunnelingToContact == 0) return false;
    cv.tunneling_active = 1;
    return true;
}

// IntrabandTunneling on the carrier's band edge `Ecv` (as BandEdges forms it), which its spike
// paths change for the duration of a call and leave as they found it.
void IntrabandTunnelingOn(CalculationVariables& cv, int carrier, double* Ecv) {
    const CellDefinition& cell = parameterset1.cellParas;
    const int faces = std::min(Layers(cv) - 1, MAX_NUM_INTERFACES);
    CalculateTunnelBulkToBulk(cv, carrier, Ecv);
    CarrierView cw = View(cv, carrier);
    const int kind = carrier == 1 ? 1 : 0;
    for (int i = 0; i < faces; ++i) {
        if (cell.interface[i].IBtunneling != 1) continue;
        CalculateTunnelCurrentsNew(cv, kind, i, 1, Ecv, cw.flux, cw.list, &cw.ifLast[i]);
        CalculateTunnelCurrentsNew(cv, kind, i, -1, Ecv, cw.flux, cw.list, &cw.ifFirst[i + 1]);
        for (int k = i + 1; k < faces; ++k)
            if (cell.interface[k].IBtunneling == 1) CalculateTunnelIfaceToIface(cv, carrier, i, k, Ecv);
    }
}

}  // namespace

void IntrabandTunneling(CalculationVariables& cv, int carrier) {
    if (!IntrabandPathsOn(cv)) return;
    double* Ecv = Work().Ecv.data();
    BandEdges(cv, carrier == 1, Nodes(cv), Ecv);
    IntrabandTunnelingOn(cv, carrier, Ecv);
}

void tunnelingToContacts(CalculationVariables& cv, int side, int carrier, SparseList* list) {
    if (!ContactPathOn(cv, side)) return;
    const int N = Nodes(cv);
    if (N < 2 || Layers(cv) < 1) return;
    // The band edge of the contact walk, kept apart from the intraband driver's.
    static NodeArray own;
    BandEdges(cv, carrier == 1, N, own.data());
    ContactWalk(cv, side, carrier, list, own.data());
}

void CarrierTunnelling(CalculationVariables& cv, int carrier, SparseList* list) {
    const bool intraband = IntrabandPathsOn(cv);
    const bool left = ContactPathOn(cv, -1), right = ContactPathOn(cv, 1);
    const int N = Nodes(cv);
    const bool walks = (left || right) && N >= 2 && Layers(cv) >= 1;
    if (!intraband && !walks) return;
    double* Ecv = Work().Ecv.data();
    BandEdges(cv, carrier == 1, N, Ecv);
    if (intraband) IntrabandTunnelingOn(cv, carrier, Ecv);
    if (walks && left) ContactWalk(cv, -1, carrier, list, Ecv);
    if (walks && right) ContactWalk(cv, 1, carrier, list, Ecv);
}

bool TunnelMassesUsable(const CalculationVariables& cv, const char* title) {
    const CalculationParameters& calc = *cv.calcParas;
    const CellDefinition& cell = parameterset1.cellParas;
    const ConvergenceParameters& s = calc.convParas;
    auto bad = [](double m) { return !(std::isfinite(m) && m > 0.0); };
    const int layers = Layers(cv);
    const int N = Nodes(cv);
    std::string problem;
    if (s.Tunnelintraband_allowed != 0)
        for (int i = 0; i + 1 < layers && i < MAX_NUM_INTERFACES && problem.empty(); ++i) {
            const InterfaceParameters& face = cell.interface[i];
            if (face.IBtunneling != 1) continue;
            if (bad(face.me) || bad(face.mh))
                problem = ui::Format(
                    "Interface %i (%s): the relative %s mass for tunnelling is %f[p3e2]; it must be a "
                    "positive number.",
                    i + 1, face.interfacename, bad(face.me) ? "electron" : "hole", bad(face.me) ? face.me : face.mh);
        }
    if (s.Tunnelcontact_allowed != 0)
        for (int side = 0; side < 2 && problem.empty(); ++side) {
            const ContactParameters& contact = side == 0 ? cell.leftContact : cell.rightContact;
            if (contact.tunnelingToContact == 0) continue;
            if (bad(contact.me) || bad(contact.mh))
                problem = ui::Format(
                    "The %s contact: the relative %s mass for tunnelling is %f[p3e2]; it must be a "
                    "positive number.",
                    side == 0 ? "left" : "right", bad(contact.me) ? "electron" : "hole",
                    bad(contact.me) ? contact.me : contact.mh);
        }
    for (int l = 0; l < layers && problem.empty(); ++l) {
        const bool on = cell.layer[l].material.TunnelingInLayer != 0 &&
                        (s.Tunnelintraband_allowed != 0 || s.TunnelBtoB_allowed != 0);
        if (!on) continue;
        for (int k = std::max(cv.mesh.firstPoint[l], 0); k <= std::min(cv.mesh.lastPoint[l], N - 1); ++k) {
            const bool e = bad(calc.Massn_x[k]);
            if (e || bad(calc.Massp_x[k])) {
                problem = ui::Format(
                    "Layer %i (%s): the relative %s mass for tunnelling is %f[p3e2]; it must be a "
                    "positive number.",
                    l + 1, cell.layer[l].name, e ? "electron" : "hole", e ? calc.Massn_x[k] : calc.Massp_x[k]);
                break;
            }
        }
    }
    if (problem.empty()) return true;
    VELDOErrorMessage(title, problem);
    return false;
}
