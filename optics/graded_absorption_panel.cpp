/*
 * Draws the absorption curves of a graded layer on the grading graph and lists the same data as a
 * text table when the table button is pressed. Both paths get their numbers from the graded
 * absorption functions and end early after a source was reported unusable. Drawing hands its layer
 * to the button as callback data, so a later press lists the layer last drawn, over the x range
 * the graph has at that moment.
 */
#include "optics/graded_absorption_panel.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "grading/grading_panel.h"
#include "model/edit_buffers.h"
#include "model/ids_gradingpanel.h"
#include "model/line_writer.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/graded_absorption.h"
#include "ui/ui.h"

int ShowAlphaData(int panel, int, int event, void* callbackData, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    auto* layer = callbackData != nullptr ? static_cast<LayerParameters*>(callbackData) : &current_layer;
    int scaling = 0;
    double lo = 0.0, hi = 0.0;
    ui::GetAxisRange(panel, GRADINGPANEL_GRAPH, ui::XAXIS, scaling, lo, hi);
    const std::vector<std::string> lines = GradedAbsorptionTableLines(*layer, lo, hi, wp.deffilename);
    if (lines.empty()) return 0;  // the source that cannot be used has been reported
    ui::ClearTextWindow();
    for (const std::string& line : lines) WriteLine_RTE_dependent(STANDARD_OUTPUT_HANDLE, line);
    ui::ShowTextWindow();
    return 0;
}

void DrawAbsorptionGrading(int panel, int graph, LayerParameters* layer, const double lambda[], int n) {
    if (layer == nullptr || n <= 0) return;
    // A model source replaces the wavelengths by its own grid, so the call works on a copy and the
    // caller's array stays as it was.
    std::vector<double> x(lambda, lambda + n);
    std::array<std::vector<double>, GRADED_ABSORPTION_COMPOSITIONS> alpha;
    const int failed = GradedAbsorption(*layer, x, alpha);
    // The old plots go and the button is rebound before the result is tested: after a failure the
    // graph is empty instead of showing the curves of the previous layer.
    ui::DeleteGraphPlot(panel, graph, -1, true);
    ui::InstallCtrlCallback(panel, GRADINGPANEL_DATA, ShowAlphaData, layer);
    if (failed < 0) return;  // reported
    constexpr std::size_t last = GRADED_ABSORPTION_COMPOSITIONS - 1;
    for (auto [i, colour] : {std::pair{std::size_t{0}, 0xFF0000}, std::pair{last, 0x0000FF}}) {
        ui::PlotXY(panel, graph, x.data(), alpha[i].data(), n, ui::THIN_LINE, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID,
                   colour);
        std::vector<double> mx, my;
        for (std::size_t k = 0; k < x.size(); k += 10) {
            mx.push_back(x[k]);
            my.push_back(alpha[i][k]);
        }
        ui::PlotXY(panel, graph, mx.data(), my.data(), static_cast<int>(mx.size()), ui::SCATTER, ui::POINT_SOLID_CIRCLE,
                   ui::LINE_SOLID, colour);
    }
    // Raised before use, so the curve for y = 0.1 takes colour 3.
    int index = 2;
    for (std::size_t i = 1; i < last; ++i) {
        if (++index > 15) index = 2;
        ui::PlotXY(panel, graph, x.data(), alpha[i].data(), n, ui::THIN_LINE, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID,
                   kleur[static_cast<std::size_t>(index)]);
    }
}

void RegisterGradedAbsorptionCallbacks() {
    ui::RegisterControlCallback("ShowAlphaData", ShowAlphaData);
    absorptionGradingView = DrawAbsorptionGrading;
}
