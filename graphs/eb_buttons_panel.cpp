#include "graphs/eb_buttons_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphs/axes.h"
#include "graphs/eb_panel.h"
#include "model/calculation_variables.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "ui/ui.h"

namespace {

// The occupation options, energy-band control and its twin on the generation-recombination panel.
struct Twin {
    int eb;
    int generation;
};
constexpr Twin kOccupationOptions[] = {
    {EBPANEL_OCCUPATION_ELECTRONS, GENERATIONPANEL_OCCUPATION_ELECTRONS},
    {EBPANEL_OCCUPATION_MODE, GENERATIONPANEL_OCCUPATION_MODE},
    {EBPANEL_ALL_ENERGY_POINTS, GENERATIONPANEL_ALL_ENERGY_POINTS},
};

}  // namespace

int AbsoluteJx(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int panel = ebpanelhandle;
    const CalculationVariables& cv = currentCalcVars;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    int absolute = 0;
    ui::GetCtrlVal(panel, EBPANEL_ABSOLUTE_J, absolute);

    struct Curve {
        const NodeArray& shown;
        int colour;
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
    std::vector<std::vector<double>> toplot(std::size(curves), std::vector<double>(static_cast<std::size_t>(N), 0.0));
    for (std::size_t c = 0; c < std::size(curves); ++c)
        for (int i = 0; i < N; ++i) toplot[c][i] = absolute != 0 ? std::fabs(curves[c].shown[i]) : curves[c].shown[i];

    ui::DeleteGraphPlot(panel, EBPANEL_CURRENTS, -1, false);
    int significant = 0;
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
    ui::RefreshGraph(panel, EBPANEL_CURRENTS);
    return 0;
}

int Redraw_EB(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) update_eb_panel(&currentCalcVars, 0);
    return 0;
}

int Redraw_ft(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    for (const Twin& t : kOccupationOptions) {
        int from = 0, to = 0;
        if (panel == ebpanelhandle && control == t.eb) {
            to = generationpanelhandle;
            from = ebpanelhandle;
        } else if (panel == generationpanelhandle && control == t.generation) {
            to = ebpanelhandle;
            from = generationpanelhandle;
        } else {
            continue;
        }
        int value = 0;
        ui::GetCtrlVal(from, control, value);
        ui::SetCtrlVal(to, to == ebpanelhandle ? t.eb : t.generation, value);
        break;
    }
    update_eb_panel(&currentCalcVars, 0);
    return 0;
}

void RegisterEBButtonCallbacks() {
    ui::RegisterControlCallback("AbsoluteJx", AbsoluteJx);
    ui::RegisterControlCallback("Redraw_EB", Redraw_EB);
    ui::RegisterControlCallback("Redraw_ft", Redraw_ft);
}
