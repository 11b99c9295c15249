/*
 * Turns a solved state into generation, recombination and defect-level rate profiles and passes
 * them to a panel hook, a text output or a recorded step. Calc_Generation picks the consumer from
 * the sign of its output argument; the text and recorder paths first build the floored generation
 * profile. Both the recorder and the full table then fill the shared Genplots arrays and walk
 * layers, defects and levels, computing one level's rates at a time. Results pass through static
 * tables, so each must be read before a later call overwrites it.
 */
#include "results/generation_profiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/energy_distribution.h"
#include "model/light_settings.h"
#include "model/line_writer.h"
#include "model/plot_arrays.h"
#include "model/recorder.h"
#include "results/generation_extraction.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

// There is no defect or layer index here: level 0 of the next defect overwrites level 0 of the
// previous one. Read a level's rates right after its ComputeLevelRates call.
std::array<LevelWorkTable, NUMBER_OF_LEVEL_QUANTITIES> levelRates;
void (*generationPanelDraw)(CalculationVariables* state) = nullptr;

namespace {

using Line = std::function<void(const std::string&)>;

// Serves both as the threshold for a present profile and as the value that smaller rates are
// raised to.
constexpr double kGenerationFloor = 1e-20;

// The clamp keeps node loops inside arrays sized MAX_NUM_MESHPOINTS, even when the mesh count is
// negative or too large.
int Nodes(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }

// A null calcParas counts as no layers. Loops bounded by this never reach Defects or Levels, which
// dereference calcParas unchecked.
int Layers(const CalculationVariables& cv) {
    return cv.calcParas == nullptr ? 0 : std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
}

int Defects(const CalculationVariables& cv, int L) {
    return std::clamp(cv.calcParas->srhteller[static_cast<std::size_t>(L)], 0, MAX_NUM_DEFECTS);
}

// The level count is read from record 0 of the defect, so it holds for the defect as a whole.
int Levels(const CalculationVariables& cv, int L, int D) {
    return std::clamp(cv.calcParas->srh[L][D][0].numberoflevels, 0, MAX_NUM_LEVELS);
}

// The nodes of a layer, cut to the mesh.
LayerNodes NodesIn(const CalculationVariables& cv, int L) {
    // The start is clamped first because the room left for the count depends on it: on a mesh of
    // 100 nodes, a layer starting at 95 with 10 nodes keeps 5.
    LayerNodes nodes = NodesOfLayer(cv.mesh, L);
    const int N = Nodes(cv);
    nodes.first = std::clamp(nodes.first, 0, N);
    nodes.count = std::clamp(nodes.count, 0, N - nodes.first);
    return nodes;
}

// The generation-rate unit of layer L in cm^-3 s^-1: diffusion unit x density unit / length unit^2,
// times 1e-6.
double RateFactor(int L) {
    const double length = schaal.length;
    // Written as a negated comparison so that a NaN length also gives 0 instead of spreading
    // through the rates.
    if (!(length > 0.0)) return 0.0;
    return 1e-6 * schaal.diffusion * schaal.density[static_cast<std::size_t>(L)] / (length * length);
}

// The energy points of a level that the state holds records for.
int EnergyPoints(const CalculationVariables& cv, int L, int D, int V) {
    const BulkRecombinationParameters& level = cv.calcParas->srh[L][D][V];
    // A single-energy level needs one point, others the discretisation setting. The record count
    // caps both: 7 wanted points with 5 records give 5, and no records give 0.
    const int wanted = level.energydistribution.type == ENERGYDISTR_SINGLE
                           ? 1
                           : std::clamp(cv.calcParas->defectdiscretisations, 1, MAX_NUM_ENERGYLEVELS);
    return std::min(wanted, static_cast<int>(cv.rdata[L][D][V].size()));
}

// An index outside the array reads as 0, so an empty or short record array contributes nothing
// instead of being overrun.
double At(const std::vector<double>& a, int k) {
    return k >= 0 && static_cast<std::size_t>(k) < a.size() ? a[static_cast<std::size_t>(k)] : 0.0;
}

// Level quantity q of the Genplots tables.
GenerationPlots::LevelProfile& Table(int q) {
    // The pointer order must match LevelQuantity, since q indexes this list directly and is not
    // range-checked.
    GenerationPlots& g = Genplots;
    GenerationPlots::LevelProfile* tables[NUMBER_OF_LEVEL_QUANTITIES] = {&g.Gnopt, &g.netGn, &g.Gpopt, &g.netGp,
                                                                         &g.Gnth,  &g.Rnth,  &g.Gpth,  &g.Rpth};
    return *tables[q];
}

// The electron or hole occupation of a level that the recorder stores: of the one energy point,
// of the middle one of an odd number, the geometric mean of the two middle ones of an even number.
double RecordedOccupation(const std::vector<RecData>& records, int points, int k, bool holes) {
    auto f = [&](int e) {
        const RecData& r = records[static_cast<std::size_t>(e)];
        return holes ? At(r.een_min_f_t, k) : At(r.f_t, k);
    };
    if (points <= 0) return 0.0;
    // Five points use index 2. Four points use indices 1 and 2, so occupations 0.04 and 0.01 give
    // 0.02.
    if (points % 2 == 1) return f((points - 1) / 2);
    return std::sqrt(f(points / 2 - 1) * f(points / 2));
}

// Returns null for a code that is not a whole-device profile, which tells the caller to skip the
// row. Codes 70 to 72 land in cellgeneration 1 to 3, behind code 60 in slot 0.
RecordData* GenerationSlot(RecordedStep& step, int code) {
    if (code == 60) return &step.cellgeneration[0];
    if (code >= 70 && code <= 72) return &step.cellgeneration[static_cast<std::size_t>(code - 69)];
    if (code == 69) {
        const int slot = BandSlotOfCode(69);
        return slot >= 0 && slot < NUMBER_OF_BAND_SLOTS ? &step.bandprofile[static_cast<std::size_t>(slot)] : nullptr;
    }
    return nullptr;
}

// The level quantity that recorder code 61 to 68 stores, and the rate slot it is stored in.
constexpr int kCodeQuantity[8] = {LEVEL_IPV_GN, LEVEL_IPV_GP, LEVEL_GNTH,   LEVEL_GPTH,
                                  LEVEL_RNTH,   LEVEL_RPTH,   LEVEL_NET_GN, LEVEL_NET_GP};
// Codes 61 and 62 are stored in swapped order, slots 1 and 0; from 63 on the slot is the code
// minus 61, so 68 gives 7.
int RateSlotOfCode(int code) { return code == 61 ? 1 : code == 62 ? 0 : code - 61; }

void RecordProfiles(CalculationVariables& cv, const std::vector<double>& G, RecordingResults& recording) {
    // The sign is tested before the cast, because a negative step would become a huge unsigned
    // index.
    if (recording.currentstep < 0 || static_cast<std::size_t>(recording.currentstep) >= recording.steps.size()) return;
    RecordedStep& step = recording.steps[static_cast<std::size_t>(recording.currentstep)];
    const Recorder& rec = recording.recorddef;
    const int rows = std::clamp(rec.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    const int N = Nodes(cv);
    step.mesh = cv.mesh;
    // Has to run before the row loop, which reads the Genplots profiles for codes 69 to 72.
    ComputeRecombinationProfiles(cv);
    for (int r = 0; r < rows; ++r) {
        const int code = rec.rp[static_cast<std::size_t>(r)].property;
        RecordData* slot = GenerationSlot(step, code);
        if (slot == nullptr) continue;
        // The last branch can only be code 72, as GenerationSlot has already rejected every code
        // other than 60 and 69 to 72.
        const double* values = code == 60   ? G.data()
                               : code == 69 ? Genplots.U_tot.data()
                               : code == 70 ? Genplots.U_SRH.data()
                               : code == 71 ? Genplots.U_rad.data()
                                            : Genplots.U_A.data();
        // The pointer carries no length, so a profile with fewer than N values is skipped.
        if (code == 60 && static_cast<int>(G.size()) < N) continue;
        assignRecordData(N, values, 1.0, *slot);
    }
    // Spans the whole mesh although each level lives in one layer: layer node k goes to
    // nodes.first + k and the other nodes stay 0.
    std::vector<double> work(static_cast<std::size_t>(N), 0.0);
    for (int L = 0; L < Layers(cv); ++L) {
        const LayerNodes nodes = NodesIn(cv, L);
        StoreLayerPositions(cv, L);
        for (int D = 0; D < Defects(cv, L); ++D) {
            for (int V = 0; V < Levels(cv, L, D); ++V) {
                // Runs once per level, before the rows are matched, so several rows can take
                // different quantities from the same tables. It also fills the Genplots level
                // tables for levels that no row asks for.
                ComputeLevelRates(cv, L, D, V);
                const int points = EnergyPoints(cv, L, D, V);
                for (int r = 0; r < rows; ++r) {
                    const RecorderParameter& row = rec.rp[static_cast<std::size_t>(r)];
                    if (row.layer != L || row.defect != D || row.level != V) continue;
                    const int code = row.property;
                    if (code != 50 && code != 51 && (code < 61 || code > 68)) continue;
                    // The buffer is shared by all rows and layers; without clearing, values of an
                    // earlier layer would remain at nodes outside this one.
                    std::fill(work.begin(), work.end(), 0.0);
                    for (int k = 0; k < nodes.count; ++k)
                        work[static_cast<std::size_t>(nodes.first + k)] =
                            code <= 51 ? RecordedOccupation(cv.rdata[L][D][V], points, k, code == 51)
                                       : levelRates[static_cast<std::size_t>(kCodeQuantity[code - 61])]
                                                   [static_cast<std::size_t>(V)][static_cast<std::size_t>(k)];
                    // Codes 50 and 51 select occupation slots 0 and 1; the codes left after the
                    // filter are 61 to 68 and go to the rate slots.
                    RecordData& target = code <= 51
                                             ? step.occupation[static_cast<std::size_t>(code - 50)][L][D][V]
                                             : step.levelrate[static_cast<std::size_t>(RateSlotOfCode(code))][L][D][V];
                    assignRecordData(N, work.data(), 1.0, target);
                }
            }
        }
        // Recorder rows address a metastable transition through the defect field: defect 103 means
        // transition 3. The row's level is not consulted.
        for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
            const MetaRecData* meta = cv.mrdata[L][t].get();
            for (int r = 0; r < rows; ++r) {
                const RecorderParameter& row = rec.rp[static_cast<std::size_t>(r)];
                if (row.layer != L || row.defect != 100 + t) continue;
                if (row.property != 50 && row.property != 51) continue;
                std::fill(work.begin(), work.end(), 0.0);
                // A transition without a record is still stored, as zeros over the whole mesh.
                if (meta != nullptr)
                    for (int k = 0; k < nodes.count; ++k)
                        work[static_cast<std::size_t>(nodes.first + k)] =
                            row.property == 50 ? At(meta->acceptorFraction, k) : At(meta->donorFraction, k);
                assignRecordData(N, work.data(), 1.0,
                                 step.metaoccupation[static_cast<std::size_t>(row.property - 50)][L][t]);
            }
        }
    }
}

std::string PaddedTitle(const std::string& title) {
    std::string padded = title;
    // Only shorter titles are padded; a longer one is kept whole, not cut.
    if (padded.size() < 65) padded.resize(65, ' ');
    return padded;
}

// Titles and columns must grow in step, because the header and the rows are written from two
// separate lists matched only by position.
void WriteTable(CalculationVariables& cv, const std::vector<double>& G, const Line& line) {
    const int N = Nodes(cv);
    // The hex escape ends at the m, which is not a hex digit, so it yields the single byte B5, the
    // micro sign in Latin-1.
    std::vector<std::string> titles = {"x (\xB5m)",
                                       "Geh (#/cm3.s)",
                                       "Total recombination (#/cm3.s)",
                                       "SRH recombination (#/cm3.s)",
                                       "Radiative recombination (#/cm3.s)",
                                       "Auger recombination (#/cm3.s)"};
    std::vector<std::vector<double>> columns(6, std::vector<double>(static_cast<std::size_t>(N), 0.0));
    ComputeRecombinationProfiles(cv);
    for (int i = 0; i < N; ++i) {
        const auto n = static_cast<std::size_t>(i);
        columns[0][n] = cv.mesh.x_um[n];
        columns[1][n] = n < G.size() ? G[n] : 0.0;
        columns[2][n] = Genplots.U_tot[n];
        columns[3][n] = Genplots.U_SRH[n];
        columns[4][n] = Genplots.U_rad[n];
        columns[5][n] = Genplots.U_A[n];
    }
    // The columns of a level, in the order of the table: net, IPV, thermal generation, thermal
    // recombination; electrons, then holes.
    const struct {
        const char* name;
        int quantity;
    } kLevelColumns[8] = {{"net Gn", LEVEL_NET_GN}, {"IPV Gn", LEVEL_IPV_GN}, {"Gnth", LEVEL_GNTH},
                          {"Rnth", LEVEL_RNTH},     {"net Gp", LEVEL_NET_GP}, {"IPV Gp", LEVEL_IPV_GP},
                          {"Gpth", LEVEL_GPTH},     {"Rpth", LEVEL_RPTH}};
    for (int L = 0; L < Layers(cv); ++L) {
        StoreLayerPositions(cv, L);
        const LayerNodes nodes = NodesIn(cv, L);
        for (int D = 0; D < Defects(cv, L); ++D)
            for (int V = 0; V < Levels(cv, L, D); ++V) {
                ComputeLevelRates(cv, L, D, V);
                for (const auto& c : kLevelColumns) {
                    // Indices are printed from 1: layer 0, defect 1, level 0 gives net Gn1,2,1.
                    titles.push_back(PaddedTitle(ui::Format("%s%i,%i,%i (#/cm3.s)", c.name, L + 1, D + 1, V + 1)));
                    // Starts at zero over the full mesh, so each column has N rows even though the
                    // level fills only its own layer.
                    std::vector<double> column(static_cast<std::size_t>(N), 0.0);
                    for (int k = 0; k < nodes.count; ++k)
                        column[static_cast<std::size_t>(nodes.first + k)] =
                            levelRates[static_cast<std::size_t>(c.quantity)][static_cast<std::size_t>(V)]
                                      [static_cast<std::size_t>(k)];
                    columns.push_back(std::move(column));
                }
            }
    }
    std::string text;
    // The header ends with a tab, as every data row does, so both split into the same number of
    // fields.
    for (const std::string& t : titles) text += t + "\t";
    line(text);
    for (int i = 0; i < N; ++i) {
        text.clear();
        for (const std::vector<double>& column : columns)
            text += ui::Format("%f[w16p8e2]\t", column[static_cast<std::size_t>(i)]);
        line(text);
    }
}

}  // namespace

// Without cv.gp the result is N zeros, so callers can index every node. With it, the call also
// refreshes Jgen as a side effect.
std::vector<double> FlooredGeneration(CalculationVariables& cv) {
    std::vector<double> G;
    if (cv.gp != nullptr) G = ExtractGeneration(&cv, cv.gp, 1e-6);
    G.resize(static_cast<std::size_t>(Nodes(cv)), 0.0);
    // Values 1e15 and 0 become 1e15 and 1e-20, whereas an all-zero profile stays zero and still
    // counts as absent.
    if (GenerationPresent(G))
        for (double& g : G) g = std::max(g, kGenerationFloor);
    return G;
}

bool GenerationPresent(const std::vector<double>& G) {
    // An empty profile gives false, and so does one of NaN values, since a comparison with NaN
    // fails.
    return std::any_of(G.begin(), G.end(), [](double g) { return g >= kGenerationFloor; });
}

// L is kept across nodes and only moves forward, so the mesh is walked once. With layers on nodes
// 0 to 49 and 50 to 99, node 49 uses the density unit of layer 0 and node 50 that of layer 1.
// Nodes beyond the last layer keep its factor; with no layers all rates become 0.
void ComputeRecombinationProfiles(const CalculationVariables& cv) {
    const int N = Nodes(cv);
    const int K = Layers(cv);
    int L = 0;
    for (int i = 0; i < N; ++i) {
        // The first layer, from the left, whose last node is at or after node i.
        while (L < K - 1) {
            const LayerNodes nodes = NodesOfLayer(cv.mesh, L);
            if (nodes.first + nodes.count - 1 >= i) break;
            ++L;
        }
        const double factor = K > 0 ? RateFactor(L) : 0.0;
        const auto n = static_cast<std::size_t>(i);
        Genplots.U_tot[n] = cv.dc_total.rec[n] * factor;
        Genplots.U_SRH[n] = cv.dc_SRH.rec[n] * factor;
        Genplots.U_rad[n] = cv.dc_radiative.rec[n] * factor;
        Genplots.U_A[n] = cv.dc_Auger.rec[n] * factor;
    }
}

// Positions are indexed by node within the layer, then by layer, matching the first two indices of
// the Genplots level tables.
int StoreLayerPositions(const CalculationVariables& cv, int layer) {
    const LayerNodes nodes = NodesIn(cv, layer);
    for (int k = 0; k < nodes.count; ++k)
        Genplots.x_layer[static_cast<std::size_t>(k)][static_cast<std::size_t>(layer)] =
            cv.mesh.x_um[static_cast<std::size_t>(nodes.first + k)];
    return nodes.count;
}

int ComputeLevelRates(const CalculationVariables& cv, int L, int D, int V) {
    const auto v = static_cast<std::size_t>(V);
    // Clearing comes before the validity check, so a level the state does not hold leaves zeros in
    // levelRates; Genplots is not touched in that case. V must already be a valid table index
    // here.
    for (LevelWorkTable& table : levelRates) table[v].fill(0.0);
    // The order matters: Defects needs a non-null calcParas and a valid L, and Levels also needs a
    // valid D.
    if (cv.calcParas == nullptr || L < 0 || L >= Layers(cv) || D < 0 || D >= Defects(cv, L) || V < 0 ||
        V >= Levels(cv, L, D))
        return 0;
    const LayerNodes nodes = NodesIn(cv, L);
    const int points = EnergyPoints(cv, L, D, V);
    const double* n0 = cv.calcParas->n0_x.data();
    const double* p0 = cv.calcParas->p0_x.data();
    auto& ipvGn = levelRates[LEVEL_IPV_GN][v];
    auto& ipvGp = levelRates[LEVEL_IPV_GP][v];
    auto& Gnth = levelRates[LEVEL_GNTH][v];
    auto& Rnth = levelRates[LEVEL_RNTH][v];
    auto& Gpth = levelRates[LEVEL_GPTH][v];
    auto& Rpth = levelRates[LEVEL_RPTH][v];
    for (int e = 0; e < points; ++e) {
        const RecData& r = cv.rdata[L][D][V][static_cast<std::size_t>(e)];
        // Optical electron emission counts only in IPV mode 1 with an enabled record; otherwise
        // its table stays 0. Holes are tested separately, so one carrier can have it without the
        // other.
        const bool opticalElectrons =
            IPV_Mode == 1 && r.optCaptElectrons != nullptr && r.optCaptElectrons->enabled == 1;
        const bool opticalHoles = IPV_Mode == 1 && r.optCaptHoles != nullptr && r.optCaptHoles->enabled == 1;
        for (int k = 0; k < nodes.count; ++k) {
            // Two indices run together: i counts over the mesh and k within the layer. Occupations
            // and optical rates are read by k, densities and the remaining coefficients by i.
            const auto i = static_cast<std::size_t>(nodes.first + k);
            const auto kk = static_cast<std::size_t>(k);
            const double n = (cv.u[i] + cv.an) * cv.exp_psi[i] * n0[i];
            const double p = (cv.v[i] + cv.ap) * cv.exp_min_psi[i] * p0[i];
            const double f = At(r.f_t, k);
            // Read from its own array, not formed as 1 - f, which would round to 0 once h falls
            // below about 1e-16.
            const double h = At(r.een_min_f_t, k);
            const double Nt = r.Ntx[i];
            // Electron emission and hole capture scale with f, electron capture and hole emission
            // with h. At f = 1 and h = 0, Rnth, Gpth and optical hole emission therefore gain
            // nothing.
            if (opticalElectrons) ipvGn[kk] += Nt * At(r.g_n_max, k) * f;
            Rnth[kk] += r.cn[i] * n * Nt * h;
            Gnth[kk] += r.en[i] * Nt * f;
            if (opticalHoles) ipvGp[kk] += Nt * At(r.g_p_max, k) * h;
            Rpth[kk] += r.cp[i] * p * Nt * f;
            Gpth[kk] += r.ep[i] * Nt * h;
        }
    }
    const double factor = RateFactor(L);
    for (int k = 0; k < nodes.count; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        // The nets are formed from the unscaled sums, since the loop below multiplies all eight
        // quantities by the factor in place. Sums of 2 optical, 5 thermal and 4 captured give 3,
        // which is then scaled once.
        levelRates[LEVEL_NET_GN][v][kk] = ipvGn[kk] + Gnth[kk] - Rnth[kk];
        levelRates[LEVEL_NET_GP][v][kk] = ipvGp[kk] + Gpth[kk] - Rpth[kk];
        for (int q = 0; q < NUMBER_OF_LEVEL_QUANTITIES; ++q) {
            double& value = levelRates[static_cast<std::size_t>(q)][v][kk];
            value *= factor;
            // The index order differs between the tables: level before node in levelRates, node
            // first and level last in Genplots.
            Table(q)[kk][static_cast<std::size_t>(L)][static_cast<std::size_t>(D)][v] = value;
        }
    }
    return nodes.count;
}

// Kind 4 uses both writers, the other kinds only line.
void GenerationText(CalculationVariables& cv, int kind, const Line& line, const Line& text) {
    const std::vector<double> G = FlooredGeneration(cv);
    if (kind == 4) {
        const int N = Nodes(cv);
        line("");
        std::string part = "x (\xB5m)\tGeh (#/m3.s)";
        for (int i = 0; i < N; ++i) {
            // Each pass writes the previous part and prepares the next, whose line break comes
            // first. The output therefore ends without a line break, and an empty mesh gives just
            // the header.
            text(part);
            // The factor 1e6 returns the rate to m^-3 s^-1: 1e15 is printed as 1e21, and a floored
            // value as 1e-14.
            part = ui::Format("\n%f[w14p6]\t%f[w13p6e2]", cv.mesh.x_um[static_cast<std::size_t>(i)],
                              1e6 * G[static_cast<std::size_t>(i)]);
        }
        text(part);
        return;
    }
    WriteTable(cv, G, line);
}

// The kind matters only for a positive output; the panel and recorder branches return before it is
// used.
void Calc_Generation(CalculationVariables* state, int output, RecordingResults* recording, int kind) {
    if (state == nullptr) return;
    if (output == 0) {
        // With no routine registered the request is dropped silently.
        if (generationPanelDraw != nullptr) generationPanelDraw(state);
        return;
    }
    if (output < 0) {
        if (recording == nullptr || state->calcParas == nullptr) return;
        const std::vector<double> G = FlooredGeneration(*state);
        RecordProfiles(*state, G, *recording);
        return;
    }
    const int file = output;
    // The handle is captured by value, and both writers are used only during this call.
    GenerationText(
        *state, kind, [file](const std::string& s) { WriteLine_RTE_dependent(file, s); },
        [file](const std::string& s) {
            // The text window has its own write routine, so its handle must not reach
            // ui::WriteFile.
            if (file == STANDARD_OUTPUT_HANDLE)
                ui::WriteTextWindow(s);
            else
                ui::WriteFile(file, s);
        });
}

int RecordGenerationProfiles(CalculationVariables* state, RecordingResults* results) {
    // Output -1 selects the recorder branch, where the 15 is never read. The 0 returned below does
    // not tell whether anything was recorded.
    Calc_Generation(state, -1, results, 15);
    return 0;
}
