/*
 * Draws the generation and recombination curves of a state into one graph, with a tree that
 * selects the defect levels to show. FillDefectTree gives each tree item a number computed from
 * its layer, defect and level, and the drawing code finds the ticks again through the same
 * formulas. A commit on a control runs Calc_Generation, which reaches DrawGenerationPanel through
 * the registered generationPanelDraw pointer, so registration has to come first. Curves and plot
 * handles are kept in the shared Genplots, while file names and the specified generation come from
 * the work point wp.
 */
#include "graphs/generation_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphs/cell_picture_panel.h"
#include "graphs/eb_buttons_panel.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defect.h"
#include "model/ids_generationpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/workpoint.h"
#include "optics/generation.h"
#include "results/generation_profiles.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr int kTree = GENERATIONPANEL_DEFECT_TREE;
constexpr int kGraph = GENERATIONPANEL_GENERATION;

// The three formulas must change together, as filling and lookup both rely on them. A defect takes
// 5 numbers (itself and 4 levels) and a layer 36 (itself and 7 defects), so values stay distinct
// for D up to 6 and V up to 3. Layer 1, defect 2, level 1 gives 36 + 10 + 1 + 2 = 49; its defect
// has 47.
int LayerValue(int L) { return 36 * L; }
int DefectValue(int L, int D) { return 36 * L + 5 * D + 1; }
int LevelValue(int L, int D, int V) { return 36 * L + 5 * D + V + 2; }

int Read(int panel, int control) {
    int value = 0;
    ui::GetCtrlVal(panel, control, value);
    return value;
}

// Ticks every item under a ticked one, then unticks every item that has children: only levels
// (and layers without defects) stay ticked.
void TidyTree(int panel) {
    int count = 0;
    ui::GetNumListItems(panel, kTree, count);
    // One upward pass is enough because a parent precedes its children in the list: a ticked layer
    // ticks its defects, which have then been ticked by the time their levels are reached.
    for (int i = 0; i < count; ++i) {
        int parent = -1, checked = 0;
        ui::GetTreeItemParent(panel, kTree, i, parent);
        if (parent >= 0 && ui::IsListItemChecked(panel, kTree, parent, checked) >= 0 && checked != 0)
            ui::CheckListItem(panel, kTree, i, 1);
    }
    // Has to follow the first pass, which still needs the ticks of layers and defects. Clearing
    // them makes such a tick a one-time "select all below", after which single levels can be
    // unticked again.
    for (int i = 0; i < count; ++i) {
        std::vector<int> children;
        ui::GetTreeItemChildren(panel, kTree, i, children);
        if (!children.empty()) ui::CheckListItem(panel, kTree, i, 0);
    }
}

bool LevelTicked(int panel, int L, int D, int V) {
    // Stays -1 if the lookup finds nothing, so an item that is absent from the tree counts as not
    // ticked.
    int index = -1;
    return ui::GetTreeItemFromValue(panel, kTree, LevelValue(L, D, V), true, index) >= 0 && index >= 0;
}

// The text box: definition file, voltage and illumination.
std::string Description(const CalculationVariables& state) {
    std::string text = "Generation profile G(x)";
    text += "\nProblem definition file:";
    text += "\n   " + wp.deffilename;
    text += ui::Format("\nActual voltage: %f V", ShownVoltage(state.Va, 6));
    text += "\nIllumination: spectrum:";
    text += "\n   " + wp.spectrumfilename;
    const double P = wp.P_incident;
    // Small powers, 0 and exactly 0.001 included, use the exponent format, since three decimals
    // would show 0.0004 as 0.000.
    text += P <= 0.001 ? ui::Format("\nat %f[p2e2] W/m2 incoming power", P)
                       : ui::Format("\nat %f[p3] W/m2 incoming power", P);
    return text;
}

int Plot(int panel, const double* x, const double* y, int n, int plotStyle, int pointStyle, int lineStyle, int colour,
         bool absolute, std::vector<double>& scratch) {
    if (!absolute) return ui::PlotXY(panel, kGraph, x, y, n, plotStyle, pointStyle, lineStyle, colour);
    // The magnitudes are taken in a copy, so that the stored profiles keep their signs. The
    // caller's buffer is overwritten by the next absolute curve.
    scratch.assign(y, y + n);
    for (double& value : scratch) value = std::fabs(value);
    return ui::PlotXY(panel, kGraph, x, scratch.data(), n, plotStyle, pointStyle, lineStyle, colour);
}

}  // namespace

int FillDefectTree() {
    const int panel = generationpanelhandle;
    ui::ClearListCtrl(panel, kTree);
    const CellDefinition& cell = parameterset1.cellParas;
    // The clamps on layers, defects and levels keep a count outside the array bounds from indexing
    // past the fixed arrays; a negative count gives no items.
    const int layers = std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS);
    int previousLayer = -1;
    for (int i = 0; i < layers; ++i) {
        const LayerParameters& layer = cell.layer[static_cast<std::size_t>(i)];
        const int layerItem =
            i == 0 ? ui::InsertTreeItem(panel, kTree, ui::TREE_TOP, -1, layer.name, LayerValue(i))
                   : ui::InsertTreeItem(panel, kTree, ui::TREE_NEXT_SIBLING, previousLayer, layer.name, LayerValue(i));
        previousLayer = layerItem;
        // Starts anew for each layer, as a sibling can only be chained to a defect of the same
        // layer.
        int previousDefect = -1;
        for (int d = 0; d < std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS); ++d) {
            // Entry 0 of a defect speaks for the whole defect: its type and number of levels are
            // read there, while each level's own kind comes from its own entry.
            const BulkRecombinationParameters& first = layer.srh[static_cast<std::size_t>(d)][0];
            const int type = first.defecttype;
            // Numbers are shown from 1, though indices and tree values count from 0. A type
            // outside the table leaves the brackets empty, as in "defect 1 []".
            const std::string label =
                ui::Format("defect %i [%s]", d + 1, type >= 0 && type < NDEFECTTYPE ? defectTypeStrings[type] : "");
            int layerIndex = -1;
            ui::GetTreeItemFromValue(panel, kTree, LayerValue(i), false, layerIndex);
            const int defectItem =
                d == 0
                    ? ui::InsertTreeItem(panel, kTree, ui::TREE_FIRST_CHILD, layerIndex, label, DefectValue(i, d))
                    : ui::InsertTreeItem(panel, kTree, ui::TREE_NEXT_SIBLING, previousDefect, label, DefectValue(i, d));
            previousDefect = defectItem;
            int previousLevel = -1;
            for (int m = 0; m < std::clamp(first.numberoflevels, 0, MAX_NUM_LEVELS); ++m) {
                const int kind = layer.srh[static_cast<std::size_t>(d)][static_cast<std::size_t>(m)].aard;
                const std::string levelLabel =
                    ui::Format("level %i [%s]", m + 1, kind >= 0 && kind < NDEFLEVTYPE ? deflevTypeStrings[kind] : "");
                int defectIndex = -1;
                ui::GetTreeItemFromValue(panel, kTree, DefectValue(i, d), false, defectIndex);
                const int item = m == 0 ? ui::InsertTreeItem(panel, kTree, ui::TREE_FIRST_CHILD, defectIndex,
                                                             levelLabel, LevelValue(i, d, m))
                                        : ui::InsertTreeItem(panel, kTree, ui::TREE_NEXT_SIBLING, previousLevel,
                                                             levelLabel, LevelValue(i, d, m));
                previousLevel = item;
                // Only the levels are ticked, the same form TidyTree leaves behind.
                if (item >= 0) ui::CheckListItem(panel, kTree, item, 1);
            }
        }
    }
    return 0;
}

// Clears the graph, reads the switches, then adds the curves in turn: total generation,
// recombination, the rates of each ticked level and the specified generation profile. With a null
// state it returns before touching the panel, so the previous picture stays.
void DrawGenerationPanel(CalculationVariables* state) {
    const int panel = generationpanelhandle;
    if (state == nullptr) return;
    CalculationVariables& cv = *state;
    GenerationPlots& g = Genplots;
    std::vector<double> scratch;

    ui::DeleteGraphPlot(panel, kGraph, -1, true);
    const bool absolute = Read(panel, GENERATIONPANEL_ABSOLUTE) == 1;
    const bool ipvOnly = Read(panel, GENERATIONPANEL_IPV_ONLY) == 1;
    ui::SetCtrlAttribute(panel, GENERATIONPANEL_HOLES, ui::ATTR_LABEL_TEXT,
                         std::string(ipvOnly ? "gross generation\n of holes\n (IPV only)"
                                             : "net generation\n of holes\n (thermal+IPV)"));
    ui::SetCtrlAttribute(panel, GENERATIONPANEL_ELECTRONS, ui::ATTR_LABEL_TEXT,
                         std::string(ipvOnly ? "gross generation\n of electrons\n (IPV only)"
                                             : "net generation\n of electrons\n (thermal+IPV)"));
    const bool showG = Read(panel, GENERATIONPANEL_TOTALS) != 0;
    const bool electrons = Read(panel, GENERATIONPANEL_ELECTRONS) != 0;
    const bool holes = Read(panel, GENERATIONPANEL_HOLES) != 0;
    const bool gnth = Read(panel, GENERATIONPANEL_GNTH) != 0;
    const bool rnth = Read(panel, GENERATIONPANEL_RNTH) != 0;
    const bool gpth = Read(panel, GENERATIONPANEL_GPTH) != 0;
    const bool rpth = Read(panel, GENERATIONPANEL_RPTH) != 0;
    const bool recombination[4] = {Read(panel, GENERATIONPANEL_U_TOTAL) != 0, Read(panel, GENERATIONPANEL_U_SRH) != 0,
                                   Read(panel, GENERATIONPANEL_U_RADIATIVE) != 0,
                                   Read(panel, GENERATIONPANEL_U_AUGER) != 0};
    // Must come before the level loop, because LevelTicked has to see a tick on a layer or defect
    // already passed down to its levels.
    TidyTree(panel);
    ui::SetAxisMap(panel, kGraph, ui::YAXIS, Read(panel, GENERATIONPANEL_GENERATION_LINLOG) != 0 ? 1 : 0);
    ui::ResetTextBox(panel, GENERATIONPANEL_TEXT, Description(cv));

    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const std::vector<double> G = FlooredGeneration(cv);
    const double* x = cv.mesh.x_um.data();
    // Calls PlotXY directly, so the absolute-value switch does not act on this curve.
    if (GenerationPresent(G) && showG)
        g.Geh_plothandle = ui::PlotXY(panel, kGraph, x, G.data(), N, ui::FAT_LINE, 0, ui::LINE_SOLID, 0x00FF00);
    // The positions are stored whichever curves are switched on; G is stored only when its switch
    // is on.
    std::copy(x, x + N, g.x_um.begin());
    if (showG) {
        // The file markers are hidden until the specified profile further down has really been
        // drawn.
        for (int marker : {GENERATIONPANEL_FILE_MARKER_1, GENERATIONPANEL_FILE_MARKER_2})
            ui::SetCtrlAttribute(panel, marker, ui::ATTR_VISIBLE, 0);
        // Copies no more than the shorter of G and the mesh, in case their lengths differ.
        std::copy(G.begin(), G.begin() + std::min<std::size_t>(G.size(), static_cast<std::size_t>(N)), g.Geh.begin());
    }
    if (std::any_of(std::begin(recombination), std::end(recombination), [](bool b) { return b; })) {
        // One call fills all four profiles, so it runs once if at least one of them is wanted.
        ComputeRecombinationProfiles(cv);
        // Profiles, handles, colours and the recombination switches share the index k: total, SRH,
        // radiative, Auger. A change of order in one of the four needs the same change in the
        // others.
        const NodeArray* profiles[4] = {&g.U_tot, &g.U_SRH, &g.U_rad, &g.U_A};
        int* handles[4] = {&g.U_tot_plothandle, &g.U_SRH_plothandle, &g.U_rad_plothandle, &g.U_A_plothandle};
        const int colours[4] = {0x000000, 0x808000, 0x008000, 0x800000};
        for (int k = 0; k < 4; ++k)
            if (recombination[k])
                *handles[k] = Plot(panel, x, profiles[k]->data(), N, ui::FAT_LINE, 0, ui::LINE_SOLID, colours[k],
                                   absolute, scratch);
    }

    // Without calcParas there are 0 layers, which keeps the loops below from dereferencing the
    // null pointer.
    const int layers = cv.calcParas == nullptr ? 0 : std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    std::vector<double> layerX;
    for (int L = 0; L < layers; ++L) {
        const int count = StoreLayerPositions(cv, L);
        layerX.resize(static_cast<std::size_t>(count));
        // The layer is the second index of x_layer, so the positions of one layer are not adjacent
        // in memory; they are gathered here because PlotXY takes a contiguous array.
        for (int k = 0; k < count; ++k)
            layerX[static_cast<std::size_t>(k)] = g.x_layer[static_cast<std::size_t>(k)][static_cast<std::size_t>(L)];
        for (int D = 0; D < std::clamp(cv.calcParas->srhteller[static_cast<std::size_t>(L)], 0, MAX_NUM_DEFECTS); ++D) {
            const BulkRecombinationParameters& first = cv.calcParas->srh[L][D][0];
            for (int V = 0; V < std::clamp(first.numberoflevels, 0, MAX_NUM_LEVELS); ++V) {
                if (!LevelTicked(panel, L, D, V)) continue;
                // The rates land in levelRates by quantity and level only. The next defect or
                // layer reuses the same places, so each level is drawn before the loop moves on.
                const int n = ComputeLevelRates(cv, L, D, V);
                if (n <= 0) continue;
                const BulkRecombinationParameters& level = cv.calcParas->srh[L][D][V];
                const auto v = static_cast<std::size_t>(V);
                auto draw = [&](int q, int pointStyle, int colour, GenerationPlots::PerLevel& handles) {
                    handles[L][D][V] = Plot(panel, layerX.data(), levelRates[static_cast<std::size_t>(q)][v].data(), n,
                                            ui::FAT_LINE, pointStyle, ui::LINE_DOT, colour, absolute, scratch);
                };
                constexpr int kMarker = 10, kNoMarker = 24;
                // With "IPV only" on, a level without optical capture of electrons gets no
                // electron curve at all; it does not fall back to the net rate, because the other
                // branch needs the switch off. Holes follow the same scheme below.
                if (ipvOnly && IPV_Mode == 1 && level.optCaptElectrons.enabled == 1 && electrons)
                    draw(LEVEL_IPV_GN, kMarker, 0x0000FF, g.Gnopt_plothandles);
                else if (!ipvOnly && electrons)
                    draw(LEVEL_NET_GN, kMarker, 0x0000FF, g.netGn_plothandles);
                if (gnth) draw(LEVEL_GNTH, kNoMarker, 0x00FFFF, g.Gnth_plothandles);
                if (rnth) draw(LEVEL_RNTH, kMarker, 0x000080, g.Rnth_plothandles);
                if (ipvOnly && IPV_Mode == 1 && level.optCaptHoles.enabled == 1 && holes)
                    draw(LEVEL_IPV_GP, kMarker, 0xFF0000, g.Gpopt_plothandles);
                else if (!ipvOnly && holes)
                    draw(LEVEL_NET_GP, kMarker, 0xFF0000, g.netGp_plothandles);
                if (gpth) draw(LEVEL_GPTH, kMarker, 0xFF00FF, g.Gpth_plothandles);
                if (rpth) draw(LEVEL_RPTH, kMarker, 0x800080, g.Rpth_plothandles);
            }
        }
    }

    if (wp.generationspecified == 1 && showG) {
        std::vector<double> fx, fg;
        int count = 0;
        const int result = wp.generationfromfile == 0 ? GetGenerationFromModel(wp, fx, fg, count)
                                                      : GetGenerationFromFile(wp, fx, fg, count);
        // The count is cut to the shorter of the two vectors, so the scaling loop cannot run past
        // either.
        count = std::min({count, static_cast<int>(fx.size()), static_cast<int>(fg.size())});
        if (result >= 0 && count > 0) {
            for (int k = 0; k < count; ++k) {
                // Positions are scaled to the micrometres of the mesh curve: 2e-6 becomes 2. The
                // rates take the factor 1e-6, so 1e27 is drawn as 1e21.
                fx[static_cast<std::size_t>(k)] *= 1e6;
                fg[static_cast<std::size_t>(k)] *= 1e-6;
            }
            g.Geh_file_plothandle =
                Plot(panel, fx.data(), fg.data(), count, ui::SCATTER, 18, ui::LINE_DOT, 0x00FF00, absolute, scratch);
            for (int marker : {GENERATIONPANEL_FILE_MARKER_1, GENERATIONPANEL_FILE_MARKER_2})
                ui::SetCtrlAttribute(panel, marker, ui::ATTR_VISIBLE, 1);
        }
    }
    ui::ProcessDrawEvents();
    Calc_Graph(&zonnecel, panel, GENERATIONPANEL_PICTURE);
}

int RedrawGeneration(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    if (event != ui::EVENT_COMMIT) return 0;
    Calc_Generation(&currentCalcVars, 0, nullptr, 15);
    // A changed tree also needs new occupation graphs. This comes after Calc_Generation, whose
    // drawing step has tidied the ticks by then.
    if (panel == generationpanelhandle && control == kTree)
        Redraw_ft(panel, control, ui::EVENT_COMMIT, callbackData, eventData1, eventData2);
    return 0;
}

int SwitchStructureTextbox(int panel, int control, int event, void*, int, int) {
    // Reacts to a mere change of value as well as to a commit, unlike the redraw callbacks, as it
    // only switches visibility and calculates nothing.
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_VAL_CHANGED) return 0;
    const int on = Read(panel, control);
    ui::SetCtrlAttribute(panel, GENERATIONPANEL_PICTURE, ui::ATTR_VISIBLE, on);
    // Picture and text box get opposite states, so one of the two is shown at a time.
    ui::SetCtrlAttribute(panel, GENERATIONPANEL_TEXT, ui::ATTR_VISIBLE, on != 0 ? 0 : 1);
    return 0;
}

void RegisterGenerationPanelCallbacks() {
    ui::RegisterControlCallback("RedrawGeneration", RedrawGeneration);
    ui::RegisterControlCallback("SwitchStructureTextbox", SwitchStructureTextbox);
    generationPanelDraw = DrawGenerationPanel;
}
