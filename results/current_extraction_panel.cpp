// The current-density graph of the energy-band panel.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphs/axes.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/ids_ebpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "results/extraction_panel.h"
#include "ui/ui.h"

// Draws from the copies in EBplots, so PlotCurrentDensities must have filled them before. The
// absolute-value control is read anew at each call, which lets a change of it show without a new
// calculation.
void RedrawCurrentDensities(const CalculationVariables& cv) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int panel = ebpanelhandle;
    int absolute = 0;
    ui::GetCtrlVal(panel, EBPANEL_ABSOLUTE_J, absolute);
    const double sign = zonnecel.signJ;

    struct Curve {
        const NodeArray& stored;
        int colour;
        // A reference into EBplots, so the handle assigned through the const table below still
        // reaches the stored field.
        int& handle;
        bool tunnel;
    };
    const Curve curves[] = {
        {EBplots.jn, 0x0000FF, EBplots.jn_plothandle, false},
        {EBplots.jp, 0xFF0000, EBplots.jp_plothandle, false},
        {EBplots.jntunnel, 0x00FFFF, EBplots.jntunnel_plothandle, true},
        {EBplots.jptunnel, 0xFF00FF, EBplots.jptunnel_plothandle, true},
        {EBplots.jtot, 0x00FF00, EBplots.jtot_plothandle, false},
    };
    // Separate arrays for display, so that the stored currents keep their own sign for a later
    // redraw.
    std::vector<std::vector<double>> toplot(std::size(curves), std::vector<double>(static_cast<std::size_t>(N)));
    for (std::size_t c = 0; c < std::size(curves); ++c)
        for (int i = 0; i < N; ++i) {
            const double v = curves[c].stored[i];
            // The absolute value is taken before the sign factor: with a factor of 1, a stored -2
            // is drawn as 2 in absolute mode and as -2 otherwise.
            toplot[c][i] = sign * (absolute != 0 ? std::fabs(v) : v);
        }

    // The tunnelling curves have no say in the scaling.
    int significant = 0;
    // These indices pick jn, jp and jtot from the curves table, so its order must not change
    // without them.
    for (std::size_t c : {0u, 1u, 4u})
        SetAutoYaxisScalingWithPrecaution(panel, EBPANEL_CURRENTS, toplot[c].data(), N, 1e-15, &significant);

    const bool tunnelling = cv.tunneling_active != 0;
    for (std::size_t c = 0; c < std::size(curves); ++c) {
        if (curves[c].tunnel && !tunnelling) continue;
        curves[c].handle = ui::PlotXY(panel, EBPANEL_CURRENTS, cv.mesh.x_um.data(), toplot[c].data(), N, ui::FAT_LINE,
                                      ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, curves[c].colour);
    }
    ui::SetCtrlAttribute(panel, EBPANEL_JN_TUNNEL_LABEL, ui::ATTR_VISIBLE, tunnelling ? 1 : 0);
    ui::SetCtrlAttribute(panel, EBPANEL_JP_TUNNEL_LABEL, ui::ATTR_VISIBLE, tunnelling ? 1 : 0);
}

// Copies the shared solver arrays into EBplots first; a later redraw then does not depend on what
// those arrays hold by that time.
void PlotCurrentDensities(const CalculationVariables& cv) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    ui::SetCtrlAttribute(ebpanelhandle, EBPANEL_CURRENTS, 674, ui::TRANSPARENT_COLOR);
    for (int i = 0; i < N; ++i) {
        EBplots.jn[i] = j_n[i];
        EBplots.jp[i] = j_p[i];
        EBplots.jntunnel[i] = jn_tunnel[i];
        EBplots.jptunnel[i] = jp_tunnel[i];
        EBplots.jtot[i] = j_tot[i];
    }
    RedrawCurrentDensities(cv);
}
