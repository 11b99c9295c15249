// The common header of the result files, with the batch information block and the file dates.
#include <string>

#include "model/ids_aspanel.h"
#include "results/batch_info.h"
#include "results/header_panel.h"
#include "tests/results/writer_fixture.h"
#include "ui/format.h"

namespace {

using writertest::WriterTest;

// The tests fill a record, or the working point itself, and look for pieces of the header text.
// Searching for pieces lets a test fix the lines it is about without repeating the whole header;
// the line ends inside a piece also fix which lines are neighbours.
class Header : public WriterTest {
protected:
    // The header of `r` as written into a file.
    std::string Of(const SimulationRecord* r, int type, short batchInfo = 1, short useWorkpoint = 0) {
        // The header writer returns nothing that is used here, so the callback reports 0 itself.
        // With useWorkpoint 0 the data come from the record `r`; with 1 they come from the
        // program's working point and `r` may be null.
        return Written([&](int, int h) {
            WriteOutputHeader(h, r, type, batchInfo, useWorkpoint);
            return 0;
        });
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(Header, IlluminatedBySpectrumFile) {
    SimulationRecord& r = AddRecord();
    WorkPoint& p = r.workpoint;
    p.dark = 0;
    p.generationspecified = 0;
    p.spectrumfromfile = 1;
    p.illuminatedfrom = 1;
    // This file is never created, so its date and time are printed as unknown.
    p.spectrumfile = (dir_ / "missing.spe").string();
    // The transmission is 10^-ND, here 10^-0.5 = 0.31623.
    p.ND = 0.5;
    // Powers are stored in W/m2 and printed in mW/cm2, a factor of 10 lower: 1000.37 becomes
    // 100.0370.
    p.P_spectrum = 1000.37;
    p.P_aftercutoff = 1000.37;
    // Printed as stored and not worked out from ND: 1000.37 * 10^-0.5 would give 31.6345 instead
    // of the expected 31.6340.
    p.P_incident = 316.34;
    p.spectrumcutoff = 0;
    const std::string text = Of(&r, HEADER_IV);
    EXPECT_TRUE(Has(text,
                    "\nCalculation under illumination\n"
                    "Optical generation from internal VELDO calculation\n"
                    "Illumination from the right\n"
                    "Illumination spectrum read from file\n"
                    "spectrum file :\t\n" +
                        p.spectrumfile +
                        "  last saved: \tunknown at unknown\n"
                        "Neutral density filter: ND\t  0.5000\n"
                        "Transmission of ND filter:\t  3.1623e-01\n"
                        "Power from spectrum:\t  100.0370\tmW/cm2\n"
                        "Incident power on solar cell structure\t   31.6340\tmW/cm2\n\n"))
        << text;
    // Without a cut-off neither the wavelength limits nor the power after the cut-off may appear.
    EXPECT_FALSE(Has(text, "cut-off"));

    // `p` refers to the record itself, so the next header shows these changes.
    p.spectrumcutoff = 1;
    p.shortlambda = 400.0;
    p.longlambda = 1100.0;
    p.P_aftercutoff = 800.0;
    const std::string cut = Of(&r, HEADER_IV);
    EXPECT_TRUE(Has(cut,
                    "\nSpectrum cut-off applied\t\n"
                    "short wavelength cut-off\t  400.00\tnm\n"
                    "long  wavelength cut-off\t 1100.00\tnm\n"
                    "Neutral density filter: ND\t  0.5000\n"));
    // The power after the cut-off gets its own line between the other two, 800 W/m2 being printed
    // as 80.0000 mW/cm2.
    EXPECT_TRUE(Has(cut,
                    "\nPower from spectrum:\t  100.0370\tmW/cm2\n"
                    "Power after cut-off filters\t   80.0000\tmW/cm2\n"
                    "Incident power on solar cell structure\t"));
}

TEST_F(Header, SpectrumFileDateWhenReadable) {
    SimulationRecord& r = AddRecord();
    r.workpoint.dark = 0;
    r.workpoint.spectrumfile = (dir_ / "sun.spe").string();
    // The temporary stream closes at the end of the statement, so the file has its final time
    // before that time is read.
    std::ofstream(r.workpoint.spectrumfile) << "300 1\n";
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    // The file carries the time of the test run, so the expected stamp is read from the file and
    // not written as a constant.
    ASSERT_EQ(0, ui::GetFileDate(r.workpoint.spectrumfile, month, day, year));
    ASSERT_EQ(0, ui::GetFileTime(r.workpoint.spectrumfile, hours, minutes, seconds));
    // Minutes and seconds are padded to two digits, while day, month and hours are not.
    const std::string stamp = ui::Format("%i-%i-%i at %i:%i[w2p0]:%i[w2p0]", day, month, year, hours, minutes, seconds);
    EXPECT_TRUE(Has(Of(&r, HEADER_IV), "\n" + r.workpoint.spectrumfile + "  last saved: \t" + stamp + "\n"));
}

TEST_F(Header, SpectrumModelAndLeftIllumination) {
    SimulationRecord& r = AddRecord();
    WorkPoint& p = r.workpoint;
    p.dark = 0;
    p.illuminatedfrom = 0;
    p.spectrumfromfile = 0;
    p.spectrummodel.modelname = "black body";
    // Two parameters are filled in; the header numbers them from 1 although they are stored from
    // 0. ND is left alone, so the expected lines show 0 and a transmission of 10^0 = 1.
    p.spectrummodel.nparameters = 2;
    p.spectrummodel.parametername[0] = "T, K";
    p.spectrummodel.values[0] = 5800.0;
    p.spectrummodel.parametername[1] = "P, W/m2";
    p.spectrummodel.values[1] = 1000.0;
    EXPECT_TRUE(Has(Of(&r, HEADER_QE),
                    "Illumination from the left\n"
                    "Illumination spectrum calculated from model:\n"
                    "spectrum model:\tblack body\n"
                    "parameter 1:\tT, K\t  5.80000000e+03\n"
                    "parameter 2:\tP, W/m2\t  1.00000000e+03\n"
                    "Neutral density filter: ND\t  0.0000\n"
                    "Transmission of ND filter:\t  1.0000e+00\n"));
}

TEST_F(Header, GenerationFromModelWithAttenuation) {
    SimulationRecord& r = AddRecord();
    WorkPoint& p = r.workpoint;
    p.dark = 0;
    // With the generation given directly, the lines on the spectrum and the neutral density filter
    // make way for those on G(x) and the attenuation.
    p.generationspecified = 1;
    p.generationfromfile = 0;
    p.generationmodel.modelname = "exponential G(x)";
    p.generationmodel.nparameters = 1;
    p.generationmodel.parametername[0] = "G0";
    p.generationmodel.values[0] = 1e28;
    // A percentage, applied to the ideal current: 32.04 * 50 / 100 = 16.02 mA/cm2.
    p.attenuation = 50.0;
    p.idealcurrent = 32.04;
    EXPECT_TRUE(Has(Of(&r, HEADER_IV),
                    "\nCalculation under illumination\n"
                    "Optical generation data G(x) calculated from model:\n"
                    "G(x) model:\texponential G(x)\n"
                    "parameter 1:\tG0\t  1.00000000e+28\n"
                    "Transmission of attenuation filter:\t  5.0000e+01\t%\n"
                    "Ideal light current from optical generation\t   32.0400\tmA/cm2\n"
                    "Ideal light current after attenuation\t   16.0200\tmA/cm2\n\n"
                    "Working point conditions\n"));
}

TEST_F(Header, GenerationFromFile) {
    SimulationRecord& r = AddRecord();
    WorkPoint& p = r.workpoint;
    p.dark = 0;
    p.generationspecified = 1;
    p.generationfromfile = 1;
    // The path does not exist, so the date is unknown. The attenuation is not set here and shows
    // its default of 100 %, which is full transmission.
    p.generationfile = "/nowhere/profile.gen";
    EXPECT_TRUE(Has(Of(&r, HEADER_IV),
                    "Optical generation data G(x) read from file:\n"
                    "Input file with G(x) data :\t\n"
                    "/nowhere/profile.gen  last saved: \tunknown at unknown\n"
                    "Transmission of attenuation filter:\t  1.0000e+02\t%\n"));
}

// In the table, appliedTo is -1 for the left contact and 1 for the right one. A system of 1 counts
// current as positive when it enters that contact, 0 when it leaves.
struct ConventionCase {
    const char* name;
    int appliedTo;
    int system;
    const char* lines;
};

// The parameter interface is added separately because Header already derives from a test class;
// TestWithParam would bring in a second one.
class Conventions : public Header, public ::testing::WithParamInterface<ConventionCase> {};

TEST_P(Conventions, Lines) {
    SimulationRecord& r = AddRecord();
    r.workpoint.allowreferencechange = 1;
    r.workpoint.Vappliedto = GetParam().appliedTo;
    r.workpoint.referencesystem = GetParam().system;
    // The lines must follow directly after the line ending in Hz and one empty line, and be closed
    // by an empty line, so anything printed in between fails the test.
    EXPECT_TRUE(Has(Of(&r, HEADER_IV), std::string("Hz\n\n") + GetParam().lines + "\n\n")) << GetParam().name;
}

// The four cases combine both contacts with both systems. The contact changes the first two lines,
// while the sign of the power depends on the system alone. The case names become part of the test
// names, so they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Conventions,
    ::testing::Values(
        ConventionCase{
            "left_consumer", -1, 1,
            "Voltage reference convention: voltage referred to right contact, voltage V applied to left contact\n"
            "Current reference convention: current positive when entering the left contact\n"
            "Power generated by the cell: = -V*I; power consumed by the cell = +V*I"},
        ConventionCase{
            "left_generator", -1, 0,
            "Voltage reference convention: voltage referred to right contact, voltage V applied to left contact\n"
            "Current reference convention: current positive when leaving the left contact\n"
            "Power generated by the cell: = +V*I; power consumed by the cell = -V*I"},
        ConventionCase{
            "right_consumer", 1, 1,
            "Voltage reference convention: voltage referred to left contact, voltage V applied to right contact\n"
            "Current reference convention: current positive when entering the right contact\n"
            "Power generated by the cell: = -V*I; power consumed by the cell = +V*I"},
        ConventionCase{
            "right_generator", 1, 0,
            "Voltage reference convention: voltage referred to left contact, voltage V applied to right contact\n"
            "Current reference convention: current positive when leaving the right contact\n"
            "Power generated by the cell: = +V*I; power consumed by the cell = -V*I"}),
    [](const ::testing::TestParamInfo<ConventionCase>& info) { return std::string(info.param.name); });

TEST_F(Header, BiasWithTheCellsVoltageSign) {
    SimulationRecord& r = AddRecord();
    // The printed bias is the stored voltage times the sign of the cell: -0.5 * -1 = 0.5. That
    // sign is taken from the program's cell and not from the record.
    r.workpoint.V = -0.5;
    zonnecel.signV = -1;
    EXPECT_TRUE(Has(Of(&r, HEADER_IV), "\nWorkpoint bias voltage\t    0.5000\tVolt\n"));
}

TEST_F(Header, TypesNineAndTen) {
    SimulationRecord& r = AddRecord();
    const std::string nine = Of(&r, HEADER_INTERFACE);
    // Finding the text at position 0 means that the header begins with it.
    EXPECT_EQ(0u, nine.find(std::string(writertest::kVersion) +
                            "\nSimulation of interface properties in a batch\nSingle shot simulation #\t1\n"));
    EXPECT_FALSE(Has(nine, "escape"));
    // The frequency is read from the panel while the header is written; it is not kept in the
    // record. Its line belongs to the admittance header and is absent from the interface header
    // above.
    ui::SetCtrlVal(ASpanelhandle, ASPANEL_ESCAPE_FREQUENCY, 1e12);
    EXPECT_EQ(0u, Of(&r, HEADER_ADMITTANCE)
                      .find(std::string(writertest::kVersion) +
                            "\nSimulation of Admittance Spectroscopy\n"
                            "Attempt to escape frequency (Hz):\t   1.00000000e+12\nSingle shot simulation #\t1\n"));
}

TEST_F(Header, BatchRecord) {
    SimulationRecord& r = AddRecord();
    r.simulationnumber = 2;
    r.numberofbatchparameters = 2;
    // A batch step is printed as stored, 3 of 6, unlike a fit step, which is counted from 0.
    r.batchstepnumber = 3;
    r.batchtotalnumberofsteps = 6;
    r.batchparameterstrings[0] = "CdTe (L1) >> thickness [\xB5m]:\t2";
    r.batchparameterstrings[1] = "temperature [K]:\t300";
    const std::string text = Of(&r, HEADER_IV);
    EXPECT_TRUE(Has(text, "\nBatch simulation #\t2\tstep\t3\tof\t6\nCalculation started : \t"));
    EXPECT_TRUE(
        Has(text, "Hz\n\n\n**Batch parameters**\nCdTe (L1) >> thickness [\xB5m]:\t2\ntemperature [K]:\t300\n\n"));
    // The block must be the very end of the header. If it were not found, the sum would wrap
    // around to a small number and the comparison would fail as well.
    EXPECT_EQ(text.size(), text.find("temperature [K]:\t300\n\n") + std::string("temperature [K]:\t300\n\n").size());
    // Without batch information the block is left out.
    EXPECT_FALSE(Has(Of(&r, HEADER_IV, 0), "**Batch parameters**"));
}

TEST_F(Header, DefinitionFileBatchAndRecording) {
    SimulationRecord& r = AddRecord();
    // A batch over definition files needs no batch parameters: the block then holds the name of
    // the definition file.
    r.deffilebatch = 1;
    r.deffilename = "second.def";
    r.batchstepnumber = 1;
    r.batchtotalnumberofsteps = 2;
    const std::string text = Of(&r, HEADER_IV);
    EXPECT_TRUE(Has(text, "\nBatch simulation #\t1\tstep\t1\tof\t2\n"));
    EXPECT_TRUE(Has(text, "**Batch parameters**\nDefinition file:\tsecond.def\n\n"));
    // Recording takes precedence: its own line replaces the batch line with the step numbers,
    // although deffilebatch is still set.
    r.recording = 1;
    EXPECT_TRUE(Has(Of(&r, HEADER_IV), "\nResults of a batch recording\nCalculation started : "));
}

TEST_F(Header, FitRecord) {
    SimulationRecord& r = AddRecord();
    r.simulationnumber = 4;
    r.numberoffitparameters = 1;
    // Fit steps count from 0 and are printed from 1, so this is step 1 of 25.
    r.fitstepnumber = 0;
    r.fittotalnumberofsteps = 25;
    r.fitparameterstrings[0] = "temperature [K]:\t290";
    r.measurementfile = "cell A.iv";
    const std::string text = Of(&r, HEADER_IV);
    EXPECT_TRUE(Has(text, "\nCurve fitting simulation #\t4\tstep\t1\tof\t25\n"));
    // The measurement file closes the list of fit parameters, and a fixed parameter follows it
    // under a title of its own.
    EXPECT_TRUE(Has(text, "**Curve fitting parameters**\ntemperature [K]:\t290\ncell A.iv\n\n"));
    EXPECT_FALSE(Has(text, "Fixed parameter"));
    r.fixedparameter = 1;
    r.fixedparameterline = "illumination:\tdark";
    EXPECT_TRUE(Has(Of(&r, HEADER_IV), "cell A.iv\n**Fixed parameter for this measurement**\nillumination:\tdark\n\n"));
}

TEST_F(Header, WorkingPointHeader) {
    // A few minutes earlier than the time the tests use as now, so the header must print this
    // stored value and not the current time.
    LastWorkPointSimulationDate = "5-7-2026 at 14:00:01";
    wp.T = 310.0;
    wp.deffilename = NEW_PROBLEM_TEXT;
    // No record is needed when the working point is used; without one there is no simulation
    // number to print.
    const std::string text = Of(nullptr, HEADER_ENERGYBANDS, 1, 1);
    EXPECT_EQ(0u, text.find(std::string(writertest::kVersion) + "\nSimulation of energy band diagrammes\n"
                                                                "Workpoint calculation: \t5-7-2026 at 14:00:01\n\n"));
    EXPECT_TRUE(Has(text, "Temperature\t  310.00\tK\n"));
    EXPECT_FALSE(Has(text, "simulation #"));
}

TEST_F(Header, NoRecordIsReported) {
    // Without a record and without the working point there is nothing to describe, so the header
    // stays empty and one popup says why.
    EXPECT_EQ("", Of(nullptr, HEADER_IV));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ("Output header not written: No simulation list was found!", Popups()[0]);
}

TEST_F(Header, FileDatesOfNewProblemAreNow) {
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    // An unsaved problem has no file to ask, so the current time of the test is given. The two
    // calls use different capitals because the name is matched regardless of case.
    EXPECT_EQ(0, GetVELDOFileDate("NEW PROBLEM", &month, &day, &year));
    EXPECT_EQ(0, GetVELDOFileTime("New Problem", &hours, &minutes, &seconds));
    EXPECT_EQ(5, day);
    EXPECT_EQ(7, month);
    EXPECT_EQ(2026, year);
    EXPECT_EQ(14, hours);
    EXPECT_EQ(7, minutes);
    EXPECT_EQ(9, seconds);
    // For an ordinary name without a file the result is negative; what the date variables hold
    // then is not tested.
    EXPECT_LT(GetVELDOFileDate((dir_ / "none.def").string(), &month, &day, &year), 0);
}

TEST_F(Header, ScriptEditorDiagnosticsHeader) {
    const std::string text = Written([](int, int h) {
        WriteHeaderDiagnosticsScriptEditor(h);
        return 0;
    });
    // Day and month have leading zeros in this header, unlike in the dates after "last saved".
    EXPECT_EQ(std::string("Script Editor diagnostics in this VELDO session\nVELDO version\t") + writertest::kVersion +
                  "\nVELDO session started at\t05-07-2026 at 14:07:09\n"
                  "Script editor commands and arguments read from the scriptdescription file:\n\n",
              text);
}

}  // namespace
