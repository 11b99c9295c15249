/*
 * Shows measured curves on the QE, I-V, C-V and C-f graphs and runs the modal panel that manages
 * their list, which begins at `eerstemeting`. The `show` flag of a record links the two halves:
 * list callbacks copy check marks into it and showAllMeasurements redraws from it.
 * InsertMeasurementsInStack changes the list and calls back through the display hooks, so
 * RegisterMeasurementCallbacks has to run first. Drawing stores plot handles in the record, and
 * the next drawing uses them to remove the old plots. Drawn I-V curves also fill a list on the I-V
 * panel, whose current entry decides which parameters are visible.
 */
#include "fitting/measurements_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characteristics/iv_parameters_panel.h"
#include "model/directories.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_measloadpanel.h"
#include "model/ids_nwanalysispanel.h"
#include "model/ids_qepanel.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

// Set by LoadMetingen from the panel whose button was pressed; AddReplaceMeasurement reads it for
// the file filter and for the type of the records it adds.
int currentmetingtype = MEAS_IV;

namespace {

constexpr int BLACK = 0x000000;
constexpr const char* IV_MODE_TITLE = "IV-plot current mode";

// Removes a plot from its graph at once and marks it not plotted.
void DeletePlot(int panel, int graph, int& handle) {
    // This return makes a second delete harmless: the handle is a reference into the record and is
    // marked below as soon as its plot is gone.
    if (handle == MEAS_NOT_PLOTTED) return;
    ui::DeleteGraphPlot(panel, graph, handle, true);
    handle = MEAS_NOT_PLOTTED;
}

// Unconnected black empty squares.
int Plot(int panel, int graph, const std::vector<double>& x, const std::vector<double>& y) {
    // Columns of unequal length are cut to the shorter one, so 40 abscissas with 38 ordinates plot
    // 38 points; an empty column gives no plot.
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    if (n < 1) return MEAS_NOT_PLOTTED;
    const int h =
        ui::PlotXY(panel, graph, x.data(), y.data(), n, ui::SCATTER, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, BLACK);
    // A handle of 0 or less becomes MEAS_NOT_PLOTTED, so that DeletePlot later skips it instead of
    // passing it to the graph.
    return h > 0 ? h : MEAS_NOT_PLOTTED;
}

// Index k ties together the graph, the handle `plothandle[k]` and the data pair `xy[k]` in
// showMeasurement. A new order here needs the same order there, or curves land on the wrong graph.
constexpr int kCVGraphs[4] = {CVPANEL_CAPACITANCE, CVPANEL_CONDUCTANCE, CVPANEL_MOTT_SCHOTTKY, CVPANEL_DOPING};
constexpr int kCfGraphs[4] = {CFPANEL_CAPACITANCE, CFPANEL_CONDUCTANCE, CFPANEL_CONDUCTANCE_OVER_OMEGA, CFPANEL_NYQUIST};

// The plots of this file; for C-f the first four (the admittance-spectroscopy plot is that
// analysis' own).
void DeleteShownPlots(Measurement& m) {
    if (m.qemeasdata) DeletePlot(qepanelhandle, QEPANEL_GRAPH, m.qemeasdata->plothandle);
    if (m.ivmeasdata) DeletePlot(ivpanelhandle, IVPANEL_GRAPH, m.ivmeasdata->plothandle);
    if (m.cvmeasdata)
        for (int k = 0; k < 4; ++k) DeletePlot(cvpanelhandle, kCVGraphs[k], m.cvmeasdata->plothandle[k]);
    if (m.cfmeasdata)
        for (int k = 0; k < 4; ++k) DeletePlot(cfpanelhandle, kCfGraphs[k], m.cfmeasdata->plothandle[k]);
}

// Every plot of the record, for its release.
void DeleteAllPlots(Measurement& m) {
    DeleteShownPlots(m);
    if (m.cfmeasdata) m.cfmeasdata->plothandle[4] = MEAS_NOT_PLOTTED;
}

// Runs as the `fillList` hook after a list change made with MEAS_DISPLAY_LIST; the hook carries
// only the type, so panel, control and list head are fixed here.
void FillManageList(int type) { FillMeasurementList(measloadpanelhandle, MEASLOADPANEL_LIST, type, &eerstemeting); }

int MeasuredDopingSwitch() {
    int on = 0;
    // A failed reading of the control counts as switched off.
    if (ui::GetCtrlVal(NWanalysispanelhandle, NWANALYSISPANEL_MEASURED_CURVES, on) < 0) return 0;
    return on != 0 ? 1 : 0;
}

// Serves as the curve fitter's file dialog. Just an existing file counts as a choice; every other
// result of the popup returns 0, on which the fitter keeps its present curve.
int SelectFitterFile(int type, std::string& path) {
    static const char* const kTitles[4] = {
        "Select a file with a QE-measurement", "Select a file with an IV-measurement",
        "Select a file with a CV-measurement", "Select a file with a Cf-measurement"};
    static const char* const kFilters[4] = {"*.qe", "*.iv", "*.cv", "*.cf"};
    // The type indexes both tables of four, so it is checked before either is used.
    if (type < 0 || type > 3) return 0;
    ui::FileDialog d;
    d.directory = VELDO_MEASUREMENTS_DIRECTORY;
    d.defaultSpec = kFilters[type];
    d.typeList = kFilters[type];
    d.title = kTitles[type];
    d.mode = ui::FILE_LOAD;
    d.restrictDirectory = false;
    d.restrictExtension = false;
    d.allowCancel = true;
    d.allowMakeDirectory = false;
    return ui::FileSelectPopup(d, path) == ui::FILE_EXISTING ? 1 : 0;
}

// Gives the value stored with a list row, here the `listindex` of a record. The value may come
// back as int or double and both are accepted; a failed reading or another kind of value gives -1,
// which no listed record has as its index.
int ListValue(int panel, int list, int index) {
    ui::Value v;
    if (ui::GetValueFromIndex(panel, list, index, v) < 0) return -1;
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const double* d = std::get_if<double>(&v)) return static_cast<int>(*d);
    return -1;
}

std::string BareName(const std::string& path) {
    std::string drive, directory, file;
    ui::SplitPath(path, drive, directory, file);
    return file;
}

}  // namespace

void RegisterMeasurementCallbacks() {
    ui::RegisterControlCallback("LoadMetingen", LoadMetingen);
    ui::RegisterControlCallback("AddReplaceMeasurement", AddReplaceMeasurement);
    ui::RegisterControlCallback("AutomatedMeasChecking", AutomatedMeasChecking);
    ui::RegisterControlCallback("ShowInfoOnMeasurement", ShowInfoOnMeasurement);
    ui::RegisterControlCallback("SelectMeasuredIVParameters", SelectMeasuredIVParameters);
    // The list code reaches the panels through these pointers alone, which keeps it usable without
    // a user interface.
    measurementDisplayHooks.deletePlots = DeleteAllPlots;
    measurementDisplayHooks.fillList = FillManageList;
    measurementDisplayHooks.measuredDopingSwitch = MeasuredDopingSwitch;
    selectCurveFitMeasurementFile = SelectFitterFile;
}

// ---------------------------------------------------------------------------------------------
// The manage-measurements panel
// ---------------------------------------------------------------------------------------------

int LoadMetingen(int panel, int, int event, void*, int, int) {
    // The panel that holds the pressed button selects the type. It must be stored before the list
    // is filled and before the popup opens, because the popup's own buttons work on
    // `currentmetingtype`.
    if (event != ui::EVENT_COMMIT) return 0;
    const char* title = nullptr;
    if (panel == ivpanelhandle)
        currentmetingtype = MEAS_IV, title = "Manage IV measurements";
    else if (panel == cvpanelhandle)
        currentmetingtype = MEAS_CV, title = "Manage CV measurements";
    else if (panel == cfpanelhandle)
        currentmetingtype = MEAS_CF, title = "Manage Cf measurements";
    else if (panel == qepanelhandle)
        currentmetingtype = MEAS_QE, title = "Manage QE measurements";
    else
        return 0;
    ui::SetPanelTitle(measloadpanelhandle, title);
    FillMeasurementList(measloadpanelhandle, MEASLOADPANEL_LIST, currentmetingtype, &eerstemeting);
    ui::InstallPopup(measloadpanelhandle);
    // The loop itself reacts to the close button alone; the other buttons of the popup do their
    // work in their registered callbacks while it waits.
    for (;;) {
        int p = 0, c = 0;
        // No event can come (a run without a user): the panel closes as by its button.
        if (ui::GetUserEvent(true, p, c) < 0) break;
        if (p == measloadpanelhandle && c == MEASLOADPANEL_CLOSE) break;
    }
    ui::RemovePopup(measloadpanelhandle);
    showAllMeasurements(&eerstemeting);
    return 0;
}

// Walks the whole list, which mixes the four types, and stops at a negative `listindex`, the mark
// of an empty list. `index` counts rows and not records: with the types I-V, C-V, I-V and a
// request for I-V, the third record becomes row 1 with value 2.
int FillMeasurementList(int panel, int list, int type, Measurement* head) {
    ui::ClearListCtrl(panel, list);
    int index = 0;
    for (Measurement* m = head; m != nullptr && m->listindex >= 0; m = m->next.get()) {
        if (m->type != type) continue;
        ui::InsertListItem(panel, list, -1, BareName(m->filename), m->listindex);
        ui::CheckListItem(panel, list, index++, m->show);
    }
    // The check marks must be in place before this call, since it copies the current row's mark
    // back into `show`; a row not yet checked would switch its record off.
    ShowInfoOnMeasurement(panel, list, ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    return 0;
}

// Turns a button into a list action, finds the record it applies to, asks for files where the
// action needs them and leaves the change to InsertMeasurementsInStack. Each early return comes
// before that call, so a cancelled dialog leaves the list as it was.
int AddReplaceMeasurement(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    static const char* const kSpecs[4] = {"*.qe", "*.iv", "*.cv", "*.cf"};
    const std::string spec = currentmetingtype >= 0 && currentmetingtype <= 3 ? kSpecs[currentmetingtype] : "*.*";
    int action = 0;
    switch (control) {
        case MEASLOADPANEL_ADD_BEFORE: action = MEAS_ADD_BEFORE; break;
        case MEASLOADPANEL_ADD_AFTER: action = MEAS_ADD_AFTER; break;
        case MEASLOADPANEL_REPLACE: action = MEAS_REPLACE; break;
        case MEASLOADPANEL_DELETE: action = MEAS_DELETE; break;
        case MEASLOADPANEL_MOVE_UP: action = MEAS_MOVE_UP; break;
        case MEASLOADPANEL_MOVE_DOWN: action = MEAS_MOVE_DOWN; break;
        default: return 0;
    }
    int items = 0;
    ui::GetNumListItems(panel, MEASLOADPANEL_LIST, items);
    int position = 0;
    // Without a row of this type there is nothing to replace, delete or move. The adds go on with
    // position 0, the head of the list, which may hold records of other types.
    if (items == 0) {
        if (action != MEAS_ADD_BEFORE && action != MEAS_ADD_AFTER) return 0;
    } else {
        int index = 0;
        ui::GetCtrlIndex(panel, MEASLOADPANEL_LIST, index);
        // The row's value is a `listindex` and is used as the number of steps from the head. That
        // holds because the list is renumbered after every change; the row number would be wrong
        // as soon as types are mixed.
        position = ListValue(panel, MEASLOADPANEL_LIST, index);
        if (position < 0) return 0;
    }
    std::vector<std::string> files;
    if (action == MEAS_ADD_BEFORE || action == MEAS_ADD_AFTER || action == MEAS_REPLACE) {
        ui::FileDialog d;
        d.directory = VELDO_MEASUREMENTS_DIRECTORY;
        d.defaultSpec = spec;
        d.typeList = "";
        d.title = "Select (a) measurement file(s)";
        d.mode = ui::FILE_LOAD;
        d.restrictDirectory = false;
        d.restrictExtension = true;
        d.allowCancel = true;
        if (ui::MultiFileSelectPopup(d, files) <= 0 || files.empty()) return 0;
    }
    // MEAS_DISPLAY_LIST makes the call refill the panel's list through the `fillList` hook, so the
    // rows are new when it returns.
    InsertMeasurementsInStack(&eerstemeting, files, position, action, MEAS_DISPLAY_LIST, currentmetingtype);
    ShowInfoOnMeasurement(panel, MEASLOADPANEL_LIST, ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    return 0;
}

// Sets all rows in one pass, in the record and in the list together so that the two agree, and
// redraws once after the loop instead of once per row.
int AutomatedMeasChecking(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int items = 0;
    ui::GetNumListItems(panel, MEASLOADPANEL_LIST, items);
    for (int i = 0; i < items; ++i) {
        int checked = 0;
        ui::IsListItemChecked(panel, MEASLOADPANEL_LIST, i, checked);
        // Invert turns the marks 1, 0, 1 into 0, 1, 0; a control that is neither check all nor
        // invert clears every mark.
        int state = control == MEASLOADPANEL_CHECK_ALL ? 1 : control == MEASLOADPANEL_INVERT ? (checked ? 0 : 1) : 0;
        const int value = ListValue(panel, MEASLOADPANEL_LIST, i);
        if (value < 0) state = 0;
        if (Measurement* m = FindMeasurement(&eerstemeting, value)) m->show = state;
        ui::CheckListItem(panel, MEASLOADPANEL_LIST, i, state);
    }
    showAllMeasurements(&eerstemeting);
    return 0;
}

// Besides the clicks of the user, FillMeasurementList and AddReplaceMeasurement call this with
// EVENT_LEFT_CLICK to bring the text, the dimmed buttons and the graphs up to date.
int ShowInfoOnMeasurement(int panel, int control, int event, void*, int, int) {
    // A click on an item or on its check mark.
    if (event != ui::EVENT_LEFT_CLICK && event != ui::EVENT_MARK_STATE_CHANGE) return 0;
    int items = 0;
    ui::GetNumListItems(panel, control, items);
    // An empty list has no current row to read, so the text is blanked and the two buttons that
    // need a record are dimmed.
    if (items == 0) {
        ui::ResetTextBox(panel, MEASLOADPANEL_INFO, "");
        ui::SetCtrlAttribute(panel, MEASLOADPANEL_REPLACE, ui::ATTR_DIMMED, 1);
        ui::SetCtrlAttribute(panel, MEASLOADPANEL_DELETE, ui::ATTR_DIMMED, 1);
        return 0;
    }
    ui::SetCtrlAttribute(panel, MEASLOADPANEL_REPLACE, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(panel, MEASLOADPANEL_DELETE, ui::ATTR_DIMMED, 0);
    int index = 0;
    ui::GetCtrlIndex(panel, control, index);
    Measurement* m = FindMeasurement(&eerstemeting, ListValue(panel, control, index));
    std::string text;
    if (m != nullptr) {
        int checked = 0;
        ui::IsListItemChecked(panel, control, index, checked);
        // The mark has to reach the record before the redraw at the end, which looks at `show` and
        // not at the list.
        m->show = checked;
        int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
        ui::GetFileDate(m->filename, month, day, year);
        ui::GetFileTime(m->filename, hours, minutes, seconds);
        text = ui::Format("%s %i\n", "Measurement", m->typeindex + 1) + ui::Format("path: %s\n", m->filename) +
               ui::Format("date: %i-%i-%i, %i:%i:%i\n", day, month, year, hours, minutes, seconds) +
               ui::Format("Cell area: %f cm\xB2\n", m->area) + ui::Format("Temperature: %f K; ", m->temperature);
        // Each type adds its own measuring conditions; the data pointer is tested as well because
        // a record may have no data.
        if (m->type == MEAS_QE && m->qemeasdata)
            text += ui::Format("Bias voltage: %f V; ", m->qemeasdata->bias) +
                    ui::Format("Pin: %f W/m\xB2", m->qemeasdata->Pin);
        else if (m->type == MEAS_IV && m->ivmeasdata)
            text += ui::Format("Pin: %f W/m\xB2", m->ivmeasdata->Pin);
        else if (m->type == MEAS_CV && m->cvmeasdata)
            text += ui::Format("f: %f Hz", m->cvmeasdata->frequency);
        else if (m->type == MEAS_CF && m->cfmeasdata)
            text += ui::Format("Bias voltage: %f V", m->cfmeasdata->bias);
    }
    ui::ResetTextBox(panel, MEASLOADPANEL_INFO, text);
    showAllMeasurements(&eerstemeting);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

int showAllMeasurements(Measurement* head) {
    // Cleared first because DrawIV appends a row for each curve with parameters; without this
    // every redraw would double the rows.
    ui::ClearListCtrl(ivpanelhandle, IVPANEL_MEASURED_CURVES);
    int drawn = 0;
    for (Measurement* m = head; m != nullptr; m = m->next.get())
        if (showMeasurement(m) == 1) ++drawn;
    // Called after the loop, so that the parameters follow the rebuilt list and disappear when no
    // row is left.
    SelectMeasuredIVParameters(ivpanelhandle, IVPANEL_MEASURED_CURVES, ui::EVENT_COMMIT, nullptr, 0, 0);
    return drawn;
}

namespace {

// The I-V curve as the current mode and the log switch show it; `show` cleared when the mode
// cannot show it.
void DrawIV(Measurement& m) {
    IVMeasData& iv = *m.ivmeasdata;
    int mode = 0, logarithmic = 0;
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_CURRENT_MODE, mode);
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_ABSOLUTE_J, logarithmic);
    // The point count is limited by both columns, since V and J are read below as arrays of n
    // values.
    const int n = std::min({m.npoints, static_cast<int>(iv.V.size()), static_cast<int>(iv.J.size())});
    // The parameters are determined anew at each drawing, ahead of the mode test, because the Jsc
    // modes read them from `iv`. A result of 0 adds no row to the panel's list.
    if (IVParameters(iv.V.data(), iv.J.data(), n, IVPARAMETERS_MEASURED, &iv) != 0) {
        ui::InsertListItem(ivpanelhandle, IVPANEL_MEASURED_CURVES, -1, ui::Format("Measurement %i", m.typeindex + 1),
                           m.listindex);
        SelectMeasuredIVParameters(ivpanelhandle, IVPANEL_MEASURED_CURVES, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    std::vector<double> y(iv.J.begin(), iv.J.begin() + n);
    if (mode == 1 || mode == 2) {
        const char* name = mode == 1 ? "J/Jsc" : "J+Jsc";
        // Without a valid Jsc neither mode can be computed. Clearing `show` makes showMeasurement
        // return 0 and keeps the message from coming back at each redraw until the curve is
        // checked again.
        if (iv.ivparameters.Jscvalid == 0) {
            ui::MessagePopup(IV_MODE_TITLE,
                             ui::Format("%s plot of measurement cannot be shown:\n   Jsc not determined\n"
                                        "   choose direct J-mode to display measurement",
                                        name));
            m.show = 0;
            return;
        }
        if (iv.ivparameters.Jscextrapolated != 0)
            ui::MessagePopup(IV_MODE_TITLE, ui::Format("Warning in drawing the %s plot of the measurement:\n"
                                                       "   Jsc was obtained by extrapolation",
                                                       name));
        const double Jsc = iv.ivparameters.Jsc;
        // With Jsc 300, a J of -300 becomes -1 in mode 1 and 0 in mode 2.
        for (double& v : y) v = mode == 1 ? v / Jsc : v + Jsc;
    }
    // The absolute value comes after the shift: J -100 with Jsc 300 gives 200 in mode 2, while
    // taking it first would give 400.
    if (logarithmic != 0)
        for (double& v : y) v = std::fabs(v);
    const std::vector<double> V(iv.V.begin(), iv.V.begin() + n);
    iv.plothandle = Plot(ivpanelhandle, IVPANEL_GRAPH, V, y);
}

// Converts a copy of the IQE column to the chosen quantity, so the measured values stay unchanged
// for the next mode. The factors 0.01 and 0.0001 take IQE as per cent: with 80 at hv 2, mode 1
// gives 0.64, mode 2 gives 1.6, mode 3 gives 2.56 and mode 5 gives 0.8.
void DrawQE(Measurement& m) {
    const QEMeasData& qe = *m.qemeasdata;
    // The modes the QE panel's own controls choose, as for the simulated curves.
    int abscissa = 0, mode = 0, absolute = 0;
    ui::GetCtrlVal(qepanelhandle, QEPANEL_PLOT_ABSCISSA, abscissa);
    ui::GetCtrlVal(qepanelhandle, QEPANEL_QUANTITY, mode);
    ui::GetCtrlVal(qepanelhandle, QEPANEL_ABSOLUTE, absolute);
    std::vector<double> y = qe.IQE;
    // Mode 6 divides by this signed maximum, so 40 and 80 become 0.5 and 1; the absolute value is
    // applied afterwards, point by point.
    double largest = -1e99;
    for (double v : qe.IQE) largest = std::max(largest, v);
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double QE = qe.IQE[i];
        const double hv = i < qe.hv.size() ? qe.hv[i] : 0.0;
        switch (mode) {
            case 1: y[i] = QE * QE * 0.0001; break;
            case 2: y[i] = hv * QE * 0.01; break;
            case 3: y[i] = (hv * QE) * (hv * QE) * 0.0001; break;
            case 5: y[i] = QE * 0.01; break;
            case 6: y[i] = QE / largest; break;
            default: break;
        }
        if (absolute != 0) y[i] = std::fabs(y[i]);
    }
    m.qemeasdata->plothandle = Plot(qepanelhandle, QEPANEL_GRAPH, abscissa == 0 ? qe.hv : qe.lambda, y);
}

}  // namespace

int showMeasurement(Measurement* m) {
    if (m == nullptr || m->listindex < 0) return 0;
    if (m->type < MEAS_QE || m->type > MEAS_CF) return -1;
    // Old plots go before `show` is tested; that is how an unchecked curve leaves its graphs, and
    // a checked one is not drawn twice.
    DeleteShownPlots(*m);
    if (m->show == 0) return 0;
    switch (m->type) {
        case MEAS_QE:
            if (m->qemeasdata) DrawQE(*m);
            break;
        case MEAS_IV:
            if (m->ivmeasdata) DrawIV(*m);
            break;
        case MEAS_CV:
            if (CVMeasData* cv = m->cvmeasdata.get()) {
                const std::vector<double>* xy[4][2] = {
                    {&cv->V, &cv->C}, {&cv->V, &cv->G}, {&cv->V, &cv->Mott}, {&cv->W, &cv->Napp}};
                for (int k = 0; k < 4; ++k) cv->plothandle[k] = Plot(cvpanelhandle, kCVGraphs[k], *xy[k][0], *xy[k][1]);
            }
            break;
        case MEAS_CF:
            if (CfMeasData* cf = m->cfmeasdata.get()) {
                const std::vector<double>* xy[4][2] = {
                    {&cf->f, &cf->C}, {&cf->f, &cf->G}, {&cf->f, &cf->G_w}, {&cf->ReZ, &cf->ImZ}};
                for (int k = 0; k < 4; ++k) cf->plothandle[k] = Plot(cfpanelhandle, kCfGraphs[k], *xy[k][0], *xy[k][1]);
            }
            break;
        default: break;
    }
    // Read after the drawing on purpose, since DrawIV may have cleared it.
    return m->show;
}

// ---------------------------------------------------------------------------------------------
// The measured I-V parameters
// ---------------------------------------------------------------------------------------------

int SelectMeasuredIVParameters(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int items = 0;
    ui::GetNumListItems(panel, control, items);
    // With no rows the list is hidden and `record` stays null, which hides the parameter rows too.
    // The frame's final state is set by VisibilityMeasuredIVParameters, which hides it when the
    // chosen curve has no valid parameter.
    ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, items > 0 ? 1 : 0);
    ui::SetCtrlAttribute(panel, IVPANEL_MEAS_FRAME, ui::ATTR_VISIBLE, items > 0 ? 1 : 0);
    const Measurement* record = nullptr;
    if (items > 0) {
        int index = 0;
        ui::GetCtrlIndex(panel, control, index);
        record = FindMeasurement(&eerstemeting, ListValue(panel, control, index));
    }
    VisibilityMeasuredIVParameters(record);
    return 0;
}

// One table drives the four rows, each with its value, its extrapolation mark and the two flags
// behind them. Without a record or I-V data the default set `none` is used, so hiding the rows
// relies on its valid flags starting at 0. The eta row takes its extrapolation flag from
// MPPextrapolated.
void VisibilityMeasuredIVParameters(const Measurement* record) {
    IVParameterSet none;
    const IVParameterSet& p = record != nullptr && record->ivmeasdata ? record->ivmeasdata->ivparameters : none;
    const struct {
        int value, extrapolated, found, flag;
        double number;
    } rows[] = {
        {IVPANEL_MEAS_VOC, IVPANEL_MEAS_VOC_EXTRAPOLATED, p.Vocvalid, p.Vocextrapolated, p.Voc},
        {IVPANEL_MEAS_JSC, IVPANEL_MEAS_JSC_EXTRAPOLATED, p.Jscvalid, p.Jscextrapolated, p.Jsc},
        {IVPANEL_MEAS_FF, IVPANEL_MEAS_FF_EXTRAPOLATED, p.FFvalid, p.FFextrapolated, p.FF},
        {IVPANEL_MEAS_ETA, IVPANEL_MEAS_ETA_EXTRAPOLATED, p.etavalid, p.MPPextrapolated, p.eta},
    };
    bool any = false;
    for (const auto& r : rows) {
        const int visible = r.found != 0 ? 1 : 0;
        any = any || visible;
        ui::SetCtrlAttribute(ivpanelhandle, r.value, ui::ATTR_VISIBLE, visible);
        ui::SetCtrlAttribute(ivpanelhandle, r.extrapolated, ui::ATTR_VISIBLE, visible);
        ui::SetCtrlVal(ivpanelhandle, r.extrapolated, r.flag);
    }
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_MEAS_FRAME, ui::ATTR_VISIBLE, any ? 1 : 0);
    // The numbers are written just when at least one row is visible; otherwise the hidden controls
    // keep their former values.
    if (any)
        for (const auto& r : rows) ui::SetCtrlVal(ivpanelhandle, r.value, r.number);
}

// UnplotAllMeasurements resets handles and check marks without removing a plot, so this belongs
// with an emptying of the graphs themselves. The I-V list is emptied before the selection
// callback, which then finds no row and hides the parameters.
void ClearMeasurementDisplay() {
    UnplotAllMeasurements(&eerstemeting);
    ui::ClearListCtrl(ivpanelhandle, IVPANEL_MEASURED_CURVES);
    SelectMeasuredIVParameters(ivpanelhandle, IVPANEL_MEASURED_CURVES, ui::EVENT_COMMIT, nullptr, 0, 0);
}
