// The recorder panel and the recorded-results panel: the list mirrors the recorder, one limit
// message per click, the return button's check, the plots of a recording filled by hand with their
// single warning, a cleared recording, and the save button writing the ticked record types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/result_buttons_panel.h"
#include "batch/recorder_codes.h"
#include "batch/recorder_panel.h"
#include "batch/recording_files.h"
#include "batch/recording_store.h"
#include "batch/recresult_panel.h"
#include "model/ids_recordbatchpanel.h"
#include "model/ids_recresultpanel.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "tests/results/writer_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// The panels work on global state: the recorder, the recording and several function pointers.
// SetUp connects the callbacks and the writer and empties the data, and TearDown clears them so
// that nothing reaches the next test.
class RecorderPanels : public writertest::WriterTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only leaves that function; the wrapper makes this one
        // stop too.
        ASSERT_NO_FATAL_FAILURE(writertest::WriterTest::SetUp());
        RegisterRecorderPanelCallbacks();
        RegisterResultButtonCallbacks();
        // The save button writes its files through this pointer, so it must be set before
        // SaveButtonWritesTheTickedTypes clicks.
        recordingFileWriter = record_naar_file;
        ForgetRecording(&resultsofrecording);
        theRecorder = Recorder{};
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        recorderListRebuild = nullptr;
        recordedResultsReset = nullptr;
        recordingTypeTicked = nullptr;
        recordingFileWriter = nullptr;
        ForgetRecording(&resultsofrecording);
        resultsofrecording = RecordingResults{};
        theRecorder = Recorder{};
        // The base class goes last, after the globals of this class are reset.
        writertest::WriterTest::TearDown();
    }
    // Counts the messages that begin with the title; the same words further on in a message do not
    // count.
    static int Count(const std::string& title) {
        const std::vector<std::string>& t = ui::Headless()->transcript();
        return static_cast<int>(
            std::count_if(t.begin(), t.end(), [&](const std::string& line) { return line.rfind(title, 0) == 0; }));
    }
    static std::vector<std::string> ListLabels() {
        int n = 0;
        ui::GetNumListItems(recordbatchpanelhandle, RECORDBATCHPANEL_LIST, n);
        std::vector<std::string> labels(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            ui::GetLabelFromIndex(recordbatchpanelhandle, RECORDBATCHPANEL_LIST, i,
                                  labels[static_cast<std::size_t>(i)]);
        return labels;
    }
    // MakeRecordText leaves its result in theRecorder.text, which the next call overwrites, so
    // each text is copied at once. These are the texts the panel list must show.
    static std::vector<std::string> RecorderTexts() {
        std::vector<std::string> texts;
        for (int k = 0; k < theRecorder.rpteller; ++k) {
            MakeRecordText(theRecorder, k, nullptr);
            texts.push_back(theRecorder.text);
        }
        return texts;
    }
    // Sets a ring to `code` and refills the rings after it, as a choice on the panel does.
    static void Choose(int ring, int code) {
        // The value is set before the callback runs, since the callback refills the later rings
        // from it. Choices must therefore go in the order type, property, layer.
        ui::SetCtrlVal(recordbatchpanelhandle, ring, code);
        UpdateRecordRings(recordbatchpanelhandle, ring, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    }
    // Calls the callback directly; it tells add, insert and replace apart by the control id.
    static void Click(int control) {
        AddReplaceRecord(recordbatchpanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    // A recording of thickness (3 steps) times temperature (2 steps) with the rows Voc, the total
    // bulk recombination current and the conduction band; the band is missing in step 3.
    void Fill() {
        BatchSetup b;
        b.nbp = 2;
        b.bp[0].numberofsteps = 3;
        b.bp[1].numberofsteps = 2;
        b.totalsteps = 6;
        Recorder r;
        r.rp[0] = RecorderParameter{0, 3, -1, -1, -1};
        r.rp[1] = RecorderParameter{5, 94, -1, -1, -1};
        r.rp[2] = RecorderParameter{1, 11, -1, -1, -1};
        r.rpteller = 3;
        // Sets up the storage for 3 x 2 = 6 steps, which must happen before the loop below writes
        // into steps.
        ASSERT_EQ(6, InitialiseRecordResults(b, r, &resultsofrecording));
        for (int s = 0; s < 6; ++s) {
            SimulationRecord& rec = AddRecord();
            rec.recording = 1;
            rec.batchstepnumber = s + 1;
            rec.numberofbatchparameters = 2;
            // The second parameter runs fastest. Step s = 3 gets the indexes 1 and 1, so thickness
            // 2.0 and temperature 350.
            rec.batchactualindex[0] = s / 2;
            rec.batchactualindex[1] = s % 2;
            rec.batchactualvalue[0] = 1.0 + s / 2;
            rec.batchactualvalue[1] = 300.0 + 50.0 * (s % 2);
            if (s == 0) resultsofrecording.firstrecord = &rec;
            RecordedStep& step = resultsofrecording.steps[static_cast<std::size_t>(s)];
            // Results are kept by slot, not by code: index 2 holds property 3 and index 4 of
            // general holds property 94.
            step.cellchar[2] = 0.5 + 0.01 * s;
            step.general[4] = 10.0 + s;
            step.mesh.N = 4;
            const double band[4] = {1.0, 1.1, 1.2, 1.3};
            for (int k = 0; k < 4; ++k) step.mesh.x_um[static_cast<std::size_t>(k)] = 0.5 * k;
            // Step s = 3, whose batch step number is 4, has a mesh of 4 points but no band data.
            // That gives the 4 missing values counted in PlotsOfARecordingWarnOncePerRedraw.
            if (s != 3) assignRecordData(4, band, 1.0, step.bandprofile[static_cast<std::size_t>(BandSlotOfCode(11))]);
        }
    }
    static std::vector<int> Plots() { return ui::GetGraphPlots(recresultpanelhandle, RECRESULTPANEL_GRAPH); }
    // The row is the position in the recorded list: 0 is Voc, 1 the recombination current and 2
    // the conduction band. Calling it again with the same row still redraws.
    static void SelectProperty(int row) {
        ui::SetCtrlIndex(recresultpanelhandle, RECRESULTPANEL_PROPERTIES, row);
        resultpropertyHasChanged(recresultpanelhandle, RECRESULTPANEL_PROPERTIES, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    }
};

TEST_F(RecorderPanels, ListMirrorsTheRecorderThroughEveryEdit) {
    ShowRecord(actiepanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    Choose(RECORDBATCHPANEL_TYPE, 0);  // cell characteristics, first the whole group
    Click(RECORDBATCHPANEL_ADD_AFTER);
    ASSERT_EQ(6, theRecorder.rpteller);
    EXPECT_EQ(RecorderTexts(), ListLabels());
    int selected = -1;
    ui::GetCtrlIndex(recordbatchpanelhandle, RECORDBATCHPANEL_LIST, selected);
    // After an added group the last of its six members is selected.
    EXPECT_EQ(5, selected);
    int property = -1;
    ui::GetCtrlVal(recordbatchpanelhandle, RECORDBATCHPANEL_PROPERTY, property);
    EXPECT_EQ(0, property) << "the property ring still shows the group";

    // Selects row 1, so that the insertion below has a known position.
    ui::SetCtrlIndex(recordbatchpanelhandle, RECORDBATCHPANEL_LIST, 1);
    Choose(RECORDBATCHPANEL_TYPE, 4);
    Choose(RECORDBATCHPANEL_PROPERTY, 81);
    ui::SetCtrlVal(recordbatchpanelhandle, RECORDBATCHPANEL_LAYER, REC_LAYER_AC_BOTH);
    Click(RECORDBATCHPANEL_INSERT_BEFORE);
    // Choosing both ac parts adds two rows, so 6 becomes 8. They take indexes 1 and 2, real part
    // first, ahead of the row that was selected.
    ASSERT_EQ(8, theRecorder.rpteller);
    EXPECT_EQ(81, theRecorder.rp[1].property);
    EXPECT_EQ(REC_LAYER_AC_REAL, theRecorder.rp[1].layer);
    EXPECT_EQ(REC_LAYER_AC_IMAGINARY, theRecorder.rp[2].layer);
    EXPECT_EQ(RecorderTexts(), ListLabels());

    RemoveRecord(recordbatchpanelhandle, RECORDBATCHPANEL_REMOVE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(7, theRecorder.rpteller);
    EXPECT_EQ(RecorderTexts(), ListLabels());
    RemoveRecord(recordbatchpanelhandle, RECORDBATCHPANEL_CLEAR_ALL, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(0, theRecorder.rpteller);
    EXPECT_TRUE(ListLabels().empty());
    // Removing from an empty list must do nothing, and in particular must not take the count below
    // 0.
    RemoveRecord(recordbatchpanelhandle, RECORDBATCHPANEL_REMOVE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(0, theRecorder.rpteller);
    EXPECT_EQ(0, Count("Too many"));
}

TEST_F(RecorderPanels, OneLimitMessagePerClick) {
    for (int k = 0; k < MAX_NUM_RECORDERPARAMETERS - 1; ++k)
        theRecorder.rp[static_cast<std::size_t>(k)] = RecorderParameter{5, 91, -1, -1, -1};
    theRecorder.rpteller = MAX_NUM_RECORDERPARAMETERS - 1;
    // The rows were written straight into the recorder, so the panel list has to be rebuilt before
    // a click can use its selection.
    RebuildRecordList();
    Choose(RECORDBATCHPANEL_TYPE, 5);
    Choose(RECORDBATCHPANEL_PROPERTY, 101);
    // One place is free and the group has eight members, so seven are left out. This must give one
    // message and not seven.
    Click(RECORDBATCHPANEL_ADD_AFTER);
    EXPECT_EQ(MAX_NUM_RECORDERPARAMETERS, theRecorder.rpteller);
    EXPECT_EQ(102, theRecorder.rp[MAX_NUM_RECORDERPARAMETERS - 1].property);
    ASSERT_EQ(1, Count("Too many recorder parameters defined"));
    EXPECT_NE(std::string::npos, ui::Headless()->transcript().back().find("limited to 150."));
    EXPECT_NE(std::string::npos, ui::Headless()->transcript().back().find("7 of the 8 members"));

    Choose(RECORDBATCHPANEL_PROPERTY, 91);
    // The list is full now, so each of the two clicks adds one message: 1 + 2 = 3.
    for (int control : {RECORDBATCHPANEL_ADD_AFTER, RECORDBATCHPANEL_INSERT_BEFORE}) Click(control);
    EXPECT_EQ(3, Count("Too many recorder parameters defined"));
    EXPECT_EQ(MAX_NUM_RECORDERPARAMETERS, theRecorder.rpteller);
    // A replace needs no extra row, so it works on a full list and the message count stays at 3.
    Click(RECORDBATCHPANEL_REPLACE);
    EXPECT_EQ(3, Count("Too many recorder parameters defined"));
    EXPECT_EQ(RecorderTexts(), ListLabels());
}

TEST_F(RecorderPanels, ReturnRefusesTerminalCurrentWithCellCharacteristics) {
    theRecorder.rp[0] = RecorderParameter{5, 90, -1, -1, -1};
    theRecorder.rp[1] = RecorderParameter{0, 1, -1, -1, -1};
    theRecorder.rpteller = 2;
    RebuildRecordList();
    ui::DisplayPanel(recordbatchpanelhandle);
    // Refused because both types are in the list; the message must appear once.
    ReturnFromRecordPanel(recordbatchpanelhandle, RECORDBATCHPANEL_RETURN, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(1, Count("Incompatibal list"));
    ui::SetCtrlIndex(recordbatchpanelhandle, RECORDBATCHPANEL_LIST, 0);
    RemoveRecord(recordbatchpanelhandle, RECORDBATCHPANEL_REMOVE, ui::EVENT_COMMIT, nullptr, 0, 0);
    // With the terminal current removed, the return succeeds without a second message, and the
    // type flags then match the one remaining row.
    ReturnFromRecordPanel(recordbatchpanelhandle, RECORDBATCHPANEL_RETURN, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(1, Count("Incompatibal list"));
    EXPECT_EQ(1, theRecorder.typeflag[0]);
    EXPECT_EQ(0, theRecorder.typeflag[5]);
}

TEST_F(RecorderPanels, PlotsOfARecordingWarnOncePerRedraw) {
    ASSERT_NO_FATAL_FAILURE(Fill());
    ASSERT_EQ(0, PrepareRecresultpanel());
    EXPECT_EQ(2u, Plots().size()) << "Voc over the thickness: one curve per temperature";
    ui::SetCtrlIndex(recresultpanelhandle, RECRESULTPANEL_ABSCISSA, 1);
    resultpropertyHasChanged(recresultpanelhandle, RECRESULTPANEL_ABSCISSA, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_EQ(3u, Plots().size()) << "over the temperature: one curve per thickness";
    // Each curve over the temperature has one point per temperature step, so 2.
    EXPECT_EQ(2, resultsofrecording.firstrecord->recordpoints);

    SelectProperty(2);
    // A band is plotted over position, so each of the six steps has its own curve, including the
    // one without data.
    ASSERT_EQ(6u, Plots().size());
    EXPECT_EQ(1, Count("Unassigned data"));
    int nan = 0;
    for (int plot : Plots())
        for (double y : ui::GetPlotInfo(recresultpanelhandle, RECRESULTPANEL_GRAPH, plot)->y)
            nan += std::isnan(y) ? 1 : 0;
    // The missing step is drawn as NaN at each of its 4 mesh points, so four gaps come with one
    // warning.
    EXPECT_EQ(4, nan);
    SelectProperty(2);
    // The warning is limited per redraw, not per recording, so selecting the property again gives
    // a second one.
    EXPECT_EQ(2, Count("Unassigned data"));
    for (int type = 0; type < NUMBER_OF_RECORD_TYPES; ++type) {
        int on = -1;
        ui::GetCtrlVal(recresultpanelhandle, RECRESULTPANEL_TYPE_SWITCH[type], on);
        // The type switches start on for the types that were recorded, here 0, 1 and 5, and off
        // for the others.
        EXPECT_EQ(type == 0 || type == 1 || type == 5 ? 1 : 0, on) << type;
    }
}

TEST_F(RecorderPanels, AClearedRecordingIsNotRead) {
    ASSERT_NO_FATAL_FAILURE(Fill());
    // Recorded data existed a moment ago, so leftovers of it would show up as plots. The panel
    // must give its message once instead.
    ForgetRecording(&resultsofrecording);
    show_recresult_panel(actiepanelhandle, 53, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(1, Count(std::string(NO_RECORDING_TITLE) + ": " + NO_RECORDING_TEXT));
    EXPECT_TRUE(Plots().empty());
}

TEST_F(RecorderPanels, SaveButtonWritesTheTickedTypes) {
    ASSERT_NO_FATAL_FAILURE(Fill());
    ASSERT_EQ(0, PrepareRecresultpanel());
    // Type 1 was recorded and starts ticked, so only types 0 and 5 remain to be written.
    ui::SetCtrlVal(recresultpanelhandle, RECRESULTPANEL_TYPE_SWITCH[1], 0);  // energy bands off
    const std::string iv = (dir_ / "rec.iv").string();
    const std::string gnr = (dir_ / "rec.gnr").string();
    // The answers to the file dialogs are queued in the order in which the types are saved: type 0
    // first, then type 5.
    ui::Headless()->pushFile(ui::FILE_NEW, iv);
    ui::Headless()->pushFile(ui::FILE_NEW, gnr);
    ASSERT_EQ(0, ui::DispatchControlEvent(recresultpanelhandle, RECRESULTPANEL_SAVE, ui::EVENT_COMMIT));
    // Both queued names were used, so a file was asked for twice.
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    // The expected bytes come from calling the writer directly for the same recording and type, so
    // this test checks what the button passes on and not the file format.
    const std::string expectedIV =
        Written([](int mode, int h) { return record_naar_file(mode, h, 0, &resultsofrecording); });
    const std::string expectedGnr =
        Written([](int mode, int h) { return record_naar_file(mode, h, 5, &resultsofrecording); });
    // Makes sure that the expected text really holds the recorded quantity, since two files
    // without it could also be equal.
    EXPECT_NE(std::string::npos, expectedGnr.find("Jrec [total bulk]"));
    EXPECT_EQ(expectedIV, Read(iv));
    EXPECT_EQ(expectedGnr, Read(gnr));
}

}  // namespace
