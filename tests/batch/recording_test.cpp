// The recording store and the recording files: what a step stores from its simulation record,
// steps without a record or without a cell characteristic, the one accessor, the texts of
// recorder rows, and the tables of one-value and profile record types.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "batch/recorder_codes.h"
#include "batch/recording_files.h"
#include "batch/recording_store.h"
#include "model/cell.h"
#include "model/recorder.h"
#include "tests/results/writer_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"

namespace {

// A field left at -1 is one that the row does not use.
RecorderParameter Row(int type, int property, int layer = -1, int defect = -1, int level = -1) {
    return RecorderParameter{type, property, layer, defect, level};
}

// The rows are filled from index 0 and rpteller ends as their number. The flag of each row's type
// is set along with it, so each type must be a valid index of typeflag.
Recorder RecorderOf(std::initializer_list<RecorderParameter> rows) {
    Recorder r;
    for (const RecorderParameter& p : rows) {
        r.rp[static_cast<std::size_t>(r.rpteller++)] = p;
        r.typeflag[static_cast<std::size_t>(p.type)] = 1;
    }
    return r;
}

// This mirrors one number field of the tables: 300 becomes two spaces and 3.00000000e+02, 16
// characters in all.
std::string Cell(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%16.8e", v);
    return b;
}

// Axis texts fill a column of 29 characters. A longer text would be cut, since resize works both
// ways.
std::string Pad29(std::string s) {
    s.resize(29, ' ');
    return s;
}

// The tests follow the path of a batch: InitialiseRecordResults sets up the steps, StepRecord
// makes what a calculation would leave, Store copies it into the step, and File writes the tables
// of one record type. The recording and theBatch are globals, so the recording is cleared on both
// sides of each test.
class Recording : public writertest::WriterTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(writertest::WriterTest::SetUp());
        ForgetRecording(&resultsofrecording);
    }
    void TearDown() override {
        ForgetRecording(&resultsofrecording);
        // Assigning a default-built recording also resets the members that ForgetRecording might
        // leave alone.
        resultsofrecording = RecordingResults{};
        writertest::WriterTest::TearDown();
    }
    // A batch of `steps` steps over two rows: a range of temperatures and an unsaved value list.
    static BatchSetup Batch(int steps) {
        BatchSetup b;
        b.nbp = 2;
        // The number of steps is given directly and not worked out from the two parameters, whose
        // own step counts are not set here.
        b.totalsteps = steps;
        b.bp[0].startvalue = 300.0;
        b.bp[0].stopvalue = 350.0;
        b.bp[1].fromlist = 1;
        b.bp[1].listsaved = 0;
        return b;
    }
    // The record that step `s` (from 1) of a recording batch makes.
    SimulationRecord& StepRecord(int s) {
        SimulationRecord& r = AddRecord();
        r.recording = 1;
        r.batchstepnumber = s;
        r.numberofbatchparameters = 2;
        // The part up to the colon turns up as the parameter's name in the batch overview, so the
        // colon is needed in both strings.
        r.batchparameterstrings[0] = "T: " + std::to_string(300 + 25 * (s - 1));
        r.batchparameterstrings[1] = "V: 0.1";
        // Step 1 has 300 and step 3 has 350, which fits the range given in Batch. The second value
        // is a product, so expected texts must use 0.1 * 3 to get the same double.
        r.batchactualvalue[0] = 300.0 + 25.0 * (s - 1);
        r.batchactualvalue[1] = 0.1 * s;
        return r;
    }
    static int Store(int step) {
        // The step number has to be in theBatch before the call. The result is 1 if all requested
        // rows were stored and -1 if some were not.
        theBatch.stepnumber = step;
        return saveCalculationRecord(&resultsofrecording, &theBatch);
    }
    std::string File(int type) {
        return Written([type](int mode, int h) { return record_naar_file(mode, h, type, &resultsofrecording); });
    }
    // The part of a recording file from the recorder overview on.
    static std::string Tail(const std::string& text) {
        const std::size_t at = text.find("*** Overview of recorder settings ***");
        EXPECT_NE(std::string::npos, at);
        // The text before the overview is not compared; it only has to end with an empty line.
        EXPECT_EQ("\n\n", text.substr(at - 2, 2));
        return at == std::string::npos ? std::string() : text.substr(at);
    }
};

TEST_F(Recording, TwoRecordingsInARowReleaseEverySlotOfTheFirst) {
    ASSERT_EQ(2, InitialiseRecordResults(Batch(2), RecorderOf({Row(1, 11)}), &resultsofrecording));
    const double values[3] = {1, 2, 3};
    for (RecordedStep& step : resultsofrecording.steps) {
        EXPECT_EQ(3, assignRecordData(3, values, 1.0, step.bandprofile[1]));
        EXPECT_EQ(3, assignRecordData(3, values, 1.0, step.levelrate[7][6][6][3]));
        step.cellchar[0] = 5.0;
    }
    resultsofrecording.firstrecord = &StepRecord(1);
    // The second recording starts without ForgetRecording in between, so InitialiseRecordResults
    // must itself release the slots of the first and drop its pointer to the first record.
    ASSERT_EQ(3, InitialiseRecordResults(Batch(3), RecorderOf({Row(0, 1)}), &resultsofrecording));
    EXPECT_EQ(nullptr, resultsofrecording.firstrecord);
    for (const RecordedStep& step : resultsofrecording.steps) {
        EXPECT_EQ(0, step.bandprofile[1].assigned);
        EXPECT_TRUE(step.bandprofile[1].values.empty());
        EXPECT_EQ(0, step.levelrate[7][6][6][3].assigned);
        // NaN, not 0, marks a value that was not recorded, so that a true 0 can be told from it.
        EXPECT_TRUE(std::isnan(step.cellchar[0]));
    }
    RecordedStep& step = resultsofrecording.steps[0];
    assignRecordData(3, values, 1.0, step.bandprofile[2]);
    // The same release also has to work on one step alone.
    resetRecordList(step);
    EXPECT_EQ(0, step.bandprofile[2].assigned);
    EXPECT_EQ(0, step.bandprofile[2].count);
}

TEST_F(Recording, RecombinationRateSlotIsSharedAndFilledOnce) {
    RecordedStep step;
    const double first[2] = {1.0, 2.0};
    const double second[2] = {7.0, 8.0};
    // The third argument is a factor applied while storing: 2.0 becomes 20.0.
    ASSERT_EQ(2, assignRecordData(2, first, 10.0, step.bandprofile[static_cast<std::size_t>(BandSlotOfCode(24))]));
    // Code 69 of type 2 leads to the same slot as code 24 of type 1. The slot is filled already,
    // so the call returns -1 and the first values stay, as the 20.0 below shows.
    EXPECT_EQ(-1, assignRecordData(2, second, 1.0, step.bandprofile[static_cast<std::size_t>(BandSlotOfCode(69))]));
    RecordView eb, gen;
    // A profile row has no single number to return. The result is -1.0 even when there are data,
    // and the view has to be looked at instead.
    EXPECT_EQ(-1.0, getRecordData(Row(1, 24), step, &eb));
    EXPECT_EQ(-1.0, getRecordData(Row(2, 69), step, &gen));
    ASSERT_EQ(1, gen.assigned);
    EXPECT_EQ(eb.data, gen.data);  // a view into the step, not a copy
    EXPECT_EQ(20.0, gen.data[1]);
    RecordView lr, lr26;
    getRecordData(Row(1, 27), step, &lr);
    getRecordData(Row(1, 26), step, &lr26);
    EXPECT_EQ(lr.data, lr26.data);
}

TEST_F(Recording, AccessorClearsTheSlotOfRowsWithoutOne) {
    RecordedStep step;
    const double v[1] = {1.0};
    // The slots are filled first so that a row wrongly led to one of them would come back as
    // assigned.
    for (auto& s : step.activationenergy[0][0]) assignRecordData(1, v, 1.0, s);
    assignRecordData(1, v, 1.0, step.defectdensity[6][6]);
    assignRecordData(1, v, 1.0, step.metadensityall[1]);
    struct Case {
        const char* name;
        RecorderParameter row;
        int assigned;
    };
    // In the second row, layer 24 stands for all layers and defect 101 for the second metastable
    // one, so it finds metadensityall[1]. Activation energies exist here for metastable defects
    // only: defect 100 is found and defect 5 is not, though both rows name layer 0.
    const Case cases[] = {
        {"LastDefectOfLastLayer", Row(7, 145, 6, 6), 1},
        {"AllLayersMetastable2", Row(7, 145, 24, 101), 1},
        {"ActivationOfDefect5", Row(7, 150, 0, 5, 20), 0},
        {"ActivationOfMetastable1", Row(7, 150, 0, 100, 20), 1},
        {"Layer9", Row(3, 50, 9, 0, 0), 0},
        {"LevelMinus1", Row(2, 61, 0, 0, -1), 0},
        {"Property999", Row(1, 999), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view goes in looking filled, so a 0 afterwards proves that the accessor cleared it
        // and did not just leave it alone.
        RecordView view{v, 1, 1};
        EXPECT_EQ(-1.0, getRecordData(c.row, step, &view));
        EXPECT_EQ(c.assigned, view.assigned);
        if (c.assigned == 0) {
            EXPECT_EQ(nullptr, view.data);
        }
    }
    step.ifvalue[3][5] = 0.25;
    step.ifoccupation[1][2][2] = 0.75;
    step.general[1] = 12.0;
    // Scalar rows return their value directly and need no view, so a null pointer is accepted.
    EXPECT_EQ(0.25, getRecordData(Row(6, 113, 5), step, nullptr));
    EXPECT_EQ(0.75, getRecordData(Row(6, 121, 2, 2), step, nullptr));
    // The row has type 0, but property 91 alone leads to general[1].
    EXPECT_EQ(12.0, getRecordData(Row(0, 91), step, nullptr));  // a scalar is chosen by its property
    // Interface 6 and property 101 have no place in the store. For such scalar rows the result is
    // -2.0, which differs from the -1.0 of a profile row.
    EXPECT_EQ(-2.0, getRecordData(Row(6, 113, 6), step, nullptr));
    EXPECT_EQ(-2.0, getRecordData(Row(5, 101), step, nullptr));
}

TEST_F(Recording, GeneralPropertiesOfASinglePointCurve) {
    // The codes jump from 100 to 102, as 101 is not a stored property.
    const std::vector<int> codes{90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 102};
    Recorder rec;
    for (int p : codes) rec.rp[static_cast<std::size_t>(rec.rpteller++)] = Row(5, p);
    InitialiseRecordResults(Batch(1), rec, &resultsofrecording);
    SimulationRecord& r = StepRecord(1);
    // One point is done, so each list below needs just one entry.
    r.requests[REQUEST_IV].ndone = 1;
    r.ivcurrent = {-5.0};
    r.ivbulk = {160.2};  // A/m2
    r.recSRH = {100.0};
    r.recRadiative = {20.0};
    r.recAuger = {4.0};
    r.ivifr = {10.0};
    r.ivleftcontact = {0.5};
    r.ivrightcontact = {0.25};
    r.cfcap = {12.0};
    r.cfcon = {2e-3};  // S/cm2
    r.cf_as = {1e5};   // Hz
    ASSERT_EQ(1, Store(1));
    const RecordedStep& s = resultsofrecording.steps[0];
    auto value = [&](int p) { return getRecordData(Row(5, p), s, nullptr); };
    EXPECT_EQ(-5.0, value(90));
    EXPECT_EQ(12.0, value(91));
    EXPECT_EQ(2e-3, value(92));
    // The conductance of 2e-3 S/cm2 at 1e5 Hz is divided by 2 pi f, about 6.283e5, which gives
    // 3.183e-09.
    EXPECT_NEAR(3.183099e-09, value(93), 1e-6 * 3.183099e-09);  // G / (2 pi f)
    EXPECT_NEAR(16.02, value(94), 1e-12 * 16.02);               // 160.2 A/m2 in mA/cm2
    // The bulk parts and the interface term come in A/m2 and are stored in mA/cm2, a factor of
    // 0.1: SRH 100 becomes 10, radiative 20 becomes 2, Auger 4 becomes 0.4 and interface 10
    // becomes 1.
    EXPECT_NEAR(10.0, value(95), 1e-12);
    EXPECT_NEAR(2.0, value(96), 1e-12);
    EXPECT_NEAR(0.4, value(97), 1e-12);
    EXPECT_NEAR(1.0, value(98), 1e-12);
    // The contact terms are stored as they come, without the factor of 0.1.
    EXPECT_EQ(0.5, value(99));
    EXPECT_EQ(0.25, value(100));
    // The total adds bulk, interface and both contacts, here 17.77. The SRH, radiative and Auger
    // parts are not added again on top of the bulk.
    EXPECT_NEAR(16.02 + 1.0 + 0.5 + 0.25, value(102), 1e-12);
    // Storing the first step also links its record to the recording.
    EXPECT_EQ(&r, resultsofrecording.firstrecord);
}

TEST_F(Recording, AStepWithoutVocStoresItsOtherRows) {
    InitialiseRecordResults(Batch(1), RecorderOf({Row(0, 3), Row(0, 2), Row(5, 94)}), &resultsofrecording);
    SimulationRecord& r = StepRecord(1);
    r.ivparameters.Jsc = 20.0;
    r.ivparameters.Jscvalid = 1;
    r.ivparameters.Voc = 0.0;
    // The flag decides, not the number: Voc is 0.0 here but not valid, so NaN must be stored.
    r.ivparameters.Vocvalid = 0;
    r.requests[REQUEST_IV].ndone = 2;
    // Of the two points done, the last one counts: 160.2 A/m2 gives the 16.02 below, not the 0.0
    // of the first point.
    r.ivbulk = {0.0, 160.2};
    // The result reports that one row failed, yet the rows after it must still be stored.
    EXPECT_EQ(-1, Store(1));
    const RecordedStep& s = resultsofrecording.steps[0];
    EXPECT_TRUE(std::isnan(s.cellchar[2]));
    EXPECT_EQ(20.0, s.cellchar[1]);
    EXPECT_NEAR(16.02, s.general[4], 1e-12);
    const std::string text = Tail(File(0));
    // The columns follow the order of the recorder rows, so the NaN of Voc stands before Jsc.
    EXPECT_NE(std::string::npos, text.find("\t             nan\t  2.00000000e+01\n"));
    EXPECT_NE(std::string::npos,
              text.find("\n\nWarning: not all the requested data could be recorded, and have been put to NaN\n"));
}

TEST_F(Recording, GeneralFileLayoutWithAFailedStep) {
    // The third row is a profile of type 1. It must not show up in the file of type 5 that is
    // compared below.
    InitialiseRecordResults(Batch(3), RecorderOf({Row(5, 91), Row(5, 94), Row(1, 11)}), &resultsofrecording);
    for (int s = 1; s <= 3; ++s) {
        if (s == 2) {
            // The calculation of step 2 failed before it made a record: the newest is step 1's.
            EXPECT_EQ(-1, Store(2));
            continue;
        }
        SimulationRecord& r = StepRecord(s);
        r.requests[REQUEST_IV].ndone = 1;
        r.ivbulk = {100.0 * s};
        r.cfcap = {10.0 * s};
        EXPECT_EQ(1, Store(s));
    }
    // Step 2 is NaN in its parameter columns too, because those values come from the record it
    // does not have. In step 3 a bulk value of 300 A/m2 becomes 30 mA/cm2. The warning stands
    // once, below the table.
    const std::string expected =
        "*** Overview of recorder settings ***\n"
        "\n"
        "General properties: C [total]\n"
        "General properties: Jrec [total bulk]\n"
        "\n"
        "\n"
        "*** Overview of batch settings ***\n"
        "\n"
        "batch parameter 1:\tT:\tfrom\t 3.000e+02\tto\t 3.500e+02\tLinear\n"
        "bp 2:\tV:\ttaken from an unsaved list\n"
        "\n"
        "\n"
        "*** The recorded data ***\n"
        "\n"
        "i\tbp 1\tbp 2\tC [total] (nF/cm2)           \tJrec [total bulk] (mA/cm2)   \n"
        "1\t" +
        Cell(300) + "\t" + Cell(0.1) + "\t" + Cell(10) + "\t" + Cell(10) +
        "\n"
        "2\t" +
        Cell(NAN) + "\t" + Cell(NAN) + "\t" + Cell(NAN) + "\t" + Cell(NAN) +
        "\n"
        "3\t" +
        Cell(350) + "\t" + Cell(0.1 * 3) + "\t" + Cell(30) + "\t" + Cell(30) +
        "\n"
        "\n"
        "Warning: not all the requested data could be recorded, and have been put to NaN\n";
    EXPECT_EQ(expected, Tail(File(5)));
    // The expected text is built with Cell itself, and C libraries may print NaN in other ways, so
    // its form is checked once against plain text.
    EXPECT_EQ("             nan", Cell(NAN));
}

TEST_F(Recording, ProfileFileOfADefinitionFileBatch) {
    BatchSetup b = Batch(2);
    // The definition files take the place of parameter 1 in the file, so the one real parameter,
    // temperature, is printed as parameter 2.
    b.nbp = 1;
    // The second row is never given any data, so its table must come out as NaN.
    Recorder rec = RecorderOf({Row(1, 11), Row(1, 24)});
    InitialiseRecordResults(b, rec, &resultsofrecording);
    // The two meshes differ in size to show how the shorter column is filled up.
    const int sizes[2] = {80, 100};
    for (int s = 1; s <= 2; ++s) {
        SimulationRecord& r = StepRecord(s);
        r.deffilebatch = 1;
        r.deffilename = s == 1 ? "a.def" : "b.def";
        ASSERT_EQ(1, Store(s));
        RecordedStep& step = resultsofrecording.steps[static_cast<std::size_t>(s - 1)];
        step.mesh.N = sizes[s - 1];
        std::vector<double> cb(static_cast<std::size_t>(sizes[s - 1]));
        for (int i = 0; i < sizes[s - 1]; ++i) {
            // Table rows count from 1, so row 80 holds node 79 with x = 0.79.
            step.mesh.x_um[static_cast<std::size_t>(i)] = 0.01 * i;
            cb[static_cast<std::size_t>(i)] = 1.0 + i;
        }
        assignRecordData(sizes[s - 1], cb.data(), 1.0, step.bandprofile[static_cast<std::size_t>(BandSlotOfCode(11))]);
    }
    const std::string text = Tail(File(1));
    EXPECT_NE(std::string::npos, text.find("\nbatch parameter 1:\tDefinition files varied\n"));
    EXPECT_NE(std::string::npos, text.find("\nbatch parameter 2:\tT:\tfrom\t 3.000e+02\tto\t 3.500e+02\tLinear\n"));
    const std::string block = "bp 1:\ta.def\tb.def\nbp 2:\t 3.000e+02\t 3.250e+02\n";
    // The parameter block stands before the mesh table and before each of the two profile tables.
    std::size_t blocks = 0;
    // The search goes on one character further each time, so every copy of the block is counted.
    for (std::size_t at = text.find(block); at != std::string::npos; at = text.find(block, at + 1)) ++blocks;
    EXPECT_EQ(3u, blocks);
    const std::size_t mesh = text.find("* The mesh: x(um) *\n\n" + block);
    ASSERT_NE(std::string::npos, mesh);
    EXPECT_NE(std::string::npos, text.find("\n80\t" + Cell(0.79) + "\t" + Cell(0.79) + "\n", mesh));
    // Step 1 has no node 81, so its column shows 0.0 while step 2 goes on with 0.80.
    EXPECT_NE(std::string::npos, text.find("\n81\t" + Cell(0.0) + "\t" + Cell(0.80) + "\n", mesh));
    const std::size_t last = text.find("\n100\t" + Cell(0.0) + "\t" + Cell(0.99) + "\n\n\n\n", mesh);
    EXPECT_NE(std::string::npos, last);
    // The search runs from the mesh table to the end of the text, so none of the tables may go
    // beyond the 100 nodes of the larger mesh.
    EXPECT_EQ(std::string::npos, text.find("\n101\t", mesh));
    const std::size_t cb = text.find("* Parameter 1:\t" + Pad29("CB (eV)") + " *\n* EB: CB *\n\n" + block);
    ASSERT_NE(std::string::npos, cb);
    EXPECT_NE(std::string::npos, text.find("\n1\t" + Cell(1.0) + "\t" + Cell(1.0) + "\n", cb));
    const std::size_t rate =
        text.find("* Parameter 2:\t" + Pad29("recombination (#/cm3.s)") + " *\n* EB: recombination *\n");
    ASSERT_NE(std::string::npos, rate);
    // In a table without data both columns are NaN from the first row on.
    EXPECT_NE(std::string::npos, text.find("\n1\t" + Cell(NAN) + "\t" + Cell(NAN) + "\n", rate));
    const std::string warning = "Warning: not all the requested data could be recorded, and have been put to NaN";
    // The first and last find must be the same place behind the last table's heading, so the
    // warning stands there only once. If the first one came earlier, the expected value would be
    // npos and the check would fail.
    EXPECT_EQ(rate < text.find(warning) ? text.find(warning) : std::string::npos, text.rfind(warning));
    // The line above also holds when there is no warning at all; this one rules that out.
    EXPECT_NE(std::string::npos, text.find(warning, rate));
}

TEST_F(Recording, NoRecordingIsReportedAndNothingWritten) {
    int result = 0;
    const std::string text =
        Written([](int mode, int h) { return record_naar_file(mode, h, 5, &resultsofrecording); }, &result);
    // SetUp cleared the recording, so the writer has nothing to work on: it must return -1, write
    // no text and show one message.
    EXPECT_EQ(-1, result);
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(1u, Popups().size());
    EXPECT_NE(std::string::npos, Popups()[0].find("No recording made yet: nothing to save or show"));
}

TEST_F(Recording, RowTexts) {
    // Layer 0 is named, so its row shows the name; a row for layer 5, beyond the 3 layers, falls
    // back on the number 6.
    zonnecel.numberoflayers = 3;
    zonnecel.layer[0].name = "window";
    struct Case {
        RecorderParameter row;
        const char* text;
        const char* axis;
    };
    // Codes count from 0 and texts from 1: defect 2 is shown as defect 3, while 101 is Metastable
    // 2 and layer 24 is all layers. Axis texts are padded to 29 characters, and for an activation
    // energy they differ by transition: TR adds the reference to VB and EC does not. A null axis
    // means it is not checked.
    const Case cases[] = {
        {Row(0, 1), "Cell characteristics: eta", "eta (%)                      "},
        {Row(1, 11), "EB: CB", "CB (eV)                      "},
        {Row(4, 80, 21), "AC: jn - re", nullptr},
        {Row(5, 91), "General properties: C [total]", nullptr},
        {Row(6, 120, 0, 1), "Interface: f_t_IF(electrons) - interface 1 - defect 2", nullptr},
        {Row(7, 145, 24, 2), "Cell definition: Nt - all layers - defect 3", nullptr},
        {Row(7, 150, 24, 101, 20), "Cell definition: Eact - all layers - Metastable 2 - TR",
         "Eact eV [above VB]           "},
        {Row(7, 150, 24, 101, 21), "Cell definition: Eact - all layers - Metastable 2 - EC",
         "Eact eV                      "},
        {Row(3, 50, 5, 0, 1), "Occupation: f_t(electrons) - layer 6 - defect 1 - level 2", nullptr},
        {Row(3, 51, 0, 0, 0), "Occupation: f_t(holes) - window - defect 1 - level 1", nullptr},
        {Row(1, 28), "EB: cum. rec R to L", "cum. rec R to L (mA/cm\xB2)     "},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.rp[0] = c.row;
        std::string axis;
        SCOPED_TRACE(c.text);
        // The text goes into the recorder itself; the axis text is made only if a string is passed
        // for it.
        ASSERT_EQ(1, MakeRecordText(r, 0, c.axis != nullptr ? &axis : nullptr));
        EXPECT_EQ(c.text, r.text);
        if (c.axis != nullptr) {
            EXPECT_EQ(c.axis, axis);
        }
    }
    // These rows have no text of their own. The call must return -1 and leave the old text in
    // place, which the word put in beforehand shows.
    for (const RecorderParameter& group : {Row(1, 29), Row(0, 0), Row(4, 80, 23), Row(8, 1)}) {
        Recorder r;
        r.text = "before";
        r.rp[0] = group;
        EXPECT_EQ(-1, MakeRecordText(r, 0, nullptr));
        EXPECT_EQ("before", r.text);
    }
}

}  // namespace
