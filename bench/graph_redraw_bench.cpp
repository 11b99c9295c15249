// Cost of one redraw of a graph at the desktop after one of its curves changed: a graph of 1 to
// 8 curves of 1000 points each, 100 redraws each; prints the median and the worst redraw. Runs on
// the platform Qt picks (QT_QPA_PLATFORM=offscreen, or xcb when a display is set). Exits 1 when
// the median redraw of 4 curves takes longer than one frame at 60 Hz (16 ms).
//
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/graph_redraw_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ui/headless.h"
#include "ui/qt/graphview.h"
#include "ui/qt/qtbackend.h"
#include "ui/ui.h"

namespace {

const char* const kResource = R"json({"panels": [
 {"resource": 1, "name": "BENCH", "title": "Redraw", "width": 800, "height": 600,
  "controls": [{"id": 2, "kind": "graph", "label": "curves", "xname": "x (um)", "yname": "y"}]}
]})json";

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
    ui::InstallBackend(std::make_unique<ui::HeadlessBackend>());
    return median4 <= 16.0 ? 0 : 1;
}
