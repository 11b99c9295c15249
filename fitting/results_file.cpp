/*
 * Turns the histories of a curve fit into tab-separated table lines and sends them to the text
 * window or a file. The line builder works only on the fitter passed to it and does no output
 * itself; the writer checks that the global fitter has results, opens the output, puts the common
 * header first and then passes the lines on one by one. Parameters, measurements and trials are
 * indexed from 0 in the data but numbered from 1 in the text. A history value that does not exist
 * prints as 0, so a short history still gives complete rows.
 */
#include "fitting/results_file.h"

#include <cstdio>

#include "fitting/curve_fitter.h"
#include "graphs/curve_identification_panel.h"
#include "model/curve_fitter.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/simulation_record.h"
#include "results/header_panel.h"
#include "results/writers.h"

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Meant for single numbers and short headings: snprintf cuts the result to 63 characters. Names
// and file names are therefore joined on as strings by the callers and do not pass through here.
template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// A negative index is rejected before At turns it into a huge unsigned number.
double History(const std::vector<double>& h, int i) { return i >= 0 && At(i) < h.size() ? h[At(i)] : 0.0; }
double History(const std::vector<std::vector<double>>& h, int row, int i) {
    return row >= 0 && At(row) < h.size() ? History(h[At(row)], i) : 0.0;
}

// Describes the group role of parameter p. The master array holds 0-based indexes, so a slave
// whose master entry is 0 is reported as a slave of parameter 1. A master has no list of its
// slaves; they are found by looking for parameters whose master entry is p.
std::string Status(const CurveFitter& cf, int p) {
    switch (cf.simultaneous[At(p)]) {
        case 1: return "slave parameter of curvefit parameter\t" + std::to_string(cf.master[At(p)] + 1);
        case 2: {
            std::string text = "master parameter of slave parameter(s):";
            // Skipping p itself keeps a master that names itself as its own master out of its list
            // of slaves.
            for (int j = 0; j < cf.nparameters; ++j)
                if (j != p && cf.master[At(j)] == p) text += "\t" + std::to_string(j + 1);
            return text;
        }
        default: return "stand-alone curvefit parameter";
    }
}

const ResultWriterKind kCurveFit{"*.xls", "Select a file to save curve fitting data", &VELDO_RESULTS_DIRECTORY,
                                 "Curve fitting Save or Show",
                                 "No curve fitting calculatieons done: nothing to save or to show !"};

}  // namespace

std::vector<std::string> CurveFittingResultsLines(const CurveFitter& cf) {
    const CurveFitRunState& run = cf.running;
    // The caps keep every row index below the fixed maximum, whatever count the fitter holds.
    const int n = std::min(cf.nparameters, MAX_NUM_FITPARAMETERS);
    const int nm = std::min(cf.nmeasurements, MAX_NUM_FITMEASUREMENTS);
    std::vector<std::string> lines;
    lines.emplace_back("table of the curve fitting parameters");
    lines.emplace_back("number\tparameter name\tminimum\tmaximum\tstart value\tend value\tparameter status");
    for (int p = 0; p < n; ++p) {
        std::string name;
        ParameterNameWithoutValue(name, cf.parametername[At(p)]);
        // The start value is trial 0 and the end value is trial `running.iteration`, so after a
        // single trial both columns show the same number.
        lines.push_back(Printf("%3i", p + 1) + "\t" + name + "\t" + Printf("%12.4e", cf.minimum[At(p)]) + "\t" +
                        Printf("%12.4e", cf.maximum[At(p)]) + "\t" + Printf("%14.6e", History(run.parameter, p, 0)) +
                        "\t" + Printf("%14.6e", History(run.parameter, p, run.iteration)) + "\t" + Status(cf, p));
    }
    lines.emplace_back("");
    lines.emplace_back("table of the measurements to fit");
    lines.emplace_back("number\ttype\tmeasurement file\tlight\tfixed parameter name");
    for (int m = 0; m < nm; ++m) {
        const CurveFitMeasurement& meas = cf.measurement[At(m)];
        std::string label;
        MeasurementTypeToLabel(meas.type, label);
        std::string line =
            Printf("%3i", m + 1) + "\t" + label + "\t" + meas.file + "\t" + Printf("%1i", meas.illumination);
        // Rows without a fixed parameter end after the light column, one field shorter than the
        // heading.
        if (meas.fixed != 0) line += "\t" + meas.fixedname;
        lines.push_back(line);
    }
    lines.emplace_back("");
    lines.emplace_back("evolution of the parameters during the curve fitting calculation");
    std::string head = "iteration";
    for (int p = 0; p < n; ++p) head += Printf("\tparameter %2i", p + 1);
    lines.push_back(head);
    // `iteration` is the index of the last trial, not a count, hence the <=: a value of 4 gives
    // five rows, numbered 1 to 5, and -1 gives none.
    for (int j = 0; j <= run.iteration; ++j) {
        std::string line = Printf("%4i", j + 1);
        for (int p = 0; p < n; ++p) line += Printf("\t%14.6e", History(run.parameter, p, j));
        lines.push_back(line);
    }
    lines.emplace_back("");
    lines.emplace_back("evolution of Chi Square during the curve fitting calculation");
    head = "iteration";
    for (int m = 0; m < nm; ++m) head += Printf("\tmeasurement %2i", m + 1);
    lines.push_back(head + "\ttotal");
    for (int j = 0; j <= run.iteration; ++j) {
        std::string line = Printf("%4i", j + 1);
        for (int m = 0; m < nm; ++m) line += Printf("\t%14.6e", History(run.ChiSq, m, j));
        // The total has its own history and is not summed from the columns before it.
        lines.push_back(line + Printf("\t%14.6e", History(run.ChiSqTotal, j)));
    }
    return lines;
}

int curvefittingresults_naar_file(int mode, int file) {
    if (file != -1) return file;
    const CurveFitter& cf = theCurveFitter;
    // Only a run with a completed trial has results; trial 0 is one.
    if (cf.running.lastcomplete < 0 || cf.running.iteration < 0) {
        VELDOErrorMessage(kCurveFit.nothingTitle, kCurveFit.nothingText);
        return -1;
    }
    // Other modes are turned away before anything is opened.
    if (mode != WRITER_SHOW && mode != WRITER_SAVE_DIALOG) return -1;
    ResultOutput out;
    const int opened = out.open(mode, -1, kCurveFit);
    // An open result of 0 counts as not opened, just like a negative one.
    if (opened <= 0) return -1;
    // The header goes through the raw handle and must come before the table lines, which follow
    // through the same output object.
    WriteOutputHeader(out.handle(), pointer_naar_curvefit_datalist.get(), HEADER_CURVEFIT, 0, 0);
    for (const std::string& line : CurveFittingResultsLines(cf)) out.line(line);
    return out.finish();
}

void ParameterNameWithoutValue(std::string& dest, const std::string& name) { dest = name.substr(0, name.find(':')); }

// The call inside has one argument, so it picks the overload that returns the unit as a string and
// does not recurse.
std::size_t UnitFromParameterName(std::string& dest, const std::string& name) {
    dest = UnitFromParameterName(name);
    return dest.size();
}
