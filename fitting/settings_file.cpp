// The curve-fitting settings file.
#include "fitting/settings_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "datafiles/line_reader.h"
#include "datafiles/paths.h"
#include "fitting/curve_fitter.h"
#include "fitting/fixed_parameter.h"
#include "fitting/fixed_parameter_panel.h"
#include "fitting/measurements.h"
#include "fitting/setup.h"
#include "fitting/setup_panel.h"
#include "model/whole_number.h"
#include "model/batch_object_codes.h"
#include "model/batch_setup.h"
#include "model/curve_fitter.h"
#include "model/error_log.h"
#include "model/line_writer.h"
#include "model/measurement.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

// Turns the curve fitter's set-up into keyword lines and reads such lines back into
// theCurveFitter. Reading works as a small state machine: a line is matched by keyword against the
// block it stands in, values collect in members, and a fit parameter or measurement counts in the
// fitter only once its block has ended and passed its checks. SetCurveFittingFromFile clears the
// old settings before the reader runs and calls on the batch set-up afterwards, from which bounds
// and start values follow. The wording and line order of the writer must stay in step with the
// keywords of the reader.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The type of the value picks the overload, so the format must agree with it: %g, %e or %f here,
// %d in the int version. Text beyond 63 characters is cut off.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
std::string Printf(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The file name without drive and directory, trailing blanks removed.
std::string BareName(const std::string& path) {
    std::string name = path;
    // The colon counts as a separator too, so "C:\data\cv.dat" and "C:cv.dat" both give "cv.dat".
    const std::size_t cut = name.find_last_of("/\\:");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

void Line(std::string& out, const std::string& text) { out += text + "\n"; }

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The line must already be in lower case; only the keyword is converted here, so callers may write
// it as it appears in the file.
bool Has(const std::string& lowerLine, const char* keyword) {
    return lowerLine.find(Lower(keyword)) != std::string::npos;
}

// The text after the first colon, leading blanks skipped; empty without a colon.
std::string TextValue(const std::string& line) {
    // Cutting at the first colon keeps later ones, so "fixed parameter value : C:\n.dat" still
    // gives "C:\n.dat". Trailing blanks stay.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return "";
    std::size_t start = colon + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    return line.substr(start);
}

// Serves for one pass through one file. The handle is borrowed: SetCurveFittingFromFile opens it
// before Run and closes it afterwards.
class SettingsReader {
public:
    SettingsReader(int file, std::string path) : file_(file), path_(std::move(path)) {}
    void Run();

private:
    // None covers the general settings and also the lines after a header whose number could not be
    // read.
    enum class Block { None, Parameter, Measurement };

    bool Next();
    void Outside();
    void ParameterLine();
    void MeasurementLine();
    void EndParameterBlock();
    void EndMeasurementBlock();
    // The first number of the line; false (the line reported and ignored) when none can be read.
    bool Number(double& value);
    void Report(const std::string& text) const {
        VELDOErrorMessage(CF_SETTINGS_READ_TITLE, "Curve Fitting Settings File: " + path_ + "\n" + text);
    }
    std::string LastKeywords() const;

    int file_;
    std::string path_;
    std::string line_;
    std::string lower_;
    Block block_ = Block::None;
    int number_ = 0;  // the number of the block as written
    std::array<int, 4> codes_{-1, -1, -1, -1};
    CurveFitMeasurement measurement_;
    // Separates a block that names no file from one whose file was not found; only the first still
    // needs a report when the block ends.
    bool fileLine_ = false;
    bool found_ = false;
    std::string missing_;
    // Stays -1 when the block states no number of points, which switches off the comparison with
    // the measured file.
    int pointsInFile_ = -1;
    // The label texts as read, kept for the error messages because a code does not show what the
    // file said. Fit parameters and fixed parameters share them.
    std::array<std::string, 4> lastKeyword_;
};

bool SettingsReader::Next() {
    // Any negative result ends the reading. The lower-case copy serves the keyword search, while
    // line_ keeps its case for labels and file names.
    const int n = ReadNonEmptyNonCommentLine(file_, line_, LINE_LENGTH_SETTINGS, FILEKIND_CURVEFIT_SETTINGS, 1, 0);
    if (n < 0) return false;
    lower_ = Lower(line_);
    return true;
}

bool SettingsReader::Number(double& value) {
    double v = 0.0;
    // Taking the first number means that "label 2 : ..." yields the level 2, whatever the keyword
    // after it contains. Infinities and NaN count as unreadable, and on failure the caller's value
    // is left as it was.
    if (ui::Scan(line_, "%s>%s[dt#]%f", &v) < 1 || !std::isfinite(v)) {
        Report("No number can be read in the line:\n" + line_ + "\nThe line is ignored");
        return false;
    }
    value = v;
    return true;
}

std::string SettingsReader::LastKeywords() const {
    return lastKeyword_[0] + "; " + lastKeyword_[1] + "; " + lastKeyword_[2] + "; " + lastKeyword_[3];
}

void SettingsReader::Run() {
    bool more = Next();
    while (more) {
        if (block_ == Block::None) {
            Outside();
            more = Next();
            continue;
        }
        const bool parameterHeader = Has(lower_, "Curve fitting parameter");
        const bool measurementHeader = Has(lower_, "Measurement to be fitted");
        // A header closes the open block without reading on. The End method sets block_ to None
        // before any of its checks, so the next pass hands the same line to Outside, which opens
        // the new block. If an early return left the block open, the loop would examine this line
        // forever.
        if (block_ == Block::Parameter && (parameterHeader || measurementHeader)) {
            EndParameterBlock();
            continue;  // the header line is examined again outside a block
        }
        // A measurement block is closed only by another measurement header, which fits the
        // writer's order of all fit parameters before all measurements.
        if (block_ == Block::Measurement && measurementHeader) {
            EndMeasurementBlock();
            continue;
        }
        if (block_ == Block::Parameter)
            ParameterLine();
        else
            MeasurementLine();
        more = Next();
    }
    // No header follows the last block, so the end of the input has to close it; otherwise its
    // content would be lost.
    if (block_ == Block::Parameter) EndParameterBlock();
    if (block_ == Block::Measurement) EndMeasurementBlock();
}

void SettingsReader::Outside() {
    double v = 0.0;
    CurveFitter& cf = theCurveFitter;
    if (Has(lower_, "Max number of steps")) {
        if (!Number(v)) return;
        // The range is tested on the double before it becomes an int. 10000 is accepted, while 0
        // or 10001 is reported and leaves the present limit in force.
        if (!ValidMaxSteps(v))
            Report("Max number of steps " + Printf("%g", v) + " lies outside 1 to " + std::to_string(CF_MAX_STEPS) +
                   "\nThe present value " + std::to_string(cf.maxsteps) + " is kept");
        else
            cf.maxsteps = SaturatedInt(v);
    } else if (Has(lower_, "Max step size")) {
        if (!Number(v)) return;
        if (!ValidMaxStepSize(v))
            Report("Max step size " + Printf("%g", v) + " lies outside (0, 1]\nThe present value " +
                   Printf("%g", cf.maxstepsize) + " is kept");
        else
            cf.maxstepsize = v;
    } else if (Has(lower_, "Stop criterion for step size")) {
        if (Number(v)) cf.stepstop = v;
    } else if (Has(lower_, "Stop criterion for Chi square")) {
        if (Number(v)) cf.chisqstop = v;
    } else if (Has(lower_, "Curve fitting parameter")) {
        // A header without a readable number opens no block, so its label lines cannot end up in
        // another parameter.
        if (!Number(v)) return;
        block_ = Block::Parameter;
        number_ = SaturatedInt(v);
        // Cleared for each block, so that a missing label cannot inherit the code of the block
        // before.
        codes_ = {-1, -1, -1, -1};
    } else if (Has(lower_, "Measurement to be fitted")) {
        if (!Number(v)) return;
        block_ = Block::Measurement;
        number_ = SaturatedInt(v);
        // The measurement and its file flags start afresh for the same reason: a line absent from
        // this block must not leave the previous block's value in force.
        measurement_ = CurveFitMeasurement{};
        fileLine_ = found_ = false;
        missing_.clear();
        pointsInFile_ = -1;
    }
}

void SettingsReader::ParameterLine() {
    if (!Has(lower_, "label")) return;  // bounds, start and flags follow the batch set-up
    double v = 0.0;
    if (!Number(v)) return;
    const int level = SaturatedInt(v);
    // Levels 1 to 4 go to indices 0 to 3, so "label 3 : ..." fills codes_[2]. Any other level
    // would index outside the array and is skipped without a report.
    if (level < 1 || level > 4) return;
    const std::string keyword = TextValue(line_);
    codes_[At(level - 1)] = FitCode(keyword, level);
    lastKeyword_[At(level - 1)] = keyword;
}

void SettingsReader::MeasurementLine() {
    CurveFitMeasurement& m = measurement_;
    double v = 0.0;
    if (Has(lower_, "measurement type") && Number(v)) m.type = SaturatedInt(v);
    if (Has(lower_, "measurement show")) {
        if (Number(v)) m.show = SaturatedInt(v);
    } else if (Has(lower_, "measurement illumination")) {
        if (Number(v)) m.illumination = SaturatedInt(v);
    } else if (Has(lower_, "measurement number of points")) {
        if (Number(v)) pointsInFile_ = SaturatedInt(v);
    } else if (Has(lower_, "measurement linlog mode")) {
        if (Number(v)) m.linlog = SaturatedInt(v);
    } else if (Has(lower_, "measurement weight")) {
        if (Number(v)) m.weight = v;
    } else if (Has(lower_, "measurement fixed parameter")) {
        if (Number(v)) m.fixed = SaturatedInt(v);
    } else if (Has(lower_, "fixed parameter type")) {
        const std::string type = Lower(TextValue(line_));
        // Only the kind word matters, so both integer hints that the writer puts in brackets give
        // 1. Any other text gives 0, and a value line after it is then ignored.
        m.fixedtype = type.find("integer") != std::string::npos  ? 1
                      : type.find("double") != std::string::npos ? 2
                      : type.find("string") != std::string::npos ? 3
                                                                 : 0;
    } else if (Has(lower_, "fixed parameter value")) {
        // The type decides which member takes the value, so the type line has to come before the
        // value line, as the writer places it.
        if (m.fixedtype == 1 && Number(v))
            m.fixedint = SaturatedInt(v);
        else if (m.fixedtype == 2 && Number(v))
            m.fixeddouble = v;
        else if (m.fixedtype == 3)
            m.fixedfile = TextValue(line_);
    } else if (Has(lower_, "fixed parameter label")) {
        if (!Number(v)) return;
        const int level = SaturatedInt(v);
        if (level < 1 || level > 4) return;
        const std::string keyword = TextValue(line_);
        m.fixedBP_constant[At(level - 1)] = FitCode(keyword, level);
        lastKeyword_[At(level - 1)] = keyword;
    } else if (Has(lower_, "measurement file :")) {
        fileLine_ = true;
        std::string full;
        // The writer stores only the bare file name, so a full path has to be found before the
        // file can be looked for.
        CheckVELDOPaths(&full, nullptr, TextValue(line_), FILEKIND_MEASUREMENT);
        long size = 0;
        if (!full.empty() && ui::FileExists(full, &size)) {
            m.file = full;
            found_ = true;
        } else {
            m.file.clear();
            found_ = false;
            missing_ = full;
            Report("Measurement file " + std::to_string(number_) + " not found:\n" + full + "\nMeasurement discarded");
        }
    }
}

void SettingsReader::EndParameterBlock() {
    block_ = Block::None;
    CurveFitter& cf = theCurveFitter;
    // Only the answer 1 counts as available. Without a registered service FitAvailable gives 0,
    // and every fit parameter of the file is dropped.
    if (FitAvailable(codes_[0], codes_[1], codes_[2], codes_[3]) != 1) {
        Report("Curve fitting parameter " + std::to_string(number_) +
               " not available with actual definitionfile(s) or action list\nCurve fitting parameter properties: " +
               LastKeywords() + "\nCurve fitting parameter discarded");
        return;
    }
    if (cf.nparameters >= MAX_NUM_FITPARAMETERS) {
        Report("Curve fitting parameter " + std::to_string(number_) + ": more than " +
               std::to_string(MAX_NUM_FITPARAMETERS) + " fit parameters; discarded");
        return;
    }
    const int row = cf.nparameters;
    // Only the codes are stored, in the first free row. With two parameters accepted so far, the
    // new one takes row 2 and the count becomes 3.
    cf.BP_constant[At(row)] = codes_;
    ++cf.nparameters;
}

void SettingsReader::EndMeasurementBlock() {
    block_ = Block::None;
    CurveFitter& cf = theCurveFitter;
    CurveFitMeasurement& m = measurement_;
    // An unavailable fixed parameter is removed from the measurement, but the measurement itself
    // goes on to the file checks.
    if (m.fixed != 0 &&
        FitAvailable(m.fixedBP_constant[0], m.fixedBP_constant[1], m.fixedBP_constant[2], m.fixedBP_constant[3]) != 1) {
        Report("Fixed parameter for measurement " + std::to_string(number_) +
               " not available with actual definitionfile(s) or action list\nFixed parameter properties: " +
               LastKeywords() + "\nFixed parameter discarded");
        m.fixed = 0;
    }
    if (m.fixed == 0) {
        m.fixed = 0;
        // Without a fixed parameter all four codes are -1, even when the block listed labels.
        m.fixedBP_constant = {-1, -1, -1, -1};
    }
    if (!fileLine_) {
        Report("Measurement file " + std::to_string(number_) +
               " not found:\n(the block names no measurement file)\nMeasurement discarded");
        return;
    }
    if (!found_) return;  // reported with its line
    if (cf.nmeasurements >= MAX_NUM_FITMEASUREMENTS) {
        Report("Measurement to be fitted " + std::to_string(number_) + ": more than " +
               std::to_string(MAX_NUM_FITMEASUREMENTS) + " measurements; discarded");
        return;
    }
    // The row takes the block; its curve comes only from loading the measured file.
    const int row = cf.nmeasurements;
    // The copy routine works between rows of two fitters, so the block is first placed in row 0 of
    // a temporary one.
    CurveFitter scratch;
    scratch.measurement[0] = m;
    CopyCurvefitMeasurement(cf, scratch, row, 0);
    CurveFitMeasurement& target = cf.measurement[At(row)];
    // Emptied before loading, so that the check afterwards can be met only by points that this
    // load delivered.
    target.npoints = 0;
    target.xdata.clear();
    target.ydata.clear();
    int loaded = 0;
    const int characteristic = CurveFitMeasurementTypeToSimulationMeasurementType(target.type);
    // The number passed along combines type and row: type 3 in row 2 gives 100 x 4 + 2 = 402. A
    // type outside 1 to 20 has characteristic -1; nothing is loaded then, and the check below
    // discards the row.
    if (characteristic >= 0)
        InsertMeasurementsInStack(&eerstemeting, {target.file}, 0, MEAS_ADD_BEFORE, 100 * (target.type + 1) + row,
                                  characteristic, &loaded);
    // Both arrays must hold exactly npoints values, so an accepted row can be indexed up to
    // npoints in either of them.
    if (loaded != 1 || target.npoints <= 0 || target.xdata.size() != static_cast<std::size_t>(target.npoints) ||
        target.ydata.size() != static_cast<std::size_t>(target.npoints)) {
        Report("Measurement file " + std::to_string(number_) + " not found:\n" + target.file +
               " has no data: Measurement discarded");
        // The row goes back to its defaults except for fixedname. Since nmeasurements has not been
        // raised, the next block uses the same row.
        std::string name = std::move(target.fixedname);
        target = CurveFitMeasurement{};
        target.fixedname = std::move(name);
        return;
    }
    if (pointsInFile_ >= 0 && pointsInFile_ != target.npoints)
        Report("Measurement file " + std::to_string(number_) + ": the settings file gives " +
               std::to_string(pointsInFile_) + " points, " + target.file + " holds " + std::to_string(target.npoints) +
               "\nThe points of the measured file are used");
    // Raised only after the load has succeeded, so the counted rows stay contiguous and each has a
    // curve.
    ++cf.nmeasurements;
    ShowReadCurvefitMeasurement(row);
}

}  // namespace

std::string CurveFittingSettingsText(const CurveFitter& cf) {
    std::string out;
    Line(out, "Max number of steps whilst curve fitting : " + Printf("%4d", cf.maxsteps));
    Line(out, "Max step size whilst curve fitting : " + Printf("%16.8e", cf.maxstepsize));
    Line(out, "Stop criterion for step size : " + Printf("%16.8e", cf.stepstop));
    Line(out, "Stop criterion for Chi square : " + Printf("%16.8e", cf.chisqstop));
    // The cap keeps a count above the array size from running past the last row; the measurements
    // below are capped in the same way.
    for (int i = 0; i < std::min(cf.nparameters, MAX_NUM_FITPARAMETERS); ++i) {
        const std::size_t r = At(i);
        Line(out, "");
        Line(out, "Curve fitting parameter " + Printf("%2d", i) + " :");
        Line(out, "");
        for (int k = 1; k <= 4; ++k)
            Line(out, "label " + std::to_string(k) + " : " + FitKeyword(cf.BP_constant[r][At(k - 1)], k));
        // The bounds and the two flags are written for the record; ParameterLine skips them and
        // takes only the labels.
        Line(out, "minimum value : " + Printf("%16.8e", cf.minimum[r]));
        Line(out, "maximum value : " + Printf("%16.8e", cf.maximum[r]));
        Line(out, "start value = actual value : " + Printf("%4d", cf.startisactual[r]));
        Line(out, "logarithmic variation : " + Printf("%2d", cf.logarithmic[r]));
    }
    for (int i = 0; i < std::min(cf.nmeasurements, MAX_NUM_FITMEASUREMENTS); ++i) {
        const CurveFitMeasurement& m = cf.measurement[At(i)];
        Line(out, "");
        Line(out, "Measurement to be fitted " + Printf("%2d", i) + " :");
        Line(out, "");
        // The directory is dropped, so the file does not tie the settings to one folder.
        Line(out, "measurement file : " + BareName(m.file));
        Line(out, "measurement type : " + Printf("%2d", m.type));
        Line(out, "measurement show : " + Printf("%2d", m.show));
        Line(out, "measurement illumination : " + Printf("%2d", m.illumination));
        Line(out, "measurement number of points : " + Printf("%3d", m.npoints));
        Line(out, "measurement linlog mode : " + Printf("%d", m.linlog));
        Line(out, "measurement weight : " + Printf("%f", m.weight));
        Line(out, "measurement fixed parameter : " + Printf("%2d", m.fixed));
        // A row without a fixed parameter ends here, and the reader then finds no labels, type or
        // value for it.
        if (m.fixed == 0) continue;
        for (int k = 1; k <= 4; ++k)
            Line(out,
                 "fixed parameter label " + std::to_string(k) + " : " + FitKeyword(m.fixedBP_constant[At(k - 1)], k));
        if (m.fixedtype == 1) {
            // This pair of codes changes only the hint in brackets; the word "integer" that the
            // reader looks for stands in both texts.
            const bool side = m.fixedBP_constant[0] == batchobject::kIllumination && m.fixedBP_constant[1] == 301;
            Line(out, std::string("fixed parameter type : ") +
                          (side ? "integer (right=+1 / left=-1)" : "integer (on=1 / off=0)"));
            Line(out, "fixed parameter value : " + Printf("%2d", m.fixedint));
        } else if (m.fixedtype == 2) {
            Line(out, "fixed parameter type : double (a value)");
            Line(out, "fixed parameter value : " + Printf("%14.6e", m.fixeddouble));
        } else if (m.fixedtype == 3) {
            Line(out, "fixed parameter type : string (a filename)");
            Line(out, "fixed parameter value : " + BareName(m.fixedfile));
        }
    }
    return out;
}

void SaveCurveFittingSettingsInFile(int handle, int withHeader) {
    if (handle < 0) return;
    if (withHeader == 1 && fitSetupServices.commentHeader != nullptr)
        fitSetupServices.commentHeader(handle, "Curve Fitting Settings file");
    const std::string text = CurveFittingSettingsText(theCurveFitter);
    std::size_t start = 0;
    while (start < text.size()) {
        // Every line of the text ends in a newline, so the search always succeeds. A last line
        // without one would make end + 1 wrap to 0 and the loop start over.
        const std::size_t end = text.find('\n', start);
        WriteLine_RTE_dependent(handle, std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

int SetCurveFittingFromFile(const std::string& path) {
    std::string full;
    CheckVELDOPaths(&full, nullptr, path, FILEKIND_CURVEFIT_SETTINGS);
    long size = 0;
    if (full.empty() || !ui::FileExists(full, &size)) return -1;
    const int file = ui::OpenFile(full, ui::FILE_READ, ui::FILE_OPEN_AS_IS);
    if (file < 0) {
        VELDOErrorMessage("Error whilst setting the curve fitter",
                          "Curve Fitting Settings File not found:\n   " + full);
        return -1;
    }
    // The old settings are cleared only once the file is open, so both failures above leave them
    // untouched. The reader needs the cleared counts because it appends its rows.
    InitialiseCurveFitParameters(theCurveFitter);
    InitialiseCurveFitMeasurements(theCurveFitter);
    HideFixedParameterArrows();
    SettingsReader reader(file, full);
    reader.Run();
    ui::CloseFile(file);

    // The fit parameters of the file against the batch set-up.
    const CurveFitter& cf = theCurveFitter;
    // This loop only compares and reports; it changes no parameter. Order does not matter, since
    // each fit parameter may match any batch row.
    for (int k = 0; k < cf.nparameters; ++k) {
        const std::array<int, 4>& c = cf.BP_constant[At(k)];
        bool passes = false;
        for (int b = 0; b < std::min(theBatch.nbp, MAX_NUM_BATCHPARAMETERS) && !passes; ++b) {
            const BatchParameter& bp = theBatch.bp[At(b)];
            // All four codes must agree; a row that differs only in the last one is a different
            // parameter.
            passes = bp.BP1 == c[0] && bp.BP2 == c[1] && bp.BP3 == c[2] && bp.BP4 == c[3];
        }
        if (passes) continue;
        bool allNihil = true;
        std::string keywords;
        for (int level = 1; level <= 4; ++level) {
            const std::string w = FitKeyword(c[At(level - 1)], level);
            // A parameter whose four keywords all read "nihil" names nothing, so it is passed over
            // without a message.
            allNihil = allNihil && w.find("nihil") != std::string::npos;
            keywords += w + (level < 4 ? "; " : "");
        }
        if (!allNihil)
            VELDOErrorMessage(CF_SETTINGS_READ_TITLE,
                              "Curve Fitting Settings File: " + full + "\nCurve fitting parameter " +
                                  std::to_string(k) +
                                  " not found as a batch parameter\nCurve fitting parameter: " + keywords +
                                  "\nCurve fitting parameters from file replaced with present batch parameters");
        // One mismatch is enough, as the message already speaks for all parameters of the file.
        break;
    }
    // Runs even when every parameter matched, because the reader took no bounds or flags from the
    // file.
    UpdateCurveFitting(theBatch);
    return 0;
}
