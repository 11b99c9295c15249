// Completion of I-V sweeps on cells as users define them. A seeded generator makes cells of five
// classes (p-n, n-p and p-i-n heterojunctions of 1 to 4 layers, single-layer Schottky cells):
// 10 nm to 50 um, band gaps 0.9 to 3.5 eV, affinities 3.5 to 4.5 eV, dopings 1e14 to 1e20 cm^-3,
// 0 to 2 single-level defects per layer, an interface defect in a third of the cells, flat-band or
// fixed contacts, 200 to 400 K, AM1.5G through the program's optics. Each cell is written as a
// definition file and a script (dark and illuminated sweeps from -0.5 V to past the open-circuit
// voltage estimate) and run in-process under the coupling schemes 11, 13 and 14; the table gives per
// seed, class and scheme the cells whose both sweeps complete, those with a cut sweep, those with a
// sweep without any point, the causes (the stage or voltage where the first failure happened), and
// the processor time of a cell's two sweeps (median, 90th percentile, largest); each cell's line also
// gives its two sweeps' solver work in Newton steps, which unlike the time does not depend on the
// machine's load (a sweep stopped at the time limit counts none). Last, over the seeds
// run, per scheme the cells that needed each stage of the last tries (kLastTries: a stage that
// rescued a try in one of the cell's sweeps) and the tries it rescued; a cell's line lists its
// stages by their number in that table ("stages 5x2 12x1"). A sweep stopped at the time limit
// counts no stage.
//
// Run by hand in a copy of the program directory (it writes def/, script/ and results/ files):
//   convergence_bench --dir PROGRAMDIR [--cells 200] [--seeds 1,2] [--first 0] [--schemes 11,13,14]
//                     [--jobs 1] [--time-limit 300]
//   convergence_bench --dir PROGRAMDIR --scheme 13 CELL ...
// The first form runs each cell in a child process of its own, `--jobs` of them at once; a cell's
// lines are printed whole and in cell order, so the output does not depend on the number of jobs.
// A sweep that uses more than `--time-limit` seconds of processor time (0: no limit) is stopped
// and counted as a sweep over the time limit, apart from the cut ones and never as complete; the
// cell's remaining sweeps are then run in a new child, from its definition file again. A child that
// ends without telling its sweep's outcome (a crash) counts that sweep as one without any point.
// The second form runs the named scripts CELL.script of the script directory (each loading its
// definition file on one line) under the scheme given, and lists the stages of the last tries that
// rescued a try, as the first form does.
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "characteristics/bias_steps.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/last_tries.h"
#include "control/calculate.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "script/interpreter.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// ---- The generated cells ----------------------------------------------------------------------

const char* const kClasses[] = {"pn", "np", "pin", "Schottky"};
constexpr int kClassCount = 4;

struct Defect {
    int type;  // 0 neutral, 1 donor, 2 acceptor
    double Et, N, sigma_n, sigma_p;
};

struct Layer {
    std::string name;
    double d, Eg, chi, eps, Nc, Nv, mu_n, mu_p, Nd, Na, alpha;
    std::vector<Defect> defects;
};

struct Contact {
    bool flatband;
    double Fi_m, Sn, Sp;
};

struct Cell {
    int cls = 0;
    std::vector<Layer> layers;  // from the back (left) contact
    bool interfaceDefect = false;
    int interfaceAt = 0;  // the interface defect lies between layers interfaceAt and interfaceAt + 1
    Defect ifDefect{};
    Contact back{}, front{};
    double T = 300.0;
    bool lightFromLeft = false;
    int voltageOnRight = 1;
    double Vstop = 1.0;
    // +1 when forward bias is a positive voltage in the result file's sign, -1 when negative: the
    // p side's contact (a Schottky cell's blocking metal counts as the side opposite its layer) must
    // be biased positive against the other, and the voltage is that of the contact it is applied to.
    int forward = 1;
};

class Draw {
public:
    explicit Draw(std::uint64_t seed) : g_(seed) {}
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g_); }
    double Log(double a, double b) { return std::exp(Uniform(std::log(a), std::log(b))); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g_); }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

private:
    std::mt19937_64 g_;
};

constexpr double kT300 = 0.025852;  // eV

Layer MakeLayer(Draw& r, const std::string& name, double dMin, double dMax, double EgMin, double EgMax, char type,
                double dopMin, double dopMax) {
    Layer l;
    l.name = name;
    l.d = r.Log(dMin, dMax);
    l.Eg = r.Uniform(EgMin, EgMax);
    l.chi = r.Uniform(3.5, 4.5);
    l.eps = r.Uniform(5.0, 14.0);
    l.Nc = r.Log(1e24, 3e25);
    l.Nv = r.Log(1e24, 3e25);
    l.mu_n = r.Log(1e-4, 1e-1);
    l.mu_p = r.Log(1e-5, 1e-2);
    const double doping = r.Log(dopMin, dopMax);
    l.Nd = type == 'n' ? doping : 0.0;
    l.Na = type == 'p' ? doping : 0.0;
    if (type == 'i') l.Nd = r.Log(1e20, 1e21);
    l.alpha = r.Log(1e4, 1e5);
    const int defects = r.Int(0, 2);
    for (int k = 0; k < defects; ++k)
        l.defects.push_back(
            {r.Int(0, 2), r.Uniform(-0.4, 0.4) * l.Eg, r.Log(1e18, 1e22), r.Log(1e-20, 1e-17), r.Log(1e-20, 1e-17)});
    return l;
}

// The work function of a flat-band contact on `l` (eV), at 300 K from the doping alone.
double FlatBandWorkFunction(const Layer& l) {
    if (l.Na > l.Nd) return l.chi + l.Eg - kT300 * std::log(l.Nv / l.Na);
    return l.chi + kT300 * std::log(l.Nc / std::max(l.Nd, 1.0));
}

Cell MakeCell(std::uint64_t seed, int index) {
    Draw r(seed * 1000003ULL + static_cast<std::uint64_t>(index));
    Cell c;
    c.cls = r.Int(0, kClassCount - 1);
    const double lowDoping = 1e20, highDoping = 1e26;  // m^-3: 1e14 to 1e20 cm^-3
    switch (c.cls) {
        case 0:    // p absorber under n windows
        case 1: {  // n absorber under p windows
            const char absorber = c.cls == 0 ? 'p' : 'n', window = c.cls == 0 ? 'n' : 'p';
            c.layers.push_back(
                MakeLayer(r, std::string(1, absorber) + "-absorber1", 1e-7, 5e-5, 0.9, 2.0, absorber, lowDoping, 1e23));
            const int windows = r.Int(0, 3);  // a homojunction when 0: the absorber is split
            if (windows == 0) {
                Layer top = c.layers[0];
                top.name = std::string(1, window) + "-emitter2";
                top.d = r.Log(1e-8, 5e-7);
                top.Nd = window == 'n' ? r.Log(1e23, highDoping) : 0.0;
                top.Na = window == 'p' ? r.Log(1e23, highDoping) : 0.0;
                top.defects.clear();
                c.layers.push_back(top);
            }
            for (int w = 0; w < windows; ++w)
                c.layers.push_back(MakeLayer(r, std::string(1, window) + "-window" + std::to_string(w + 2), 1e-8, 5e-7,
                                             1.5, 3.5, window, 1e22, highDoping));
            break;
        }
        case 2: {  // p-i-n
            c.layers.push_back(MakeLayer(r, "p-htl1", 1e-8, 5e-7, 1.5, 3.5, 'p', 1e22, highDoping));
            c.layers.push_back(MakeLayer(r, "i-absorber2", 1e-7, 5e-6, 0.9, 2.0, 'i', lowDoping, lowDoping));
            c.layers.push_back(MakeLayer(r, "n-etl3", 1e-8, 5e-7, 1.5, 3.5, 'n', 1e22, highDoping));
            if (r.Chance(0.5)) c.layers.push_back(MakeLayer(r, "n-tco4", 1e-8, 5e-7, 3.0, 3.5, 'n', 1e24, highDoping));
            break;
        }
        default: {  // a Schottky cell: one layer under a blocking front contact
            const char type = r.Chance(0.5) ? 'p' : 'n';
            c.layers.push_back(
                MakeLayer(r, std::string(1, type) + "-absorber1", 1e-7, 5e-5, 0.9, 2.0, type, lowDoping, 1e23));
            break;
        }
    }
    const int L = static_cast<int>(c.layers.size());
    if (L > 1 && r.Chance(1.0 / 3.0)) {
        c.interfaceAt = c.cls == 2 ? r.Int(0, 1) : 0;
        const Layer &a = c.layers[c.interfaceAt], &b = c.layers[c.interfaceAt + 1];
        const double gap = std::min(-a.chi, -b.chi) - std::max(-(a.chi + a.Eg), -(b.chi + b.Eg));
        if (gap > 0.2) {
            c.interfaceDefect = true;
            c.ifDefect = {r.Int(0, 2), r.Uniform(0.1, gap - 0.1), r.Log(1e13, 1e17), r.Log(1e-20, 1e-17),
                          r.Log(1e-20, 1e-17)};
        }
    }
    c.back = {true, 0.0, r.Log(1e2, 1e7), r.Log(1e2, 1e7)};
    c.front = {true, 0.0, r.Log(1e2, 1e7), r.Log(1e2, 1e7)};
    const Layer& top = c.layers.back();
    if (c.cls == 3) {
        // A barrier of 0.3 to 0.8 eV for the majority carriers of the layer.
        const double barrier = r.Uniform(0.3, 0.8);
        c.front.flatband = false;
        c.front.Fi_m = top.Na > top.Nd ? top.chi + top.Eg - barrier : top.chi + barrier;
    } else if (r.Chance(1.0 / 3.0)) {
        c.front.flatband = false;
        const double shift = r.Uniform(0.0, 0.3);
        c.front.Fi_m = FlatBandWorkFunction(top) + (top.Na > top.Nd ? -shift : shift);
    }
    c.T = r.Uniform(200.0, 400.0);
    c.lightFromLeft = r.Chance(0.25);
    c.voltageOnRight = r.Chance(0.5) ? 1 : -1;
    double absorberGap = c.layers[0].Eg;
    for (const Layer& l : c.layers) absorberGap = std::min(absorberGap, l.Eg);
    c.Vstop = std::min(1.6, std::round(absorberGap / 0.02) * 0.02);
    const Layer& first = c.layers.front();
    const bool pOnLeft = c.cls == 0 || c.cls == 2 || (c.cls == 3 && first.Na > first.Nd);
    c.forward = (pOnLeft ? -1 : 1) * c.voltageOnRight;
    return c;
}

std::string Fmt(const char* format, double v) {
    char b[256];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// A line of a uniform layer property in the definition file's form.
std::string Property(const std::string& name, double v, const char* unit) {
    std::string t = name + " :";
    const std::string value = Fmt("\t %.6e", v);
    for (int k = 0; k < 3; ++k) t += value;
    t += "\t 1.000000e+00\t 1.000000e+00";
    for (int k = 0; k < 2; ++k) t += value;
    return t + "\t 0\t 2\t[" + unit + "]\n";
}

std::string ContactText(const char* title, const Contact& k) {
    std::string t = std::string(title) + "\n\n";
    t += k.flatband ? "flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)\n"
                      "recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)\n"
                    : "flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)\n"
                      "recalculate : 0 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)\n" +
                          Fmt("Fi_m :  %.4f [eV]\n", k.Fi_m);
    t += Fmt("Sn :  %.3e [m/s]\n", k.Sn) + Fmt("Sp :  %.3e [m/s]\n", k.Sp);
    t += "Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)\nRelative electron mass :  1.00e+00\n"
         "Relative hole mass :  1.00e+00\n\n\n";
    return t;
}

const char* const kDefectTypes[] = {"neutral", "donor", "acceptor"};
const char* const kLevelTypes[] = {"neutral", "+/0", "0/-"};

std::string LayerText(const Layer& l) {
    std::string t = "layer\n\nname : " + l.name + "\n" + Fmt("d : %.3e [m]\n", l.d);
    t += "composition grading :\t  0.00000\t  1.00000\t  0.00000\t  1.00000\t  1.00000\t  0.00000\t  0.00000\t 0\t "
         "1\t[-]\n";
    t += Property("v_th_n", 1e5, "m/s") + Property("v_th_p", 1e5, "m/s") + Property("eps", l.eps, "-");
    t += Property("chi", l.chi, "eV") + Property("Eg", l.Eg, "eV") + Property("Nc", l.Nc, "/m^3") +
         Property("Nv", l.Nv, "/m^3") + Property("mu_n", l.mu_n, "m^2/Vs") + Property("mu_p", l.mu_p, "m^2/Vs");
    t += "Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)\n";
    t += Property("Relative electron mass", 1.0, "-") + Property("Relative hole mass", 1.0, "-");
    t += Property("K_rad", 0.0, "m^3/s") + Property("c_n_auger", 0.0, "m^6/s") + Property("c_p_auger", 0.0, "m^6/s");
    t += Property("Na(uniform)", l.Na, "/m^3") + Property("Nd(uniform)", l.Nd, "/m^3");
    for (const char* m : {"A", "B"}) {
        t += std::string(m[0] == 'A' ? "absorptionmodel pure A material (y=0) : from model\n"
                                     : "absorption pure B material (y=1), model : from model\n");
        t += std::string("absorption model ") + m + ", model : sqrt(hv-Eg) law (VELDO traditional)\n";
        t += std::string("absorption model ") + m + Fmt(", value of parameter 1 :   %.6e\n", l.alpha);
        t += std::string("absorption model ") + m + ", value of parameter 2 :   0.000000e+00\n";
    }
    if (!l.defects.empty()) t += "\nsrhrecombination\n\n";
    for (std::size_t k = 0; k < l.defects.size(); ++k) {
        const Defect& d = l.defects[k];
        if (k > 0) t += "\nnext\n\n";
        t += std::string("type : ") + kDefectTypes[d.type] + " ( 1 level(s) )\nenergy distribution : single\n";
        t += "Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC\n";
        t += "Ekar :  0.1000 [eV]\n" + Property("Nt(uniform)", d.N, "/m^3");
        t += std::string("leveltype : ") + kLevelTypes[d.type] + "\t\n";
        t += Fmt("sigma_n : %.3e\t[m^2]\n", d.sigma_n) + Fmt("sigma_p : %.3e\t[m^2]\n", d.sigma_p);
        t += Fmt("Et :  %.3f\t[eV]\n", d.Et);
    }
    return t + "\n";
}

std::string InterfaceText(const Cell& c, int i) {
    std::string t = "interface properties\n\ninterfacename : " + c.layers[i].name + "/" + c.layers[i + 1].name + "\n";
    t += "Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)\nRelative electron mass :  1.00e+00\n"
         "Relative hole mass :  1.00e+00\n\n";
    if (c.interfaceDefect && c.interfaceAt == i) {
        const Defect& d = c.ifDefect;
        t += std::string("interface recombination\n\ntype : ") + kDefectTypes[d.type] + "\n";
        t += Fmt("sigma_nleft :  %.3e [m^2]\n", d.sigma_n) + Fmt("sigma_nright :  %.3e [m^2]\n", d.sigma_n);
        t += Fmt("sigma_pleft :  %.3e [m^2]\n", d.sigma_p) + Fmt("sigma_pright :  %.3e [m^2]\n", d.sigma_p);
        t += "Tunneling to trap: 0 (0: no tunneling, 1: with tunneling)\nRelative electron mass : 1.00e+00\n"
             "Relative hole mass : 1.00e+00\nenergy distribution : single\n"
             "Reference for defect energy :  3 ; 3 = above highest EV\n";
        t += Fmt("Et :  %.2f [eV]\n", d.Et) + "Ekar :  0.10 [eV]\n" + Fmt("N :  %.3e [/m^2]\n", d.N);
    }
    return t + "\n";
}

std::string DefinitionText(const Cell& c, const std::string& name) {
    std::string t = "> VELDO 3.3.07 Problem definition file\n> generated cell " + name + ", class " + kClasses[c.cls] +
                    ", " + std::to_string(c.layers.size()) + " layer(s)\n> \n";
    t += ContactText("back contact", c.back);
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
        t += LayerText(c.layers[i]);
        if (i + 1 < c.layers.size()) t += InterfaceText(c, static_cast<int>(i));
    }
    t += ContactText("front contact", c.front);
    t += std::string("working point\n\nilluminated from : ") + (c.lightFromLeft ? "left" : "right") + "\n";
    t += "internal Rfront :   0.00000000\ninternal Tfront :  1.0000e+00\n";
    t += Fmt("voltage V applied to : %.0f (+1: right contact; -1: left contact)\n", c.voltageOnRight);
    t += "cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = "
         "+VJ) )\n";
    return t;
}

// The three scripts of a cell: the set-up up to its definition file, the dark and the lit sweep.
void WriteScripts(const Cell& c, const std::string& name) {
    const std::string dir = VELDO_SCRIPT_DIRECTORY + "/";
    std::ofstream(dir + name + "_a.script")
        << "set errorhandling.overwritefile\nset errorhandling.outputlist.truncate\n"
           "set script_display_mode.fully_suppressed\nload definition "
        << name << ".def\n";
    const int points = static_cast<int>(std::lround((c.Vstop + 0.5) / 0.02)) + 1;
    std::string sweep = Fmt("action workingpoint.temperature %.1f\n", c.T) + "action workingpoint.voltage 0\n";
    sweep += c.lightFromLeft ? "action illumination.fromleft\n" : "action illumination.fromright\n";
    sweep +=
        "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
        "action spectrumcutoff.off\n";
    // From 0.5 V of reverse bias to about the absorber's gap of forward bias, as the cell's polarity
    // has it in the file's sign of the voltage.
    const double from = c.forward > 0 ? -0.5 : -c.Vstop, to = c.forward > 0 ? c.Vstop : 0.5;
    sweep += Fmt("action iv.startV %.2f\n", from) + Fmt("action iv.stopV %.2f\n", to) + "action iv.increment 0.02\n" +
             "action iv.points " + std::to_string(points) + "\n";
    sweep += "action iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n";
    // Each sweep starts with an empty list of simulations, so that its result file holds its own
    // records only.
    sweep = "clear simulations\n" + sweep;
    std::ofstream(dir + name + "_dark.script")
        << sweep << "action dark\ncalculate\nsave result.iv " << name << "_dark.iv\n";
    std::ofstream(dir + name + "_light.script")
        << sweep << "action light\ncalculate\nsave result.iv " << name << "_light.iv\n";
}

// ---- Running and telling the outcome ----------------------------------------------------------

// In the order of their weight: a cell counts under the heaviest outcome of its sweeps.
enum Outcome { COMPLETE = 0, CUT = 1, NO_POINT = 2, TIME_LIMIT = 3 };
constexpr int kOutcomeCount = 4;

struct SweepResult {
    Outcome outcome = NO_POINT;
    double seconds = 0.0;  // processor time of the sweep
    long work = 0;         // its solver work (Newton steps): unlike the time, the same from run to run
    std::string cause;
};

// The stage of the first convergence message of the run since message `from`, with the voltage
// (as the file shows it) where a sweep was first cut.
std::string Cause(std::size_t from) {
    const ui::HeadlessBackend* h = ui::Headless();
    if (h == nullptr) return "?";
    const std::vector<std::string>& t = h->transcript();
    for (std::size_t i = from; i < t.size(); ++i) {
        const std::string& m = t[i];
        if (m.find("equilibrium") != std::string::npos) return "equilibrium";
        if (m.find("short circuit") != std::string::npos) return "short circuit";
        if (m.find("working point") != std::string::npos) return "working point";
        const std::size_t at = m.find("Convergence failure at V = ");
        if (at != std::string::npos) return "sweep at " + m.substr(at + 27, m.find(' ', at + 27) - at - 27) + " V";
    }
    return t.size() > from ? "other: " + t[from].substr(0, 60) : "none";
}

std::size_t TranscriptSize() { return ui::Headless() != nullptr ? ui::Headless()->transcript().size() : 0; }

SweepResult RunSweep(const std::string& script) {
    const std::size_t before = TranscriptSize();
    std::string path = script;
    int running = 1;
    RunScriptFile(path, &running);
    SweepResult r;
    const SimulationRecord* record = pointer_naar_huidige;
    const int done = record != nullptr ? record->requests[REQUEST_IV].ndone : 0;
    const int planned = record != nullptr ? record->requests[REQUEST_IV].npoints : 0;
    // Complete: every planned point computed and the sweep not reported incomplete; a run that
    // recovered from a failed solve on its way (a halved step) is complete all the same.
    if (RequestedSweepIncomplete == 0 && done > 0 && done == planned) return r.outcome = COMPLETE, r;
    r.outcome = done > 0 ? CUT : NO_POINT;
    r.cause = Cause(before);
    return r;
}

// True when the lit curve of the last record changes sign between two of its points (it reaches
// its open-circuit voltage).
bool CrossesZero() {
    const SimulationRecord* record = pointer_naar_huidige;
    if (record == nullptr) return false;
    const int k = std::min<int>(record->requests[REQUEST_IV].ndone, static_cast<int>(record->ivcurrent.size()));
    for (int i = 0; i + 1 < k; ++i)
        if (record->ivcurrent[i] * record->ivcurrent[i + 1] <= 0.0) return true;
    return false;
}

// Keeps the result file of a cell's sweep (`sweep` "_dark" or "_light") under the scheme's own name
// (NAME_dark_sS.iv, NAME_light_sS.iv), so that the results of both schemes, and of two builds, can
// be compared; with `keep` false, removes both, so that a sweep that never ends leaves no file.
void KeepResult(const std::string& name, const char* sweep, int scheme, bool keep) {
    const std::string from = VELDO_RESULTS_DIRECTORY + "/" + name + sweep + ".iv";
    const std::string to = VELDO_RESULTS_DIRECTORY + "/" + name + sweep + "_s" + std::to_string(scheme) + ".iv";
    std::remove(to.c_str());
    if (keep)
        std::rename(from.c_str(), to.c_str());
    else
        std::remove(from.c_str());
}

struct Tally {
    int cells = 0;
    std::array<int, kOutcomeCount> outcomes{};
    std::map<std::string, int> causes;
    std::vector<double> seconds;  // processor time of each cell's two sweeps
};

// The q-th quantile (0 to 1) of `v` by the nearest rank; 0 for none.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t k = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(k, 1, v.size()) - 1];
}

struct Options {
    std::string dir;
    int scheme = 11;
    std::vector<int> schemes = {11, 13, 14};
    int cells = 200;
    int first = 0;
    std::uint64_t seed = 1;
    std::vector<std::uint64_t> seeds = {1, 2};
    int jobs = 1;
    double timeLimit = 300.0;  // s of processor time a sweep, 0 for none
    std::vector<std::string> named;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--dir" && more)
            o.dir = argv[++i];
        else if (a == "--scheme" && more)
            o.scheme = std::atoi(argv[++i]);
        else if (a == "--schemes" && more) {
            o.schemes.clear();
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ',')) o.schemes.push_back(std::atoi(item.c_str()));
        } else if (a == "--cells" && more)
            o.cells = std::atoi(argv[++i]);
        else if (a == "--first" && more)
            o.first = std::atoi(argv[++i]);
        else if ((a == "--seed" || a == "--seeds") && more) {
            o.seeds.clear();
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ',')) o.seeds.push_back(std::strtoull(item.c_str(), nullptr, 10));
        } else if (a == "--jobs" && more)
            o.jobs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--time-limit" && more)
            o.timeLimit = std::max(0.0, std::atof(argv[++i]));
        else
            o.named.push_back(a);
    }
    return o;
}

// Splits the script of `cell` at its definition-file line into two scripts of the script directory:
// the lines up to and including it, and the rest, so that the coupling scheme can be set between
// them (loading a definition file restores the default settings).
bool SplitScript(const std::string& cell, std::string& first, std::string& rest) {
    std::ifstream in(VELDO_SCRIPT_DIRECTORY + "/" + cell + ".script");
    if (!in) return false;
    std::ostringstream a, b;
    std::string line;
    bool loaded = false;
    while (std::getline(in, line)) {
        (loaded ? b : a) << line << "\n";
        if (!loaded && line.rfind("load definition", 0) == 0) loaded = true;
    }
    first = cell + "_bench_a.script";
    rest = cell + "_bench_b.script";
    std::ofstream(VELDO_SCRIPT_DIRECTORY + "/" + first) << a.str();
    std::ofstream(VELDO_SCRIPT_DIRECTORY + "/" + rest) << b.str();
    return loaded;
}

// " (stages 5x2 12x1)": the stages of kLastTries (numbered from 1) that rescued a try, with the
// tries each rescued; empty where none did.
std::string StagesUsed(const std::array<long, kLastTryCount>& rescued) {
    std::string used;
    for (std::size_t q = 0; q < kLastTryCount; ++q)
        if (rescued[q] > 0)
            used += (used.empty() ? " (stages " : " ") + std::to_string(q + 1) + "x" + std::to_string(rescued[q]);
    return used.empty() ? used : used + ")";
}

void RunNamedCells(const Options& o) {
    for (const std::string& cell : o.named) {
        std::string first, rest;
        if (!SplitScript(cell, first, rest)) {
            std::printf("%s: no script with a definition-file line\n", cell.c_str());
            continue;
        }
        const std::array<long, kLastTryCount> before = RescueCounts();
        int running = 1;
        int failed = RunScriptFile(first, &running);
        parameterset1.convParas.couplingscheme = o.scheme;
        running = 1;
        const long workBefore = SolverWork();
        failed += RunScriptFile(rest, &running);
        const long work = SolverWork() - workBefore;
        std::array<long, kLastTryCount> rescued = RescueCounts();
        for (std::size_t q = 0; q < kLastTryCount; ++q) rescued[q] -= before[q];
        const std::string used = StagesUsed(rescued);
        std::printf("%s scheme %d: %d failed script lines, %ld steps%s\n", cell.c_str(), o.scheme, failed, work,
                    used.c_str());
    }
}

const char* OutcomeName(Outcome o) {
    return o == COMPLETE ? "complete" : o == CUT ? "cut" : o == NO_POINT ? "no point" : "time limit";
}

// The largest step of the conduction band (electron affinities) and of the valence band
// (affinity plus gap) between neighbouring layers, eV.
std::pair<double, double> LargestOffsets(const Cell& c) {
    double dEc = 0.0, dEv = 0.0;
    for (std::size_t i = 0; i + 1 < c.layers.size(); ++i) {
        const Layer &a = c.layers[i], &b = c.layers[i + 1];
        dEc = std::max(dEc, std::fabs(a.chi - b.chi));
        dEv = std::max(dEv, std::fabs(a.chi + a.Eg - b.chi - b.Eg));
    }
    return {dEc, dEv};
}

// ---- Cells in child processes ---------------------------------------------------------------------
//
// A child runs one cell from a given sweep on (sweep k of scheme index s is step 2 s + k) and tells
// the parent through a pipe, one line each: "B step" when a sweep begins, "R step outcome voc cause"
// when it ended, "T" when its processor time ran out (it then ends at once).

int gReportFd = -1;  // the child's end of its pipe, for the time-limit handler

void Report(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(gReportFd, text.data() + done, text.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            _exit(4);  // the parent is gone
        }
        done += static_cast<std::size_t>(n);
    }
}

extern "C" void OnTimeLimit(int) {
    const char t[] = "T\n";
    [[maybe_unused]] const ssize_t n = write(gReportFd, t, sizeof t - 1);
    _exit(3);
}

// Processor time the calling process may still spend before OnTimeLimit ends it (0: no limit).
void SetTimeLimit(double seconds) {
    itimerval t{};
    t.it_value.tv_sec = static_cast<time_t>(seconds);
    t.it_value.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6);
    setitimer(ITIMER_PROF, &t, nullptr);
}

// Processor time of the calling process so far, s.
double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The files of cell `index`: bench0012 under seed 1, bench0012s2 under seed 2.
std::string CellName(const Options& o, int index) {
    char name[48];
    if (o.seed == 1)
        std::snprintf(name, sizeof name, "bench%04d", index);
    else
        std::snprintf(name, sizeof name, "bench%04ds%llu", index, static_cast<unsigned long long>(o.seed));
    return name;
}

void RunCellInChild(const Options& o, int index, int fromStep) {
    const Cell c = MakeCell(o.seed, index);
    const std::string name = CellName(o, index);
    if (fromStep == 0) {
        std::ofstream(VELDO_DEFINITION_DIRECTORY + "/" + name + ".def") << DefinitionText(c, name);
        WriteScripts(c, name);
    }
    struct sigaction sa {};
    sa.sa_handler = OnTimeLimit;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPROF, &sa, nullptr);
    for (std::size_t s = static_cast<std::size_t>(fromStep / 2); s < o.schemes.size(); ++s) {
        const int scheme = o.schemes[s];
        std::string setUp = std::string(name) + "_a.script";
        int running = 1;
        RunScriptFile(setUp, &running);
        parameterset1.convParas.couplingscheme = scheme;
        for (int k = 0; k < 2; ++k) {
            const int step = static_cast<int>(2 * s) + k;
            if (step < fromStep) continue;
            const char* sweep = k == 0 ? "_dark" : "_light";
            KeepResult(name, sweep, scheme, false);
            Report("B " + std::to_string(step));
            const std::array<long, kLastTryCount> rescuesBefore = RescueCounts();
            SetTimeLimit(o.timeLimit);
            const double began = ProcessorSeconds();
            const long workBefore = SolverWork();
            SweepResult r = RunSweep(std::string(name) + sweep + ".script");
            r.seconds = ProcessorSeconds() - began;
            r.work = SolverWork() - workBefore;
            SetTimeLimit(0.0);
            KeepResult(name, sweep, scheme, true);
            const bool reachesVoc = k == 1 && CrossesZero();
            const std::array<long, kLastTryCount> rescuesAfter = RescueCounts();
            std::string rescued = "S " + std::to_string(step);
            for (std::size_t t = 0; t < kLastTryCount; ++t)
                rescued += " " + std::to_string(rescuesAfter[t] - rescuesBefore[t]);
            Report(rescued);
            Report("R " + std::to_string(step) + " " + std::to_string(r.outcome) + " " + (reachesVoc ? "1" : "0") +
                   " " + Fmt("%.3f", r.seconds) + " " + std::to_string(r.work) + " " + r.cause);
        }
    }
}

struct CellRecord {
    std::vector<SweepResult> sweeps;  // per step
    std::vector<bool> reachesVoc;     // per scheme
    // Per step, the tries each stage of kLastTries rescued (none for a sweep over the time limit).
    std::vector<std::array<long, kLastTryCount>> rescues;
};

// Per scheme, over every seed run: the cells that needed each stage of kLastTries (a stage rescued
// a try in one of the cell's two sweeps), and the tries it rescued.
struct StageTally {
    std::array<int, kLastTryCount> cells{};
    std::array<long, kLastTryCount> rescues{};
    int cellsRun = 0;
};
std::map<int, StageTally> stageTally;

const char* ScopeName(LastTryScope s) {
    switch (s) {
        case LastTryScope::Solve: return "solve";
        case LastTryScope::State: return "state";
        case LastTryScope::Walk: return "walk";
        case LastTryScope::Sweep: return "sweep";
        case LastTryScope::Light: return "light";
    }
    return "";
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
    int cell = 0;
    int step = -1;  // the sweep under way, -1 when none is
    int nextStep = 0;
    bool timeUp = false;
    bool ended = false;
    std::chrono::steady_clock::time_point began;
    std::string pending;
};

void RunGeneratedCells(const Options& o) {
    const int end = o.first + o.cells;
    const int steps = 2 * static_cast<int>(o.schemes.size());
    // A child whose processor-time alarm cannot fire (stuck outside the processor) is ended by the
    // wall clock, far beyond the limit.
    const double wallLimit = o.timeLimit > 0.0 ? std::max(10.0 * o.timeLimit, o.timeLimit + 1800.0) : 0.0;
    std::map<int, CellRecord> records;
    std::vector<Child> children;
    const auto launch = [&](int cell, int fromStep) {
        int p[2];
        if (pipe(p) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (pid == 0) {
            close(p[0]);
            for (const Child& other : children) close(other.fd);
            gReportFd = p[1];
            RunCellInChild(o, cell, fromStep);
            std::fflush(stdout);
            _exit(0);
        }
        close(p[1]);
        Child ch;
        ch.pid = pid;
        ch.fd = p[0];
        ch.cell = cell;
        ch.nextStep = fromStep;
        ch.began = std::chrono::steady_clock::now();
        children.push_back(ch);
    };
    const auto startRecord = [&](int cell) {
        CellRecord& r = records[cell];
        r.sweeps.assign(static_cast<std::size_t>(steps), SweepResult{});
        r.reachesVoc.assign(o.schemes.size(), false);
        r.rescues.assign(static_cast<std::size_t>(steps), std::array<long, kLastTryCount>{});
    };
    const auto take = [&](Child& ch, const std::string& line) {
        CellRecord& r = records[ch.cell];
        if (line == "T") {
            ch.timeUp = true;
        } else if (line.size() > 2 && line[0] == 'B') {
            ch.step = std::atoi(line.c_str() + 2);
            ch.began = std::chrono::steady_clock::now();
        } else if (line.size() > 2 && line[0] == 'S') {
            std::istringstream in(line.substr(2));
            int step = -1;
            in >> step;
            if (step < 0 || step >= steps) return;
            for (long& n : r.rescues[static_cast<std::size_t>(step)]) in >> n;
        } else if (line.size() > 2 && line[0] == 'R') {
            std::istringstream in(line.substr(2));
            int step = 0, outcome = 0, voc = 0;
            double seconds = 0.0;
            long work = 0;
            in >> step >> outcome >> voc >> seconds >> work;
            std::string cause;
            std::getline(in, cause);
            if (!cause.empty() && cause[0] == ' ') cause.erase(0, 1);
            if (step < 0 || step >= steps) return;
            r.sweeps[static_cast<std::size_t>(step)] = {static_cast<Outcome>(outcome), seconds, work, cause};
            if (step % 2 == 1) r.reachesVoc[static_cast<std::size_t>(step / 2)] = voc != 0;
            ch.step = -1;
            ch.nextStep = step + 1;
        }
    };

    std::map<std::pair<int, int>, Tally> table;       // (scheme, class)
    std::map<int, std::vector<std::string>> failing;  // per scheme, the cells with a failed sweep
    std::map<int, int> noCrossing;                    // per scheme, complete lit sweeps that never reach Voc
    const std::string limitCause = Fmt("over %g s of processor time", o.timeLimit);
    const auto print = [&](int index) {
        const Cell c = MakeCell(o.seed, index);
        const std::string name = CellName(o, index);
        const auto [dEc, dEv] = LargestOffsets(c);
        const CellRecord& rec = records[index];
        for (std::size_t s = 0; s < o.schemes.size(); ++s) {
            const int scheme = o.schemes[s];
            const SweepResult& dark = rec.sweeps[2 * s];
            const SweepResult& light = rec.sweeps[2 * s + 1];
            const bool reachesVoc = rec.reachesVoc[s];
            if (light.outcome == COMPLETE && !reachesVoc) ++noCrossing[scheme];
            const Outcome worst = std::max(dark.outcome, light.outcome);
            Tally& t = table[{scheme, c.cls}];
            ++t.cells;
            ++t.outcomes[worst];
            t.seconds.push_back(dark.seconds + light.seconds);
            const auto stage = [](const std::string& cause) { return cause.substr(0, cause.find(" at ")); };
            if (dark.outcome != COMPLETE)
                ++t.causes["dark " + std::string(OutcomeName(dark.outcome)) + ": " + stage(dark.cause)];
            if (light.outcome != COMPLETE)
                ++t.causes["light " + std::string(OutcomeName(light.outcome)) + ": " + stage(light.cause)];
            // The stages that rescued a try of the cell: "stages 5x2 12x1" (numbers of kLastTries from 1).
            StageTally& stages = stageTally[scheme];
            ++stages.cellsRun;
            std::array<long, kLastTryCount> rescued{};
            for (std::size_t q = 0; q < kLastTryCount; ++q) {
                rescued[q] = rec.rescues[2 * s][q] + rec.rescues[2 * s + 1][q];
                if (rescued[q] == 0) continue;
                ++stages.cells[q];
                stages.rescues[q] += rescued[q];
            }
            const std::string used = StagesUsed(rescued);
            char line[640];
            std::snprintf(line, sizeof line,
                          "%s %-8s %zu layer(s), forward %s, dEc %.2f dEv %.2f eV, scheme %d: dark %s, light %s, "
                          "%.1f s, %ld steps%s%s%s%s",
                          name.c_str(), kClasses[c.cls], c.layers.size(), c.forward > 0 ? "+" : "-", dEc, dEv, scheme,
                          OutcomeName(dark.outcome), OutcomeName(light.outcome), dark.seconds + light.seconds,
                          dark.work + light.work,
                          dark.cause.empty() ? "" : (" [dark " + dark.cause + "]").c_str(),
                          light.cause.empty() ? "" : (" [light " + light.cause + "]").c_str(),
                          light.outcome == COMPLETE && !reachesVoc ? " (lit curve without Voc)" : "", used.c_str());
            std::printf("%s\n", line);
            if (worst != COMPLETE) failing[scheme].push_back(line);
        }
        std::fflush(stdout);
        records.erase(index);
    };

    int next = o.first, printed = o.first;
    while (printed < end) {
        while (static_cast<int>(children.size()) < o.jobs && next < end) {
            startRecord(next);
            launch(next++, 0);
        }
        std::vector<pollfd> fds;
        for (const Child& ch : children) fds.push_back({ch.fd, POLLIN, 0});
        if (!fds.empty() && poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) {
            std::perror("poll");
            std::exit(1);
        }
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::pair<int, int>> relaunch;  // (cell, step)
        for (std::size_t i = 0; i < children.size(); ++i) {
            Child& ch = children[i];
            if (fds[i].revents != 0) {
                char b[4096];
                const ssize_t n = read(ch.fd, b, sizeof b);
                if (n > 0) {
                    ch.pending.append(b, static_cast<std::size_t>(n));
                    for (std::size_t nl; (nl = ch.pending.find('\n')) != std::string::npos;) {
                        take(ch, ch.pending.substr(0, nl));
                        ch.pending.erase(0, nl + 1);
                    }
                } else if (n == 0 || errno != EINTR) {
                    ch.ended = true;
                }
            }
            if (!ch.ended && !ch.timeUp && wallLimit > 0.0 && ch.step >= 0 &&
                std::chrono::duration<double>(now - ch.began).count() > wallLimit) {
                kill(ch.pid, SIGKILL);
                ch.timeUp = true;
            }
            if (!ch.ended) continue;
            close(ch.fd);
            int status = 0;
            waitpid(ch.pid, &status, 0);
            const bool failed = ch.timeUp || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            if (ch.step < 0 && failed && ch.nextStep < steps) ch.step = ch.nextStep;  // died between sweeps
            if (ch.step >= 0 && ch.step < steps) {
                // The sweep under way did not end: over the time limit, or the child died.
                SweepResult& r = records[ch.cell].sweeps[static_cast<std::size_t>(ch.step)];
                if (ch.timeUp)
                    r = {TIME_LIMIT, o.timeLimit, 0, limitCause};
                else
                    r = {NO_POINT, 0.0, 0,
                         WIFSIGNALED(status) ? "crash: signal " + std::to_string(WTERMSIG(status))
                                             : "crash: exit status " + std::to_string(WEXITSTATUS(status))};
                if (ch.step + 1 < steps) relaunch.emplace_back(ch.cell, ch.step + 1);
            }
        }
        std::erase_if(children, [](const Child& ch) { return ch.ended; });
        for (const auto& [cell, step] : relaunch) launch(cell, step);
        while (printed < end && printed < next && records.count(printed) > 0 &&
               std::none_of(children.begin(), children.end(), [&](const Child& ch) { return ch.cell == printed; }))
            print(printed++);
    }

    std::printf("\nSeed %llu, cells %d to %d; time: processor seconds of a cell's two sweeps.\n",
                static_cast<unsigned long long>(o.seed), o.first, end - 1);
    std::printf(
        "\n| scheme | class | cells | both complete | cut | no point | time limit | time median / 90 %% / max (s) "
        "|\n|---|---|---|---|---|---|---|---|\n");
    for (int scheme : o.schemes) {
        Tally all;
        for (int k = 0; k < kClassCount; ++k) {
            const Tally& t = table[{scheme, k}];
            std::printf("| %d | %s | %d | %d (%.1f %%) | %d | %d | %d | %.1f / %.1f / %.1f |\n", scheme, kClasses[k],
                        t.cells, t.outcomes[0], t.cells > 0 ? 100.0 * t.outcomes[0] / t.cells : 0.0, t.outcomes[1],
                        t.outcomes[2], t.outcomes[3], Quantile(t.seconds, 0.5), Quantile(t.seconds, 0.9),
                        Quantile(t.seconds, 1.0));
            all.seconds.insert(all.seconds.end(), t.seconds.begin(), t.seconds.end());
            all.cells += t.cells;
            for (int q = 0; q < kOutcomeCount; ++q) all.outcomes[q] += t.outcomes[q];
            for (const auto& [cause, n] : t.causes) all.causes[cause] += n;
        }
        std::printf("| %d | all | %d | %d (%.1f %%) | %d | %d | %d | %.1f / %.1f / %.1f |\n", scheme, all.cells,
                    all.outcomes[0], all.cells > 0 ? 100.0 * all.outcomes[0] / all.cells : 0.0, all.outcomes[1],
                    all.outcomes[2], all.outcomes[3], Quantile(all.seconds, 0.5), Quantile(all.seconds, 0.9),
                    Quantile(all.seconds, 1.0));
        for (const auto& [cause, n] : all.causes) std::printf("  scheme %d, %s: %d\n", scheme, cause.c_str(), n);
    }
    for (int scheme : o.schemes) {
        std::printf("\nScheme %d: complete lit sweeps that never reach Voc: %d. Failing cells:\n", scheme,
                    noCrossing[scheme]);
        for (const std::string& line : failing[scheme]) std::printf("  %s\n", line.c_str());
    }
}

// The table of the stages over every seed run: per scheme, the cells that needed each stage and
// (in brackets) the tries it rescued.
void PrintStages(const std::vector<int>& schemes) {
    std::printf("\nStages of the last tries: cells that needed each (tries rescued), over the seeds run.\n\n| # | "
                "scope | stage |");
    for (int scheme : schemes) std::printf(" %d (%d cells) |", scheme, stageTally[scheme].cellsRun);
    std::printf("\n|---|---|---|");
    for (std::size_t i = 0; i < schemes.size(); ++i) std::printf("---|");
    std::printf("\n");
    for (std::size_t q = 0; q < kLastTryCount; ++q) {
        std::printf("| %zu | %s | %s |", q + 1, ScopeName(kLastTries[q].scope), kLastTries[q].name);
        for (int scheme : schemes) {
            const StageTally& t = stageTally[scheme];
            std::printf(" %d (%ld) |", t.cells[q], t.rescues[q]);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    if (o.dir.empty()) {
        std::fprintf(stderr,
                     "usage: convergence_bench --dir PROGRAMDIR [--cells N] [--first I] [--seeds 1,2] "
                     "[--schemes 11,13,14] [--jobs N] [--time-limit S]\n"
                     "       convergence_bench --dir PROGRAMDIR [--scheme 11|13|14] CELL ...\n");
        return 2;
    }
    ui::ResetModel();
    ui::SetProjectDirForTests(o.dir);
    SetVELDODirectories(o.dir);
    ui::SetDir(VELDO_DIRECTORY);
    SetDefaultValues();
    Initialise();
    if (o.named.empty()) {
        for (const std::uint64_t seed : o.seeds) {
            Options one = o;
            one.seed = seed;
            RunGeneratedCells(one);
        }
        PrintStages(o.schemes);
    } else
        RunNamedCells(o);
    Terminate();
    return 0;
}
