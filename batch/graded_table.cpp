// The table of graded variables.
#include "batch/graded_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/recorder_codes.h"
#include "grading/laws.h"
#include "grading/view_grading_panel.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/directories.h"
#include "model/generation_parameters.h"
#include "model/line_writer.h"
#include "model/recombination_data.h"
#include "model/recorder.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "results/header.h"
#include "ui/ui.h"

namespace {

// The temperature factors of the calculation set: r = T/300 K and s = sqrt(r).
struct Temperature {
    double T = 300.0;
    // Both factors are 1 at 300 K. At 400 K, r is 1.3333 and s is 1.1547.
    double r = 1.0;
    double s = 1.0;
};

Temperature TemperatureOf(double T) { return {T, T / 300.0, std::sqrt(T / 300.0)}; }

// The layer of every node.
std::vector<int> LayerOfNodes(const MeshData& mesh, int layers) {
    // Every node starts in layer 0, so a node that no layer range covers counts as part of the
    // first layer.
    std::vector<int> layer(static_cast<std::size_t>(mesh.N), 0);
    // Where two layer ranges share a node, the later layer wins. The range is cut to 0 up to N -
    // 1, so indices outside the mesh are not written.
    for (int l = 0; l < layers; ++l)
        for (int k = std::max(mesh.firstPoint[static_cast<std::size_t>(l)], 0);
             k <= mesh.lastPoint[static_cast<std::size_t>(l)] && k < mesh.N; ++k)
            layer[static_cast<std::size_t>(k)] = l;
    return layer;
}

// The density of defect d (from 0) of layer l at node k, 1/cm3: its first level at the middle
// energy point (the only one of a single level) over the level's peak-to-total ratio; 0 on the
// nodes of other layers and for a defect the layer lacks.
double DefectDensity(const CalculationVariables& cv, int l, int d, int k) {
    const CalculationParameters& c = *cv.calcParas;
    // Layers may have different numbers of defects, and this test keeps the lookups below from
    // going past those the layer has.
    if (d >= c.srhteller[static_cast<std::size_t>(l)]) return 0.0;
    const std::vector<RecData>& points = cv.rdata[static_cast<std::size_t>(l)][static_cast<std::size_t>(d)][0];
    const BulkRecombinationParameters& level = c.srh[static_cast<std::size_t>(l)][static_cast<std::size_t>(d)][0];
    const EnergyDistribution& e = level.energydistribution;
    // The integer division picks the middle point: with 7 energy points it is index 3. A single
    // level, type 0, has its value at index 0.
    const std::size_t at = e.type == 0 ? 0 : static_cast<std::size_t>(c.defectdiscretisations / 2);
    // Missing points or a zero ratio give 0 instead of a read past the end or a division by zero.
    if (at >= points.size() || e.peaktototal == 0.0) return 0.0;
    // The stored value is relative to the density scale of the layer. The factor 1e-6 turns 1/m3
    // into 1/cm3, so 1e21 per m3 becomes 1e15 per cm3.
    return schaal.density[static_cast<std::size_t>(l)] * points[at].Ntx[static_cast<std::size_t>(k)] / e.peaktototal *
           1e-6;
}

// The energy of level v of defect d of layer l at node k, eV above the valence band.
double LevelEnergy(const CalculationParameters& c, int l, int d, int v, int k) {
    const EnergyDistribution& e =
        c.srh[static_cast<std::size_t>(l)][static_cast<std::size_t>(d)][static_cast<std::size_t>(v)].energydistribution;
    // The local gap is used, so in a graded layer the same level setting can give a different
    // energy at each node. With a gap of 1.2 and Et of 0.2, the result is 0.2 above the valence
    // band, 0.8 when counted from midgap and 1.0 when counted down from the conduction band.
    const double Eg = c.Eg_x[static_cast<std::size_t>(k)];
    switch (e.reference) {
        case EREF_ABOVE_EV: return e.Et;
        case EREF_ABOVE_EI: return 0.5 * Eg + e.Et;
        case EREF_BELOW_EC: return Eg - e.Et;
        default: return e.Et;
    }
}

// Where the state keeps the activation energy of a transition kind (20 "TR", 21 "EC", 22 "EE",
// 23 "HC", 24 "HE"): its rows hold EE, HC, EC, HE and then the transition level above the valence
// band. -1 for any other code.
int ActivationEnergyIndex(int kind) {
    switch (kind) {
        case 20: return 4;
        case 21: return 2;
        case 22: return 0;
        case 23: return 1;
        case 24: return 3;
        default: return -1;
    }
}

// Holds values in the units of the table: 1/cm3 for densities, cm2/Vs for mobilities, cm/s for
// velocities, cm3/s and cm6/s for the recombination coefficients. At fills the fields by position,
// so their order must match its return list.
struct Converted {
    double NC, NV, mun, mup, vthn, vthp, doping, Krad, Cn, Cp;
};

// Undoes the scaling of the calculation at one node and divides out the temperature factors. The
// layer is needed as well as the node, because each layer has its own density scale.
Converted At(const CalculationParameters& c, const Temperature& t, int l, int k) {
    const auto K = static_cast<std::size_t>(k);
    const double Ns = schaal.density[static_cast<std::size_t>(l)];
    const double Ls2 = schaal.length * schaal.length;
    const double Ds = schaal.diffusion;
    // A diffusion constant over the thermal voltage gives a mobility, and 1e4 turns m2 into cm2.
    // The factor is shared by electrons and holes.
    const double mobility = Ds * 1e4 / c.kTq / t.s;
    // The densities of states are divided by r times s, which is (T/300) to the power 1.5: at 400
    // K that is 1.5396, at 300 K it is 1. The velocities are divided by s only, and the doping and
    // the recombination coefficients by neither.
    return {Ns * c.NC_x[K] * 1e-6 / t.r / t.s,
            Ns * c.NV_x[K] * 1e-6 / t.r / t.s,
            c.Dn_x[K] * mobility,
            c.Dp_x[K] * mobility,
            schaal.velocity * c.vthn_x[K] * 100.0 / t.s,
            schaal.velocity * c.vthp_x[K] * 100.0 / t.s,
            Ns * c.Ndop_x[K] * 1e-6,
            c.Radrec_x[K] * 1e6 / (Ls2 * Ns / Ds),
            c.Augn_x[K] * 1e12 / (Ls2 * Ns * Ns / Ds),
            c.Augp_x[K] * 1e12 / (Ls2 * Ns * Ns / Ds)};
}

// The format must take exactly one double. A result longer than 63 characters is cut, not written
// past the buffer.
std::string F(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// Writes the heading lines and then one line per node, layer by layer. The text window and the
// file get the same columns, except that the absorption columns exist only in the file.
void Table(int mode, int file, const CalculationVariables& cv, const Temperature& t) {
    const CalculationParameters& c = *cv.calcParas;
    const MeshData& mesh = cv.mesh;
    const int out = mode == GRADED_TEXT_WINDOW ? STANDARD_OUTPUT_HANDLE : file;
    if (mode == GRADED_TEXT_WINDOW) ui::ClearTextWindow();
    const GenerationParameters* gp = cv.gp;
    // The smaller of the stated number and the actual size is used. In the text window or without
    // generation data it is 0, so the loops that use gp do not run when it is null.
    const int nl =
        mode == GRADED_FILE && gp != nullptr ? std::min(gp->nlambda, static_cast<int>(gp->lambda.size())) : 0;
    WriteLine_RTE_dependent(out, VERSION);
    WriteLine_RTE_dependent(out, " Overview of graded variables");
    WriteLine_RTE_dependent(out, "");
    WriteLine_RTE_dependent(out, "problem definition file :\t");
    WriteLine_RTE_dependent(out, wp.deffilename);
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    GetVELDOFileDate(wp.deffilename, &month, &day, &year);
    GetVELDOFileTime(wp.deffilename, &hours, &minutes, &seconds);
    WriteLine_RTE_dependent(out, "last saved: \t" + std::to_string(day) + "-" + std::to_string(month) + "-" +
                                     std::to_string(year) + "\tat\t" + std::to_string(hours) + ":" +
                                     std::to_string(minutes) + ":" + std::to_string(seconds));
    WriteLine_RTE_dependent(out, "");
    WriteLine_RTE_dependent(out, " working point: temperature = \t" + F("%6.1f", t.T) + "\tK");
    if (mode == GRADED_FILE)
        WriteLine_RTE_dependent(
            out, "rightmost columns of the table: alpha [1/cm] (the wavelength [nm] is in the column header)");
    WriteLine_RTE_dependent(out, "");
    // The order of the titles must match the order in which the node lines are put together below.
    // The escape \xB5 is the micro sign in Latin-1 and ends before "m" because that is no
    // hexadecimal digit; a letter from a to f there would be taken into it.
    std::string heading =
        "i\tx(\xB5m)\ty\tEg (eV)\tChi (eV)\tNC (1/cm3)\tNV(/cm3)\tmu_n (cm2/Vs)\tmu_p (cm2/Vs)\tND - NA "
        "(1/cm3)\tepsilon\tvth_n (cm/s)\tvth_p (cm/s)";
    for (int k = 1; k <= MAX_NUM_DEFECTS; ++k) heading += "\tNt" + std::to_string(k) + " (1/cm3)";
    heading += "\tK_rad (cm3/s)\tAuger C_n (cm6/s)\tAuger C_p (cm6/s)";
    std::string energies;
    if (mode == GRADED_FILE) {
        heading += "\tlambda (nm)";
        // The text comes after 23 tabs and so stands in column 24. The wavelength title follows 16
        // + MAX_NUM_DEFECTS columns, so the two line up when MAX_NUM_DEFECTS is 7, and the tab
        // count depends on that number.
        energies = std::string(22, '\t') + "\tphoton energy (eV)";
        for (int i = 0; i < nl; ++i) {
            const double lambda = gp->lambda[static_cast<std::size_t>(i)];
            heading += "\t" + F("%6.1f", lambda);
            // Turns nanometres into electronvolts: 620 nm gives 1239.977 / 620, printed as 2.0000.
            energies += "\t" + F("%9.4f", 1239.977 / lambda);
        }
    }
    WriteLine_RTE_dependent(out, heading);
    // In the text window this string is empty, and a blank line separates the heading from the
    // values.
    WriteLine_RTE_dependent(out, energies);
    // A node shared by two layers is printed once for each, with the scale and the defects of that
    // layer.
    for (int l = 0; l < c.numberoflayers; ++l)
        for (int k = mesh.firstPoint[static_cast<std::size_t>(l)]; k <= mesh.lastPoint[static_cast<std::size_t>(l)];
             ++k) {
            if (k < 0 || k >= mesh.N) continue;
            const auto K = static_cast<std::size_t>(k);
            const Converted v = At(c, t, l, k);
            std::string line = F("%3.0f", k) + "\t" + F("%9.5f", mesh.x_um[K]) + "\t" + F("%9.5f", mesh.y[K]) + "\t" +
                               F("%9.5f", c.Eg_x[K]) + "\t" + F("%9.5f", c.Chi_x[K]);
            for (double q : {v.NC, v.NV, v.mun, v.mup, v.doping}) line += "\t" + F("%12.4e", q);
            line += "\t" + F("%9.5f", c.Eps_x[K]);
            line += "\t" + F("%12.4e", v.vthn) + "\t" + F("%12.4e", v.vthp);
            for (int d = 0; d < MAX_NUM_DEFECTS; ++d) line += "\t" + F("%12.4e", DefectDensity(cv, l, d, k));
            for (double q : {v.Krad, v.Cn, v.Cp}) line += "\t" + F("%12.4e", q);
            if (mode == GRADED_FILE) {
                // This text fills the column of the wavelength title, so that the values after it
                // stand under their wavelengths.
                line += "\talpha (1/cm)";
                for (int i = 0; i < nl; ++i) {
                    const AbsorptionRow& alpha = gp->alfa_us[K];
                    // A node with fewer absorption values than wavelengths gets NaN for the rest,
                    // which keeps the columns in step and avoids a read past the row.
                    const double a =
                        static_cast<std::size_t>(i) < alpha.size() ? alpha[static_cast<std::size_t>(i)] : NAN;
                    // From 1/m to 1/cm: 1e7 becomes 1e5.
                    line += "\t" + F("%12.4e", a * 0.01);
                }
            }
            WriteLine_RTE_dependent(out, line);
        }
}

// Computes the profiles asked for by the recorder rows and puts them into the record of the
// current step. Each row is matched by its property number, evaluated over the nodes and stored in
// the slot for that property.
void Store(CalculationVariables& cv, RecordingResults& results, const Temperature& t) {
    // Without a valid current step there is no place to store anything.
    if (results.currentstep < 0 || results.currentstep >= static_cast<int>(results.steps.size())) return;
    RecordedStep& step = results.steps[static_cast<std::size_t>(results.currentstep)];
    const CalculationParameters& c = *cv.calcParas;
    const MeshData& mesh = cv.mesh;
    // The mesh is kept with the step even when no row asks for a graded variable.
    step.mesh = mesh;
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    const std::vector<int> layerOf = LayerOfNodes(mesh, c.numberoflayers);
    std::vector<double> p(static_cast<std::size_t>(N), 0.0);
    // All rows share the buffer p, so each store must follow its own fill before the next fill
    // overwrites the values.
    auto fill = [&](auto&& value) {
        for (int k = 0; k < N; ++k) p[static_cast<std::size_t>(k)] = value(layerOf[static_cast<std::size_t>(k)], k);
    };
    auto store = [&](RecordData& slot) { assignRecordData(N, p.data(), 1.0, slot); };
    const int rows = std::clamp(results.recorddef.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    for (int r = 0; r < rows; ++r) {
        const RecorderParameter& row = results.recorddef.rp[static_cast<std::size_t>(r)];
        const int P = row.property;
        // The later branches use the layer, defect and level of the row as indices, so they rely
        // on RecorderRowInRange having turned away unfit rows.
        if (row.type != 7 || P < 130 || P > 150 || !RecorderRowInRange(row)) continue;
        if (P >= 130 && P <= 144) {
            RecordData& slot = step.materialprofile[static_cast<std::size_t>(P - 130)];
            // Several rows may ask for the same property; it is computed for the first of them
            // only.
            if (slot.assigned != 0) continue;
            fill([&](int l, int k) {
                const auto K = static_cast<std::size_t>(k);
                const Converted v = At(c, t, l, k);
                switch (P) {
                    case 130: return mesh.y[K];
                    case 131: return c.Eg_x[K];
                    case 132: return c.Chi_x[K];
                    case 133: return c.Eps_x[K];
                    case 134: return v.NC;
                    case 135: return v.NV;
                    case 136: return v.vthn;
                    case 137: return v.vthp;
                    case 138: return v.mun;
                    case 139: return v.mup;
                    case 140: return c.Massn_x[K];
                    case 141: return c.Massp_x[K];
                    case 142: return schaal.density[static_cast<std::size_t>(l)] * c.ND_x[K] * 1e-6;
                    case 143: return schaal.density[static_cast<std::size_t>(l)] * c.NA_x[K] * 1e-6;
                    // Only property 144 gets here, because the branch is limited to 130 to 144. It
                    // is the net doping, while 142 and 143 give donors and acceptors separately.
                    default: return v.doping;
                }
            });
            store(slot);
        } else if (P >= 146 && P <= 148) {
            fill([&](int l, int k) {
                const Converted v = At(c, t, l, k);
                // Properties 146, 147 and 148 go to the slots 0, 1 and 2, in this same order.
                return P == 146 ? v.Krad : P == 147 ? v.Cn : v.Cp;
            });
            store(step.recombcoef[static_cast<std::size_t>(P - 146)]);
        } else if (P == 145 && row.defect >= 0 && row.defect < MAX_NUM_DEFECTS) {
            // An ordinary defect. Rows with property 145 whose defect number lies outside this
            // range go on to the metastable branch further down.
            const int d = row.defect;
            const bool all = row.layer == REC_LAYER_ALL;
            // For a single layer the nodes of the others are filled with 0, so the profile still
            // has one value for each node of the mesh.
            fill([&](int l, int k) { return all || l == row.layer ? DefectDensity(cv, l, d, k) : 0.0; });
            store(all ? step.defectdensityall[static_cast<std::size_t>(d)]
                      : step.defectdensity[static_cast<std::size_t>(row.layer)][static_cast<std::size_t>(d)]);
        } else if (P == 149 && row.defect >= 0 && row.level >= 0) {
            const int d = row.defect;
            const int v = row.level;
            const bool all = row.layer == REC_LAYER_ALL;
            fill([&](int l, int k) {
                // The defect count is tested for the layer of each node, as a row over all layers
                // may name a defect that some of them lack.
                return (all || l == row.layer) && d < c.srhteller[static_cast<std::size_t>(l)]
                           ? LevelEnergy(c, l, d, v, k)
                           : 0.0;
            });
            store(all ? step.defectenergyall[static_cast<std::size_t>(d)][static_cast<std::size_t>(v)]
                      : step.defectenergy[static_cast<std::size_t>(row.layer)][static_cast<std::size_t>(d)]
                                         [static_cast<std::size_t>(v)]);
        } else if (P == 145 || P == 150) {
            // A metastable defect (REC_DEFECT_METADEFECT1/2): the total density of the transition's
            // two configurations, or one of its five activation energies, on the nodes of its layer.
            const int m = row.defect - REC_DEFECT_METADEFECT1;
            if (m < 0 || m >= MAX_NUM_METATRANSITIONS) continue;
            const bool all = row.layer == REC_LAYER_ALL;
            // For property 145 the index is not used, and 0 only fills the place.
            const int kind = P == 150 ? ActivationEnergyIndex(row.level) : 0;
            fill([&](int l, int k) {
                if (!all && l != row.layer) return 0.0;
                // This t is the data of the transition and hides the temperature factors of the
                // same name inside the lambda.
                const MetaRecData* t = cv.mrdata[static_cast<std::size_t>(l)][static_cast<std::size_t>(m)].get();
                // With all layers asked for, a transition that is not in use counts as 0. When one
                // layer is named, the inuse mark is not looked at.
                if (t == nullptr || (all && t->inuse == 0)) return 0.0;
                const auto K = static_cast<std::size_t>(k);
                if (P == 145) return schaal.density[static_cast<std::size_t>(l)] * t->NtTotal[K] * 1e-6;
                // An unknown transition code gives -10.0 on the nodes that have data, so that -1
                // is never used as an index.
                return kind < 0 ? -10.0 : t->Eact_x[static_cast<std::size_t>(kind)][K];
            });
            // The slots follow the transition codes, whereas Eact_x has its own order: code 21 is
            // read from row 2 and stored in slot 1. Level codes without a slot are not stored.
            if (P == 145)
                store(all ? step.metadensityall[static_cast<std::size_t>(m)]
                          : step.metadensity[static_cast<std::size_t>(row.layer)][static_cast<std::size_t>(m)]);
            else if (row.level >= 20 && row.level < 20 + NUMBER_OF_TRANSITION_KINDS)
                store(all ? step.activationenergyall[static_cast<std::size_t>(m)]
                                                    [static_cast<std::size_t>(row.level - 20)]
                          : step.activationenergy[static_cast<std::size_t>(row.layer)][static_cast<std::size_t>(m)]
                                                 [static_cast<std::size_t>(row.level - 20)]);
        }
    }
}

}  // namespace

// Picks the job by mode: the recorder mode stores profiles and the two table modes write text. Any
// other mode does nothing, and the result is 0 in every case.
int recceldef_naar_file(int mode, int file, CalculationVariables* state, RecordingResults* results,
                        const SimulationRecord* record) {
    if (state == nullptr || state->calcParas == nullptr) return 0;
    if (mode == GRADED_RECORDER) {
        if (results == nullptr) return 0;
        // The temperature of the simulation record goes first, since it belongs to the recorded
        // calculation; the global working point is used only when no record is given.
        Store(*state, *results, TemperatureOf(record != nullptr ? record->workpoint.T : wp.T));
        return 0;
    }
    if (mode == GRADED_TEXT_WINDOW || mode == GRADED_FILE) Table(mode, file, *state, TemperatureOf(wp.T));
    return 0;
}

namespace {
// Adapts the function to the three arguments of the table writer. Without results the recorder
// mode would return at once, so this path serves the two table modes.
int WriteTable(int mode, int file, CalculationVariables* state) {
    return recceldef_naar_file(mode, file, state, nullptr, nullptr);
}
}  // namespace

// WriteTable is local to its source file, and other code reaches it through this pointer, which
// has to be set before the table is asked for.
void RegisterGradedTable() { gradedTableWriter = WriteTable; }

// The handle -1 is only a filler, as the recorder mode writes to no file.
int RecordCellDefinition(CalculationVariables* state, RecordingResults* results, const SimulationRecord* record) {
    return recceldef_naar_file(GRADED_RECORDER, -1, state, results, record);
}
