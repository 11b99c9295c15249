// The rules of the action panel.
#include "app/action_panel.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/file_check_panel.h"
#include "control/requests.h"
#include "control/set_problem.h"
#include "control/workpoint_panel.h"
#include "datafiles/paths.h"
#include "graphs/cell_picture_panel.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/illumination_panel.h"
#include "optics/spectrum.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Id of the action-panel control that SetMISMode shows while MIS_mode is 1 and hides otherwise. It
// is a bare number, not one of the ACTIEPANEL_ ids, so it does not follow a renumbering of those.
constexpr int kMISNote = 84;

// The light controls of one working-point panel.
struct LightControls {
    // The tables below fill these ids by position and all are int, so a swapped pair would still
    // compile and address the wrong control.
    int dark, cutoff, shortLambda, longLambda, pSpectrum, pAfterCutoff, pIncident, spectrumFile, nd, transmission;
};
constexpr LightControls kActionLight{ACTIEPANEL_DARK,        ACTIEPANEL_CUTOFF,        ACTIEPANEL_CUTOFF_SHORT,
                                     ACTIEPANEL_CUTOFF_LONG, ACTIEPANEL_P_SPECTRUM,    ACTIEPANEL_P_AFTERCUTOFF,
                                     ACTIEPANEL_P_INCIDENT,  ACTIEPANEL_SPECTRUM_FILE, ACTIEPANEL_ND,
                                     ACTIEPANEL_TRANSMISSION};
constexpr LightControls kSecondLight{
    SECONDWPPANEL_DARK,       SECONDWPPANEL_CUTOFF,        SECONDWPPANEL_CUTOFF_SHORT, SECONDWPPANEL_CUTOFF_LONG,
    SECONDWPPANEL_P_SPECTRUM, SECONDWPPANEL_P_AFTERCUTOFF, SECONDWPPANEL_P_INCIDENT,   SECONDWPPANEL_SPECTRUM_FILE,
    SECONDWPPANEL_ND,         SECONDWPPANEL_TRANSMISSION};

// Only displays the powers held in the point and calculates nothing, so the point must be up to
// date before the call.
void ShowPowers(int panel, const LightControls& c, const WorkPoint& point) {
    ui::SetCtrlVal(panel, c.pSpectrum, point.P_spectrum);
    ui::SetCtrlVal(panel, c.pAfterCutoff, point.P_aftercutoff);
    ui::SetCtrlVal(panel, c.pIncident, point.P_incident);
}

void ShowWarning(bool due) {
    if (!due) return;
    std::string text;
    ui::Fmt(text, "%s<Number of calculation points is limited to %i!", MAX_NUM_CALCULATION_STEPS);
    ui::MessagePopup("Warning !", text);
}

// The sweeps: start, stop, step, points.
struct Sweep {
    // In kCF `step` holds the points per decade instead of a linear increment, which is why that
    // sweep goes through ChangeNumberOfPointsLog.
    int start, stop, step, points;
};
constexpr Sweep kIV{ACTIEPANEL_IV_START, ACTIEPANEL_IV_STOP, ACTIEPANEL_IV_INCREMENT, ACTIEPANEL_IV_POINTS};
constexpr Sweep kCV{ACTIEPANEL_CV_START, ACTIEPANEL_CV_STOP, ACTIEPANEL_CV_INCREMENT, ACTIEPANEL_CV_POINTS};
constexpr Sweep kCF{ACTIEPANEL_CF_START, ACTIEPANEL_CF_STOP, ACTIEPANEL_CF_PER_DECADE, ACTIEPANEL_CF_POINTS};
constexpr Sweep kQE{ACTIEPANEL_QE_START, ACTIEPANEL_QE_STOP, ACTIEPANEL_QE_INCREMENT, ACTIEPANEL_QE_POINTS};

// Which value of a sweep `control` is: 0 start, 1 stop, 2 step, 3 points, -1 none.
int Role(const Sweep& s, int control) {
    // The result is handed on as `changed`: 0, 1 and 2 let the number of points be worked out
    // again, 3 keeps the number typed in and adapts the step to it.
    if (control == s.start) return 0;
    if (control == s.stop) return 1;
    if (control == s.step) return 2;
    if (control == s.points) return 3;
    return -1;
}

}  // namespace

// The side can be set on the action panel or the cell panel. The value read from the operated
// control is written to both, so the two stay equal.
int SideIllumination(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    if (panel != actiepanelhandle && panel != cellpanelhandle) return 0;
    int side = 0;
    ui::GetCtrlVal(panel, control, side);
    wp.illuminatedfrom = side;
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_ILLUMINATION_SIDE, side);
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_ILLUMINATED_FROM, side);
    // Any nonzero side counts as light from the right and gives 1; zero counts as light from the
    // left and gives -1.
    generatieparameters.side = side != 0 ? 1 : -1;
    const bool right = generatieparameters.side == 1;

    const int c = cellpanelhandle;
    ui::SetCtrlAttribute(c, CELLPANEL_LEFT_CONTACT, ui::ATTR_LABEL_TEXT,
                         std::string(right ? "left contact (back)" : "left contact (front)"));
    ui::SetCtrlAttribute(c, CELLPANEL_RIGHT_CONTACT, ui::ATTR_LABEL_TEXT,
                         std::string(right ? "right contact (front)" : "right contact (back)"));
    // Top positions of the three controls in `group`: the first row is for light from the left,
    // the second for light from the right.
    const int tops[2][3] = {{10, 32, 55}, {295, 317, 340}};
    const int group[3] = {CELLPANEL_FRONT_GROUP, CELLPANEL_RFRONT, CELLPANEL_TFRONT};
    // The back contact is the one away from the light, so it swaps with the side. Its
    // opticalFilter decides below whether the group is visible at all.
    const ContactParameters& back = right ? current_cell.leftContact : current_cell.rightContact;
    for (int i = 0; i < 3; ++i) {
        ui::SetCtrlAttribute(c, group[i], ui::ATTR_TOP, tops[right ? 1 : 0][i]);
        ui::SetCtrlAttribute(c, group[i], ui::ATTR_VISIBLE, back.opticalFilter == 1 ? 1 : 0);
    }
    for (int mark : {CELLPANEL_LIGHT_LEFT_1, CELLPANEL_LIGHT_LEFT_2})
        ui::SetCtrlAttribute(c, mark, ui::ATTR_VISIBLE, right ? 0 : 1);
    for (int mark : {CELLPANEL_LIGHT_RIGHT_1, CELLPANEL_LIGHT_RIGHT_2})
        ui::SetCtrlAttribute(c, mark, ui::ATTR_VISIBLE, right ? 1 : 0);
    Calc_Graph(&current_cell, cellpanelhandle, CELLPANEL_PICTURE);
    return 0;
}

// Serves both working-point panels by choosing the control ids, the working point and the
// generation parameters that belong together. The event data carry arguments: eventData1 goes to
// the cutoff check, and a negative eventData2 holds a panel number for the file check.
int DimCutoffWavelength(int panel, int control, int event, void*, int eventData1, int eventData2) {
    if (event != ui::EVENT_COMMIT) return 0;
    const bool action = panel == actiepanelhandle;
    if (!action && panel != secondwppanelhandle) return 0;
    const LightControls& c = action ? kActionLight : kSecondLight;
    WorkPoint& point = action ? wp : secondwp;
    GenerationParameters& light = action ? generatieparameters : secondgeneratieparameters;

    int dark = 0;
    ui::GetCtrlVal(panel, c.dark, dark);
    // Runs only when the dark switch itself was operated, and before the new value is stored in
    // the point.
    if (control == c.dark) DimLightSourceBlocks(Generation_Mode, panel);
    point.dark = dark;
    ui::GetCtrlVal(panel, c.cutoff, point.spectrumcutoff);
    // The check comes before the two wavelengths are read, so the point takes what the panel shows
    // afterwards.
    CheckCutoffWavelengths(panel, eventData1);
    ui::GetCtrlVal(panel, c.shortLambda, point.shortlambda);
    ui::GetCtrlVal(panel, c.longLambda, point.longlambda);

    // In mode 0 a dark point dims all six light controls. Otherwise the spectrum controls are
    // enabled, and the wavelengths and the power after cutoff only when the cutoff is on.
    if (Generation_Mode == 0) {
        auto dim = [&](int ctrl, bool dimmed) { ui::SetCtrlAttribute(panel, ctrl, ui::ATTR_DIMMED, dimmed ? 1 : 0); };
        if (dark == 1) {
            for (int ctrl : {c.shortLambda, c.longLambda, c.pAfterCutoff, c.pSpectrum, c.pIncident, c.spectrumFile})
                dim(ctrl, true);
        } else {
            for (int ctrl : {c.pSpectrum, c.pIncident, c.spectrumFile}) dim(ctrl, false);
            for (int ctrl : {c.shortLambda, c.longLambda, c.pAfterCutoff}) dim(ctrl, point.spectrumcutoff == 0);
        }
    }
    if (point.generationspecified == 0) {
        // An eventData2 of -7 passes panel 7; zero or a positive value passes FILECHECK_PANEL.
        // When files are missing, the spectrum is not recalculated and the powers on the panel
        // stay as they were.
        AllFilesFound = CanAllFilesBeFound(eventData2 < 0 ? -eventData2 : FILECHECK_PANEL);
        if (AllFilesFound != 0) {
            bepaal_spectrum(&point, light.lambda, light.watt_lambda);
            ShowPowers(panel, c, point);
        }
    }
    return 0;
}

// Keeps optical density and transmission in percent in step: whichever was edited sets the other
// through T = 100 * 10^-ND. A transmission of 10 gives ND 1, and ND 2 gives a transmission of 1.
int UpdateIllumination(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const bool action = panel == actiepanelhandle;
    if (!action && panel != secondwppanelhandle) return 0;
    const LightControls& c = action ? kActionLight : kSecondLight;
    WorkPoint& point = action ? wp : secondwp;
    double od = 0.0;
    if (control == c.transmission) {
        double t = 0.0;
        ui::GetCtrlVal(panel, c.transmission, t);
        // Zero or a negative transmission has no usable logarithm, so it is given density 30.
        od = t <= 1e-30 ? 30.0 : -std::log10(t / 100.0);
        ui::SetCtrlVal(panel, c.nd, od);
    } else if (control == c.nd) {
        ui::GetCtrlVal(panel, c.nd, od);
        ui::SetCtrlVal(panel, c.transmission, 100.0 * std::pow(10.0, -od));
    } else {
        return 0;
    }
    point.ND = od;
    // Starts from the stored power after cutoff, not from the previous incident power, so repeated
    // edits do not accumulate. With 50 after cutoff and ND 1 the result is 5.
    point.P_incident = std::pow(10.0, -od) * point.P_aftercutoff;
    ui::SetCtrlVal(panel, c.pIncident, point.P_incident);
    return 0;
}

int UpdateNumberOfPoints(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int a = actiepanelhandle;
    for (const Sweep* s : {&kIV, &kCV, &kQE}) {
        const int role = Role(*s, control);
        if (role >= 0) {
            ChangeNumberOfPointsLin(a, s->start, s->stop, s->step, s->points, role);
            return 0;
        }
    }
    const int role = Role(kCF, control);
    if (role < 0) return 0;
    ChangeNumberOfPointsLog(a, kCF.start, kCF.stop, kCF.step, kCF.points, role);
    // A new start or stop frequency also needs a new arrow step that suits its size.
    if (role == 0 || role == 1) LogarithmicIncrement(a, control, ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

namespace {

// A number of points worked out from a sweep; a count beyond any int (or no number at all) is cut
// below like any other count above the limit.
int PointCount(double count) { return count <= 1e9 ? static_cast<int>(count) : MAX_NUM_CALCULATION_STEPS + 1; }

// The number of points of a sweep within 2 and the limit; `warn` is set when it was cut to the limit.
int WithinPointLimits(int n, bool& warn) {
    // At least two points are needed because the callers divide by n - 1 or derive a step from it.
    if (n < 2) return 2;
    if (n > MAX_NUM_CALCULATION_STEPS) {
        warn = true;
        return MAX_NUM_CALCULATION_STEPS;
    }
    return n;
}

}  // namespace

// Makes start, stop, step and number of points consistent after one was edited. Start and stop are
// never altered; the step is always recalculated from the final count, so a typed step may be
// adjusted to fit the range.
void ChangeNumberOfPointsLin(int panel, int start, int stop, int increment, int points, int changed) {
    double a = 0.0;
    double b = 0.0;
    double d = 0.0;
    int n = 0;
    ui::GetCtrlVal(panel, start, a);
    ui::GetCtrlVal(panel, stop, b);
    ui::GetCtrlVal(panel, increment, d);
    ui::GetCtrlVal(panel, points, n);
    bool warn = false;
    if (changed >= 0 && changed <= 3) {
        // From 0 to 1 with step 0.3: 1 / 0.3 rounds to 3, giving 4 points, and the step becomes
        // 0.3333. A step of zero or less cannot be divided by, so the count on the panel is used.
        if (changed <= 2 && d > 0.0) {
            n = PointCount(std::round(std::fabs(b - a) / d) + 1.0);
        }
        // Start and stop that are equal within rounding leave no range to divide, so two points
        // remain. When both are 0 this test is false.
        if ((std::fabs(a) + std::fabs(b)) * 1e-15 > std::fabs(b - a)) n = 2;
        n = WithinPointLimits(n, warn);
        // The step is positive even when stop lies below start.
        d = std::fabs(b - a) / (n - 1);
    }
    ui::SetCtrlVal(panel, increment, d);
    ui::SetCtrlVal(panel, points, n);
    ShowWarning(warn);
}

// Logarithmic counterpart of the linear version, with points per decade in place of the step. From
// 100 to 5000 Hz at 10 per decade is 1.699 decades: 17 intervals, 18 points, and the density shown
// becomes 10.006.
void ChangeNumberOfPointsLog(int panel, int start, int stop, int perDecade, int points, int changed) {
    double f1 = 0.0;
    double f2 = 0.0;
    double p = 0.0;
    int n = 0;
    ui::GetCtrlVal(panel, points, n);
    ui::GetCtrlVal(panel, start, f1);
    ui::GetCtrlVal(panel, stop, f2);
    ui::GetCtrlVal(panel, perDecade, p);
    // Written as a negated comparison so that NaN is refused too. Returning here leaves every
    // control unchanged, before a logarithm is taken.
    if (!(f1 > 0.0) || !(f2 > 0.0)) {
        VELDOErrorMessage("Warning !",
                          "The frequencies of a C-f sweep must be above 0 Hz; the number of points and "
                          "the points per decade are kept.");
        return;
    }
    bool warn = false;
    // With equal frequencies `decades` is 0. The branches below then set two points and keep the
    // points per decade instead of dividing by zero.
    const bool equal = (std::fabs(f1) + std::fabs(f2)) * 1e-15 >= std::fabs(f2 - f1);
    const double decades = std::log10(f2) - std::log10(f1);
    if (changed >= 0 && changed <= 2 && !equal) {
        n = PointCount(std::round(std::fabs(decades * p)) + 1.0);
    }
    if (changed >= 0 && changed <= 3) {
        if ((std::fabs(f1) + std::fabs(f2)) * 1e-15 > std::fabs(f2 - f1)) {
            n = 2;
        } else {
            n = WithinPointLimits(n, warn);
            p = std::fabs((n - 1) / decades);
        }
    }
    ui::SetCtrlVal(panel, perDecade, p);
    ui::SetCtrlVal(panel, points, n);
    ShowWarning(warn);
}

// Keeps the MIS sweep and the four other sweeps mutually exclusive. Switching MIS on clears all
// four; switching another on clears MIS; switching another off changes nothing.
int SetMISMode(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != actiepanelhandle) return 0;
    int on = 0;
    ui::GetCtrlVal(panel, control, on);
    if (control == ACTIEPANEL_MIS_CV_ON) {
        if (on == 1) {
            MIS_mode = 1;
            for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON})
                ui::SetCtrlVal(panel, c, 0);
            ui::SetCtrlAttribute(panel, kMISNote, ui::ATTR_VISIBLE, 1);
        } else {
            MIS_mode = 0;
            ui::SetCtrlAttribute(panel, kMISNote, ui::ATTR_VISIBLE, 0);
        }
    } else if (on == 1) {
        MIS_mode = 0;
        ui::SetCtrlVal(panel, ACTIEPANEL_MIS_CV_ON, 0);
        ui::SetCtrlAttribute(panel, kMISNote, ui::ATTR_VISIBLE, 0);
    }
    return 0;
}

// Gives a power of ten to step by, at most about half the value for ordinary inputs: 250 gives
// 100, while 150 gives 10 because 2 * 100 exceeds it.
double ArrowIncrement(double value) {
    const double l = value > 0.0 ? std::log10(value) : 1e-18;
    const double s = l < 0.0 ? -1.0 : 1.0;
    // The sign makes the exponent round towards zero, so for values below 1 the first guess is too
    // large: 0.03 starts at 0.1 and the next line brings it to 0.01.
    double d = std::pow(10.0, s * std::floor(s * l));
    if (2.0 * d > value) d *= 0.1;
    return d;
}

// Changes only the arrow step of the control, not its value. UpdateNumberOfPoints also calls it
// directly for the C-f frequencies.
int LogarithmicIncrement(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        double v = 0.0;
        ui::GetCtrlVal(panel, control, v);
        ui::SetCtrlAttribute(panel, control, ui::ATTR_INCR_VALUE, ArrowIncrement(v));
    }
    // The carrying of a changed density into the defect under edit comes with the defect editor.
    return 0;
}

// The strings are the names the callbacks are registered under, so renaming a function does not
// change its registered name.
void RegisterActionPanelCallbacks() {
    ui::RegisterControlCallback("SideIllumination", SideIllumination);
    ui::RegisterControlCallback("DimCutoffWavelength", DimCutoffWavelength);
    ui::RegisterControlCallback("UpdateIllumination", UpdateIllumination);
    ui::RegisterControlCallback("UpdateNumberOfPoints", UpdateNumberOfPoints);
    ui::RegisterControlCallback("SetMISMode", SetMISMode);
    ui::RegisterControlCallback("LogarithmicIncrement", LogarithmicIncrement);
    ui::RegisterControlCallback("SetProblem", SetProblem);
}
