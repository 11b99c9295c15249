// The recording store.
#include "batch/recording_store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "batch/graded_table.h"
#include "model/calculation_variables.h"
#include "model/simulation_record.h"
#include "results/generation_profiles.h"
#include "results/profile_writers.h"
#include "results/writers.h"

// Keeps the results of a recording batch, one RecordedStep for each batch step.
// InitialiseRecordResults drops the previous recording and sizes the steps, with their scalars at
// not-a-number. After a step's calculation, saveCalculationRecord checks that the newest
// simulation record belongs to that step, copies the listed scalars out of it and then calls the
// result writers for the profiles. The writers get the same RecordingResults, so currentstep is
// set before they run. The recording points to its first simulation record without owning it, so
// ForgetRecording has to clear that pointer.
RecordingWriters recordingWriters{RecordGenerationProfiles, RecordCellDefinition};
void (*recordedResultsReset)() = nullptr;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

template <typename F>
void ForEach(RecordData& slot, F&& f) {
    f(slot);
}
// Goes down through nested arrays one level per call, until the overload for a single slot ends
// the recursion.
template <typename T, std::size_t N, typename F>
void ForEach(std::array<T, N>& slots, F&& f) {
    for (T& s : slots) ForEach(s, f);
}

// Lists the profile members by hand: a profile field added to RecordedStep but not here would keep
// its old values after resetRecordList.
template <typename F>
void ForEachSlot(RecordedStep& s, F&& f) {
    ForEach(s.bandprofile, f);
    ForEach(s.materialprofile, f);
    ForEach(s.defectdensity, f);
    ForEach(s.defectdensityall, f);
    ForEach(s.recombcoef, f);
    ForEach(s.defectenergy, f);
    ForEach(s.defectenergyall, f);
    ForEach(s.activationenergy, f);
    ForEach(s.metadensity, f);
    ForEach(s.activationenergyall, f);
    ForEach(s.metadensityall, f);
    ForEach(s.occupation, f);
    ForEach(s.metaoccupation, f);
    ForEach(s.cellgeneration, f);
    ForEach(s.levelrate, f);
    ForEach(s.acprofile, f);
}

// Touches the scalars only; the profile slots are left as they are.
void Unstored(RecordedStep& step) {
    step.cellchar.fill(NaN);
    step.general.fill(NaN);
    for (auto& row : step.ifvalue) row.fill(NaN);
    for (auto& kind : step.ifoccupation)
        for (auto& row : kind) row.fill(NaN);
}

// Value `i` of an array, not-a-number when the array does not reach it.
double At(const std::vector<double>& values, int i) {
    // An index of -1 is expected here: GeneralPropertyOf passes it when no point of the curve was
    // done (ndone 0).
    return i >= 0 && static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : NaN;
}

bool Uses(const Recorder& r, int type) {
    const int rows = std::clamp(r.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    for (int k = 0; k < rows; ++k)
        if (r.rp[static_cast<std::size_t>(k)].type == type) return true;
    return false;
}

// Compares the property code whatever the type of the row, unlike Uses.
bool UsesProperty(const Recorder& r, int property) {
    const int rows = std::clamp(r.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    for (int k = 0; k < rows; ++k)
        if (r.rp[static_cast<std::size_t>(k)].property == property) return true;
    return false;
}

}  // namespace

void resetRecordData(RecordData& slot) {
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    std::vector<double>().swap(slot.values);
    slot.count = 0;
    slot.assigned = 0;
}

void resetRecordList(RecordedStep& step) {
    ForEachSlot(step, [](RecordData& slot) { resetRecordData(slot); });
    Unstored(step);
}

void copyRecord(const RecorderParameter* source, RecorderParameter* destination) {
    if (source == nullptr || destination == nullptr) return;
    *destination = *source;
}

void ForgetRecording(RecordingResults* results) {
    if (results == nullptr) return;
    // The copies of the batch and the recorder stay; only the steps and the record pointer go.
    results->steps.clear();
    results->steps.shrink_to_fit();
    results->stepcount = 0;
    results->currentstep = 0;
    results->firstrecord = nullptr;
}

int InitialiseRecordResults(BatchSetup batch, Recorder recorder, RecordingResults* results) {
    if (results == nullptr) return 0;
    // The steps must be emptied first, so that resize builds each one anew; steps that survived
    // would bring their old slots into the new recording.
    ForgetRecording(results);
    if (recordedResultsReset != nullptr) recordedResultsReset();
    results->recorddef = std::move(recorder);
    results->batchdef = std::move(batch);
    // A negative total would turn into a huge size in the cast below, so it counts as 0 steps.
    results->stepcount = std::max(results->batchdef.totalsteps, 0);
    results->steps.resize(static_cast<std::size_t>(results->stepcount));
    for (RecordedStep& step : results->steps) Unstored(step);
    return results->stepcount;
}

double CellCharacteristicOf(const SimulationRecord& record, int property) {
    const IVParameterSet& p = record.ivparameters;
    switch (property) {
        case 1: return p.etavalid != 0 ? p.eta : NaN;
        case 2: return p.Jscvalid != 0 ? p.Jsc : NaN;
        case 3: return p.Vocvalid != 0 ? p.Voc : NaN;
        case 4: return p.FFvalid != 0 ? p.FF : NaN;
        // V_MPP and J_MPP go by etavalid as well, so both are missing whenever eta is.
        case 5: return p.etavalid != 0 ? p.V_MPP : NaN;
        case 6: return p.etavalid != 0 ? p.J_MPP : NaN;
        default: return NaN;
    }
}

double GeneralPropertyOf(const SimulationRecord& r, int property) {
    // The values of the last computed point of the I-V curve; the factors turn the record's units
    // into mA/cm2 as the I-V result file does.
    const int last = r.requests[REQUEST_IV].ndone - 1;
    switch (property) {
        // Properties 90 to 93 read the first element of their arrays, not the last point of the
        // curve.
        case 90: return At(r.ivcurrent, 0);
        case 91: return At(r.cfcap, 0);
        case 92: return At(r.cfcon, 0);
        case 93: return At(r.cfcon, 0) / (2.0 * std::numbers::pi * At(r.cf_as, 0));
        case 94: return 0.1 * At(r.ivbulk, last);
        case 95: return 0.1 * At(r.recSRH, last);
        case 96: return 0.1 * At(r.recRadiative, last);
        case 97: return 0.1 * At(r.recAuger, last);
        case 98: return 0.1 * At(r.ivifr, last);
        case 99: return At(r.ivleftcontact, last);
        case 100: return At(r.ivrightcontact, last);
        case 102:
            // The factor 0.1 applies to the bulk and interface terms only. With 200 and 10 there
            // and contacts of 1 and 2, the sum is 21 + 3 = 24. One missing term makes the whole
            // sum not-a-number.
            return 0.1 * (At(r.ivbulk, last) + At(r.ivifr, last)) + At(r.ivleftcontact, last) +
                   At(r.ivrightcontact, last);
        default: return NaN;
    }
}

int saveCalculationRecord(RecordingResults* results, const BatchSetup* batch) {
    SimulationRecord* R = pointer_naar_huidige;
    if (results == nullptr || batch == nullptr || R == nullptr) return -1;
    // Step numbers count from 1, the steps from 0: step 1 is stored at index 0.
    const int index = batch->stepnumber - 1;
    if (index < 0 || index >= results->stepcount || static_cast<std::size_t>(index) >= results->steps.size()) return -1;
    // Only the record that this step of the recording made: after a failed calculation the newest
    // record is an older step's, which must not be stored as this one.
    if (R->recording == 0 || R->batchstepnumber != batch->stepnumber) return -1;
    results->currentstep = index;
    // When step 1 made no record, the first later step that did supplies the start of the record
    // chain.
    if (index == 0 || results->firstrecord == nullptr) results->firstrecord = R;
    RecordedStep& step = results->steps[static_cast<std::size_t>(index)];
    const Recorder& rec = results->recorddef;
    int result = 1;
    const int rows = std::clamp(rec.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    for (int k = 0; k < rows; ++k) {
        const RecorderParameter& row = rec.rp[static_cast<std::size_t>(k)];
        if (row.type == 0) {
            // A property outside 1 to 6 also gives not-a-number, so it turns the result to -1
            // although nothing is stored.
            const double value = CellCharacteristicOf(*R, row.property);
            if (row.property >= 1 && row.property <= NUMBER_OF_CELL_CHARACTERISTICS)
                step.cellchar[static_cast<std::size_t>(row.property - 1)] = value;
            if (std::isnan(value)) result = -1;
        } else if (row.type == 5) {
            const int p = row.property;
            // Codes 90 to 100 go to places 0 to 10, and 102 takes place 11; 101 has no place. A
            // missing value here leaves the result unchanged, unlike a missing cell
            // characteristic.
            if (p >= 90 && p <= 100) step.general[static_cast<std::size_t>(p - 90)] = GeneralPropertyOf(*R, p);
            if (p == 102) step.general[11] = GeneralPropertyOf(*R, p);
        }
    }
    // One call serves all three conditions, however many rows ask for it. The profiles are still
    // made when the result is already -1.
    if (Uses(rec, 1) || Uses(rec, 6) || UsesProperty(rec, 69)) eb_naar_file(WRITER_RECORDER, -1, &werkpuntcv, results);
    if (Uses(rec, 7) && recordingWriters.cellDefinition != nullptr)
        recordingWriters.cellDefinition(&currentCalcVars, results, R);
    if (Uses(rec, 4)) ac_naar_file(WRITER_RECORDER, -1, &currentCalcVars, results);
    // Types 2 and 3 share this one writer.
    if ((Uses(rec, 2) || Uses(rec, 3)) && recordingWriters.generation != nullptr)
        recordingWriters.generation(&werkpuntcv, results);
    return result;
}
