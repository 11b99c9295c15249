// The generation-recombination and occupation files of the live state, the two-column generation
// file a script saves, and the absorption data of one layer.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/paths.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defect.h"
#include "model/directories.h"
#include "model/energy_distribution.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/line_writer.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "optics/absorption_models.h"
#include "optics/layer_alpha.h"
#include "results/batch_info.h"
#include "results/generation_extraction.h"
#include "results/generation_profiles.h"
#include "results/header.h"
#include "results/occupation_extraction.h"
#include "results/profile_writers.h"
#include "results/writers.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

const char* const kGenerationDialogTitle = "Select a file to save the generation/recombination profiles";
const char* const kNothingTitle = "Generation/recombination not saved or shown";
const char* const kNothingText = "No calculation is made yet: nothing to save or to show !";

// The directory goes in by address, so this constant does not depend on the directory string being
// constructed first during start-up.
const ResultWriterKind kGEN{"*.gen", kGenerationDialogTitle, &VELDO_GENERATION_DIRECTORY, kNothingTitle, kNothingText};
const ResultWriterKind kOCC{"*.occ", kGenerationDialogTitle, &VELDO_OCCUPATION_DIRECTORY, kNothingTitle, kNothingText};
const ResultWriterKind kABS{"*.abs", "Select a file to save absorption data", &VELDO_ABSORPTION_DIRECTORY,
                            "Absorption not shown", "Sorry, alpha can only be shown after at least one calculation"};

using Line = std::function<void(const std::string&)>;

// Clamped to the array size, so a layer index below this count can index the fixed arrays.
// calcParas is dereferenced unchecked; callers must have ruled out null.
int Layers(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

// A kind outside the table gives an empty name, which shows up as {} in the column titles.
const char* LevelKindName(int kind) {
    return kind >= 0 && kind < NDEFLEVTYPE ? deflevTypeStringsSaveAndLoad[kind] : "";
}

const char* DistributionName(int type) {
    return type >= 0 && type < NENERGYDISTRTYPE ? energyDistrTypeStringsSaveAndLoad[type] : "";
}

bool MetastableInUse(const CalculationVariables& cv, int L, int t) {
    const MetaRecData* meta = cv.mrdata[L][t].get();
    return meta != nullptr && meta->inuse != 0;
}

// The occupation table of the state (with the distribution lines before it), from the
// occupations computed afresh from the state's defect records.
void OccupationTable(CalculationVariables& cv, const Line& line) {
    const CalculationParameters& c = *cv.calcParas;
    const MeshData& m = cv.mesh;
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
    // The same clamp as in ComputeOccupations, so the energy index below runs over the slices
    // shaped there. The lower bound of 1 keeps at least one energy point per level.
    const int n = std::clamp(c.defectdiscretisations, 1, MAX_NUM_ENERGYLEVELS);
    const int K = Layers(cv);
    // The extremes belong to the occupation graphs; computing for a file leaves them as they were.
    const double ftMin = EBplots.ft_min, ftMax = EBplots.ft_max;
    // This overwrites the occupation arrays of EBplots, and only the two extremes are put back.
    // The loops below read those arrays, so no other state may be computed in between. The mode
    // must not be OCCUPATION_CHARGE, which would leave the metastable arrays unfilled.
    ComputeOccupations(cv, OCCUPATION_BY_DEFECT_TYPE);
    EBplots.ft_min = ftMin;
    EBplots.ft_max = ftMax;

    // titles[k] names columns[k]. The heading and the rows are printed by separate loops, so every
    // title pushed needs its column pushed in the same order.
    std::vector<std::string> titles{"i", "x (\xB5m)"};
    std::vector<std::vector<double>> columns;
    std::vector<double> index(static_cast<std::size_t>(N)), position(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
        index[i] = i;
        position[i] = m.x_um[i];
    }
    columns.push_back(std::move(index));
    columns.push_back(std::move(position));
    // The distribution lines go out at once while the table is still being collected, which is why
    // they come before it. The flag makes the heading appear once, and not at all when every
    // defect is single level.
    bool headingWritten = false;
    for (int L = 0; L < K; ++L) {
        const LayerNodes nodes = NodesOfLayer(m, L);
        for (int D = 0; D < std::clamp(c.srhteller[L], 0, MAX_NUM_DEFECTS); ++D) {
            const BulkRecombinationParameters& first = c.srh[L][D][0];
            const int levels = std::clamp(first.numberoflevels, 0, MAX_NUM_LEVELS);
            const int type = first.energydistribution.type;
            // A single-level defect has one energy point whatever the discretisation is. Type and
            // number of levels are read from level 0 and hold for the whole defect.
            const int nE = type == ENERGYDISTR_SINGLE ? 1 : n;
            if (type != ENERGYDISTR_SINGLE) {
                if (!headingWritten) line("The energydistribution of the defects which are not single level are:");
                headingWritten = true;
                line(ui::Format("layer %i, defect %i: %s", L + 1, D + 1, DistributionName(type)));
            }
            for (int V = 0; V < levels; ++V) {
                const char* kind = LevelKindName(c.srh[L][D][V].aard);
                for (int E = 0; E < nE; ++E) {
                    // Each column spans the whole mesh and stays 0 outside its own layer, so all
                    // columns have N rows and can be printed side by side.
                    std::vector<double> electrons(static_cast<std::size_t>(N), 0.0), holes(electrons);
                    // j counts within the layer and nodes.first shifts it to the mesh: for a layer
                    // starting at node 40, local node 2 fills row 42. The second test keeps the
                    // write inside the N rows.
                    for (int j = 0; j < nodes.count && nodes.first + j < N; ++j) {
                        electrons[nodes.first + j] = EBplots.ft_electrons(j, L, D, V, E);
                        holes[nodes.first + j] = EBplots.ft_holes(j, L, D, V, E);
                    }
                    // Indices are shown from 1: L = 0, D = 1, V = 0, E = 2 becomes
                    // "f_t(electrons)1,2,1,3". The electron column comes directly before its hole
                    // column, in the titles as in the columns.
                    titles.push_back(ui::Format("f_t(electrons)%i,%i,%i,%i {%s}", L + 1, D + 1, V + 1, E + 1, kind));
                    titles.push_back(ui::Format("f_t(holes)%i,%i,%i,%i {%s}", L + 1, D + 1, V + 1, E + 1, kind));
                    columns.push_back(std::move(electrons));
                    columns.push_back(std::move(holes));
                }
            }
        }
        // Metastable columns follow the defect columns of the same layer. The in-use test is the
        // one ComputeOccupations applies, so a column is made only for a transition whose values
        // were just refreshed.
        for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
            if (!MetastableInUse(cv, L, t)) continue;
            std::vector<double> acceptor(static_cast<std::size_t>(N), 0.0), donor(acceptor);
            for (int j = 0; j < nodes.count && nodes.first + j < N && j < MAX_NUM_MESHPOINTS; ++j) {
                acceptor[nodes.first + j] = EBplots.ftmeta_acceptor[j][L][t];
                donor[nodes.first + j] = EBplots.ftmeta_donor[j][L][t];
            }
            titles.push_back(ui::Format("f_t(metastable acceptor config.)%i,%i", L + 1, t + 1));
            titles.push_back(ui::Format("f_t(metastable donor config.)%i,%i", L + 1, t + 1));
            columns.push_back(std::move(acceptor));
            columns.push_back(std::move(donor));
        }
    }
    std::string text;
    // Titles are cut at 65 characters. A tab follows the last title too, and the rows below end
    // the same way, so heading and rows have equal numbers of fields.
    for (const std::string& t : titles) text += t.substr(0, 65) + "\t";
    line(text);
    for (int i = 0; i < N; ++i) {
        text.clear();
        // Every column holds every row because all were sized to N. With N = 0 the table is the
        // title line alone.
        for (const std::vector<double>& column : columns) text += ui::Format("%f[w16p8e2]\t", column[i]);
        line(text);
    }
}

// "d-m-yyyy at h:mm:ss"; a part that cannot be read is "unknown".
std::string Stamp(bool dateRead, int day, int month, int year, bool timeRead, int hours, int minutes, int seconds) {
    // Date and time fail independently, so one can be "unknown" while the other is shown. 3 July
    // 2024, 9:05:07 gives "3-7-2024 at 9:05:07".
    return (dateRead ? ui::Format("%i-%i-%i", day, month, year) : std::string("unknown")) + " at " +
           (timeRead ? ui::Format("%i:%i[w2p0]:%i[w2p0]", hours, minutes, seconds) : std::string("unknown"));
}

void LegendLine(ResultOutput& out, const std::string& text) { out.line("> " + text); }

void GenerationLegend(ResultOutput& out) {
    LegendLine(out, "Geh\tDirect band-to-band excitation of electron-hole pairs by light (this equals zero in dark)");
    out.line("");
    LegendLine(out,
               "All following properties are split up per layer, per defect in this layer and per charge state in "
               "this defect");
    LegendLine(out,
               "(first index = layer, second index = mechanism, third index = defectlevel (0 is the most positively "
               "charged and hence the closest to the valence band))");
    LegendLine(out, "(IPV = Impurity Photovoltaic Effect)");
    out.line("");
    LegendLine(out, "IPV Gn\tGros IPV electron effect: direct optical excitation from defect to conduction band");
    LegendLine(out, "net Gn\tnet electron generation: IPV Gn + thermal generation - thermal recombination");
    LegendLine(out, "Gnth\tthermal electron generation (thermal emission of electron from defect to conduction band)");
    LegendLine(out, "Rnth\thermal electron recombination (capture by defect of conduction band electron)");
    LegendLine(out, "IPV Gp\tGros IPV hole effect: direct optical excitation from defect to valence band");
    LegendLine(out, "net Gp\tnet hole generation: IPV Gp + thermal generation - thermal recombination");
    LegendLine(out, "Gpth\tthermal hole generation (thermal emission of hole from defect to valence band)");
    LegendLine(out, "Rpth\thermal hole recombination (capture by defect of valence band hole)");
    out.line("");
}

void OccupationLegend(ResultOutput& out) {
    out.line("");
    LegendLine(out,
               "All following properties are split up per layer and per defect in this layer, per charge state "
               "transition in this defect and per energy if there is an energydistribution");
    LegendLine(out, "\tthe first  index = layer  number");
    LegendLine(out, "\tthe second index = defect number");
    LegendLine(out,
               "\tthe third  index = level number (1 is the most positively charged level and hence the closest to "
               "the valence band)");
    LegendLine(out,
               "\tthe fourth index = energy sub-level (if the defect has an energy distribution of levels (uniform, "
               "gauss...), it is divided in a limited number of sublavels)");
    LegendLine(out, "The two charge states of each energylevel is given as well, between acolades {}");
    out.line("");
    out.line("");
}

}  // namespace

// Both parts are needed: the writers dereference calcParas after this test, and the date is set
// apart from it, so parameters alone do not count as a finished calculation.
bool CalculationMade() { return currentCalcVars.calcParas != nullptr && !LastWorkPointSimulationDate.empty(); }

// Works on any state handed to it, not just currentCalcVars, and returns silently when there is no
// file or no calculated state. The shared occupation arrays afterwards hold the values of this
// state.
void ft_naar_file(CalculationVariables* state, int file) {
    if (file == 0 || state == nullptr || state->calcParas == nullptr) return;
    OccupationTable(*state, [file](const std::string& text) { WriteLine_RTE_dependent(file, text); });
}

// Returns -1 without a calculation, the result of open when that is zero or negative, and
// otherwise the result of finish. The kind chooses the content and the file type; outputType
// chooses the layout.
int WriteGenerationProfiles(int mode, int file, int outputType, int kind) {
    if (!CalculationMade()) {
        VELDOErrorMessage(kNothingTitle, kNothingText);
        return -1;
    }
    ResultOutput out;
    const int opened = out.open(mode, file, kind == PROFILE_OCCUPATION ? kOCC : kGEN);
    if (opened <= 0) return opened;
    CalculationVariables& cv = currentCalcVars;
    const SimulationRecord* record = pointer_naar_huidige;
    // The header is asked for the record's own working point, so a null record would bring up an
    // error message there. Without a record, header and batch block are left out and the data are
    // still written.
    if (record != nullptr) WriteOutputHeaderWith(out.handle(), record, HEADER_GENERATION, 1, 0, 0.0);
    if (outputType == GENERATION_OUTPUT_TABLE)
        out.line(ui::Format("Generation-recombination at actual bias voltage\t%f[w10p4]\tVolt", cv.Va));
    else if (outputType == GENERATION_OUTPUT_TWO_COLUMN)
        out.line(ui::Format("Actual bias voltage\t%f[w10p4]\tVolt", cv.Va));
    else
        out.line("unknown output filetype for generation/recombination");
    if (record != nullptr) WriteBatchInfo(out.handle(), record);
    // The legend belongs to the table layout; the two-column layout goes without it.
    if (outputType == GENERATION_OUTPUT_TABLE) {
        out.line("");
        LegendLine(out, "Legend:");
        LegendLine(out, "=======");
    }
    if (kind == PROFILE_OCCUPATION) {
        // The occupation branch does not look at outputType: legend and table are written for
        // either layout.
        OccupationLegend(out);
        OccupationTable(cv, [&out](const std::string& text) { out.line(text); });
    } else {
        if (outputType == GENERATION_OUTPUT_TABLE) GenerationLegend(out);
        // Two callbacks are passed, one for whole lines and one for plain text. Both hold a
        // reference to the local out, so they must not be kept beyond this call.
        GenerationText(
            cv, outputType, [&out](const std::string& text) { out.line(text); },
            [&out](const std::string& text) { out.text(text); });
    }
    return out.finish();
}

// Returns 0 on success, 1 when open gives 0, and -1 for every failure. This differs from
// WriteGenerationProfiles, which hands on the values of open and finish unchanged.
int WriteAbsorptionData(int mode, const std::string& layerName) {
    if (!CalculationMade()) {
        VELDOErrorMessage(kABS.nothingTitle, kABS.nothingText);
        return -1;
    }
    const CalculationVariables& cv = currentCalcVars;
    // The layer shown: the one of that very name, else the last whose name contains it.
    int layer = -1;
    // The name is looked up in zonnecel, the cell definition, not in the calculated state. The
    // index found is therefore checked against the mesh further down.
    const int K = std::clamp(zonnecel.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int k = 0; k < K && layer < 0; ++k)
        if (zonnecel.layer[k].name == layerName) layer = k;
    // Runs only when no name matched exactly, and stops at the first hit: with layers "CdS a" and
    // "CdS b", the name "CdS" selects the first of them.
    for (int k = 0; k < K && layer < 0; ++k)
        if (zonnecel.layer[k].name.find(layerName) != std::string::npos) layer = k;
    if (layer < 0) {
        VELDOErrorMessage(kABS.nothingTitle, "No layer named " + layerName + " was found: no absorption data to show");
        return -1;
    }
    // The leftmost mesh node of the layer, and the only position whose absorption is written.
    const int i0 = cv.mesh.firstPoint[layer];
    // The definition can hold a layer the last calculation did not have, so the layer, its first
    // node and the generation data are all checked before they are used.
    if (layer >= cv.mesh.numberOfLayers || i0 < 0 || i0 >= cv.mesh.N || cv.gp == nullptr) {
        VELDOErrorMessage(kABS.nothingTitle,
                          "Layer " + layerName + " is not in the last calculation: no absorption data to show");
        return -1;
    }
    // A calculation with a given G(x) leaves the absorption of the spectrum on the mesh unfilled.
    if (EnsureAbsorptionRows(&currentCalcVars, cv.gp) < 0) return -1;
    ResultOutput out;
    const int opened = out.open(mode, -1, kABS);
    if (opened == 0) return 1;
    if (opened < 0) return -1;
    const GenerationParameters& gp = *cv.gp;
    out.line(">Interpolated absorption curve used for layer\t" + zonnecel.layer[layer].name + ".");
    out.line(">");
    out.line(">When grading is present, the absorption alpha(position, wavelength)");
    out.line(">is only shown at one position, this is the leftmost point of the layer");
    out.line(">");
    out.line(">Problem definition file :");
    {
        std::string path = wp.deffilename;
        // A problem that was never saved has no path to resolve. The resolved path serves only to
        // read the date; the line itself shows the name as wp holds it.
        if (ui::CompareStrings(path, 0, NEW_PROBLEM_TEXT, 0, false) != 0)
            CheckVELDOPaths(&path, nullptr, wp.deffilename, FILEKIND_DEFINITION);
        int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
        // The date routine fills month before day, while Stamp takes day before month, hence the
        // changed order in the call below.
        const bool date = GetVELDOFileDate(path, &mo, &d, &y) >= 0;
        const bool time = GetVELDOFileTime(path, &h, &mi, &s) >= 0;
        out.line(">" + wp.deffilename + "  last saved: \t" + Stamp(date, d, mo, y, time, h, mi, s));
    }
    out.line(">");
    const LayerAbsorption& absorption = zonnecel.layer[layer].material.absorption;
    // Source 0 is a model and source 1 a file; any other value writes no source line. The model
    // parameters come from parameterset1, under the layer index found in zonnecel.
    if (absorption.absorptionsourceA == 0) {
        out.line("absorption pure A material (y=0), model : from model");
        OutputAbsorptionModelInformation(out.handle(),
                                         &parameterset1.cellParas.layer[layer].material.absorption.absorptionmodelA);
    } else if (absorption.absorptionsourceA == 1) {
        out.line(">Absorption characteristics calculated from file:");
        out.line(">" + absorption.absorptionfileA);
    }
    out.line(">The alpha values from the alpha-file are interpolated at the wavelengths from spectrumfile:");
    {
        int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
        const bool date = ui::GetFileDate(wp.spectrumfile, mo, d, y) >= 0;
        const bool time = ui::GetFileTime(wp.spectrumfile, h, mi, s) >= 0;
        out.line(">" + wp.spectrumfilename + "  last saved: \t" + Stamp(date, d, mo, y, time, h, mi, s));
    }
    out.line(">");
    out.line(">wavelength (nm)\t absorption (1/cm)");
    // Rows are indexed by mesh node, and the entries within a row by wavelength.
    const AbsorptionRow& alpha = gp.alfa_us[static_cast<std::size_t>(i0)];
    // The smallest of the three sizes bounds the loop, so neither array is read past its end; if
    // one of them is empty, no data rows follow the heading.
    const int M = std::min({gp.nlambda, static_cast<int>(gp.lambda.size()), static_cast<int>(alpha.size())});
    // The factor 0.01 turns 1/m into the 1/cm of the heading: 5e6 1/m is written as 5e4 1/cm.
    for (int k = 0; k < M; ++k) out.line(ui::Format("%f[w14]\t%f[w13p6e2]", gp.lambda[k], 0.01 * alpha[k]));
    return out.finish() == 0 ? 0 : -1;
}
