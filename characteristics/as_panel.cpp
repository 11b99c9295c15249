/*
 * Drives the admittance-spectroscopy panel, using the panel's own controls as the store of the
 * settings. A commit or an axis change ends in CalculateAS, which first brings linked fields in
 * step, then reads them into an ASSettings, runs the analysis over the simulation and measurement
 * lists, and plots the display arrays filled from its results. The estimates take the same path
 * after writing their values into the fields. The dimmed state of one control serves as a flag
 * between the estimates callback, which sets it, and CalculateAS, which clears it.
 */
#include "characteristics/as_panel.h"

#include <cmath>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/ids_aspanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/simulation_record.h"
#include "ui/ui.h"

namespace {

// kT (eV) at 300 K, with which the panel links its settings.
constexpr double kKT300 = 0.0259;
// This is kKT300 / 300 K in meV: 0.0259 * 1000 / 300 = 0.08633. It must change together with
// kKT300, or the ratio and coefficient fields no longer convert back into each other.
constexpr double kCoefficient = 0.08633333333333333;  // meV/K per unit of ln r

double Double(int control) {
    double v = 0.0;
    ui::GetCtrlVal(ASpanelhandle, control, v);
    return v;
}

int Int(int control) {
    int v = 0;
    ui::GetCtrlVal(ASpanelhandle, control, v);
    return v;
}

// The attribute is the inverse of the argument: enabled writes 0, disabled writes 1.
void Dim(int control, bool enabled) { ui::SetCtrlAttribute(ASpanelhandle, control, ui::ATTR_DIMMED, enabled ? 0 : 1); }

// Plots the finite points of the first k of x and y; no plot when none is finite.
int PlotFinite(const std::vector<double>& x, const std::vector<double>& y, int k, int style, int point, int colour) {
    // x and y are pushed together, so a dropped point leaves the remaining pairs aligned. k must
    // not be negative or exceed the length of either array; k = 0 gives no plot.
    std::vector<double> px, py;
    px.reserve(static_cast<std::size_t>(k));
    py.reserve(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i])) px.push_back(x[i]), py.push_back(y[i]);
    if (px.empty()) return ui::NO_PLOT;
    return ui::PlotXY(ASpanelhandle, ASPANEL_GRAPH, px.data(), py.data(), static_cast<int>(px.size()), style, point,
                      ui::LINE_SOLID, colour);
}

}  // namespace

ASSettings ReadASSettings() {
    ASSettings s;
    s.nu0 = Double(ASPANEL_ESCAPE_FREQUENCY);
    s.Vbi = Double(ASPANEL_VBI);
    s.fref = Double(ASPANEL_REFERENCE_FREQUENCY);
    s.formula = Int(ASPANEL_FORMULA);
    s.Er = Double(ASPANEL_FORMULA_ENERGY);
    s.temperatureDependent = Int(ASPANEL_VBI_FROM_TEMPERATURE);
    // With the switch off, E0 and ratio keep the ASSettings defaults of 1 eV and 1, whatever the
    // fields show.
    if (s.temperatureDependent != 0) {
        s.E0 = Double(ASPANEL_E0);
        s.ratio = Double(ASPANEL_RATIO);
    }
    s.twoPrefactors = Int(ASPANEL_TWO_PREFACTORS);
    if (s.twoPrefactors != 0) {
        s.nuLow = Double(ASPANEL_PREFACTOR_LOW);
        s.nuHigh = Double(ASPANEL_PREFACTOR_HIGH);
        s.Es = Double(ASPANEL_SWITCH_ENERGY);
    }
    return s;
}

void UpdateAspanel(int panel, int control) {
    const int p = ASpanelhandle;
    const int formula = Int(ASPANEL_FORMULA);
    const int Y = Int(ASPANEL_Y_AXIS);
    const int X = Int(ASPANEL_X_AXIS);
    const int temperatureDependent = Int(ASPANEL_VBI_FROM_TEMPERATURE);
    const int two = Int(ASPANEL_TWO_PREFACTORS);

    // The two fields are linked by xi = 2 nu0 / 300^2, so the factors are 2/90000 and its inverse
    // 45000: 1e12 1/s gives 2.22e7. Only the counterpart of the changed field is written, so the
    // entered value stays as typed.
    if (control == ASPANEL_ESCAPE_FREQUENCY)
        ui::SetCtrlVal(p, ASPANEL_T2_PREFACTOR, Double(ASPANEL_ESCAPE_FREQUENCY) * 2.2222222222222223e-05);
    else if (control == ASPANEL_T2_PREFACTOR)
        ui::SetCtrlVal(p, ASPANEL_ESCAPE_FREQUENCY, Double(ASPANEL_T2_PREFACTOR) * 45000.0);

    // Vbi = E0 + kT ln(ratio) ties the group, and the changed control decides which member
    // follows. Entering ratio 0.01 with E0 = 1 eV gives ln = -4.605, so a coefficient of 0.398
    // meV/K and Vbi = 0.881 V. A change of E0 keeps the ratio and moves Vbi.
    if (Y == 0 && temperatureDependent != 0 && panel == p) {
        const double E0 = Double(ASPANEL_E0);
        double Vd = Double(ASPANEL_VBI);
        double rho = Double(ASPANEL_RATIO);
        const double beta = Double(ASPANEL_COEFFICIENT);
        if (control == ASPANEL_RATIO || control == ASPANEL_COEFFICIENT || control == ASPANEL_E0) {
            if (control == ASPANEL_RATIO) ui::SetCtrlVal(p, ASPANEL_COEFFICIENT, -kCoefficient * std::log(rho));
            // Inverts coefficient = -kCoefficient ln(ratio); the -0.001 turns meV into eV and
            // restores the sign. An entry of 0.398 meV/K gives exp(-4.61), about 0.01.
            if (control == ASPANEL_COEFFICIENT) rho = std::exp(beta * -0.001 * 300.0 / kKT300);
            Vd = E0 + kKT300 * std::log(rho);
        } else {
            // For any other control, including the axis choices and the defaults flag, Vbi and E0
            // lead, and the ratio and coefficient are derived from them.
            rho = std::exp((Vd - E0) / kKT300);
            ui::SetCtrlVal(p, ASPANEL_COEFFICIENT, -kCoefficient * std::log(rho));
        }
        ui::SetCtrlVal(p, ASPANEL_VBI, Vd);
        ui::SetCtrlVal(p, ASPANEL_RATIO, rho);
    }

    // Y = 0 is the Nt axis and X = 0 the Et axis. The reference frequency also stays enabled for Y
    // = 3, because that quantity is divided by the space-charge width taken at it.
    Dim(ASPANEL_FORMULA, Y == 0);
    Dim(ASPANEL_REFERENCE_FREQUENCY, Y == 0 || Y == 3);
    Dim(ASPANEL_FORMULA_ENERGY, Y == 0 && formula != 0);
    Dim(ASPANEL_VBI, Y == 0);
    Dim(ASPANEL_VBI_FROM_TEMPERATURE, Y == 0);
    for (int c : {ASPANEL_E0, ASPANEL_COEFFICIENT, ASPANEL_RATIO}) Dim(c, Y == 0 && temperatureDependent != 0);
    Dim(ASPANEL_TWO_PREFACTORS, X == 0);
    for (int c : {ASPANEL_T2_PREFACTOR, ASPANEL_ESCAPE_FREQUENCY}) Dim(c, X == 0 && two == 0);
    for (int c : {ASPANEL_PREFACTOR_LOW, ASPANEL_SWITCH_ENERGY, ASPANEL_PREFACTOR_HIGH}) Dim(c, X == 0 && two != 0);
}

int CalculateAS(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = ASpanelhandle;
    ui::SetCtrlAttribute(p, ASPANEL_DEFAULTS_FLAG, ui::ATTR_DIMMED, 0);
    UpdateAspanel(panel, control);
    const int x = Int(ASPANEL_X_AXIS);
    const int y = Int(ASPANEL_Y_AXIS);
    if (!pointer_naar_eerste) return 0;
    // The settings are read only after UpdateAspanel, so linked fields already agree. The analysis
    // must come before the ASFillDisplay calls below, which draw on its results.
    Calculate_AS(ReadASSettings());
    ui::DeleteGraphPlot(p, ASPANEL_GRAPH, -1, true);
    for (SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get()) {
        if (!ASRecordTakesPart(*r)) continue;
        const int k = ASFillDisplay(*r, x, y);
        r->ASplothandle = PlotFinite(r->AS_as, r->AS_plot, k, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE, r->cfcolour);
    }
    // The list head is an object rather than a pointer, so the walk also ends at a negative
    // listindex, not just at a null next.
    for (Measurement* m = &eerstemeting; m != nullptr && m->listindex >= 0; m = m->next.get()) {
        if (m->type != MEAS_CF || !m->cfmeasdata) continue;
        // Called before the test of show, so that a hidden curve also has its display arrays
        // replaced and keeps no values from an earlier axis choice.
        const int k = ASFillDisplay(*m, x, y);
        if (m->show == 0) continue;
        CfMeasData& d = *m->cfmeasdata;
        d.plothandle[4] = PlotFinite(d.AS_as, d.AS_plot, k, ui::SCATTER, ui::POINT_EMPTY_SQUARE, 0);
    }
    return 0;
}

int ASaxisHasChanged(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    if (event != ui::EVENT_VAL_CHANGED) return 0;
    const int p = ASpanelhandle;
    const int x = Int(ASPANEL_X_AXIS);
    if (x == 1 || x == 2) {
        ui::SetAxisName(p, ASPANEL_GRAPH, ui::XAXIS, x == 1 ? "f (Hz)" : "w (1/s)");
        ui::SetAxisFormat(p, ASPANEL_GRAPH, ui::XAXIS, ui::FORMAT_SCIENTIFIC, 0);
    } else {
        ui::SetAxisName(p, ASPANEL_GRAPH, ui::XAXIS, "Et (eV)");
        ui::SetAxisFormat(p, ASPANEL_GRAPH, ui::XAXIS, ui::FORMAT_DECIMAL, 1);
    }
    const int y = Int(ASPANEL_Y_AXIS);
    // Nt is the title for any y choice other than 1, 2 or 3. The escapes \xB2 and \xB3 in the
    // titles are the Latin-1 superscripts two and three.
    const char* name = "Nt (cm^-3/eV)";
    if (y == 1) name = "-w*dC/dw (nF/cm\xB2)";
    if (y == 2) name = "C (nF/cm\xB2)";
    if (y == 3) name = "-w/kT*dC/dw/W (nF/cm\xB3/eV)";
    ui::SetAxisName(p, ASPANEL_GRAPH, ui::YAXIS, name);
    // CalculateAS ignores events other than a commit, so the value change is passed on as one.
    return CalculateAS(panel, control, ui::EVENT_COMMIT, callbackData, eventData1, eventData2);
}

int ASanalyse(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = ASpanelhandle;
    for (int c : {ASPANEL_TWO_PREFACTORS, ASPANEL_SWITCH_ENERGY, ASPANEL_PREFACTOR_LOW, ASPANEL_PREFACTOR_HIGH})
        ui::SetCtrlAttribute(p, c, ui::ATTR_VISIBLE, 0);
    // The panel's own handle is passed, since the callback does nothing for another panel. Its
    // result is not needed: without estimates the fields keep their values, and the axis call
    // below still analyses and draws.
    ASDataFromCellDefinition(p, ASPANEL_DEFAULTS, ui::EVENT_COMMIT, nullptr, 0, 0);
    ASaxisHasChanged(p, ASPANEL_AXES, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    ui::DisplayPanel(p);
    ui::HidePanel(panel);
    return 0;
}

int ASDataFromCellDefinition(int panel, int control, int event, void*, int, int) {
    const int p = ASpanelhandle;
    if (event != ui::EVENT_COMMIT || panel != p) return 0;
    int flag = 0;
    ui::GetCtrlAttributeInt(p, ASPANEL_DEFAULTS_FLAG, ui::ATTR_DIMMED, flag);
    bool analyse = false;
    // A set flag lets only the N(W) control fill the fields; a clear flag lets the other controls
    // fill them and asks for an analysis. That analysis clears the flag again in CalculateAS.
    if (flag != 0) {
        if (control != ASPANEL_NW_ANALYSIS) return 0;
    } else {
        if (control == ASPANEL_NW_ANALYSIS) return 0;
        ui::SetCtrlAttribute(p, ASPANEL_DEFAULTS_FLAG, ui::ATTR_DIMMED, 1);
        analyse = true;
    }
    const CalculationParameters* calc = currentCalcVars.calcParas;
    if (calc == nullptr) return -1;
    ASDefaults d;
    const int result = ASDefaultsFromCalculation(calc, currentCalcVars.mesh, schaal, NW, d);
    if (result == 0) {
        // The field holds the prefactor at 300 K, which the analysis scales to each curve's temperature.
        ui::SetCtrlVal(p, ASPANEL_ESCAPE_FREQUENCY, d.nu0At300);
        ui::SetCtrlVal(p, ASPANEL_E0, d.E0);
        ui::SetCtrlVal(p, ASPANEL_T2_PREFACTOR, d.xi);
        ui::SetCtrlVal(p, ASPANEL_RATIO, d.ratio);
        ui::SetCtrlVal(p, ASPANEL_COEFFICIENT, d.S);
        // The switch is dimmed by UpdateAspanel unless the Nt axis is chosen, so the Vbi field
        // receives its estimate only when that axis uses it.
        int dimmed = 0;
        ui::GetCtrlAttributeInt(p, ASPANEL_VBI_FROM_TEMPERATURE, ui::ATTR_DIMMED, dimmed);
        if (dimmed == 0) ui::SetCtrlVal(p, ASPANEL_VBI, d.E);
    }
    // The flag control is not one of the linked fields, so with the Nt axis and the
    // temperature-dependent voltage on, UpdateAspanel derives the ratio and coefficient anew from
    // Vbi and E0, replacing the estimates just written.
    if (analyse) CalculateAS(p, ASPANEL_DEFAULTS_FLAG, ui::EVENT_COMMIT, nullptr, 0, 0);
    return result;
}

void RegisterASPanelCallbacks() {
    ui::RegisterControlCallback("CalculateAS", CalculateAS);
    ui::RegisterControlCallback("ASaxisHasChanged", ASaxisHasChanged);
    ui::RegisterControlCallback("ASanalyse", ASanalyse);
    ui::RegisterControlCallback("ASDataFromCellDefinition", ASDataFromCellDefinition);
}
