// Measurement files: the recognisers of header lines and units, the reading of the columns into a
// record with its derived quantities, the curve fitter's copy, the files that are refused and the
// limits of a line and of the number of points.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "results/writers.h"
#include "tests/fitting/measurement_fixture.h"
#include "tests/results/writer_fixture.h"
#include "tests/support/comma_locale.h"
#include "ui/files.h"

namespace {

using meastest::MeasurementTest;

// The tolerance is a fraction of the expected value, because the checked figures run from about
// 1e-12 to beyond 1e5. An expected value of 0 leaves no tolerance, so such a case needs a direct
// comparison.
void ExpectRelative(double expected, double actual, double tolerance, const std::string& what) {
    EXPECT_NEAR(expected, actual, std::fabs(expected) * tolerance) << what;
}

// ---------------------------------------------------------------------------------------------
// Recognisers
// ---------------------------------------------------------------------------------------------

TEST(MeasurementRecognisers, AreaLines) {
    // Areas come out in cm2: 25 mm2 x 0.01 = 0.25, and 1e-4 m2 x 1e4 = 1. A number without a unit
    // is taken as cm2. The word must open the line, so a leading blank or a temperature line is no
    // match, and of the capitalisations area, Area and AREA match but aREA does not. \xB2 is the
    // superscript two of Latin-1.
    const struct {
        const char* line;
        int recognised;
        // A bare "area" is recognised yet leaves the caller's value alone, so the return value
        // does not prove that a number was read.
        double area;  // cm2; 7 = unchanged
    } cases[] = {
        {"area: 25 mm2", 1, 0.25},    {"Cell area = 2", 1, 2.0}, {"cell area 1e-4 m2", 1, 1.0},
        {" area 2", 0, 7.0},          {"AREA 2 CM2", 1, 2.0},    {"area", 1, 7.0},
        {"aREA 2", 0, 7.0},           {"Area 100 mm^2", 1, 1.0}, {"Celarea 3 cm\xB2", 1, 3.0},
        {"cel area 4 m\xB2", 1, 4e4}, {"temperature 2", 0, 7.0},
    };
    for (const auto& c : cases) {
        double area = 7.0;
        EXPECT_EQ(c.recognised, IsArea(c.line, area)) << c.line;
        ExpectRelative(c.area, area, 1e-12, c.line);
    }
}

TEST(MeasurementRecognisers, UnitsLines) {
    const struct {
        const char* line;
        int type;
        int recognised;
        // The position is the column in the data line, which depends on the type: V, J for
        // current-voltage, lambda, QE for quantum efficiency, V, C, G, W, N for
        // capacitance-voltage and f, C, G for capacitance-frequency. A quantity that the line does
        // not name keeps the factor it had, and one named without a unit gets 1.
        std::array<double, 5> factors;  // from all 7
    } cases[] = {
        {"units V: mV J: mA", MEAS_IV, 1, {1e-3, 1e-3, 7, 7, 7}},
        {"units J: mA I: A", MEAS_IV, 1, {7, 1, 7, 7, 7}},  // "I:" overrides "J:"
        {"units lambda: nm QE: %", MEAS_QE, 1, {1e-9, 0.01, 7, 7, 7}},
        {"units V: V C: F G: S W: m N: cm-3", MEAS_CV, 1, {1, 1, 1, 1, 0.01}},
        {"UNITS f: kHz C: pF G: uS", MEAS_CF, 1, {1e3, 1e-12, 1e-6, 7, 7}},
        {"units V:", MEAS_IV, 1, {1, 7, 7, 7, 7}},
        {"unit V: mV", MEAS_IV, 0, {7, 7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        // Refilled for each line, so that a factor left over from the previous case cannot pass
        // for one that was set.
        std::array<double, 5> f{7, 7, 7, 7, 7};
        EXPECT_EQ(c.recognised, IsUnits(c.line, c.type, f.data())) << c.line;
        for (int k = 0; k < 5; ++k) ExpectRelative(c.factors[k], f[k], 1e-12, std::string(c.line) + " column");
    }
}

TEST(MeasurementRecognisers, PowerDarkTemperatureFrequencyBias) {
    // Power is returned in W/m2: 100 mW/cm2 is 1000, 1 W/cm2 is 10000 and 50 mW/m^2 is 0.05.
    // Without a unit mW/cm2 is assumed, so "Pin 100" also gives 1000. The first number after the
    // keyword counts, even inside a word: "Temperature T2 = 300" gives 2.
    const struct {
        const char* line;
        std::function<int(const std::string&, double&)> recogniser;
        int recognised;
        double value;  // 7 = unchanged
    } cases[] = {
        {"Light power: 100 mW/cm2", IsIncomingPower, 1, 1000.0},
        {"Pin: 0", IsIncomingPower, 1, 0.0},
        {"P_in 1 W/cm2", IsIncomingPower, 1, 10000.0},
        {"Incident power 50 mW/m^2", IsIncomingPower, 1, 0.05},
        {"Pin 100", IsIncomingPower, 1, 1000.0},
        {"Incident light", IsIncomingPower, 0, 7.0},
        {"Temperature: 27 C", IsTemperature, 1, 27.0},
        {"Temperature T2 = 300", IsTemperature, 1, 2.0},
        {"Temp 300", IsTemperature, 0, 7.0},
        {"frequency 100 kHz", IsMeasurementFrequency, 1, 100.0},
        {"FREQ: 1e3", IsMeasurementFrequency, 1, 1000.0},
        {"frekw 50", IsMeasurementFrequency, 1, 50.0},
        {"bias of cell number 3: 0.5", IsBiasVoltage, 0, 7.0},
        {"Workpoint bias 0.5 V", IsBiasVoltage, 1, 0.5},
        {"bias -0.2", IsBiasVoltage, 1, -0.2},
    };
    for (const auto& c : cases) {
        double v = 7.0;
        EXPECT_EQ(c.recognised, c.recogniser(c.line, v)) << c.line;
        EXPECT_DOUBLE_EQ(c.value, v) << c.line;
    }
    // "Light?" has a meaning only in files of MIA origin, where 0 stands for dark; without a
    // number it says nothing and the result stays 0. The word "dark" marks a dark measurement for
    // other origins too, except in "Dark saturation current", which is a parameter and not a
    // condition.
    const struct {
        const char* line;
        int origin;
        int dark;
    } darkCases[] = {
        {"Dark saturation current 1e-9", ORIGIN_OTHER, 0},
        {"dark measurement", ORIGIN_OTHER, 1},
        {"DARK", ORIGIN_VELDO, 1},
        {"Light?: 1", ORIGIN_MIA, 0},
        {"Light?: 0", ORIGIN_MIA, 1},
        {"Light?: 0", ORIGIN_OTHER, 0},
        {"Light?", ORIGIN_MIA, 0},
    };
    for (const auto& c : darkCases) EXPECT_EQ(c.dark, IsDark(c.line, c.origin)) << c.line << " origin " << c.origin;
}

TEST(MeasurementRecognisers, UnitWordsAndCutting) {
    // A leading m is milli only when a unit follows it: "mV" gives 1e-3, while "m", "metre", "m2"
    // and "msq" are lengths or areas and give 1. Leading blanks and tabs are skipped, and an empty
    // or unknown word gives 1, so multiplying by the result is harmless.
    const struct {
        const char* word;
        double factor;
    } cases[] = {{"mV", 1e-3}, {"mA/cm2", 1e-3}, {"nF", 1e-9},   {"%", 0.01},   {"um", 1e-6}, {"\xB5m", 1e-6},
                 {"kHz", 1e3}, {"Hz", 1},        {"V", 1},       {"A", 1},      {"S", 1},     {"cm-3", 0.01},
                 {"m", 1},     {"metre", 1},     {"meter", 1},   {"m2", 1},     {"sqm", 1},   {"msq", 1},
                 {"", 1},      {"  GHz", 1e9},   {"\tMHz", 1e6}, {"pF", 1e-12}, {"x", 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.factor, decimal_prefix(c.word)) << "'" << c.word << "'";

    // The search ignores case and the cut is made in place. The blanks on both sides of the unit
    // stay, which is why two remain after the 2. When nothing is found the line is unchanged.
    std::string line = "area 2 CM2 x";
    EXPECT_EQ(1, CutAwayFromString(line, "cm2"));
    EXPECT_EQ("area 2  x", line);
    EXPECT_EQ(0, CutAwayFromString(line, "mm2"));
    EXPECT_EQ("area 2  x", line);

    // A data line has to start with two complete numbers; what follows them is free. "nan 2"
    // counts as data on purpose of the later checks: it reaches the reader and can be refused
    // there, instead of being passed over as text.
    const struct {
        const char* line;
        int data;
    } data[] = {{"1 2", 1},     {"  -1.5e-3\t2", 1}, {"1", 0},     {"a 1 2", 0},
                {"+1 -2 x", 1}, {"1.2.3 4", 0},      {"nan 2", 1}, {"", 0}};
    for (const auto& c : data) EXPECT_EQ(c.data, CanBeData(c.line)) << c.line;

    // One array goes through the three calls, so each expectation also depends on the call before.
    // Going from VELDO to MIA changes only the fourth factor, from 1e-6 to 1, and the unknown type
    // must then leave MIA's factors standing.
    std::array<double, 5> defaults{};
    VELDOUnits(MEAS_CV, defaults.data());
    EXPECT_EQ((std::array<double, 5>{1, 1e-9, 1, 1e-6, 1}), defaults);
    MIAUnits(MEAS_CV, defaults.data());
    EXPECT_EQ((std::array<double, 5>{1, 1e-9, 1, 1, 1}), defaults);
    MIAUnits(7, defaults.data());  // no such type: unchanged
    EXPECT_EQ((std::array<double, 5>{1, 1e-9, 1, 1, 1}), defaults);
}

TEST_F(MeasurementTest, OriginFromTheFirstLine) {
    // The order of the tests matters when a line holds several names: VELDO goes before MIA, and
    // MIA before SPECTRUM. The last name is also found in lower case.
    const struct {
        std::string first;
        int origin;
    } cases[] = {
        {"Measured with MIA set-up, SPECTRUM", ORIGIN_MIA},
        {"VELDO 3.3.07 with MIA", ORIGIN_VELDO},
        {std::string(110, 'x') + "SPECTRUM", ORIGIN_OTHER},  // beyond the 100 characters examined
        {"a spectrum file", ORIGIN_SPECTRUM},
        {"from the lab", ORIGIN_OTHER},
    };
    for (const auto& c : cases) {
        const std::string path = file("origin.txt", c.first + "\nsecond line\n");
        const int h = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS);
        // The test stops here if the file did not open, because the calls below read from the
        // handle.
        ASSERT_GE(h, 2);
        EXPECT_EQ(c.origin, bepaal_filetype(h)) << c.first;
        std::string next;
        ui::ReadLine(h, next, 255);
        EXPECT_EQ("second line", next);  // the first line was consumed whole
        ui::CloseFile(h);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading into a record
// ---------------------------------------------------------------------------------------------

TEST_F(MeasurementTest, HeaderValuesAndUnitsByOrigin) {
    // The text begins with a line end because the origin line is put in front of it. The 20 mA are
    // divided by 0.25 cm2, which gives 80 for every origin. The mV of the units line is applied
    // only for the unknown origin (500 becomes 0.5); for VELDO and MIA files the voltage stays
    // 500.
    const std::string header = "\narea: 25 mm2\nunits V: mV J: mA\nLight power: 100 mW/cm2\n500 20\n";
    const struct {
        const char* first;
        double V;
    } cases[] = {{"lab set-up", 0.5}, {"VELDO result", 500.0}, {"MIA", 500.0}};
    for (const auto& c : cases) {
        Measurement m;
        ASSERT_EQ(1, ConstructMeasurementListItem(file("a.iv", c.first + header), &m, 5, MEAS_IV)) << c.first;
        EXPECT_DOUBLE_EQ(0.25, m.area);
        ASSERT_TRUE(m.ivmeasdata);
        EXPECT_DOUBLE_EQ(1000.0, m.ivmeasdata->Pin);
        EXPECT_DOUBLE_EQ(c.V, m.ivmeasdata->V[0]) << c.first;
        EXPECT_DOUBLE_EQ(80.0, m.ivmeasdata->J[0]) << c.first;  // 20 mA over 0.25 cm2
        EXPECT_EQ(1, m.show);
        EXPECT_EQ(1, m.npoints);
        // No temperature line was given, so this is the default.
        EXPECT_EQ(300.0, m.temperature);
    }
}

TEST_F(MeasurementTest, DarkFlagFromTheHeader) {
    // Darkness and power depend on each other in both directions: a power of 0 makes the
    // measurement dark, and a dark line forces the power to 0 even though "Pin: 100" follows it.
    // With neither, the power stays at its default of 1000.
    const struct {
        const char* header;
        int dark;
        double Pin;
    } cases[] = {{"Pin: 0\n", 1, 0.0},
                 {"Dark saturation current 1e-9\n", 0, 1000.0},
                 {"dark measurement\nPin: 100\n", 1, 0.0},
                 {"Light power 50\n", 0, 500.0}};
    for (const auto& c : cases) {
        Measurement m;
        ASSERT_EQ(
            1, ConstructMeasurementListItem(file("d.iv", std::string("lab\n") + c.header + "0 1\n"), &m, 5, MEAS_IV));
        EXPECT_EQ(c.dark, m.ivmeasdata->dark) << c.header;
        EXPECT_DOUBLE_EQ(c.Pin, m.ivmeasdata->Pin) << c.header;
    }
    Measurement mia;
    ASSERT_EQ(1, ConstructMeasurementListItem(file("m.iv", "MIA\nLight?: 0\n0 1\n"), &mia, 5, MEAS_IV));
    EXPECT_EQ(1, mia.ivmeasdata->dark);
}

TEST_F(MeasurementTest, WorkingPointBlockIsSkippedInOwnFiles) {
    // The heading and the three lines after it are dropped, so the 9 9 rows vanish and reading
    // resumes at 0.2. The second block holds single numbers, which would not pass as data lines in
    // any case.
    const std::string text = "VELDO\nv(V)\tj\n0 1\n0.1 2\nworking point:\n9 9\n9 9\n9 9\n0.2 3\nWorkPoint\n1\n2\n3\n";
    Measurement own;
    ASSERT_EQ(1, ConstructMeasurementListItem(file("w.iv", text), &own, 5, MEAS_IV));
    EXPECT_EQ((std::vector<double>{0.0, 0.1, 0.2}), own.ivmeasdata->V);
    // Another origin takes the numbers as data.
    Measurement other;
    ASSERT_EQ(1, ConstructMeasurementListItem(file("w2.iv", "lab" + text.substr(5)), &other, 5, MEAS_IV));
    // The points are 0, 0.1, three times 9 and 0.2. The single numbers at the end are not counted,
    // as a data line needs two.
    EXPECT_EQ(6, other.npoints);
}

TEST_F(MeasurementTest, QuantumEfficiencyConversions) {
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(file("q.qe", "lab\nbias 0.3\n500 80\n600 -5\n"), &m, 5, MEAS_QE));
    const QEMeasData& q = *m.qemeasdata;
    EXPECT_DOUBLE_EQ(500.0, q.lambda[0]);
    // The photon energy in eV is 1239.977 divided by the wavelength in nm. The next check compares
    // with a printed value, so that a wrong constant on both sides would not go unnoticed.
    EXPECT_NEAR(1239.977 / 500.0, q.hv[0], 1e-12);
    EXPECT_NEAR(2.479954, q.hv[0], 5e-7);
    EXPECT_DOUBLE_EQ(80.0, q.IQE[0]);
    EXPECT_DOUBLE_EQ(80.0, q.absIQE[0]);
    // The sign is kept in IQE, and absIQE holds the magnitude next to it.
    EXPECT_DOUBLE_EQ(-5.0, q.IQE[1]);
    EXPECT_DOUBLE_EQ(5.0, q.absIQE[1]);
    EXPECT_DOUBLE_EQ(0.3, q.bias);
    EXPECT_DOUBLE_EQ(1000.0, q.Pin);
}

TEST_F(MeasurementTest, CapacitanceFrequencyConversions) {
    // A 0.5 cm2 device of 10 nF and 1 uS: per area 20 nF/cm2 and 2 uS/cm2; the impedance times the
    // area from the closed form of a parallel RC with each point's own angular frequency.
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(
                     file("c.cf", "lab\ncell area 0.5 cm2\nunits f: Hz C: nF G: uS\nbias -0.5\n1 10 1\n1000 10 1\n"),
                     &m, 5, MEAS_CF));
    const CfMeasData& cf = *m.cfmeasdata;
    const double pi = 3.14159265358979323846;
    const double A = 0.5, C = 10e-9, G = 1e-6;
    // The two frequencies lie on either side of the point where wC equals G. With G = 1e-6 S, wC
    // is 6.3e-8 S at 1 Hz and 6.3e-5 S at 1 kHz, so the real part dominates the first impedance
    // and the imaginary part the second.
    const double f[] = {1.0, 1000.0};
    for (int i = 0; i < 2; ++i) {
        const double w = 2 * pi * f[i];
        // From Z = 1 / (G + jwC) = (G - jwC) / (G^2 + w^2 C^2). The minus sign explains the
        // negative ImZ below, and the device values are used here because the result is multiplied
        // by the area afterwards.
        const double d = G * G + w * w * C * C;
        ExpectRelative(20.0, cf.C[i], 1e-12, "C");
        ExpectRelative(2e-6, cf.G[i], 1e-12, "G");
        ExpectRelative(2e-6 / w, cf.G_w[i], 1e-12, "G/w");
        ExpectRelative(A * G / d, cf.ReZ[i], 1e-12, "ReZ");
        ExpectRelative(-w * A * C / d, cf.ImZ[i], 1e-12, "ImZ");
        EXPECT_EQ(0.0, cf.Nt[i]);
    }
    // The same values as printed by an independent calculation.
    ExpectRelative(3.183099e-7, cf.G_w[0], 2e-7, "G/w 1 Hz");
    // The reference figures have seven digits, hence the tolerance of 2e-7 in place of 1e-12.
    ExpectRelative(3.183099e-10, cf.G_w[1], 2e-7, "G/w 1 kHz");
    ExpectRelative(4.980338e5, cf.ReZ[0], 2e-7, "ReZ 1 Hz");
    ExpectRelative(1.266194e2, cf.ReZ[1], 2e-7, "ReZ 1 kHz");
    ExpectRelative(-3.129239e4, cf.ImZ[0], 2e-7, "ImZ 1 Hz");
    ExpectRelative(-7.955732e3, cf.ImZ[1], 2e-7, "ImZ 1 kHz");
    EXPECT_DOUBLE_EQ(-0.5, cf.bias);
    EXPECT_EQ(2u, cf.deriv.size());
}

TEST_F(MeasurementTest, CapacitanceVoltageAndTheFitterCopy) {
    // A neighbouring slot gets a known curve first, so that a copy written to the wrong row shows
    // up at the end of the test.
    theCurveFitter.measurement[2].xdata = {5.0};
    theCurveFitter.measurement[2].npoints = 1;
    // Slot 3, fitted type 8 (Mott-Schottky): 100 + 100 x 8 + 3.
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(file("m.cv", "VELDO\n-0.5 10 1e-6 0.3 1e16\n0 20 2e-6 0.2 2e16\n"), &m,
                                              903, MEAS_CV));
    const CVMeasData& cv = *m.cvmeasdata;
    // Mott is 1/C^2 with C in nF/cm2: 1/10^2 = 0.01 and 1/20^2 = 0.0025.
    EXPECT_DOUBLE_EQ(0.01, cv.Mott[0]);
    EXPECT_DOUBLE_EQ(0.0025, cv.Mott[1]);
    EXPECT_DOUBLE_EQ(0.3, cv.W[0]);
    EXPECT_DOUBLE_EQ(2e16, cv.Napp[1]);
    // The file gives no frequency, so this is the default of 1 MHz.
    EXPECT_DOUBLE_EQ(1e6, cv.frequency);
    const CurveFitMeasurement& row = theCurveFitter.measurement[3];
    EXPECT_EQ(2, row.npoints);
    EXPECT_EQ((std::vector<double>{-0.5, 0.0}), row.xdata);
    ASSERT_EQ(2u, row.ydata.size());
    ExpectRelative(1.0 / (10.0 * 10.0), row.ydata[0], 1e-12, "1/C^2");
    ExpectRelative(1.0 / (20.0 * 20.0), row.ydata[1], 1e-12, "1/C^2");
    EXPECT_EQ(1, theCurveFitter.measurement[2].npoints);  // the other slots stay
    EXPECT_EQ((std::vector<double>{5.0}), theCurveFitter.measurement[2].xdata);
}

TEST_F(MeasurementTest, FitterCopyOfEachKindOfCurve) {
    const double pi = 3.14159265358979323846;
    // The fitted type chooses which columns become x and y. A current of -10 mA on 0.5 cm2 gives y
    // = -20 mA/cm2, and a conductance of 1e-3 gives 2e-3 per cm2, which type 14 also divides by
    // the angular frequency. Types 19 and 17 take the same efficiency against photon energy and
    // against wavelength.
    const struct {
        int type;
        int fitted;
        const char* text;
        double x, y;
    } cases[] = {
        {MEAS_IV, 2, "lab\narea 0.5\n0.4 -10\n", 0.4, 1000 * -10e-3 / 0.5},
        {MEAS_CV, 5, "lab\narea 0.5\n0.4 10 1e-3\n", 0.4, 1e-3 / 0.5},
        {MEAS_CF, 14, "lab\narea 0.5\n1000 10 1e-3\n", 1000.0, 1e-3 / 0.5 / (2 * pi * 1000)},
        {MEAS_QE, 19, "lab\n500 80\n", 1239.977 / 500, 80.0},
        {MEAS_QE, 17, "lab\n500 80\n", 500.0, 80.0},
    };
    for (const auto& c : cases) {
        const int slot = 8;
        Measurement m;
        // Slot and fitted type share one number: type 2 in slot 8 is 100 + 200 + 8 = 308. All
        // cases use the same slot, so a single point in the row also shows that a new curve
        // replaces the old one.
        ASSERT_EQ(1, ConstructMeasurementListItem(file("f.txt", c.text), &m, 100 + 100 * c.fitted + slot, c.type));
        const CurveFitMeasurement& row = theCurveFitter.measurement[slot];
        ASSERT_EQ(1, row.npoints);
        ExpectRelative(c.x, row.xdata[0], 1e-9, "x of type " + std::to_string(c.fitted));
        ExpectRelative(c.y, row.ydata[0], 1e-9, "y of type " + std::to_string(c.fitted));
    }
}

// The reader neither sorts nor merges. One point is enough, equal voltages stay as separate points
// and a falling sweep keeps its direction.
TEST_F(MeasurementTest, OneRepeatedAndFallingPointsLoadAsRead) {
    const struct {
        const char* text;
        std::vector<double> V;
    } cases[] = {{"lab\n0.3 1\n", {0.3}},
                 {"lab\n0 -20\n0 -19\n0.5 3\n", {0.0, 0.0, 0.5}},
                 {"lab\n0.6 5\n0.3 -10\n0 -20\n", {0.6, 0.3, 0.0}}};
    for (const auto& c : cases) {
        Measurement m;
        ASSERT_EQ(1, ConstructMeasurementListItem(file("p.iv", c.text), &m, 5, MEAS_IV));
        EXPECT_EQ(c.V, m.ivmeasdata->V);
    }
}

// ---------------------------------------------------------------------------------------------
// Files that are refused, and limits
// ---------------------------------------------------------------------------------------------

struct RefusedCase {
    // It becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    int type;
    const char* text;    // nullptr: no such file
    const char* saying;  // part of the message
    // Lines are counted from 1 and the origin line is included, so the first line after "lab" is
    // number 2.
    int line;            // named in the message; 0: none
};

class RefusedFile : public MeasurementTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, ReportedAndNothingKept) {
    const RefusedCase& c = GetParam();
    // Indexed by the measurement type, which requires the MEAS_ values to run from 0 to 3 in this
    // order. A new type needs an entry here before it can appear in a case.
    const int fitted[] = {17, 1, 8, 9};
    // The row starts with a recognisable curve, so a refused file that overwrites or clears it is
    // noticed.
    CurveFitMeasurement& row = theCurveFitter.measurement[3];
    row.npoints = 1;
    row.xdata = {1.5};
    row.ydata = {2.5};
    const std::string path = c.text != nullptr ? file("bad.txt", c.text) : (dir_ / "missing.iv").string();
    // Starts at a value that cannot be a count, so the 0 checked below must have been written by
    // the call.
    int loaded = -1;
    InsertMeasurementsInStack(&eerstemeting, {path}, 0, MEAS_ADD_BEFORE, 100 + 100 * fitted[c.type] + 3, c.type,
                              &loaded);
    EXPECT_EQ(0, loaded);
    // The element enters the list, empty and unchecked.
    EXPECT_EQ(0, eerstemeting.listindex);
    EXPECT_EQ(path, eerstemeting.filename);
    EXPECT_EQ(0, eerstemeting.npoints);
    EXPECT_EQ(0, eerstemeting.show);
    // A missing data block and an existing one with empty arrays are both accepted; only leftover
    // points count as a failure.
    const bool noArrays = (!eerstemeting.ivmeasdata || eerstemeting.ivmeasdata->V.empty()) &&
                          (!eerstemeting.cvmeasdata || eerstemeting.cvmeasdata->C.empty()) &&
                          (!eerstemeting.cfmeasdata || eerstemeting.cfmeasdata->f.empty()) &&
                          (!eerstemeting.qemeasdata || eerstemeting.qemeasdata->IQE.empty());
    EXPECT_TRUE(noArrays);
    // The fitter's row keeps its curve.
    EXPECT_EQ(1, row.npoints);
    EXPECT_EQ((std::vector<double>{1.5}), row.xdata);
    EXPECT_EQ((std::vector<double>{2.5}), row.ydata);
    std::vector<std::string> parts{path, c.saying};
    if (c.line > 0) parts.push_back("line " + std::to_string(c.line));
    EXPECT_TRUE(said(parts)) << (messages().empty() ? std::string("no message") : messages().back());
    EXPECT_EQ(1u, messages().size());
}

// The zeros are refused because a derived quantity divides by them: the area for the current
// density, the frequency for G/w, the wavelength for the photon energy, the capacitance for 1/C^2.
// In a capacitance-frequency file C or G may not both be 0, since the impedance divides by G^2 +
// w^2 C^2. Every column read must be finite, also the fourth of a current-voltage file, which is
// not used.
INSTANTIATE_TEST_SUITE_P(
    Measurements, RefusedFile,
    ::testing::Values(RefusedCase{"NoDataLine", MEAS_IV, "lab\narea 0.5\nno numbers here\n", "no data line found", 0},
                      RefusedCase{"EmptyFile", MEAS_QE, "", "no data line found", 0},
                      RefusedCase{"Unreadable", MEAS_IV, nullptr, "could not be opened", 0},
                      RefusedCase{"NotANumber", MEAS_IV, "lab\n0 1\n0.1 nan\n", "current", 3},
                      RefusedCase{"Overflow", MEAS_IV, "lab\n0 1\n1e999 2\n", "voltage", 3},
                      RefusedCase{"InfiniteUnusedColumn", MEAS_IV, "lab\n0 1 2 inf\n", "column 4", 2},
                      RefusedCase{"ZeroArea", MEAS_IV, "lab\narea 0\n0 1\n", "cell area", 2},
                      RefusedCase{"ZeroFrequency", MEAS_CF, "lab\n1 1 1\n0 1e-9 1e-6\n", "frequency", 3},
                      RefusedCase{"NoAdmittance", MEAS_CF, "lab\n1 0 0\n", "capacitance and the conductance", 2},
                      RefusedCase{"ZeroWavelength", MEAS_QE, "lab\n0 50\n", "wavelength", 2},
                      RefusedCase{"ZeroCapacitance", MEAS_CV, "lab\n0 10\n0.1 0\n", "capacitance", 3}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(MeasurementTest, DirectoryIsNotOpened) {
    Measurement m;
    EXPECT_EQ(-1, ConstructMeasurementListItem(dir_.string(), &m, 5, MEAS_IV));
    EXPECT_TRUE(said({dir_.string(), "could not be opened"}));
    // The record is untouched: even the defaults for a readable file have not been filled in.
    EXPECT_EQ(0.0, m.area);
    EXPECT_EQ(0, m.npoints);
}

TEST_F(MeasurementTest, LongLineIsCutAndTheRestSkipped) {
    // Ten megabytes on one line: its first 255 characters are examined, the rest is skipped to the
    // line end and never taken for further lines.
    std::string text = "lab\n";
    // Room for the whole text at once, so that the appending loop does not have to move megabytes
    // again and again.
    text.reserve(10'500'000);
    while (text.size() < 10'000'000) text += "12 ";
    text += "\n0.1 2\n";
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(file("long.iv", text), &m, 5, MEAS_IV));
    // The cut line still counts as one data line with its first two numbers, 12 and 12. Had the
    // rest been taken as further lines, there would be many more points.
    ASSERT_EQ(2, m.npoints);
    EXPECT_EQ((std::vector<double>{12.0, 0.1}), m.ivmeasdata->V);
    EXPECT_DOUBLE_EQ(12.0, m.ivmeasdata->J[0]);
    EXPECT_DOUBLE_EQ(2.0, m.ivmeasdata->J[1]);

    // A line of digits only is one number, not a data line.
    std::string digits = "lab\n" + std::string(1'000'000, '7') + "\n0.1 2\n";
    Measurement d;
    ASSERT_EQ(1, ConstructMeasurementListItem(file("digits.iv", digits), &d, 5, MEAS_IV));
    // After the cut 255 sevens remain, still a finite number, but with no second one beside it the
    // line is passed over without a message.
    EXPECT_EQ((std::vector<double>{0.1}), d.ivmeasdata->V);
}

TEST_F(MeasurementTest, AtMost501Points) {
    std::string text = "lab\n";
    // Writes voltages 0 to 501, one more than fits. The 501 that are kept end at 500, and the
    // surplus costs a message but does not make the load fail.
    for (int i = 0; i < 502; ++i) text += std::to_string(i) + " 1\n";
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(file("many.iv", text), &m, 5, MEAS_IV));
    EXPECT_EQ(501, m.npoints);
    EXPECT_EQ(501u, m.ivmeasdata->V.size());
    EXPECT_EQ(500.0, m.ivmeasdata->V.back());
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ("measurement file too large !: measurement points beyond point # 502 are discarded", messages()[0]);

    text = "lab\n";
    // Exactly the limit: a full record must not be reported as too large.
    for (int i = 0; i < 501; ++i) text += std::to_string(i) + " 1\n";
    // Removes the message of the first load, as the check below expects none at all.
    ui::Headless()->clearTranscript();
    Measurement full;
    ASSERT_EQ(1, ConstructMeasurementListItem(file("full.iv", text), &full, 5, MEAS_IV));
    EXPECT_EQ(501, full.npoints);
    EXPECT_TRUE(messages().empty());
}

// ---------------------------------------------------------------------------------------------
// The program's own result file
// ---------------------------------------------------------------------------------------------

class OwnResultFile : public writertest::WriterTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // passed on here to stop this one too.
        ASSERT_NO_FATAL_FAILURE(writertest::WriterTest::SetUp());
        meastest::EmptyMeasurementList();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the list goes first, while the base fixture still
        // exists.
        meastest::EmptyMeasurementList();
        writertest::WriterTest::TearDown();
    }
};

TEST_F(OwnResultFile, IVFileLoadsWithTheSameCurve) {
    SimulationRecord& r = AddRecord();
    const int n = 11;
    r.requests[REQUEST_IV] = {1, -0.2, 0.8, n, n};
    // Every series gets n entries, zero where the value does not matter here, before the loop
    // fills the voltage and the current.
    for (std::vector<double>* a :
         {&r.iv_as, &r.ivcurrent, &r.TotalRec, &r.TotalGen, &r.ivbulk, &r.ivifr, &r.ivleftcontact, &r.ivrightcontact,
          &r.recSRH, &r.recRadiative, &r.recAuger, &r.rec_v_as})
        a->assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        // The small offset gives the voltages digits beyond the round steps, the first being
        // -0.198765433, so too few printed decimals would be noticed.
        r.iv_as[i] = -0.2 + 0.1 * i + 1.234567e-3;
        // A diode curve with a constant photocurrent. It runs from about -21 to about 2.7e10 at
        // 0.8 V, which is why the currents are compared relatively below and the voltages
        // absolutely.
        r.ivcurrent[i] = 1e-3 * std::expm1(r.iv_as[i] / 0.0259) - 21.3456789;
    }
    const std::string text = Written(iv_naar_file);
    const std::string path = (dir_ / "own.iv").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load. Binary mode keeps the line ends as the writer made them.
    std::ofstream(path, std::ios::binary) << text;
    ErrorMessageMode = 0;
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(path, &m, 5, MEAS_IV));
    ASSERT_EQ(n, m.npoints);
    EXPECT_DOUBLE_EQ(1.0, m.area);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(r.iv_as[i], m.ivmeasdata->V[i], 1e-6) << i;
        EXPECT_NEAR(r.ivcurrent[i], m.ivmeasdata->J[i], std::fabs(r.ivcurrent[i]) * 1e-8) << i;
    }
}

}  // namespace

namespace {

// Numbers are read the same under a desktop locale with a decimal comma.
class MeasurementCommaLocale : public MeasurementTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MeasurementTest::SetUp());
        // The skip also covers systems without such a locale. GoogleTest still calls TearDown
        // after a skipped SetUp, so the restore there has to cope with a switch that did not
        // succeed.
        if (!testsupport::SwitchToCommaLocale(localeDir_)) GTEST_SKIP() << "no decimal-comma locale available";
    }
    void TearDown() override {
        // The locale is process-wide and must be put back before any other test runs.
        testsupport::RestoreCLocale(localeDir_);
        MeasurementTest::TearDown();
    }
    std::filesystem::path localeDir_;
};

TEST_F(MeasurementCommaLocale, PointsAndHeaderValuesInTheCLocale) {
    Measurement m;
    // A reader that follows the locale would stop at the point and take 0.25 as 0. The current is
    // -15 mA over 0.5 cm2, hence -30. The tiny 1e-999 is rounded to 0 and accepted, unlike 1e999,
    // which is refused as an overflow.
    ASSERT_EQ(
        1, ConstructMeasurementListItem(file("c.iv", "lab\ncell area 0.5\n0.25\t-1.5e1\n1e-999 2\n"), &m, 5, MEAS_IV));
    EXPECT_DOUBLE_EQ(0.5, m.area);
    EXPECT_EQ((std::vector<double>{0.25, 0.0}), m.ivmeasdata->V);  // below the doubles: 0
    EXPECT_DOUBLE_EQ(-30.0, m.ivmeasdata->J[0]);
}

}  // namespace
