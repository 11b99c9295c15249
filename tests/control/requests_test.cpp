// The sweep requests read from the action panel, and the record a calculation appends to the
// result list with the description of its run.
#include <gtest/gtest.h>

#include <string>

#include "model/ids_actiepanel.h"
#include "model/ids_batchpanel.h"
#include "tests/control/control_fixture.h"

namespace {

using controltest::ControlTest;

// Groups the tests of ReadMeasurementRequests, which turns panel controls into the entries of
// actie.
class Requests : public ControlTest {
protected:
    // Every kind gets its own limits and point count, so a value read into the wrong request shows
    // up as a mismatch. The CV switch is on and the MIS one off; a test that needs another
    // combination overrides them after this call.
    void SetRanges() {
        const int a = actiepanelhandle;
        SetI(a, ACTIEPANEL_IV_ON, 1);
        Set(a, ACTIEPANEL_IV_START, 0.8);
        Set(a, ACTIEPANEL_IV_STOP, -0.2);
        SetI(a, ACTIEPANEL_IV_POINTS, 11);
        SetI(a, ACTIEPANEL_CV_ON, 1);
        SetI(a, ACTIEPANEL_MIS_CV_ON, 0);
        Set(a, ACTIEPANEL_CV_START, -1.0);
        Set(a, ACTIEPANEL_CV_STOP, 0.5);
        SetI(a, ACTIEPANEL_CV_POINTS, 7);
        SetI(a, ACTIEPANEL_CF_ON, 1);
        Set(a, ACTIEPANEL_CF_START, 1e2);
        Set(a, ACTIEPANEL_CF_STOP, 1e6);
        SetI(a, ACTIEPANEL_CF_POINTS, 21);
        SetI(a, ACTIEPANEL_QE_ON, 1);
        Set(a, ACTIEPANEL_QE_START, 300.0);
        Set(a, ACTIEPANEL_QE_STOP, 1100.0);
        SetI(a, ACTIEPANEL_QE_POINTS, 41);
    }
};

TEST_F(Requests, NormalPassReadsPanelWithVoltageSign) {
    SetRanges();
    // Primed with a nonzero count so that the zeros checked at the end prove a reset by the read
    // and not a leftover initial state.
    for (MeasurementRequest& r : actie) r.ndone = 5;
    // With -1 the voltage limits of IV and CV change sign: 0.8 becomes -0.8 and -0.2 becomes 0.2.
    // The CF and QE limits are not voltages and must come through unchanged.
    zonnecel.signV = -1;
    ReadMeasurementRequests(CALCULATION_NORMAL);
    const MeasurementRequest& iv = actie[REQUEST_IV];
    const MeasurementRequest& cv = actie[REQUEST_CV];
    const MeasurementRequest& cf = actie[REQUEST_CF];
    const MeasurementRequest& qe = actie[REQUEST_QE];
    EXPECT_EQ(1, iv.enabled);
    EXPECT_DOUBLE_EQ(-0.8, iv.start);
    EXPECT_DOUBLE_EQ(0.2, iv.stop);
    EXPECT_EQ(11, iv.npoints);
    EXPECT_EQ(1, cv.enabled);
    EXPECT_DOUBLE_EQ(1.0, cv.start);
    EXPECT_DOUBLE_EQ(-0.5, cv.stop);
    EXPECT_EQ(7, cv.npoints);
    EXPECT_DOUBLE_EQ(1e2, cf.start);
    EXPECT_DOUBLE_EQ(1e6, cf.stop);
    EXPECT_EQ(21, cf.npoints);
    EXPECT_DOUBLE_EQ(300.0, qe.start);
    EXPECT_DOUBLE_EQ(1100.0, qe.stop);
    EXPECT_EQ(41, qe.npoints);
    for (const MeasurementRequest& r : actie) EXPECT_EQ(0, r.ndone);
}

TEST_F(Requests, MisModeTakesTheMisSwitch) {
    SetRanges();
    // The two switches now disagree, so the enabled flag reveals which one was read: 1 can only
    // come from the MIS switch, 0 from the ordinary one.
    SetI(actiepanelhandle, ACTIEPANEL_CV_ON, 0);
    SetI(actiepanelhandle, ACTIEPANEL_MIS_CV_ON, 1);
    MIS_mode = 1;
    ReadMeasurementRequests(CALCULATION_NORMAL);
    EXPECT_EQ(1, actie[REQUEST_CV].enabled);
    // The panel stays as it was; only the mode differs, so the second read must also overwrite the
    // 1 left by the first.
    MIS_mode = 0;
    ReadMeasurementRequests(CALCULATION_NORMAL);
    EXPECT_EQ(0, actie[REQUEST_CV].enabled);
}

TEST_F(Requests, MetastablePassClearsOnlySwitchesAndCounts) {
    // The fields are, in order, enabled, start, stop, npoints and ndone. All are nonzero, so a
    // field that the metastable pass clears can be told from one it leaves alone.
    for (MeasurementRequest& r : actie) r = {1, 2.0, 3.0, 4, 5};
    ReadMeasurementRequests(CALCULATION_METASTABLE);
    for (const MeasurementRequest& r : actie) {
        EXPECT_EQ(0, r.enabled);
        EXPECT_EQ(0, r.ndone);
        EXPECT_DOUBLE_EQ(2.0, r.start);
        EXPECT_DOUBLE_EQ(3.0, r.stop);
        EXPECT_EQ(4, r.npoints);
    }
}

// Groups the tests of AppendSimulationRecord, which need at least one enabled request before a
// record is made.
class Records : public ControlTest {
protected:
    // Fills one entry of actie directly, bypassing the panel, and leaves the other kinds
    // untouched.
    void Request(int kind) { actie[static_cast<std::size_t>(kind)] = {1, 0.8, -0.2, 11, 0}; }
};

TEST_F(Records, FirstIsHeadAndTailNextLinksBehind) {
    Request(REQUEST_IV);
    // Without a batch or a fitter the record takes its number from this counter.
    SingleShotSimulationNumber = 3;
    SimulationRecord* first = AppendSimulationRecord(nullptr, nullptr);
    ASSERT_NE(nullptr, first);
    // The head is held by a smart pointer and each record holds its successor through next, while
    // pointer_naar_huidige only points at the tail. A first record must therefore set both ends.
    EXPECT_EQ(first, pointer_naar_eerste.get());
    EXPECT_EQ(first, pointer_naar_huidige);
    EXPECT_EQ(3, first->simulationnumber);

    SimulationRecord* second = AppendSimulationRecord(nullptr, nullptr);
    EXPECT_EQ(first, pointer_naar_eerste.get());
    EXPECT_EQ(second, first->next.get());
    EXPECT_EQ(second, pointer_naar_huidige);
    EXPECT_EQ(nullptr, second->next);
}

TEST_F(Records, NoRequestAppendsNothing) {
    Request(REQUEST_QE);
    SimulationRecord* old = AppendSimulationRecord(nullptr, nullptr);
    // Leaves no request enabled, so the append must return null and keep both the tail and its
    // next as they were.
    actie = {};
    EXPECT_EQ(nullptr, AppendSimulationRecord(nullptr, nullptr));
    EXPECT_EQ(old, pointer_naar_huidige);
    EXPECT_EQ(nullptr, old->next);
}

TEST_F(Records, SingleShotDescription) {
    Request(REQUEST_CF);
    parameterset1.deffilename = "cell.def";
    wp.T = 310.0;
    const SimulationRecord* rec = AppendSimulationRecord(nullptr, nullptr);
    EXPECT_EQ("cell.def", rec->deffilename);
    EXPECT_EQ(0, rec->numberofbatchparameters);
    EXPECT_EQ(0, rec->deffilebatch);
    EXPECT_EQ(0, rec->numberoffitparameters);
    // An index of -1 marks the absence of a definition-file batch, whereas the counts and flags
    // use 0 for it.
    EXPECT_EQ(-1, rec->batchdeffileindex);
    EXPECT_DOUBLE_EQ(310.0, rec->workpoint.T);
    // The exact text relies on a fixed clock, as no time is set in this test. Day and month are
    // written without a leading zero, minutes and seconds with one.
    EXPECT_EQ("5-7-2026 at 14:07:09", rec->starttime);
}

TEST_F(Records, BatchStepWithTwoParameters) {
    Request(REQUEST_IV);
    BatchSimulationNumber = 4;
    // Batch and fitter are both passed below and carry different numbers; the expected 4 shows
    // that the batch takes precedence.
    CurveFitSimulationNumber = 9;
    theBatch.nbp = 2;
    theBatch.stepnumber = 3;
    theBatch.totalsteps = 6;
    theBatch.deffileindex = 2;
    theBatch.bpstring[0] = "thickness = 1e-6";
    // Longer than a stored row: of these 300 characters the record keeps the first 255.
    theBatch.bpstring[1] = std::string(300, 'x');
    theBatch.bp[0].actualindex = 1;
    theBatch.bp[0].actualvalue = 1e-6;
    theBatch.bp[1].actualindex = 0;
    theBatch.bp[1].actualvalue = 300.0;
    // Nonzero on purpose, since the fit description must stay empty when a batch is given as well.
    theCurveFitter.nparameters = 3;
    const SimulationRecord* rec = AppendSimulationRecord(&theBatch, &theCurveFitter);
    EXPECT_EQ(4, rec->simulationnumber);
    EXPECT_EQ(2, rec->numberofbatchparameters);
    EXPECT_EQ(3, rec->batchstepnumber);
    EXPECT_EQ(6, rec->batchtotalnumberofsteps);
    EXPECT_EQ("thickness = 1e-6", rec->batchparameterstrings[0]);
    EXPECT_EQ(std::string(255, 'x'), rec->batchparameterstrings[1]);
    EXPECT_EQ(1, rec->batchactualindex[0]);
    EXPECT_DOUBLE_EQ(300.0, rec->batchactualvalue[1]);
    // Rows past the two in use must hold -1 in both arrays, so that a reader can tell them from
    // real indices and values.
    for (std::size_t i = 2; i < MAX_NUM_BATCHPARAMETERS; ++i) {
        EXPECT_EQ(-1, rec->batchactualindex[i]);
        EXPECT_DOUBLE_EQ(-1.0, rec->batchactualvalue[i]);
    }
    // No definition-file batch: index stays -1; no recording; no fit description.
    EXPECT_EQ(0, rec->deffilebatch);
    EXPECT_EQ(-1, rec->batchdeffileindex);
    EXPECT_EQ(0, rec->recording);
    EXPECT_EQ(0, rec->numberoffitparameters);
}

TEST_F(Records, DefinitionFileBatchAndRecording) {
    Request(REQUEST_IV);
    // This panel switch decides whether deffileindex is copied; the previous test sets the same
    // index without it and gets -1.
    SetI(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, 1);
    theBatch.deffileindex = 2;
    // Mode 2 is what sets the recording flag here.
    Calculationmode = 2;
    const SimulationRecord* rec = AppendSimulationRecord(&theBatch, nullptr);
    EXPECT_EQ(1, rec->deffilebatch);
    EXPECT_EQ(2, rec->batchdeffileindex);
    EXPECT_EQ(1, rec->recording);
}

TEST_F(Records, CountsBeyondCapacityCopyNineRows) {
    Request(REQUEST_IV);
    // The stored count is limited to the capacity of the record, so code that loops up to it stays
    // inside the arrays.
    theBatch.nbp = 40;
    for (std::string& s : theBatch.bpstring) s = "row";
    const SimulationRecord* rec = AppendSimulationRecord(&theBatch, nullptr);
    EXPECT_EQ(MAX_NUM_BATCHPARAMETERS, rec->numberofbatchparameters);
    actie[REQUEST_IV].enabled = 1;
    theCurveFitter.nparameters = 12;
    const SimulationRecord* fit = AppendSimulationRecord(nullptr, &theCurveFitter);
    EXPECT_EQ(MAX_NUM_FITPARAMETERS, fit->numberoffitparameters);
}

// One path per case: name becomes the test suffix, file goes into the measurement and stored is
// the text expected in the record.
struct FitFileCase {
    const char* name;
    const char* file;
    const char* stored;
};

class FitRecords : public Records, public ::testing::WithParamInterface<FitFileCase> {};

TEST_P(FitRecords, FitStepDescription) {
    Request(REQUEST_IV);
    CurveFitSimulationNumber = 6;
    parameterset1.deffilename = "fit.def";
    CurveFitter& f = theCurveFitter;
    f.nparameters = 2;
    f.maxsteps = 25;
    f.parametername[0] = "layer 1 thickness";
    f.parametername[1] = "layer 2 doping";
    f.running.iteration = 1;
    f.running.currentmeasurement = 1;
    // One row per fit parameter. The record takes the second entry of each row, giving 2.0 and
    // 4.0.
    f.running.parameter = {{1.0, 2.0}, {3.0, 4.0}};
    // Entry 1 is filled because currentmeasurement is 1; its type and file end up in
    // measurementkind and measurementfile.
    f.measurement[1].type = 2;
    f.measurement[1].file = GetParam().file;
    const SimulationRecord* rec = AppendSimulationRecord(nullptr, &f);
    EXPECT_EQ(6, rec->simulationnumber);
    EXPECT_EQ("fit.def", rec->deffilename);
    EXPECT_EQ(2, rec->numberoffitparameters);
    EXPECT_EQ(1, rec->fitstepnumber);
    EXPECT_EQ(25, rec->fittotalnumberofsteps);
    EXPECT_EQ("layer 2 doping", rec->fitparameterstrings[1]);
    EXPECT_DOUBLE_EQ(2.0, rec->fitparametervalues[0]);
    EXPECT_DOUBLE_EQ(4.0, rec->fitparametervalues[1]);
    EXPECT_EQ(1, rec->measurementindex);
    EXPECT_EQ(2, rec->measurementkind);
    EXPECT_EQ(GetParam().stored, rec->measurementfile);
    EXPECT_EQ(0, rec->fixedparameter);
    EXPECT_EQ("", rec->fixedparameterline);
    EXPECT_EQ(0, rec->numberofbatchparameters);
}

// Both kinds of separator must be cut at the last one. Blanks inside the name survive, as in "cell
// A.iv", but those at the end are dropped.
INSTANTIATE_TEST_SUITE_P(Files, FitRecords,
                         ::testing::Values(FitFileCase{"windows_path", "C:\\meas\\cell A.iv", "cell A.iv"},
                                           FitFileCase{"unix_path", "/data/run 3/cell B.iv", "cell B.iv"},
                                           FitFileCase{"trailing_blanks", "/data/cell C.iv   ", "cell C.iv"}),
                         [](const ::testing::TestParamInfo<FitFileCase>& info) {
                             // GoogleTest requires these suffixes to be unique and free of spaces,
                             // hence the underscores in the case names.
                             return std::string(info.param.name);
                         });

TEST_F(Records, FixedParameterTextOnlyWithItsFlag) {
    Request(REQUEST_IV);
    CurveFitter& f = theCurveFitter;
    f.running.currentmeasurement = 0;
    // The text is present during both appends, so only the fixed flag can explain why the first
    // record has an empty line and the second one the text.
    f.measurement[0].fixedname = "temperature = 250";
    f.measurement[0].fixed = 0;
    EXPECT_EQ("", AppendSimulationRecord(nullptr, &f)->fixedparameterline);
    f.measurement[0].fixed = 1;
    const SimulationRecord* rec = AppendSimulationRecord(nullptr, &f);
    EXPECT_EQ(1, rec->fixedparameter);
    EXPECT_EQ("temperature = 250", rec->fixedparameterline);
}

TEST_F(Records, RecordKeepsRangeAsRead) {
    SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
    Set(actiepanelhandle, ACTIEPANEL_IV_START, 0.8);
    Set(actiepanelhandle, ACTIEPANEL_IV_STOP, -0.2);
    ReadMeasurementRequests(CALCULATION_NORMAL);
    const SimulationRecord* rec = AppendSimulationRecord(nullptr, nullptr);
    // The live request now runs from -0.2 to 0.8. The record must still give 0.8 to -0.2, which
    // holds only if it has its own copy of the requests.
    std::swap(actie[REQUEST_IV].start, actie[REQUEST_IV].stop);  // as the starting point may do
    EXPECT_DOUBLE_EQ(0.8, rec->requests[REQUEST_IV].start);
    EXPECT_DOUBLE_EQ(-0.2, rec->requests[REQUEST_IV].stop);
}

}  // namespace
