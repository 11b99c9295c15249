// The band and density graphs of the energy-band panel and the legend of the trap levels.
#include <algorithm>

#include "graphs/colours.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/ids_ebpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "results/extraction_panel.h"
#include "ui/ui.h"

namespace {

// Returns the handle of the new curve, which the callers keep in EBplots.
int Plot(int graph, const double* x, const double* y, int count, int style, int colour) {
    return ui::PlotXY(ebpanelhandle, graph, x, y, count, style, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, colour);
}

}  // namespace

// Both ends of the range count and must lie within 0 to 6. Flags 0 and 2 set in the range 0 to 2
// give table[0], one separator, table[2]; no flag set gives an empty text.
std::string JoinLegend(const char* const* table, const std::array<bool, 7>& flags, int from, int to) {
    std::string text;
    for (int k = from; k <= to; ++k) {
        if (!flags[k]) continue;
        if (!text.empty()) text += LEGEND_SEPARATOR;
        text += table[k];
    }
    return text;
}

// Colouring by defect type spreads its seven names over two lines, 0 to 2 and 3 to 6. With another
// colouring the level kinds go on the first line and the second stays empty. The metastable entry
// closes the first line in both cases.
std::array<std::string, 2> LevelLegend(const BandDiagramSeen& seen, int colourMode) {
    std::array<std::string, 2> lines;
    if (colourMode == PALETTE_DEFECT_TYPE) {
        lines[0] = JoinLegend(defectTypeStringsColouring, seen.defectType, 0, 2);
        lines[1] = JoinLegend(defectTypeStringsColouring, seen.defectType, 3, 6);
    } else {
        lines[0] = JoinLegend(deflevTypeStringsColouring, seen.levelKind, 0, 6);
    }
    if (seen.metastable) {
        if (!lines[0].empty()) lines[0] += LEGEND_SEPARATOR;
        lines[0] += LEGEND_METASTABLE;
    }
    return lines;
}

void ShowBandDiagram(const CalculationVariables& cv, const BandDiagramSeen& seen) {
    const CalculationParameters& calc = *cv.calcParas;
    const int N = std::min(cv.mesh.N, MAX_NUM_MESHPOINTS);
    // Suppression skips the curves, but the legend at the end is still replaced.
    const bool draw = SuppressDisplayUpdating == 0;
    const double* x = EBplots.x_um.data();
    if (draw) {
        EBplots.EC_plothandle = Plot(EBPANEL_BANDS, x, EBplots.EC.data(), N, ui::FAT_LINE, 0x000000);
        EBplots.EFn_plothandle = Plot(EBPANEL_BANDS, x, EBplots.EFn.data(), N, ui::FAT_LINE, 0x0000FF);
        EBplots.EFp_plothandle = Plot(EBPANEL_BANDS, x, EBplots.EFp.data(), N, ui::FAT_LINE, 0xFF0000);
        EBplots.EV_plothandle = Plot(EBPANEL_BANDS, x, EBplots.EV.data(), N, ui::FAT_LINE, 0x000000);
    }
    // Stays 0 when no layer has a trap level, since the control is read inside the level loop; the
    // legend is then built for mode 0.
    int colourMode = 0;
    const int K = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    // In the stored arrays the node is the first index, so the values of one level are not
    // adjacent; they are gathered here before plotting.
    std::array<double, MAX_NUM_MESHPOINTS> cx{}, cy{};
    for (int l = 0; l < K; ++l) {
        const int count = NodesOfLayer(cv.mesh, l).count;
        for (int d = 0; d < std::clamp(calc.srhteller[l], 0, MAX_NUM_DEFECTS); ++d)
            for (int k = 0; k < std::clamp(calc.srh[l][d][0].numberoflevels, 0, MAX_NUM_LEVELS); ++k) {
                // Read before the check on drawing, because the legend needs the mode even when no
                // curve is drawn.
                ui::GetCtrlVal(ebpanelhandle, EBPANEL_TRAP_COLOURING, colourMode);
                if (!draw) continue;
                const int colour = bepaalKleur(&calc.srh[l][d][k], -1, colourMode);
                for (int j = 0; j < count; ++j) {
                    cx[j] = EBplots.Et_x[j][l][d][k];
                    cy[j] = EBplots.Et[j][l][d][k];
                }
                EBplots.Et_plothandles[l][d][k] =
                    Plot(EBPANEL_BANDS, cx.data(), cy.data(), count, ui::THIN_LINE, colour);
            }
        for (int t = 0; t < MAX_NUM_METATRANSITIONS && draw; ++t) {
            const MetaRecData* meta = cv.mrdata[l][t].get();
            // The same test as in ComputeBandDiagram, so a curve is drawn just for transitions
            // whose energies were stored there.
            if (meta == nullptr || meta->inuse == 0) continue;
            for (int j = 0; j < count; ++j) {
                cx[j] = EBplots.ETR_x[j][l][t];
                cy[j] = EBplots.ETR[j][l][t];
            }
            EBplots.ETR_plothandles[l][t] = Plot(EBPANEL_BANDS, cx.data(), cy.data(), count, ui::THIN_LINE, 0x008000);
        }
    }
    const std::array<std::string, 2> legend = LevelLegend(seen, colourMode);
    // Both items are replaced even when empty, which clears the text of an earlier state.
    ui::ReplaceListItem(ebpanelhandle, EBPANEL_BAND_LEGEND, 0, legend[0], 0);
    ui::ReplaceListItem(ebpanelhandle, EBPANEL_BAND_LEGEND, 1, legend[1], 1);
}

void ShowDensities(const CalculationVariables& cv) {
    if (SuppressDisplayUpdating != 0) return;
    const int N = std::min(cv.mesh.N, MAX_NUM_MESHPOINTS);
    // The positions come from the mesh and not from EBplots.x_um, so this graph does not need the
    // band diagram to be extracted first.
    const double* x = cv.mesh.x_um.data();
    EBplots.n_plothandle = Plot(EBPANEL_DENSITIES, x, EBplots.n.data(), N, ui::FAT_LINE, 0x0000FF);
    EBplots.p_plothandle = Plot(EBPANEL_DENSITIES, x, EBplots.p.data(), N, ui::FAT_LINE, 0xFF0000);
    EBplots.rho_plothandle = Plot(EBPANEL_DENSITIES, x, EBplots.rho.data(), N, ui::FAT_LINE, 0x000000);
}
