// Cost of the editor's grading steps: the evaluation step of one recalculation of the grading
// panel (501 points with the end values, no drawing) for a profile graded from a file, with the
// file read once for the request as the panel does, and for a Beta-function profile (law 5).
// And the computation of one redraw of the model panel (the curve and its two axis quantities,
// no drawing) for the default spectrum model and for a generation model in a 2 um cell.
//
// Run by hand: build/bench/editor_bench
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "grading/grading_file.h"
#include "grading/grading_request.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/model_table.h"
#include "model/models.h"
#include "optics/model_curves.h"

namespace {

double EvaluationMicroseconds(Profile profile) {
    const auto x = GradingAbscissae(0.0, 1.0);
    std::array<double, GRADING_CURVE_POINTS> y{};
    GradingFileRequestScope request;
    const GradingLayerEnds ends{0.2, 0.8, 1.0};
    return bench::MedianMicroseconds(
        [&] {
            Profile p = profile;
            EvaluateGradingStep(p, x.data(), y.data(), GRADING_CURVE_POINTS, 1, ends);
        },
        201);
}

double ModelRedrawMicroseconds(int number, int xCode, int yCode) {
    ModelParameters model = ActualModelParameters[ModelNumberToActualParametersIndex(number)];
    model.kind = ModelNumberToKind(number);
    const int requested = model.npoints;
    ModelCurve curve;
    return bench::MedianMicroseconds([&] { ComputeModelCurve(&model, requested, xCode, yCode, curve); }, 201);
}

}  // namespace

int main() {
    ErrorMessageMode = 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("veldo_editor_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "grading");
    SetVELDODirectories(dir.string());
    {
        std::ofstream f(dir / "grading" / "eg.grd");
        for (int i = 0; i <= 200; ++i) f << i / 200.0 << "\t" << 1.0 + 0.6 * i / 200.0 << "\n";
    }
    Profile file;
    file.law = LAW_FROM_FILE;
    file.dependence = DEPENDENCE_COMPOSITION;
    file.quantity = QUANTITY_EG;
    file.gradingfile = "eg.grd";
    Profile beta;
    beta.law = LAW_BETA;
    beta.dependence = DEPENDENCE_COMPOSITION;
    beta.quantity = QUANTITY_EG;
    beta.pureA = 1.0;
    beta.pureB = 1.6;
    beta.par3 = 2.0;
    beta.par4 = 3.0;
    std::printf("grading panel, one recalculation without drawing (median of 201, limit 2000 us)\n");
    std::printf("  from file (201 points) : %8.1f us\n", EvaluationMicroseconds(file));
    std::printf("  Beta function (law 5)  : %8.1f us\n", EvaluationMicroseconds(beta));
    InitialiseModelParameters();
    zonnecel.numberoflayers = 1;
    zonnecel.layer[0].material.d = 2.0;  // um
    std::printf("model panel, the computation of one redraw (median of 201, limit 5000 us)\n");
    std::printf("  spectrum model 42      : %8.1f us\n",
                ModelRedrawMicroseconds(42, MODELAXIS_WAVELENGTH, MODELAXIS_CUMULATIVE_POWER));
    std::printf("  generation model 25    : %8.1f us\n",
                ModelRedrawMicroseconds(25, MODELAXIS_POSITION_UM, MODELAXIS_LIGHT_CURRENT_LR));
    std::filesystem::remove_all(dir);
    return 0;
}
