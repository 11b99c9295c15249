// The results table of a curve fit: its four tables with their head lines, number formats and
// status cells, the two name helpers, and the writer's refusals.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fitting/curve_fitter.h"
#include "fitting/results_file.h"
#include "model/curve_fitter.h"
#include "model/error_log.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Builds small fits with known histories, has them turned into the lines of the results table and
// compares single cells. Fit makes the record, After finds a line by its distance from a table's
// title and Cells splits that line at its tabs, so a test does not depend on where a table stands
// in the whole output. The later tests call the writer itself, which works on the global
// theCurveFitter and the text window; there the number of the last complete trial decides between
// output and refusal.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Keeps empty cells, also one after a closing tab, so the number of cells is the number of tabs
// plus one; an empty line gives one empty cell.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        // On the last cell tab is npos. The difference is then still at least the length that
        // remains, and substr stops at the end of the line.
        cells.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos) return cells;
        from = tab + 1;
    }
}

// The line after the one that equals `title`, plus `offset`.
std::string After(const std::vector<std::string>& lines, const std::string& title, int offset) {
    // Offset 0 is the line directly below the title. An offset past the end gives "(missing)",
    // which cannot be confused with a blank line.
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == title && k + 1 + At(offset) < lines.size()) return lines[k + 1 + At(offset)];
    return "(missing)";
}

// A fit of `n` parameters and `m` measurements that ran trials 0 to `last`.
CurveFitter Fit(int n, int m, int last) {
    CurveFitter cf;
    InitialiseCurveFitterRecord(cf);
    cf.nparameters = cf.nindependent = n;
    cf.nmeasurements = m;
    // Room for ten trials, so last may be at most 9; the loops below index the histories without a
    // check.
    cf.maxsteps = 10;
    std::array<double, MAX_NUM_FITPARAMETERS> start{};
    for (int p = 0; p < n; ++p) {
        // The start values become trial 0 in the reset below: 1.3e-10 for the first parameter,
        // 2.6e-10 for the second.
        start[At(p)] = 1.3e-10 * (p + 1);
        cf.minimum[At(p)] = 1e-11;
        cf.maximum[At(p)] = 4.0;
        // The part after the colon stands for the value and has to be missing from the table's
        // name column.
        cf.parametername[At(p)] = "acceptor density [1/cm3]:\t" + std::to_string(p);
    }
    // Stands between the counts, which size the histories, and the loops that fill them; called
    // later it would clear the trials again.
    ResetCurveFitHistories(cf, start);
    // Trial 0 is left out to keep the start values. Trial 2 of parameter index 1 becomes 0.5 x 2 +
    // 1 = 2.
    for (int i = 1; i <= last; ++i)
        for (int p = 0; p < n; ++p) cf.running.parameter[At(p)][At(i)] = 0.5 * i + p;
    for (int i = 0; i <= last; ++i) {
        for (int k = 0; k < m; ++k) cf.running.ChiSq[At(k)][At(i)] = 0.01 * (i + 1) * (k + 1);
        // Chosen independently of the measurements' own values, so the total is not their sum and
        // the table must print the stored number.
        cf.running.ChiSqTotal[At(i)] = 0.02 * (i + 1);
    }
    for (int k = 0; k < m; ++k) {
        cf.measurement[At(k)].type = 2;
        cf.measurement[At(k)].illumination = 1;
        cf.measurement[At(k)].file = "/data/cell" + std::to_string(k) + ".iv";
    }
    // Both counters say that the last trial was finished; the tests of an unfinished fit overwrite
    // them.
    cf.running.iteration = last;
    cf.running.lastcomplete = last;
    return cf;
}

TEST(FitResultsTable, EvolutionTablesHoldEveryTrial) {
    const auto lines = CurveFittingResultsLines(Fit(2, 2, 3));
    const std::string parameters = "evolution of the parameters during the curve fitting calculation";
    const std::string chisq = "evolution of Chi Square during the curve fitting calculation";
    EXPECT_EQ((std::vector<std::string>{"iteration", "parameter  1", "parameter  2"}),
              Cells(After(lines, parameters, 0)));
    // Trials 0 to 3 are printed as iterations 1 to 4, right-aligned in four places.
    for (int j = 0; j < 4; ++j) {
        const auto cells = Cells(After(lines, parameters, 1 + j));
        ASSERT_EQ(3u, cells.size()) << j;
        EXPECT_EQ(std::string(3, ' ') + std::to_string(j + 1), cells[0]);
        // Two spaces and twelve characters of number, as in "  1.300000e-10".
        EXPECT_EQ(14u, cells[1].size());
    }
    // Expects a truly blank line after the fourth trial; a fifth trial, or the end of the output,
    // would give another text.
    EXPECT_EQ("", After(lines, parameters, 5));  // four lines, numbered 1 to 4
    EXPECT_EQ("  1.300000e-10", Cells(After(lines, parameters, 1))[1]);
    EXPECT_EQ((std::vector<std::string>{"iteration", "measurement  1", "measurement  2", "total"}),
              Cells(After(lines, chisq, 0)));
    // Trial 4's chi-squares: 0.04 and 0.08, total 0.08.
    EXPECT_EQ((std::vector<std::string>{"   4", "  4.000000e-02", "  8.000000e-02", "  8.000000e-02"}),
              Cells(After(lines, chisq, 4)));
    EXPECT_EQ(lines.back(), After(lines, chisq, 4));  // the table ends with trial 4
}

TEST(FitResultsTable, ParameterLinesWithBoundsValuesAndRoles) {
    CurveFitter cf = Fit(4, 1, 2);
    // Parameter 0 leads parameters 2 and 3, and parameter 1 stands alone. The record's indices are
    // 0-based but the table prints them from 1, so the slaves appear as 3 and 4 and their master
    // as 1.
    cf.simultaneous = {2, 0, 1, 1};
    cf.master = {0, 1, 0, 0};
    const auto lines = CurveFittingResultsLines(cf);
    const std::string table = "table of the curve fitting parameters";
    // The head has seven cells, but a line has six plus its status cells: nine for the master with
    // two slaves, seven for the stand-alone parameter and eight for a slave.
    EXPECT_EQ(7u, Cells(After(lines, table, 0)).size());
    struct Case {
        int row;
        std::vector<std::string> status;
    };
    for (const Case& c :
         {Case{0, {"master parameter of slave parameter(s):", "3", "4"}}, Case{1, {"stand-alone curvefit parameter"}},
          Case{2, {"slave parameter of curvefit parameter", "1"}},
          Case{3, {"slave parameter of curvefit parameter", "1"}}}) {
        const auto cells = Cells(After(lines, table, 1 + c.row));
        ASSERT_EQ(6u + c.status.size(), cells.size()) << c.row;
        EXPECT_EQ("  " + std::to_string(c.row + 1), cells[0]);
        EXPECT_EQ("acceptor density [1/cm3]", cells[1]);
        EXPECT_EQ("  1.0000e-11", cells[2]);
        EXPECT_EQ("  4.0000e+00", cells[3]);
        EXPECT_EQ(cf.running.parameter[At(c.row)][0], std::stod(cells[4]));
        // The value of the last trial, 0.5 x 2 plus the row: 1, 2, 3 and 4. These survive printing
        // and reading back exactly, so no tolerance is needed.
        EXPECT_EQ(cf.running.parameter[At(c.row)][2], std::stod(cells[5]));  // the end: trial 2
        EXPECT_EQ(14u, cells[5].size());
        EXPECT_EQ(c.status, std::vector<std::string>(cells.begin() + 6, cells.end())) << c.row;
    }
}

TEST(FitResultsTable, MeasurementLinesNameTheFixedParameterOnlyWhenThereIsOne) {
    CurveFitter cf = Fit(1, 2, 0);
    // The name counts only together with this flag; measurement 0 is left without it.
    cf.measurement[1].fixed = 1;
    cf.measurement[1].fixedname = "Transmission attenuation filter [%] = 50";
    cf.measurement[1].type = 9;
    cf.measurement[1].illumination = 0;
    const auto lines = CurveFittingResultsLines(cf);
    const std::string table = "table of the measurements to fit";
    EXPECT_EQ((std::vector<std::string>{"number", "type", "measurement file", "light", "fixed parameter name"}),
              Cells(After(lines, table, 0)));
    // Four cells under a head of five: without a fixed parameter the last cell is left out, tab
    // included, and not written empty.
    EXPECT_EQ((std::vector<std::string>{"  1", "I(V)", "/data/cell0.iv", "1"}), Cells(After(lines, table, 1)));
    EXPECT_EQ(
        (std::vector<std::string>{"  2", "C (f)", "/data/cell1.iv", "0", "Transmission attenuation filter [%] = 50"}),
        Cells(After(lines, table, 2)));
}

TEST(FitResultsNames, ValueAndUnitTakenFromTheName) {
    struct Case {
        const char* name;
        const char* withoutValue;
        const char* unit;
    };
    // The name is cut at the colon and stays whole without one. The unit is the text between the
    // square brackets, put into round ones; an unclosed bracket gives no unit, "[]" gives "()",
    // and a closing bracket before the opening one is passed over.
    for (const Case& c : {Case{"acceptor density [1/cm3]:\t1e16", "acceptor density [1/cm3]", "(1/cm3)"},
                          Case{"no colon [V]", "no colon [V]", "(V)"}, Case{"no unit:\t3", "no unit", ""},
                          Case{"open only [cm:\t3", "open only [cm", ""}, Case{"empty []:\t1", "empty []", "()"},
                          Case{"close first ] then [eV]", "close first ] then [eV]", "(eV)"}, Case{"", "", ""}}) {
        // Both start non-empty, so a name without a unit must actively clear the text.
        std::string out = "x", unit = "x";
        ParameterNameWithoutValue(out, c.name);
        EXPECT_EQ(c.withoutValue, out) << c.name;
        // The return value is the length of the unit with its round brackets: 8 for "(1/cm3)"
        // would be wrong, 7 is right, and 0 means no unit.
        EXPECT_EQ(std::string(c.unit).size(), UnitFromParameterName(unit, c.name)) << c.name;
        EXPECT_EQ(c.unit, unit) << c.name;
    }
}

class FitResultsWriter : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        ErrorMessageMode = 0;
        // Messages from the start-up must not count as the writer's, since NothingToSave searches
        // the whole transcript.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        theCurveFitter = CurveFitter{};
        programtest::ProgramTest::TearDown();
    }
    // Searches for the message letter for letter, so a change of its wording in the program has to
    // be repeated here.
    static bool NothingToSave() {
        for (const std::string& m : ui::Headless()->transcript())
            if (m.find("No curve fitting calculatieons done: nothing to save or to show !") != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(FitResultsWriter, NothingBeforeACompletedTrial) {
    struct Case {
        int iteration, lastcomplete;
    };
    // Before any fit; a fit reset but not run; a fit stopped during its first trial.
    for (const Case c : {Case{-1, -1}, Case{0, -1}}) {
        // Fit marks its trial as complete, so both counters are overwritten afterwards to describe
        // the unfinished states.
        theCurveFitter = Fit(1, 1, 0);
        theCurveFitter.running.iteration = c.iteration;
        theCurveFitter.running.lastcomplete = c.lastcomplete;
        ui::Headless()->clearTranscript();
        ui::ClearTextWindow();
        // A line already in the window shows whether a refusal comes before the window is cleared.
        ui::WriteTextWindow("before");
        EXPECT_EQ(-1, curvefittingresults_naar_file(0, -1));
        EXPECT_TRUE(NothingToSave()) << c.iteration;
        EXPECT_EQ("before\n", ui::TextWindowContents());  // untouched
    }
    // Writing into an open file is not offered.
    EXPECT_EQ(7, curvefittingresults_naar_file(0, 7));
}

TEST_F(FitResultsWriter, OneTrialIsShownAfterTheWindowIsCleared) {
    theCurveFitter = Fit(1, 1, 0);  // a fit of one trial
    // Replaces the start value by 2.5, which is easy to find in the output. The reset also sets
    // lastcomplete back to -1, so the next line has to mark trial 0 as complete again or the
    // writer would refuse.
    ResetCurveFitHistories(theCurveFitter, {2.5});
    theCurveFitter.running.lastcomplete = 0;
    ui::ClearTextWindow();
    ui::WriteTextWindow("before");
    EXPECT_EQ(0, curvefittingresults_naar_file(0, -1));
    const std::string shown = ui::TextWindowContents();
    EXPECT_EQ(std::string::npos, shown.find("before"));
    EXPECT_NE(std::string::npos, shown.find("Curve fitting results"));
    // Trial 0 appears as iteration 1, with the start value in the same 14-character format as in
    // the evolution table.
    EXPECT_NE(std::string::npos, shown.find("   1\t  2.500000e+00"));
    EXPECT_FALSE(NothingToSave());
}

}  // namespace
