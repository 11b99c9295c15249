// The curves of one recorded quantity.
#include "batch/recording_curves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "batch/labels.h"
#include "batch/recording_files.h"
#include "model/cell.h"
#include "model/simulation_record.h"

namespace {

// Turns a recording into curves for plotting. RecordingCurves looks up the recorder row and checks
// that the recording holds data, then lets ScalarCurves group steps by their batch indices or
// ProfileCurves copy one profile per step. Both pair entry s of RecordsOfRecordedSteps with step
// s, and both read values through getRecordData. The curves keep pointers to the simulation
// records, so the recording must outlive them.
int BatchRows(const RecordingResults& r) { return std::clamp(r.batchdef.nbp, 0, MAX_NUM_BATCHPARAMETERS); }

bool Simultaneous(const RecordingResults& r, int j) {
    return r.batchdef.bp[static_cast<std::size_t>(j)].simultaneous == 1;
}

// Whether batch parameter j steps together with parameter a: every parameter between them, up to
// the later of the two, steps with the one before it.
bool Linked(const RecordingResults& r, int j, int a) {
    // For j = 3 and a = 1 the parameters 2 and 3 must both be simultaneous. With the definition
    // files as abscissa, a = -1, the check starts at parameter 0.
    const int from = std::min(j, a) + 1;
    const int to = std::max(j, a);
    for (int k = std::max(from, 0); k <= to; ++k)
        if (!Simultaneous(r, k)) return false;
    return true;
}

const RecorderParameter* Row(const RecordingResults& r, int row) {
    if (row < 0 || row >= std::clamp(r.recorddef.rpteller, 0, MAX_NUM_RECORDERPARAMETERS)) return nullptr;
    return &r.recorddef.rp[static_cast<std::size_t>(row)];
}

bool Held(const RecordingResults& r) {
    // The steps are indexed up to the step count later on, so a shorter vector is treated as no
    // recording.
    return r.firstrecord != nullptr && r.stepcount > 0 && static_cast<int>(r.steps.size()) >= r.stepcount;
}

void ScalarCurves(const RecordingResults& r, const RecorderParameter& def, int a, RecordingCurveSet& set) {
    const std::vector<const SimulationRecord*> records = RecordsOfRecordedSteps(r);
    const int nbp = BatchRows(r);
    // Also turns away the mesh code -2, which has no meaning for single values.
    if (a >= nbp || a < RECORDING_ABSCISSA_DEFFILES) return;
    auto index = [a](const SimulationRecord& rec) {
        return a == RECORDING_ABSCISSA_DEFFILES ? rec.batchdeffileindex
                                                : rec.batchactualindex[static_cast<std::size_t>(a)];
    };
    for (const SimulationRecord* start : records) {
        // Each record at index 0 opens a curve: with independent parameters of 3 and 2 values, the
        // first as abscissa gives two curves of three points.
        if (start == nullptr || index(*start) != 0) continue;
        const bool deffiles = start->deffilebatch == 1;
        const bool firstSimultaneous = nbp > 0 && Simultaneous(r, 0);
        // With the definition files as abscissa and the first parameter stepping with them, the
        // parameters are judged as if the first one were the abscissa.
        const int judged = a == RECORDING_ABSCISSA_DEFFILES && deffiles && firstSimultaneous ? 0 : a;
        RecordingCurve curve;
        curve.record = start;
        for (std::size_t s = 0; s < records.size(); ++s) {
            const SimulationRecord* q = records[s];
            if (q == nullptr) continue;
            // Keeps a curve within one definition file. When the first parameter steps with the
            // files, its own index already does this in the loop below.
            if (deffiles && !firstSimultaneous && a != RECORDING_ABSCISSA_DEFFILES &&
                q->batchdeffileindex != start->batchdeffileindex)
                continue;
            bool belongs = true;
            for (int j = 0; j < nbp && belongs; ++j) {
                // The abscissa and the parameters that move with it change along the curve, so
                // their indices are not compared.
                if (j == judged || Linked(r, j, judged)) continue;
                belongs = q->batchactualindex[static_cast<std::size_t>(j)] ==
                          start->batchactualindex[static_cast<std::size_t>(j)];
            }
            if (!belongs) continue;
            // The size is read before the value is added, so the points are numbered 0, 1, 2.
            curve.x.push_back(a == RECORDING_ABSCISSA_DEFFILES ? static_cast<double>(curve.x.size())
                                                               : q->batchactualvalue[static_cast<std::size_t>(a)]);
            curve.y.push_back(getRecordData(def, r.steps[s], nullptr));
        }
        set.curves.push_back(std::move(curve));
    }
}

void ProfileCurves(const RecordingResults& r, const RecorderParameter& def, RecordingCurveSet& set) {
    const std::vector<const SimulationRecord*> records = RecordsOfRecordedSteps(r);
    for (int s = 0; s < r.stepcount; ++s) {
        const RecordedStep& step = r.steps[static_cast<std::size_t>(s)];
        RecordView slot;
        getRecordData(def, step, &slot);
        if (slot.assigned == 0) set.unassigned = true;
        // The record list ends at the last step with a record and can be shorter than the step
        // count.
        const SimulationRecord* record =
            static_cast<std::size_t>(s) < records.size() ? records[static_cast<std::size_t>(s)] : nullptr;
        if (record == nullptr) continue;
        const int n = std::clamp(step.mesh.N, 0, MAX_NUM_MESHPOINTS);
        RecordingCurve curve;
        curve.record = record;
        curve.x.assign(step.mesh.x_um.begin(), step.mesh.x_um.begin() + n);
        // Starting from not-a-number leaves a gap where the profile is shorter than the mesh: 100
        // points with 80 values end in 20 such entries.
        curve.y.assign(static_cast<std::size_t>(n), NAN);
        if (slot.assigned != 0)
            for (int k = 0; k < std::min(n, slot.count); ++k) curve.y[static_cast<std::size_t>(k)] = slot.data[k];
        set.curves.push_back(std::move(curve));
    }
}

}  // namespace

bool RecordingRowIsScalar(const RecordingResults& results, int row) {
    const RecorderParameter* def = Row(results, row);
    // These types must be the ones for which getRecordData returns a value; for the others it
    // returns only -1.
    return def != nullptr && (def->type == 0 || def->type == 5 || def->type == 6);
}

std::vector<std::pair<std::string, int>> RecordingAbscissae(const RecordingResults& r, int row) {
    std::vector<std::pair<std::string, int>> choices;
    if (Row(r, row) == nullptr) return choices;
    if (!RecordingRowIsScalar(r, row)) {
        choices.emplace_back("x (um)", RECORDING_ABSCISSA_MESH);
        return choices;
    }
    if (r.firstrecord != nullptr && r.firstrecord->deffilebatch == 1)
        choices.emplace_back("Definition File", RECORDING_ABSCISSA_DEFFILES);
    for (int j = 0; j < BatchRows(r); ++j) {
        std::string label;
        MakeBatchParasString(label, r.batchdef.bp[static_cast<std::size_t>(j)], 0.0, zonnecel, 0);
        // The index is the code that RecordingCurves expects back as its abscissa.
        choices.emplace_back(label, j);
    }
    return choices;
}

RecordingCurveSet RecordingCurves(const RecordingResults& results, int row, int abscissa) {
    RecordingCurveSet set;
    const RecorderParameter* def = Row(results, row);
    if (def == nullptr || !Held(results)) return set;
    if (RecordingRowIsScalar(results, row))
        ScalarCurves(results, *def, abscissa, set);
    else
        ProfileCurves(results, *def, set);
    return set;
}
