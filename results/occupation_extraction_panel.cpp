// The occupation graphs of the energy-band and generation panels.
#include <algorithm>
#include <string>

#include "graphs/axes.h"
#include "graphs/colours.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "results/extraction_panel.h"
#include "results/occupation_extraction.h"
#include "ui/ui.h"

namespace {

// Both members point at string literals, so a Labels value can be copied and kept freely.
struct Labels {
    const char* title;
    const char* axis;
};

// The charge mode is tested first, so the electrons flag has no influence there; otherwise a
// non-zero flag gives the electron labels.
Labels GraphLabels(int mode, int electrons) {
    if (mode == OCCUPATION_CHARGE)
        return {"Occupation probability of deep defects:\n Charge distribution", "f_t (charge s tate)"};
    if (electrons != 0)
        return {"Occupation probability of deep defects for electrons\n [VELDO 2.8 and earlier]", "f_t (electrons)"};
    return {"Occupation probability of deep defects for holes", "f_t (holes)"};
}

// Builds the two legend lines from what ComputeOccupations met. In the charge mode the first line
// lists the charge states seen and the second is a fixed notice.
std::array<std::string, 2> OccupationLegend(const OccupationSeen& seen, int mode) {
    if (mode == OCCUPATION_CHARGE)
        return {JoinLegend(chargeTypeStringsColouring, seen.chargeState, 0, 6),
                "Watch out! Neutral defects don't change charge and are not plotted"};
    // The other modes repack the result as a BandDiagramSeen so that LevelLegend can build the
    // text. manyEnergyPoints is left out because it only steers the check box.
    BandDiagramSeen levels;
    levels.defectType = seen.defectType;
    levels.levelKind = seen.levelKind;
    levels.metastable = seen.metastable;
    return LevelLegend(levels, mode == OCCUPATION_BY_DEFECT_TYPE ? PALETTE_DEFECT_TYPE : PALETTE_LEVEL_KIND);
}

// The generation panel shows a level's curves when its tree is empty, in the charge mode, or when
// the level's item is marked.
bool OnGenerationPanel(int mode, int value) {
    // Stays 0 when no count is filled in, which leads to the same answer as an empty tree: show
    // the curves.
    int items = 0;
    ui::GetNumListItems(generationpanelhandle, GENERATIONPANEL_DEFECT_TREE, items);
    if (items == 0 || mode == OCCUPATION_CHARGE) return true;
    int index = -1;
    // Both the returned status and the index must be non-negative; a value that is not found keeps
    // the level off the generation panel only.
    return ui::GetTreeItemFromValue(generationpanelhandle, GENERATIONPANEL_DEFECT_TREE, value, true, index) >= 0 &&
           index >= 0;
}

}  // namespace

// Reads the panel controls, sets the labels, recomputes the occupations into EBplots, draws the
// curves unless display updating is suppressed, then refreshes legend, axis and check boxes. cv
// must not be null; without calcParas nothing on the panels changes.
void extraheer_veld(CalculationVariables* cv) {
    if (cv->calcParas == nullptr) return;
    const int eb = ebpanelhandle;
    const int gen = generationpanelhandle;
    int mode = 0, electrons = 0, allPoints = 0;
    ui::GetCtrlVal(eb, EBPANEL_OCCUPATION_MODE, mode);
    ui::GetCtrlVal(eb, EBPANEL_OCCUPATION_ELECTRONS, electrons);
    const bool charge = mode == OCCUPATION_CHARGE;
    // The charge mode has no electron or hole choice: the switch is hidden on both panels and the
    // flag is forced to 0, so labels, colours and curve data below follow the hole branch whatever
    // the control holds.
    if (charge) electrons = 0;
    ui::SetCtrlAttribute(eb, EBPANEL_OCCUPATION_ELECTRONS, ui::ATTR_VISIBLE, charge ? 0 : 1);
    ui::SetCtrlAttribute(gen, GENERATIONPANEL_OCCUPATION_ELECTRONS, ui::ATTR_VISIBLE, charge ? 0 : 1);
    const Labels labels = GraphLabels(mode, electrons);
    for (const auto& [panel, graph] :
         {std::pair{eb, EBPANEL_OCCUPATIONS}, std::pair{gen, GENERATIONPANEL_OCCUPATIONS}}) {
        ui::SetCtrlAttribute(panel, graph, ui::ATTR_LABEL_TEXT, std::string(labels.title));
        ui::SetAxisName(panel, graph, ui::YAXIS, labels.axis);
    }
    const CalculationParameters& calc = *cv->calcParas;
    // Keeps the count within the fixed size of the selection array and at least 1.
    const int n = std::clamp(calc.defectdiscretisations, 1, MAX_NUM_ENERGYLEVELS);
    ui::GetCtrlVal(eb, EBPANEL_ALL_ENERGY_POINTS, allPoints);
    const std::array<bool, MAX_NUM_ENERGYLEVELS> selected = SelectedEnergyPoints(n, allPoints != 0);

    // Must run before the drawing loop, which reads the EBplots arrays filled here, and also runs
    // when drawing is suppressed, because the legend, axis range and check boxes below need its
    // results.
    const OccupationSeen seen = ComputeOccupations(*cv, mode);

    if (SuppressDisplayUpdating == 0) {
        std::array<double, MAX_NUM_MESHPOINTS> x{}, y{};
        const int K = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
        for (int L = 0; L < K; ++L) {
            const int count = NodesOfLayer(cv->mesh, L).count;
            for (int D = 0; D < std::clamp(calc.srhteller[L], 0, MAX_NUM_DEFECTS); ++D) {
                const int nlev = std::clamp(calc.srh[L][D][0].numberoflevels, 0, MAX_NUM_LEVELS);
                const int nE = EBplots.ft_x.Points(L, D);
                // V runs one past the last level: that extra slot holds f_t of the last level.
                // With nlev = 2, V = 0 and 1 are the levels and V = 2 is the extra curve, drawn in
                // the charge mode only. A defect without levels draws nothing.
                for (int V = 0; V <= nlev && nlev > 0; ++V) {
                    const bool level = V < nlev;
                    if (!level && !charge) continue;
                    // The extra slot has no records of its own and borrows the count of the last
                    // level.
                    const int points = std::min(nE, static_cast<int>(cv->rdata[L][D][level ? V : nlev - 1].size()));
                    // electrons is 0 whenever the extra slot is drawn, so its flag becomes 1 and
                    // it gets the colour of the opposite carrier choice for the same level.
                    const int colour = level ? bepaalKleur(&calc.srh[L][D][V], electrons, mode)
                                             : bepaalKleur(&calc.srh[L][D][nlev - 1], electrons == 0 ? 1 : 0, mode);
                    // The value must match the one given to the tree item of the level: layer 1,
                    // defect 2, level 0 gives 36 + 10 + 0 + 2 = 48.
                    const bool both = OnGenerationPanel(mode, 36 * L + 5 * D + V + 2);
                    for (int E = 0; E < points; ++E) {
                        // The first and last energy point are always drawn, with a fat line. For n
                        // = 9 the selection is 0, 2, 4, 6 and 8, so 2, 4 and 6 get thin lines.
                        const bool edge = E == 0 || E == nE - 1;
                        if (!edge && !selected[E]) continue;
                        for (int k = 0; k < count; ++k) {
                            x[k] = EBplots.ft_x(k, L, D, E);
                            y[k] = level && electrons != 0 ? EBplots.ft_electrons(k, L, D, V, E)
                                                           : EBplots.ft_holes(k, L, D, V, E);
                        }
                        const int style = edge ? ui::FAT_LINE : ui::THIN_LINE;
                        // Handles are kept per panel; this loop stores one only for a curve it
                        // draws.
                        EBplots.ft_plothandles[L][D][V][E] =
                            ui::PlotXY(eb, EBPANEL_OCCUPATIONS, x.data(), y.data(), count, style,
                                       ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, colour);
                        if (both)
                            Genplots.ft_plothandles[L][D][V][E] =
                                ui::PlotXY(gen, GENERATIONPANEL_OCCUPATIONS, x.data(), y.data(), count, style,
                                           ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, colour);
                    }
                }
            }
            // Skipped in the charge mode, for which ComputeOccupations stores no configuration
            // fractions.
            for (int t = 0; t < MAX_NUM_METATRANSITIONS && !charge; ++t) {
                const MetaRecData* meta = cv->mrdata[L][t].get();
                if (meta == nullptr || meta->inuse == 0) continue;
                for (int k = 0; k < count; ++k) {
                    x[k] = EBplots.ftmeta_x[k][L][t];
                    y[k] = electrons != 0 ? EBplots.ftmeta_acceptor[k][L][t] : EBplots.ftmeta_donor[k][L][t];
                }
                EBplots.ftmeta_plothandles[L][t] =
                    ui::PlotXY(eb, EBPANEL_OCCUPATIONS, x.data(), y.data(), count, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE,
                               ui::LINE_SOLID, 0x008000);
                // Metastable curves go to both panels without a look at the defect tree.
                Genplots.ftmeta_plothandles[L][t] =
                    ui::PlotXY(gen, GENERATIONPANEL_OCCUPATIONS, x.data(), y.data(), count, ui::FAT_LINE,
                               ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, 0x008000);
            }
        }
    }

    const std::array<std::string, 2> legend = OccupationLegend(seen, mode);
    for (const auto& [panel, list] :
         {std::pair{eb, EBPANEL_OCCUPATION_LEGEND}, std::pair{gen, GENERATIONPANEL_OCCUPATION_LEGEND}}) {
        ui::ReplaceListItem(panel, list, 0, legend[0], 0);
        ui::ReplaceListItem(panel, list, 1, legend[1], 1);
    }
    // Relies on ComputeOccupations having widened ft_min and ft_max with the new values.
    SetftAxisFormat(EBplots.ft_min, EBplots.ft_max);
    // The choice matters only above seven energy points; up to seven, SelectedEnergyPoints returns
    // them all anyway.
    ui::SetCtrlAttribute(eb, EBPANEL_ALL_ENERGY_POINTS, ui::ATTR_VISIBLE, seen.manyEnergyPoints ? 1 : 0);
    ui::SetCtrlAttribute(gen, GENERATIONPANEL_ALL_ENERGY_POINTS, ui::ATTR_VISIBLE, seen.manyEnergyPoints ? 1 : 0);
}
