// Cost of a recording: storing one step of ten profile rows on a 1000-node mesh (the mesh copy and
// the ten slots the writers fill), and writing the energy-band table of 100 such steps.
// Run by hand: build-release/bench/recording_bench
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/recording_files.h"
#include "batch/recording_store.h"
#include "bench/bench_support.h"
#include "model/simulation_record.h"
#include "ui/files.h"

// Sets up one recorder with ten profile rows, a chain of 100 step records and one synthetic mesh,
// then times storing and writing against the shared resultsofrecording. The store phase fills its
// steps one at a time, and the write phase needs all of them filled first. Both phases add to the
// same failure count, which only appends a note to the printed row; the exit status stays 0.
int main() {
    constexpr int N = 1000;
    constexpr int STEPS = 100;
    constexpr int ROWS = 10;
    Recorder recorder;
    for (int k = 0; k < ROWS; ++k) recorder.rp[static_cast<std::size_t>(recorder.rpteller++)] = {1, 10 + k, -1, -1, -1};
    recorder.typeflag[1] = 1;
    BatchSetup batch;
    batch.nbp = 1;
    batch.totalsteps = STEPS;
    MeshData mesh;
    mesh.N = N;
    std::vector<double> values(N);
    for (int i = 0; i < N; ++i) {
        mesh.x_um[static_cast<std::size_t>(i)] = 1e-3 * i;
        values[static_cast<std::size_t>(i)] = 1.0 + i;
    }
    // The records of the steps, matched to the steps by their numbers.
    std::unique_ptr<SimulationRecord> first;
    SimulationRecord* last = nullptr;
    for (int s = 1; s <= STEPS; ++s) {
        auto r = std::make_unique<SimulationRecord>();
        r->recording = 1;
        r->batchstepnumber = s;
        r->batchparameterstrings[0] = "T: 300";
        // The raw pointer is taken before the move, which leaves r null. Ownership runs from first
        // through each next, while last only marks the tail.
        SimulationRecord* raw = r.get();
        if (last == nullptr)
            first = std::move(r);
        else
            last->next = std::move(r);
        last = raw;
    }
    int failures = 0;
    auto fill = [&] {
        InitialiseRecordResults(batch, recorder, &resultsofrecording);
        // A borrowed pointer: first keeps owning the chain and must outlive every use of the
        // results.
        resultsofrecording.firstrecord = first.get();
    };
    fill();
    int step = 0;
    const double store = bench::MedianMicroseconds(
        [&] {
            // The 99 repeats asked for use indices 0 to 98; starting over at 100 keeps the index
            // below STEPS however many calls are made.
            if (step == STEPS) {
                fill();
                step = 0;
            }
            RecordedStep& s = resultsofrecording.steps[static_cast<std::size_t>(step++)];
            s.mesh = mesh;
            for (int k = 0; k < ROWS; ++k)
                failures += assignRecordData(N, values.data(), 1.0, s.bandprofile[static_cast<std::size_t>(k)]) != N;
        },
        STEPS - 1);
    // The timed loop need not have reached the last step, so all 100 are filled afresh before the
    // table is written.
    fill();
    for (RecordedStep& s : resultsofrecording.steps) {
        s.mesh = mesh;
        for (int k = 0; k < ROWS; ++k)
            assignRecordData(N, values.data(), 1.0, s.bandprofile[static_cast<std::size_t>(k)]);
    }
    const std::string path = (std::filesystem::temp_directory_path() / "veldo_recording_bench.eb").string();
    const double write = bench::MedianMicroseconds(
        [&] {
            // Truncating makes each repeat write the same whole table instead of a growing file;
            // opening and closing count in the time.
            const int h = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE);
            failures += record_naar_file(3, h, 1, &resultsofrecording) != 0;
            ui::CloseFile(h);
        },
        5);
    std::filesystem::remove(path);
    std::printf("%8s %8s %6s %14s %16s\n", "nodes", "steps", "rows", "store us/step", "write us/step");
    std::printf("%8d %8d %6d %14.1f %16.1f%s\n", N, STEPS, ROWS, store, write / STEPS,
                failures ? "  (a run failed)" : "");
    ForgetRecording(&resultsofrecording);
    return 0;
}
