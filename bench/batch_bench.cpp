// Overhead of the batch loop per step: a 200-step batch over the temperature, against 200 direct
// calls of the calculation, both on the example cell with the fake diode solver behind the solve
// hook, so that the solver's cost is small and alike in both. Printed: the time per step of each
// and their difference (the setter, the labels, the step text, the record and the panel writes),
// without and with a recording of the six cell characteristics (target 2 ms and 3 ms per step).
// Both run under the shipped AM1.5G spectrum with the same display setting, so that they make the
// same solves; the bench says so when they do not.
//
// Run by hand: build-release/bench/batch_bench
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/panel_loading.h"
#include "app/startup.h"
#include "control/batch_loop.h"
#include "control/calculate.h"
#include "control/metastable_pass.h"
#include "control/requests.h"
#include "control/simulate.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/workpoint.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "problemfiles/definition_file.h"
#include "tests/support/fake_diode_solver.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int STEPS = 200;

double Milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void TemperatureBatch() {
    InitialiseBatch(&theBatch);
    theBatch.nbp = 1;
    BatchParameter& row = theBatch.bp[0];
    row.BP1 = 10;
    row.BP2 = row.BP3 = row.BP4 = -1;
    row.startvalue = 300.0;
    row.stopvalue = 320.0;
    row.numberofsteps = STEPS;
}

fakesolver::FakeDiodeSolver* theFake = nullptr;

// The direct calls: per step, in ms; `solves` receives the solves they made.
double DirectRun(int& solves) {
    if (Calculationmode == 2) SetRecordingSweeps(theRecorder);
    TemperatureBatch();
    theBatch.totalsteps = STEPS;
    theFake->steadyCalls = 0;
    // The batch suppresses the display as the batch panel's display mode asks; so do these.
    SuppressDisplayUpdating = BatchDisplayMode == 1 ? 1 : 0;
    const auto start = Clock::now();
    for (int s = 1; s <= STEPS; ++s) {
        theBatch.stepnumber = s;
        // Every step sets a new temperature: the batch loop makes each one a full calculation.
        workpointFromPreviousBatch = 0;
        calculate_withMeta(&theBatch, nullptr);
    }
    const double ms = Milliseconds(start) / STEPS;
    SuppressDisplayUpdating = 0;
    solves = theFake->steadyCalls;
    pointer_naar_eerste.reset();
    pointer_naar_huidige = nullptr;
    return ms;
}

// The batch run: per step, in ms.
double BatchRunOnce(int control, int& solves) {
    TemperatureBatch();
    theFake->steadyCalls = 0;
    const auto start = Clock::now();
    Simulate(actiepanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, -1);
    const double ms = Milliseconds(start) / STEPS;
    solves = theFake->steadyCalls;
    pointer_naar_eerste.reset();
    pointer_naar_huidige = nullptr;
    return ms;
}

// Per step: the direct calculation, the batch step and their difference, each the fastest of
// three interleaved runs (a loaded machine slows single runs down).
void Measure(const char* what, int control) {
    constexpr int ROUNDS = 3;
    double direct = 1e300, batch = 1e300;
    int directSolves = 0, batchSolves = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        Calculationmode = control == ACTIEPANEL_CALCULATE_RECORDING ? 2 : 1;
        direct = std::min(direct, DirectRun(directSolves));
        batch = std::min(batch, BatchRunOnce(control, batchSolves));
    }
    if (batchSolves != directSolves)
        std::printf("NOT COMPARABLE: the batch made %d solves, the direct calls %d; the overhead below does not hold\n",
                    batchSolves, directSolves);
    // A step that is refused says why; the first such message is shown.
    if (ui::Headless() != nullptr && !ui::Headless()->transcript().empty())
        std::printf("message: %s\n", ui::Headless()->transcript().front().c_str());
    std::printf(
        "%-22s direct %8.3f ms/step   batch %8.3f ms/step   overhead %8.3f ms/step (%d steps made; "
        "solves %d direct, %d batch)\n",
        what, direct, batch, batch - direct, theBatch.stepnumber, directSolves, batchSolves);
}

}  // namespace

int main() {
    ui::ResetModel();
    ui::SetProjectDirForTests(VELDO_BENCH_DATA_DIR);
    SetVELDODirectories(VELDO_BENCH_DATA_DIR);
    SetDefaultValues();
    InitialisePanels();
    RegisterRunHooks();
    RegisterRunCallbacks();
    ErrorMessageMode = 0;
    if (lees_structuurfile(ui::MakePathname(VELDO_DEFINITION_DIRECTORY, "example.def"), &parameterset1) != 1) {
        std::printf("example.def cannot be read\n");
        return 1;
    }
    parameterset1_to_2(&zonnecel, &parameterset1);
    fakesolver::FakeDiodeSolver fake;
    fakesolver::FakeDiodeSolver::Installed installed(fake);
    theFake = &fake;
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 0);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_ON, 0);
    // Both runs under the shipped AM1.5G spectrum: a recording of cell characteristics needs light,
    // and the direct calls must solve the same cells as the batch.
    wp.spectrumfromfile = 1;
    wp.spectrumfile = ui::MakePathname(VELDO_BENCH_DATA_DIR "/spectrum", "AM1_5G 1 sun.spe");
    wp.spectrumfilename = "AM1_5G 1 sun.spe";
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_SPECTRUM_SOURCE, 1);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_DARK, 0);
    Measure("batch", ACTIEPANEL_CALCULATE_BATCH);
    theRecorder = Recorder{};
    for (int p = 1; p <= 6; ++p) theRecorder.rp[static_cast<std::size_t>(theRecorder.rpteller++)] = {0, p, -1, -1, -1};
    theRecorder.typeflag[0] = 1;
    Measure("batch with recording", ACTIEPANEL_CALCULATE_RECORDING);
    std::printf("target: 2 ms per step without recording, 3 ms with\n");
    return 0;
}
