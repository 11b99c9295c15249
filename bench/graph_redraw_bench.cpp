// Cost of one redraw of a graph at the desktop after one of its curves changed: a graph of 1 to
// 8 curves of 1000 points each, 100 redraws each; prints the median and the worst redraw. Runs on
// the platform Qt picks (QT_QPA_PLATFORM=offscreen, or xcb when a display is set). Exits 1 when
// the median redraw of 4 curves takes longer than one frame at 60 Hz (16 ms).
//
// Then the AC panel's redraw of its four graphs from 4 curves of 1000 points each, 100 redraws;
// prints the curves the graphs built per redraw (16 when each curve is built once) and exits 1 as
// well when its median takes longer than 16 ms.
//
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/graph_redraw_bench
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "model/calculation_variables.h"
#include "model/directories.h"
#include "model/ids_acpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "results/ac_panel.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/qt/graphview.h"
#include "ui/qt/qtbackend.h"
#include "ui/ui.h"

namespace {

const char* const kResource = R"json({"panels": [
 {"resource": 1, "name": "BENCH", "title": "Redraw", "width": 800, "height": 600,
  "controls": [{"id": 2, "kind": "graph", "label": "curves", "xname": "x (um)", "yname": "y"}]}
]})json";

constexpr int kACGraphs[] = {ACPANEL_GRAPH_1, ACPANEL_GRAPH_2, ACPANEL_GRAPH_3, ACPANEL_GRAPH_4};

// Curves built so far by the AC panel's four graphs.
long long ACCurvesBuilt(ui::qt::QtBackend* qt) {
    long long n = 0;
    for (int g : kACGraphs)
        if (auto* view = qobject_cast<ui::qt::GraphView*>(qt->graphWidget(acpanelhandle, g))) n += view->curvesBuilt();
    return n;
}

// The median of 100 redraws of the AC panel with both columns on `left` and `right`; `built` gets
// the curves built per redraw.
double ACRedrawMedian(ui::qt::QtBackend* qt, int left, int right, double& built) {
    ui::SetCtrlVal(acpanelhandle, ACPANEL_LEFT_QUANTITY, left);
    ui::SetCtrlVal(acpanelhandle, ACPANEL_RIGHT_QUANTITY, right);
    const long long first = ACCurvesBuilt(qt);
    std::vector<double> ms;
    for (int r = 0; r < 100; ++r) {
        ACplots.jn_amplitude[0] = 1.0 + r;  // a new solution at every frequency point
        const auto start = std::chrono::steady_clock::now();
        RedrawACPanel(acpanelhandle, ACPANEL_LEFT_QUANTITY, ui::EVENT_COMMIT, nullptr, 1000, 0);
        for (int g : kACGraphs) qt->graphWidget(acpanelhandle, g)->replot(QCustomPlot::rpImmediateRefresh);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    built = static_cast<double>(ACCurvesBuilt(qt) - first) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    ui::qt::EnsureApplication(argc, argv);
    ui::InstallBackend(std::make_unique<ui::qt::QtBackend>());
    ui::qt::QtBackend* qt = ui::qt::Desktop();
    const std::filesystem::path res =
        std::filesystem::temp_directory_path() / ("veldo_redraw_bench_" + std::to_string(::getpid()) + ".json");
    std::ofstream(res) << kResource;
    ui::LoadResourceFile(res.string());
    const int panel = ui::LoadPanel(0, res.string(), 1);
    std::filesystem::remove(res);
    if (panel <= 0) {
        std::fprintf(stderr, "the bench panel did not load\n");
        return 2;
    }
    ui::DisplayPanel(panel);
    auto* graph = qt->graphWidget(panel, 2);

    constexpr int kPoints = 1000, kRedraws = 100;
    std::vector<double> x(kPoints), y(kPoints);
    for (int i = 0; i < kPoints; ++i) x[static_cast<size_t>(i)] = i * 1e-3;
    double median4 = 0.0;
    std::printf("curves  median (ms)  worst (ms)\n");
    for (int curves = 1; curves <= 8; ++curves) {
        ui::DeleteGraphPlot(panel, 2, -1, true);
        std::vector<int> handles;
        for (int c = 0; c < curves; ++c) {
            for (int i = 0; i < kPoints; ++i) y[static_cast<size_t>(i)] = std::sin(0.01 * i + c);
            handles.push_back(ui::PlotXY(panel, 2, x.data(), y.data(), kPoints, ui::FAT_LINE, 0, ui::LINE_SOLID,
                                         0x0000FF * (c % 2) + 0xFF0000 * ((c + 1) % 2)));
        }
        std::vector<double> ms;
        for (int r = 0; r < kRedraws; ++r) {
            const auto start = std::chrono::steady_clock::now();
            // One curve changes: it is replaced, and the graph is drawn at once.
            for (int i = 0; i < kPoints; ++i) y[static_cast<size_t>(i)] = std::cos(0.01 * i + r);
            ui::DeleteGraphPlot(panel, 2, handles.back(), false);
            handles.back() = ui::PlotXY(panel, 2, x.data(), y.data(), kPoints, ui::FAT_LINE, 0, ui::LINE_SOLID, 0xA000);
            graph->replot(QCustomPlot::rpImmediateRefresh);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        if (curves == 4) median4 = median;
        std::printf("%6d  %11.2f  %10.2f\n", curves, median, ms.back());
    }

    // The AC panel of the program, its stored profiles filled for 1000 points.
    ui::SetProjectDirForTests(VELDO_BENCH_DATA_DIR);
    SetVELDODirectories(VELDO_BENCH_DATA_DIR);
    InitialisePanels();
    ui::DisplayPanel(acpanelhandle);
    currentCalcVars.mesh.N = kPoints;
    for (int i = 0; i < kPoints; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ACplots.x_um[k] = 1e-3 * i;
        for (NodeArray* a :
             {&ACplots.jn_amplitude, &ACplots.jp_amplitude, &ACplots.jdispl_amplitude, &ACplots.j_amplitude,
              &ACplots.n_amplitude, &ACplots.p_amplitude, &ACplots.rho_defect_amplitude, &ACplots.rho_total_amplitude})
            (*a)[k] = 1e10 * (2.0 + std::sin(0.01 * i));
        for (NodeArray* a : {&ACplots.jn_phase, &ACplots.jp_phase, &ACplots.jdispl_phase, &ACplots.j_phase,
                             &ACplots.n_phase, &ACplots.p_phase, &ACplots.rho_defect_phase, &ACplots.rho_total_phase})
            (*a)[k] = 170.0 * std::cos(0.003 * i);
    }
    double builtCurrents = 0.0, builtCharges = 0.0;
    const double acCurrents = ACRedrawMedian(qt, 0, 1, builtCurrents);
    const double acCharges = ACRedrawMedian(qt, 4, 5, builtCharges);
    std::printf("AC panel, four graphs of 4 curves: median %.2f ms (currents), %.2f ms (charges)\n", acCurrents,
                acCharges);
    std::printf("curves built per redraw: %.1f (currents), %.1f (charges)\n", builtCurrents, builtCharges);
    ui::InstallBackend(std::make_unique<ui::HeadlessBackend>());
    return median4 <= 16.0 && acCurrents <= 16.0 && acCharges <= 16.0 ? 0 : 1;
}
