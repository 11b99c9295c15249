// The sweep requests of a calculation and the record it leaves in the result list.
#include "control/requests.h"

#include <algorithm>
#include <string>

#include "datafiles/paths.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "model/result_list_element.h"
#include "model/run_flags.h"
#include "ui/ui.h"

// Read by DescribeBatchStep, which marks a record as recording when this is 2.
int Calculationmode = -1;

namespace {

// Control identifiers of one request on the action panel. The callers fill it by position, so
// switch, start, stop and number of points must stay in this order.
struct RequestControls {
    int enabled, start, stop, npoints;
};

// Stores the ranges as the panel shows them; ReadMeasurementRequests applies the sign of the
// voltages afterwards.
void ReadRequest(MeasurementRequest& r, const RequestControls& c) {
    const int a = actiepanelhandle;
    ui::GetCtrlVal(a, c.enabled, r.enabled);
    ui::GetCtrlVal(a, c.start, r.start);
    ui::GetCtrlVal(a, c.stop, r.stop);
    ui::GetCtrlVal(a, c.npoints, r.npoints);
    r.ndone = 0;
}

// A text as a record keeps it: at most RECORD_TEXT_LENGTH characters.
std::string RecordText(const std::string& text) { return text.substr(0, RECORD_TEXT_LENGTH); }

// A count of rows as far as the record's tables reach.
int WithinRows(int count, int capacity) { return std::clamp(count, 0, capacity); }

void DescribeBatchStep(SimulationRecord& rec, const BatchSetup& batch) {
    int vary = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, vary);
    rec.deffilebatch = vary;
    // Set only when definition files vary; otherwise the record keeps the index it was initialised
    // with.
    if (vary != 0) rec.batchdeffileindex = batch.deffileindex;
    if (Calculationmode == 2) rec.recording = 1;
    // The clamped count is stored and also bounds the loop below, so a batch with more parameters
    // than the tables hold is cut off at the capacity, and a negative count becomes 0.
    rec.numberofbatchparameters = WithinRows(batch.nbp, MAX_NUM_BATCHPARAMETERS);
    rec.batchstepnumber = batch.stepnumber;
    rec.batchtotalnumberofsteps = batch.totalsteps;
    for (int i = 0; i < rec.numberofbatchparameters; ++i) {
        const auto k = static_cast<std::size_t>(i);
        rec.batchparameterstrings[k] = RecordText(batch.bpstring[k]);
        rec.batchactualindex[k] = batch.bp[k].actualindex;
        rec.batchactualvalue[k] = batch.bp[k].actualvalue;
    }
}

void DescribeFitStep(SimulationRecord& rec, const CurveFitter& fitter) {
    const CurveFitRunState& run = fitter.running;
    rec.numberoffitparameters = WithinRows(fitter.nparameters, MAX_NUM_FITPARAMETERS);
    rec.fitstepnumber = run.iteration;
    rec.fittotalnumberofsteps = fitter.maxsteps;
    for (int i = 0; i < rec.numberoffitparameters; ++i) {
        const auto k = static_cast<std::size_t>(i);
        rec.fitparameterstrings[k] = RecordText(fitter.parametername[k]);
        // The value of the present iteration, when the run's history holds it.
        if (k < run.parameter.size() && run.iteration >= 0 &&
            static_cast<std::size_t>(run.iteration) < run.parameter[k].size())
            rec.fitparametervalues[k] = run.parameter[k][static_cast<std::size_t>(run.iteration)];
    }
    // Stored before the range check, so a record without a valid measurement still shows the index
    // it was given, while kind, file and fixed parameter stay as initialised.
    rec.measurementindex = run.currentmeasurement;
    if (run.currentmeasurement < 0 || run.currentmeasurement >= MAX_NUM_FITMEASUREMENTS) return;
    const CurveFitMeasurement& m = fitter.measurement[static_cast<std::size_t>(run.currentmeasurement)];
    rec.measurementkind = m.type;
    std::string bare;
    // The record keeps the name this call puts into `bare`, not the text of m.file itself.
    CheckVELDOPaths(nullptr, &bare, m.file, FILEKIND_MEASUREMENT);
    rec.measurementfile = RecordText(bare);
    if (m.fixed != 0) {
        rec.fixedparameter = 1;
        rec.fixedparameterline = RecordText(m.fixedname);
    }
}

}  // namespace

void ReadMeasurementRequests(int mode) {
    // Nothing is read from the panel here, so start, stop and npoints still hold what an earlier
    // normal pass left.
    if (mode != CALCULATION_NORMAL) {
        for (int k : {REQUEST_IV, REQUEST_CV, REQUEST_CF, REQUEST_QE}) actie[static_cast<std::size_t>(k)].enabled = 0;
        for (int k : {REQUEST_IV, REQUEST_CV, REQUEST_CF, REQUEST_QE}) actie[static_cast<std::size_t>(k)].ndone = 0;
        return;
    }
    MeasurementRequest& iv = actie[REQUEST_IV];
    MeasurementRequest& cv = actie[REQUEST_CV];
    ReadRequest(iv, {ACTIEPANEL_IV_ON, ACTIEPANEL_IV_START, ACTIEPANEL_IV_STOP, ACTIEPANEL_IV_POINTS});
    // Only the switch depends on MIS_mode; both kinds of C-V share the same range and point
    // controls.
    ReadRequest(cv, {MIS_mode == 1 ? ACTIEPANEL_MIS_CV_ON : ACTIEPANEL_CV_ON, ACTIEPANEL_CV_START, ACTIEPANEL_CV_STOP,
                     ACTIEPANEL_CV_POINTS});
    ReadRequest(actie[REQUEST_CF], {ACTIEPANEL_CF_ON, ACTIEPANEL_CF_START, ACTIEPANEL_CF_STOP, ACTIEPANEL_CF_POINTS});
    ReadRequest(actie[REQUEST_QE], {ACTIEPANEL_QE_ON, ACTIEPANEL_QE_START, ACTIEPANEL_QE_STOP, ACTIEPANEL_QE_POINTS});
    // Multiplies in place, which is right just once after each fresh read: with signV -1 a stop of
    // 0.8 becomes -0.8, and a second pass would turn it back. The C-f and QE ranges are not
    // voltages to be turned and stay as read.
    iv.start *= zonnecel.signV;
    iv.stop *= zonnecel.signV;
    cv.start *= zonnecel.signV;
    cv.stop *= zonnecel.signV;
}

SimulationRecord* AppendSimulationRecord(const BatchSetup* batch, const CurveFitter* fitter) {
    // Tested before anything is allocated, so a calculation without sweeps leaves the list and its
    // current pointer untouched.
    if (!std::any_of(actie.begin(), actie.end(), [](const MeasurementRequest& r) { return r.enabled != 0; }))
        return nullptr;

    auto fresh = std::make_unique<SimulationRecord>();
    // The plain pointer is taken before the move below, after which `fresh` is empty.
    SimulationRecord* rec = fresh.get();
    if (!pointer_naar_eerste) {
        pointer_naar_eerste = std::move(fresh);
    } else {
        // The newest record is the tail; walk on should it not be.
        SimulationRecord* tail = pointer_naar_huidige != nullptr ? pointer_naar_huidige : pointer_naar_eerste.get();
        while (tail->next) tail = tail->next.get();
        // Ownership runs along the chain: pointer_naar_eerste owns the first record and each
        // `next` the one after it. pointer_naar_huidige only points, so it must not outlive the
        // list.
        tail->next = std::move(fresh);
    }
    // Moved only after the tail was found, because that search starts from the former current
    // record.
    pointer_naar_huidige = rec;

    // The counter follows the same precedence as the description below: batch first, then fit,
    // then single shot.
    const int number = batch != nullptr    ? BatchSimulationNumber
                       : fitter != nullptr ? CurveFitSimulationNumber
                                           : SingleShotSimulationNumber;
    // Comes before the descriptions, which set some fields only under conditions and leave the
    // others at their initial values.
    InitialiseDataListElement(rec, number, actie, wp);

    rec->deffilename = RecordText(parameterset1.deffilename);
    if (batch != nullptr) {
        DescribeBatchStep(*rec, *batch);
    } else if (fitter != nullptr) {
        DescribeFitStep(*rec, *fitter);
    } else {
        // Zeros mark a record that has no batch parameters and no varied definition file behind
        // it.
        rec->numberofbatchparameters = 0;
        rec->deffilebatch = 0;
    }
    return rec;
}
