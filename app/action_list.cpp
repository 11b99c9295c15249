// The action-list file: its writer, its whole-file reader and the panels it sets.
#include "app/action_list.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/action_panel.h"
#include "app/comment_header_panel.h"
#include "app/file_check_panel.h"
#include "app/second_workpoint_file.h"
#include "app/settings_lines.h"
#include "batch/batch_codes.h"
#include "control/resistance_panel.h"
#include "control/workpoint_panel.h"
#include "datafiles/paths.h"
#include "model/whole_number.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/illumination_panel.h"
#include "script/settings_loaders.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Saves the settings of the action panel and the second working point as lines of keyword and
// value, and sets the panels from such lines again. Reading has two stages: ParseActionLine turns
// lines into ActionLine records by means of kRows, and once the whole file has been read
// SetActionPanelFromFile applies them in file order. Applying a line sets its control and, where
// the row asks for it, runs the handler that a typed value would run, so later lines build on
// earlier ones. The writer puts down counts before increments and densities before transmissions,
// and the reader skips an increment or transmission that only repeats what the panel already
// follows. The light settings are kept both in the controls and in wp and secondwp, which have to
// agree.
constexpr const char* kReadTitle = "Error whilst reading an action list";
constexpr const char* kSaveTitle = "Error whilst saving an action list";

// Tells ParseActionLine what must follow the keyword: nothing, one number, a name after the colon,
// or a parameter index and its value. REAL and INTEGER are parsed alike and differ only when the
// control is set.
enum Value { NONE, REAL, INTEGER, NAME, PARAMETER };
// What a line does beyond setting its control.
enum FollowUp { JUST_SET, LOG_INCREMENT, ILLUMINATION, ATTENUATION, SHUNT, POINTS, LIGHT };

// One row ties a keyword to its kind of value, its target and its follow-up. A new setting needs a
// row here for reading and a line in ActionListText for writing, with the same keyword in both.
struct Row {
    std::string_view keyword;
    Value value;
    int control;  // action-panel control set by the value; -1 for the light rows
    FollowUp follow;
};

// Light rows of the action panel's working point (their handling is in ApplyLight).
enum LightRow {
    // These values stand in the control field of the LIGHT rows and are not panel controls. The
    // follow field has to be tested before the control field is used, since nothing here keeps the
    // two sets of numbers apart.
    GENERATION_FROM_FILE = 100,
    GX_SPECIFIED,
    GX_FROM_MODEL,
    GX_MODEL,
    GX_PARAMETER,
    GX_FROM_FILE,
    INCIDENT_SPECIFIED,
    SPECTRUM_FROM_MODEL,
    SPECTRUM_MODEL,
    SPECTRUM_PARAMETER,
    SPECTRUM_FROM_FILE,
    SPECTRUM_FILE,
    GENERATION_FILE,
};

// No keyword begins with another, so the order does not decide; the index + 1 is the row.
constexpr Row kRows[] = {
    {"Temperature :", REAL, ACTIEPANEL_TEMPERATURE, JUST_SET},
    {"Voltage :", REAL, ACTIEPANEL_VOLTAGE, JUST_SET},
    {"Frequency :", REAL, ACTIEPANEL_FREQUENCY, LOG_INCREMENT},
    {"Number of points :", INTEGER, ACTIEPANEL_LIGHT_RAMP_STEPS, JUST_SET},
    {"dark :", INTEGER, ACTIEPANEL_DARK, JUST_SET},
    {"spectrum cut off :", INTEGER, ACTIEPANEL_CUTOFF, JUST_SET},
    {"short wavelength cut off :", REAL, ACTIEPANEL_CUTOFF_SHORT, JUST_SET},
    {"long wavelength cut off :", REAL, ACTIEPANEL_CUTOFF_LONG, JUST_SET},
    {"neutral density :", REAL, ACTIEPANEL_ND, ILLUMINATION},
    {"transmission :", REAL, ACTIEPANEL_TRANSMISSION, ILLUMINATION},
    {"attenuation :", REAL, ACTIEPANEL_ATTENUATION, ATTENUATION},
    {"Rs present :", INTEGER, ACTIEPANEL_RS_ON, JUST_SET},
    {"Rs :", REAL, ACTIEPANEL_RS, JUST_SET},
    {"Rsh present :", INTEGER, ACTIEPANEL_GSH_ON, JUST_SET},
    {"Rsh :", REAL, ACTIEPANEL_RSH, SHUNT},
    {"Gsh :", REAL, ACTIEPANEL_GSH, SHUNT},
    {"pause :", INTEGER, ACTIEPANEL_PAUSE, JUST_SET},
    {"IV_startV :", REAL, ACTIEPANEL_IV_START, JUST_SET},
    {"IV_stopV :", REAL, ACTIEPANEL_IV_STOP, JUST_SET},
    {"IV_points :", INTEGER, ACTIEPANEL_IV_POINTS, POINTS},
    {"IV_increment :", REAL, ACTIEPANEL_IV_INCREMENT, POINTS},
    {"IV_calculate :", INTEGER, ACTIEPANEL_IV_ON, JUST_SET},
    {"stop after Voc :", INTEGER, ACTIEPANEL_IV_STOP_AFTER_VOC, JUST_SET},
    {"CV_startV :", REAL, ACTIEPANEL_CV_START, JUST_SET},
    {"CV_stopV :", REAL, ACTIEPANEL_CV_STOP, JUST_SET},
    {"CV_points :", INTEGER, ACTIEPANEL_CV_POINTS, POINTS},
    {"CV_increment :", REAL, ACTIEPANEL_CV_INCREMENT, POINTS},
    {"CV_calculate :", INTEGER, ACTIEPANEL_CV_ON, JUST_SET},
    {"MIS CV_calculate :", INTEGER, ACTIEPANEL_MIS_CV_ON, JUST_SET},
    {"Cf_startf :", REAL, ACTIEPANEL_CF_START, JUST_SET},
    {"Cf_stopf :", REAL, ACTIEPANEL_CF_STOP, JUST_SET},
    {"Cf_total points :", INTEGER, ACTIEPANEL_CF_POINTS, POINTS},
    {"Cf_points per decade :", REAL, ACTIEPANEL_CF_PER_DECADE, POINTS},
    {"Cf_calculate :", INTEGER, ACTIEPANEL_CF_ON, JUST_SET},
    {"QE_startlambda :", REAL, ACTIEPANEL_QE_START, JUST_SET},
    {"QE_stoplambda :", REAL, ACTIEPANEL_QE_STOP, JUST_SET},
    {"QE_points :", INTEGER, ACTIEPANEL_QE_POINTS, POINTS},
    {"QE_increment :", REAL, ACTIEPANEL_QE_INCREMENT, POINTS},
    {"QE_calculate :", INTEGER, ACTIEPANEL_QE_ON, JUST_SET},
    {"generation from file :", INTEGER, GENERATION_FROM_FILE, LIGHT},
    {"generation G(x) specified", NONE, GX_SPECIFIED, LIGHT},
    {"generation G(x) from model", NONE, GX_FROM_MODEL, LIGHT},
    {"generation model :", NAME, GX_MODEL, LIGHT},
    {"generation model, value of parameter", PARAMETER, GX_PARAMETER, LIGHT},
    {"generation G(x) from file :", NAME, GX_FROM_FILE, LIGHT},
    {"incident illumination specified", NONE, INCIDENT_SPECIFIED, LIGHT},
    {"incident spectrum from model", NONE, SPECTRUM_FROM_MODEL, LIGHT},
    {"spectrum model :", NAME, SPECTRUM_MODEL, LIGHT},
    {"spectrum model, value of parameter", PARAMETER, SPECTRUM_PARAMETER, LIGHT},
    {"incident spectrum from file :", NAME, SPECTRUM_FROM_FILE, LIGHT},
    {"spectrum file :", NAME, SPECTRUM_FILE, LIGHT},
    {"generation file :", NAME, GENERATION_FILE, LIGHT},
};

// The sweeps of the action panel, with the format their increment (points per decade for C-f) is
// written in.
struct SweepRows {
    // Control ids of the action panel, not values: the numbers are read from the panel each time
    // they are needed.
    int start, stop, points, step;
    const char* stepFormat;
};
// The order matters: ActionListText picks a sweep by its index, 0 for I-V, 1 for C-V, 2 for C-f
// and 3 for QE.
constexpr SweepRows kSweeps[] = {
    {ACTIEPANEL_IV_START, ACTIEPANEL_IV_STOP, ACTIEPANEL_IV_POINTS, ACTIEPANEL_IV_INCREMENT, "%12.6f"},
    {ACTIEPANEL_CV_START, ACTIEPANEL_CV_STOP, ACTIEPANEL_CV_POINTS, ACTIEPANEL_CV_INCREMENT, "%12.6f"},
    {ACTIEPANEL_CF_START, ACTIEPANEL_CF_STOP, ACTIEPANEL_CF_POINTS, ACTIEPANEL_CF_PER_DECADE, "%3.0f"},
    {ACTIEPANEL_QE_START, ACTIEPANEL_QE_STOP, ACTIEPANEL_QE_POINTS, ACTIEPANEL_QE_INCREMENT, "%8.2f"},
};

// Cuts at the first colon only, so a colon inside the name survives: "spectrum file : C:\a.txt"
// gives "C:\a.txt". Blanks before the name are dropped and those after it are kept. No colon, or
// nothing but blanks after it, gives an empty name.
std::string NameAfterColon(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return {};
    const std::size_t first = line.find_first_not_of(" \t", colon + 1);
    return first == std::string::npos ? std::string() : line.substr(first);
}

// 1 recognised, 0 no keyword, -1 a keyword without its value.
int ParseActionLine(const std::string& l, int number, ActionLine& out) {
    for (std::size_t k = 0; k < std::size(kRows); ++k) {
        const Row& r = kRows[k];
        if (!BeginsCaseBlind(l, r.keyword)) continue;
        out = ActionLine{};
        // Rows count from 1 because row 0 marks a line of the second working point, which
        // ApplyActionLine passes to ApplyWP2Line.
        out.row = static_cast<int>(k) + 1;
        out.line = number;
        const std::string rest = l.substr(r.keyword.size());
        switch (r.value) {
            case NONE: return 1;
            case REAL:
            case INTEGER: {
                const std::optional<double> n = FirstNumberInLine(rest);
                if (!n) return -1;
                // A density whose transmission overflows cannot be written back as it was read.
                if (r.control == ACTIEPANEL_ND && !DensityHasTransmission(*n)) return -1;
                // Kept as a double for INTEGER rows too; the conversion to int waits until the
                // line is applied.
                out.number = *n;
                return 1;
            }
            case NAME:
                // The writer writes an empty name for an empty file box; it reads back as one.
                out.name = NameAfterColon(l);
                return 1;
            case PARAMETER: {
                // The index stands before the colon and the value after it: "generation model,
                // value of parameter 2 : 0.5" gives index 2 and number 0.5. The range of the index
                // is checked only in SetModelParameter.
                const std::optional<double> i = FirstNumberInLine(rest);
                const std::size_t colon = rest.find(':');
                if (!i || colon == std::string::npos) return -1;
                const std::optional<double> x = FirstNumberInLine(rest.substr(colon + 1));
                if (!x) return -1;
                out.index = SaturatedInt(*i);
                out.number = *x;
                return 1;
            }
        }
    }
    // Lines that match no row here are offered to the parser of the second working point. Its 0
    // (no keyword) and negative results are returned as they are, so both parsers share one
    // convention.
    WP2Line second;
    const int found = ParseWP2Line(l, number, second);
    if (found <= 0) return found;
    out = ActionLine{};
    out.line = number;
    out.second = std::move(second);
    return 1;
}

// Writes the value to the working point's own copy and to the shared table of the model, so that
// the two agree. The index counts from 1, so index 1 goes to values[0]; an index or model outside
// its range changes neither copy.
void SetModelParameter(ModelParameters& model, int index, double value) {
    if (index < 1 || index > MAX_MODEL_PARAMETERS) return;
    // The table entry is found from the model number held at this moment, so the line naming the
    // model has to be applied before the lines with its parameters.
    const int k = ModelNumberToActualParametersIndex(model.modelnumber);
    if (k < 0 || k >= NUMBER_OF_MODELS) return;
    model.values[static_cast<std::size_t>(index - 1)] = value;
    ActualModelParameters[k].values[static_cast<std::size_t>(index - 1)] = value;
}

// The zero is what the caller gets if the control does not fill in a value.
int IntOf(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

double DoubleOf(int panel, int control) {
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

// Resolves the name into the caller's two strings, usually fields of wp, and shows the full path,
// so that the panel and the working point name the same file.
void ShowPath(int kind, const std::string& name, std::string& full, std::string& bare, int control) {
    FileOfKind(name, kind, full, bare);
    ShowFile(actiepanelhandle, control, full);
}

// Changes wp and the matching controls together without running the panel's handlers.
// SetActionPanelFromFile runs those once after the last line, when the light settings are
// complete.
void ApplyLight(const ActionLine& l, int target) {
    const int p = actiepanelhandle;
    WorkPoint& w = wp;
    const int whole = SaturatedInt(l.number);
    switch (target) {
        case GENERATION_FROM_FILE:
            ui::SetCtrlVal(p, ACTIEPANEL_GENERATION_MODE, whole);
            // The value 1 selects G(x) from a file in one step; other values select an incident
            // spectrum from a file. Lines further down can still change the source or the mode.
            if (whole == 1) {
                w.generationspecified = 1;
                w.generationfromfile = 1;
                ui::SetCtrlVal(p, ACTIEPANEL_GENERATION_SOURCE, 1);
                // This line carries no name of its own, so the name already shown in the file box
                // is resolved and stored. A separate string holds it because the resolved path is
                // shown in the same box.
                std::string shown;
                ui::GetCtrlVal(p, ACTIEPANEL_GENERATION_FILE, shown);
                ShowPath(FILEKIND_GENERATION, shown, w.generationfile, w.generationfilename,
                         ACTIEPANEL_GENERATION_FILE);
            } else {
                w.generationspecified = 0;
                w.spectrumfromfile = 1;
                ui::SetCtrlVal(p, ACTIEPANEL_SPECTRUM_SOURCE, 1);
            }
            break;
        case GX_SPECIFIED:
            w.generationspecified = 1;
            ui::SetCtrlVal(p, ACTIEPANEL_GENERATION_MODE, 1);
            break;
        case GX_FROM_MODEL:
            w.generationfromfile = 0;
            ui::SetCtrlVal(p, ACTIEPANEL_GENERATION_SOURCE, 0);
            break;
        case GX_MODEL:
            // The file holds the model by its batch keyword, which is turned first into a batch
            // constant and then into the model number that wp and the control use.
            w.generationmodel.modelnumber = BP_ModelNumberToModelNumber(BatchKeyWordToBP_constant(l.name, 3));
            ui::SetCtrlVal(p, ACTIEPANEL_GENERATION_MODEL, w.generationmodel.modelnumber);
            break;
        case GX_PARAMETER: SetModelParameter(w.generationmodel, l.index, l.number); break;
        case GX_FROM_FILE:
        case GENERATION_FILE: {
            // Both keywords carry a generation file, but only this one also makes the file the
            // source of G(x).
            if (target == GX_FROM_FILE) {
                w.generationfromfile = 1;
                ui::SetCtrlVal(p, ACTIEPANEL_GENERATION_SOURCE, 1);
            }
            // The name belongs to G(x) only while the panel's light source is G(x).
            std::string full, bare;
            FileOfKind(l.name, FILEKIND_GENERATION, full, bare);
            // The mode is read from the panel as the earlier lines left it. A name that comes
            // before the line selecting G(x) is therefore dropped, and the order of the lines in
            // the file counts.
            if (IntOf(p, ACTIEPANEL_GENERATION_MODE) == 1) {
                w.generationfile = full;
                w.generationfilename = bare;
                ShowFile(p, ACTIEPANEL_GENERATION_FILE, full);
            }
            break;
        }
        case INCIDENT_SPECIFIED:
            w.generationspecified = 0;
            ui::SetCtrlVal(p, ACTIEPANEL_GENERATION_MODE, 0);
            break;
        case SPECTRUM_FROM_MODEL:
            w.spectrumfromfile = 0;
            ui::SetCtrlVal(p, ACTIEPANEL_SPECTRUM_SOURCE, 0);
            break;
        case SPECTRUM_MODEL:
            w.spectrummodel.modelnumber = BP_ModelNumberToModelNumber(BatchKeyWordToBP_constant(l.name, 3));
            ui::SetCtrlVal(p, ACTIEPANEL_SPECTRUM_MODEL, w.spectrummodel.modelnumber);
            break;
        case SPECTRUM_PARAMETER: SetModelParameter(w.spectrummodel, l.index, l.number); break;
        case SPECTRUM_FROM_FILE:
            w.spectrumfromfile = 1;
            ui::SetCtrlVal(p, ACTIEPANEL_SPECTRUM_SOURCE, 1);
            ShowPath(FILEKIND_SPECTRUM, l.name, w.spectrumfile, w.spectrumfilename, ACTIEPANEL_SPECTRUM_FILE);
            break;
        // Only stores and shows the name: unlike the case above, it leaves the choice between
        // model and file alone.
        case SPECTRUM_FILE:
            ShowPath(FILEKIND_SPECTRUM, l.name, w.spectrumfile, w.spectrumfilename, ACTIEPANEL_SPECTRUM_FILE);
            break;
        default: break;
    }
}

// Applies one parsed line in the way a typed entry would act: the control gets the value first,
// then the handler of that control updates whatever depends on it.
void ApplyActionLine(const ActionLine& l) {
    if (l.row == 0) {
        ApplyWP2Line(l.second);
        return;
    }
    const Row& r = kRows[static_cast<std::size_t>(l.row - 1)];
    // Has to come before the control is set, because for these rows r.control is a LightRow value.
    if (r.follow == LIGHT) {
        ApplyLight(l, r.control);
        return;
    }
    const int p = actiepanelhandle;
    // The control is set through an int or a double according to the row, which must therefore
    // match the type of the control.
    if (r.value == INTEGER)
        ui::SetCtrlVal(p, r.control, SaturatedInt(l.number));
    else
        ui::SetCtrlVal(p, r.control, l.number);
    // The handlers receive only the panel and the control, not the number, so the value must
    // already be in the control when they run.
    switch (r.follow) {
        case LOG_INCREMENT: LogarithmicIncrement(p, r.control, ui::EVENT_COMMIT, nullptr, 0, 0); break;
        case ILLUMINATION: UpdateIllumination(p, r.control, ui::EVENT_COMMIT, nullptr, 0, 0); break;
        case ATTENUATION: UpdateAttenuation(p, r.control, ui::EVENT_COMMIT, nullptr, 0, 0); break;
        case SHUNT: Rsh_Gsh(p, r.control, ui::EVENT_COMMIT, nullptr, 0, 0); break;
        case POINTS: UpdateNumberOfPoints(p, r.control, ui::EVENT_COMMIT, nullptr, 0, 0); break;
        default: break;
    }
}

// Shared by the load and save buttons, so that both open in the definition directory and differ
// only in title, mode and file types.
ui::FileDialog ActionDialog(const char* title, int mode, const std::string& spec, const char* types) {
    ui::FileDialog d;
    d.directory = VELDO_DEFINITION_DIRECTORY;
    d.defaultSpec = spec;
    d.typeList = types;
    d.title = title;
    d.mode = mode;
    d.allowMakeDirectory = true;
    return d;
}

}  // namespace

// Builds the whole list as text, for both ways of saving. It also refreshes wp and secondwp from
// their panels on the way, so a save changes that shared state. The order of the lines is part of
// the format: start and stop come before the count, the count before the increment, and the
// density before the transmission.
std::string ActionListText() {
    const int a = actiepanelhandle;
    const int s = secondwppanelhandle;
    std::string text;
    // Room for a %f of the largest double (309 digits): a cut number would read back as another.
    char value[512];
    auto realValue = [&](const char* keyword, const char* format, double number, const char* unit) {
        text += std::string(keyword) + FixedWithoutSignedZero(format, number) + unit + "\n";
    };
    auto real = [&](int panel, const char* keyword, const char* format, int control, const char* unit) {
        realValue(keyword, format, DoubleOf(panel, control), unit);
    };
    // The transmission as the written density gives it (see TransmissionOfWrittenDensity).
    auto transmission = [&](int panel, const char* keyword, int density) {
        realValue(keyword, "%10.4f", TransmissionOfWrittenDensity(DoubleOf(panel, density)), " %");
    };
    auto integer = [&](int panel, const char* keyword, const char* format, int control) {
        std::snprintf(value, sizeof value, format, IntOf(panel, control));
        text += std::string(keyword) + value + "\n";
    };
    // A sweep's increment (points per decade) follows from its start, stop and number of points; it
    // is written as it follows from the start and stop as they are written (with the digits of their
    // lines), so that a reload finds it repeating the count: one worked out from a start with more
    // digits than its line holds would be applied on reload and come back as another.
    auto step = [&](std::size_t sweep, const char* keyword, const char* startFormat, const char* unit) {
        const SweepRows& rows = kSweeps[sweep];
        // Prints the number and parses it back, which gives the value a later read will see.
        // Adding 0.0 turns a negative zero into a plain zero.
        const auto written = [&](int control) {
            std::snprintf(value, sizeof value, startFormat, DoubleOf(a, control) + 0.0);
            return std::strtod(value, nullptr);
        };
        const double first = written(rows.start), last = written(rows.stop);
        const int n = IntOf(a, rows.points);
        // The panel's own increment is kept when none can be worked out, as with fewer than two
        // points.
        double increment = DoubleOf(a, rows.step);
        // Start and stop that agree to about 15 digits count as equal; for C-f the difference of
        // their logarithms would otherwise be a divisor at or near zero.
        const bool equal = (std::fabs(first) + std::fabs(last)) * 1e-15 >= std::fabs(last - first);
        if (rows.step == ACTIEPANEL_CF_PER_DECADE) {
            // Points per decade are the intervals divided by the decades: 21 points from 1e2 to
            // 1e6 Hz give 20 / 4 = 5. Both ends must be positive for the logarithms to exist.
            if (n >= 2 && first > 0.0 && last > 0.0 && !equal)
                increment = std::fabs((n - 1) / (std::log10(last) - std::log10(first)));
        } else if (n >= 2 && std::isfinite(last - first)) {
            // There is one interval fewer than there are points: 11 points from -0.5 to 0.5 V give
            // 1 / 10 = 0.1 V. The finite test above keeps out a range whose difference overflows.
            increment = std::fabs(last - first) / (n - 1);
        }
        std::snprintf(value, sizeof value, rows.stepFormat, increment + 0.0);
        text += std::string(keyword) + value + unit + "\n";
    };
    real(a, "Temperature : ", "%8.2f", ACTIEPANEL_TEMPERATURE, " K");
    real(a, "Voltage : ", "%10.4f", ACTIEPANEL_VOLTAGE, " V");
    real(a, "Frequency : ", "%12.4e", ACTIEPANEL_FREQUENCY, " Hz");
    integer(a, "Number of points : ", "%3d", ACTIEPANEL_LIGHT_RAMP_STEPS);
    integer(a, "dark : ", "%2d", ACTIEPANEL_DARK);
    // Read again from the panel just before the light block is written, since that block is formed
    // from wp and not from the controls alone.
    wp = ReadWorkPoint(WORKPOINT_ACTION_PANEL);
    text += LightBlockText(wp, "", a, ACTIEPANEL_SPECTRUM_FILE, ACTIEPANEL_GENERATION_FILE);
    integer(a, "spectrum cut off : ", "%2d", ACTIEPANEL_CUTOFF);
    real(a, "short wavelength cut off : ", "%8.2f", ACTIEPANEL_CUTOFF_SHORT, " nm");
    real(a, "long wavelength cut off : ", "%8.2f", ACTIEPANEL_CUTOFF_LONG, " nm");
    real(a, "neutral density : ", "%10.4f", ACTIEPANEL_ND, "");
    // Takes the density control, not the transmission control, so that this line agrees with the
    // density line above it and can be recognised as a repeat on reading.
    transmission(a, "transmission : ", ACTIEPANEL_ND);
    real(a, "attenuation : ", "%10.4f", ACTIEPANEL_ATTENUATION, " %");
    real(s, "Secondworkpoint Temperature : ", "%8.2f", SECONDWPPANEL_TEMPERATURE, " K");
    real(s, "Secondworkpoint Voltage : ", "%10.4f", SECONDWPPANEL_VOLTAGE, " V");
    integer(s, "Secondworkpoint Number of points : ", "%3d", SECONDWPPANEL_NUMBER_OF_POINTS);
    integer(s, "Secondworkpoint dark : ", "%2d", SECONDWPPANEL_DARK);
    secondwp = ReadWorkPoint(WORKPOINT_SECOND_PANEL);
    text += LightBlockText(secondwp, "Secondworkpoint ", s, SECONDWPPANEL_SPECTRUM_FILE, SECONDWPPANEL_GENERATION_FILE);
    integer(s, "Secondworkpoint spectrum cut off : ", "%2d", SECONDWPPANEL_CUTOFF);
    real(s, "Secondworkpoint short wavelength cut off : ", "%8.2f", SECONDWPPANEL_CUTOFF_SHORT, " nm");
    real(s, "Secondworkpoint long wavelength cut off : ", "%8.2f", SECONDWPPANEL_CUTOFF_LONG, " nm");
    real(s, "Secondworkpoint neutral density : ", "%10.4f", SECONDWPPANEL_ND, "");
    transmission(s, "Secondworkpoint transmission : ", SECONDWPPANEL_ND);
    real(s, "Secondworkpoint attenuation : ", "%10.4f", SECONDWPPANEL_ATTENUATION, " %");
    integer(a, "pause : ", "%2d", ACTIEPANEL_PAUSE);
    real(a, "IV_startV : ", "%10.4f", ACTIEPANEL_IV_START, " V");
    real(a, "IV_stopV : ", "%10.4f", ACTIEPANEL_IV_STOP, " V");
    integer(a, "IV_points : ", "%3d", ACTIEPANEL_IV_POINTS);
    // The format passed here must be the one used for the start and stop lines of the same sweep.
    // With another one the increment would follow from numbers that are not in the file, and the
    // reader might not see it as a repeat.
    step(0, "IV_increment : ", "%10.4f", " V");
    integer(a, "IV_calculate : ", "%2d", ACTIEPANEL_IV_ON);
    integer(a, "stop after Voc : ", "%2d", ACTIEPANEL_IV_STOP_AFTER_VOC);
    real(a, "CV_startV : ", "%10.4f", ACTIEPANEL_CV_START, " V");
    real(a, "CV_stopV : ", "%10.4f", ACTIEPANEL_CV_STOP, " V");
    integer(a, "CV_points : ", "%3d", ACTIEPANEL_CV_POINTS);
    step(1, "CV_increment : ", "%10.4f", " V");
    integer(a, "CV_calculate : ", "%2d", ACTIEPANEL_CV_ON);
    integer(a, "MIS CV_calculate : ", "%2d", ACTIEPANEL_MIS_CV_ON);
    real(a, "Cf_startf : ", "%12.3e", ACTIEPANEL_CF_START, " Hz");
    real(a, "Cf_stopf : ", "%12.3e", ACTIEPANEL_CF_STOP, " Hz");
    integer(a, "Cf_total points : ", "%3d", ACTIEPANEL_CF_POINTS);
    step(2, "Cf_points per decade : ", "%12.3e", "");
    integer(a, "Cf_calculate : ", "%2d", ACTIEPANEL_CF_ON);
    real(a, "QE_startlambda : ", "%8.2f", ACTIEPANEL_QE_START, " nm");
    real(a, "QE_stoplambda : ", "%8.2f", ACTIEPANEL_QE_STOP, " nm");
    integer(a, "QE_points : ", "%3d", ACTIEPANEL_QE_POINTS);
    step(3, "QE_increment : ", "%8.2f", " nm");
    integer(a, "QE_calculate : ", "%2d", ACTIEPANEL_QE_ON);
    return text;
}

// Adds the list to a file the caller has already opened; the handle stays open for the caller to
// go on with and to close. A negative handle is ignored.
void SaveActionPanelInFile(int file, int withHeader) {
    if (file < 0) return;
    if (withHeader == 1) WriteCommentLinesInFile(file, "Action List file");
    ui::WriteFile(file, ActionListText());
}

// Writes a list to a file of its own, which is committed only after the header and the text have
// gone in without failure. Returns 0, or -1 after showing an error message.
int SaveActionListFile(const std::string& path, int withHeader) {
    ui::AtomicFile file;
    if (file.Open(path) != 0) {
        VELDOErrorMessage(kSaveTitle, "Unable to open file " + path);
        return -1;
    }
    file.RefuseNonFiniteNumbers();
    // The header is written through the bare handle, so its failure has to be passed on to the
    // AtomicFile by hand; otherwise the commit below would go ahead without a complete header.
    if (withHeader == 1 && WriteCommentLinesInFile(file.handle(), "Action List file") != 0)
        file.MarkFailed("comment header");
    if (!file.failed()) file.Write(ActionListText());
    // The commit is tried only when nothing has failed before it, and either failure ends in the
    // same clean-up and message.
    if (file.failed() || file.Commit() != 0) {
        file.Abandon();
        VELDOErrorMessage(kSaveTitle, "Unable to write file " + path + "\n" + file.error());
        return -1;
    }
    return 0;
}

// Only collects the parsed lines and leaves the panels alone, so a caller can look through the
// whole list before applying it.
int ReadActionListFile(const std::string& path, std::vector<ActionLine>& lines) {
    return ReadKnownSettingsLines(path, kReadTitle, "an action list", ParseActionLine, lines);
}

// Works in passes: read all lines, find the densities, apply the lines that are not mere repeats,
// settle the sweeps left open, then check the files and refresh the light controls.
int SetActionPanelFromFile(const std::string& name) {
    std::string full;
    CheckVELDOPaths(&full, nullptr, name, FILEKIND_ACTION);
    std::vector<ActionLine> lines;
    const int status = ReadActionListFile(full, lines);
    // Nothing has been applied yet at this point, so a list that fails to read leaves the panels
    // as they were.
    if (status < 0) return status;
    // The transmission line repeats the neutral density rounded to four decimals: where it does,
    // the density is taken and the transmission follows from it, so that a reloaded list gives the
    // light it was saved with.
    const auto rowOf = [](std::string_view keyword) {
        // Rows are looked up by keyword rather than by a fixed number, so rows can be added to
        // kRows without upsetting the two numbers below. The keyword must match the table exactly,
        // including case.
        for (std::size_t k = 0; k < std::size(kRows); ++k)
            if (kRows[k].keyword == keyword) return static_cast<int>(k) + 1;
        return -1;
    };
    const int densityRow = rowOf("neutral density :"), transmissionRow = rowOf("transmission :");
    // Not-a-number stands for a list without a density line.
    double density = std::nan(""), secondDensity = std::nan("");
    // A pass of its own, so that a density is known even when it stands below its transmission
    // line. If a density occurs more than once, the last one is used.
    for (const ActionLine& l : lines) {
        if (l.row == densityRow) density = l.number;
        if (l.row == 0 && l.second.row == WP2_DENSITY_ROW) secondDensity = l.second.number;
    }
    // Likewise an increment (points per decade) that only repeats, in the digits it is written with,
    // the one the number of points read before it gives is not applied: the exact count decides (the
    // increment would re-derive the count from its rounded value). A sweep whose start or stop comes
    // after its count and increment (or without them) takes its count from the panel's increment, as
    // the panel does when a start or stop is typed.
    bool endsAfterCount[std::size(kSweeps)] = {};
    // Compares the two increments as printed text, because the file holds only the printed digits.
    // With 31 points from 0 to 1 V the panel holds 0.0333333..., the file 0.033333; both print
    // alike, so the line is skipped and the count stays 31.
    const auto stepRepeatsCount = [](const SweepRows& sweep, double step) {
        char line[512], shown[512];
        std::snprintf(line, sizeof line, sweep.stepFormat, step + 0.0);
        std::snprintf(shown, sizeof shown, sweep.stepFormat, DoubleOf(actiepanelhandle, sweep.step) + 0.0);
        return std::string_view(line) == std::string_view(shown);
    };
    for (const ActionLine& l : lines) {
        if (l.row == transmissionRow && TransmissionRepeatsDensity(l.number, density)) continue;
        if (l.row == 0 && l.second.row == WP2_TRANSMISSION_ROW &&
            TransmissionRepeatsDensity(l.second.number, secondDensity))
            continue;
        bool repeated = false;
        // The light rows are left out because their LightRow value could equal the number of a
        // sweep control.
        if (l.row > 0 && kRows[static_cast<std::size_t>(l.row - 1)].follow != LIGHT) {
            const int control = kRows[static_cast<std::size_t>(l.row - 1)].control;
            for (std::size_t k = 0; k < std::size(kSweeps); ++k) {
                const SweepRows& sweep = kSweeps[k];
                // In a saved list, start and stop set this flag, the count clears it, and the
                // increment then finds it clear and is compared with the panel. If a start or stop
                // follows the count, the flag is still set and the increment is applied.
                if (control == sweep.start || control == sweep.stop) endsAfterCount[k] = true;
                if (control == sweep.points) endsAfterCount[k] = false;
                if (control == sweep.step) {
                    // Compared before the line is applied, while the panel still shows the
                    // increment that the earlier lines led to.
                    repeated = !endsAfterCount[k] && stepRepeatsCount(sweep, l.number);
                    endsAfterCount[k] = false;
                }
            }
        }
        if (!repeated) ApplyActionLine(l);
    }
    // A flag still set here means that the last start or stop of that sweep was followed by
    // neither a count nor an increment. The handler is called as for a typed start, once per sweep
    // and after both ends are in place.
    for (std::size_t k = 0; k < std::size(kSweeps); ++k)
        if (endsAfterCount[k])
            UpdateNumberOfPoints(actiepanelhandle, kSweeps[k].start, ui::EVENT_COMMIT, nullptr, 0, 0);

    // The check comes after the last line, when the file names are final, and the two mode
    // variables are taken over from the working points the lines have set.
    AllFilesFound = CanAllFilesBeFound(1);
    Generation_Mode = wp.generationspecified;
    secondGeneration_Mode = secondwp.generationspecified;
    // The light controls are refreshed only when the files are there. The cut-off handler runs
    // just for a working point with incident illumination, while the choice between illumination
    // and generation is refreshed for both panels.
    if (AllFilesFound != 0) {
        if (wp.generationspecified == 0)
            DimCutoffWavelength(actiepanelhandle, ACTIEPANEL_CUTOFF, ui::EVENT_COMMIT, nullptr, 1, -3);
        if (secondwp.generationspecified == 0)
            DimCutoffWavelength(secondwppanelhandle, SECONDWPPANEL_CUTOFF, ui::EVENT_COMMIT, nullptr, 1, -3);
        SpecifyIlluminationOrGeneration(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, ui::EVENT_COMMIT, nullptr, 0, -3);
        SpecifyIlluminationOrGeneration(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, ui::EVENT_COMMIT, nullptr,
                                        0, -3);
    }
    // Also reached when files named in the list were not found; AllFilesFound tells that, while
    // the return value tells only whether the list was read.
    return 0;
}

// Handler of the load button. Events other than a left click are ignored with 0, and a dialog that
// ends without a selection gives -1 with the panels untouched.
int LoadActionList(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    std::string path;
    if (ui::FileSelectPopup(
            ActionDialog("Select a file with a VELDO action list", ui::FILE_LOAD, "*.act", "*.action; *.act"), path) <=
        0)
        return -1;
    SetActionPanelFromFile(path);
    return 0;
}

// Handler of the save button, with the same event and dialog rules as loading. It asks for the
// comment header and writes through SaveActionListFile, not into an open handle.
int SaveActionList(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    std::string path;
    if (ui::FileSelectPopup(
            ActionDialog("Select a file to save the VELDO action list", ui::FILE_SAVE, "*.act", "*.act; *.action"),
            path) <= 0)
        return -1;
    SaveActionListFile(path, 1);
    return 0;
}

// Makes the list available in two ways: the buttons find their handlers by name, and scripts go
// through the function pointers. It has to run before either is used. Scripts get the writer that
// works on an open file, so they can place the list inside a larger one.
void RegisterActionListCallbacks() {
    ui::RegisterControlCallback("LoadActionList", LoadActionList);
    ui::RegisterControlCallback("SaveActionList", SaveActionList);
    scriptSettingsLoaders.actionList = SetActionPanelFromFile;
    scriptSettingsLoaders.saveActionList = SaveActionPanelInFile;
}
