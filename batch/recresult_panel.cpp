// The recorded-results panel.
#include "batch/recresult_panel.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "batch/labels.h"
#include "batch/recording_curves.h"
#include "batch/recording_files.h"
#include "graphs/axes.h"
#include "model/cell.h"
#include "model/ids_recresultpanel.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "ui/ui.h"

namespace {

// The record type for which the abscissa ring was filled last; -1: fill it anew.
int abscissaType = -1;
// The recording the panel was prepared for (its first record); null until prepared.
const SimulationRecord* preparedFor = nullptr;

// The step count alone is not enough: it is set when the recording is set up, while firstrecord
// stays null until a step has been stored.
bool Held(const RecordingResults& r) { return r.stepcount > 0 && r.firstrecord != nullptr; }

bool HoldsType(const RecordingResults& r, int type) {
    for (int k = 0; k < r.recorddef.rpteller && k < MAX_NUM_RECORDERPARAMETERS; ++k)
        if (r.recorddef.rp[static_cast<std::size_t>(k)].type == type) return true;
    return false;
}

// The list index equals the recorder row, because PrepareRecresultpanel inserts one item per row
// in the same order. An empty list gives -1.
int SelectedRow(int panel) {
    int count = 0;
    ui::GetNumListItems(panel, RECRESULTPANEL_PROPERTIES, count);
    if (count <= 0) return -1;
    int index = -1;
    ui::GetCtrlIndex(panel, RECRESULTPANEL_PROPERTIES, index);
    return index;
}

// Returns false and leaves `a` untouched when the list is empty, so a default set by the caller
// survives.
bool Abscissa(int panel, int& a) {
    int count = 0;
    ui::GetNumListItems(panel, RECRESULTPANEL_ABSCISSA, count);
    if (count <= 0) return false;
    ui::GetCtrlVal(panel, RECRESULTPANEL_ABSCISSA, a);
    return true;
}

// Every record of the recording forgets its curve.
void ForgetCurves(RecordingResults& r) {
    for (SimulationRecord* rec = r.firstrecord; rec != nullptr; rec = rec->next.get()) {
        // The chain can also hold records made outside a recording; those keep what they have.
        if (rec->recording == 0) continue;
        rec->recordas.clear();
        rec->recordplot.clear();
        rec->recordpoints = 0;
    }
}

}  // namespace

void ResetRecresultpanel() {
    // With no prepared recording, resultpropertyHasChanged returns early, so the blank item
    // inserted below is never taken for recorder row 0.
    preparedFor = nullptr;
    abscissaType = -1;
    const int panel = recresultpanelhandle;
    if (!ui::ControlExists(panel, RECRESULTPANEL_PROPERTIES)) return;
    ui::ClearListCtrl(panel, RECRESULTPANEL_PROPERTIES);
    ui::InsertListItem(panel, RECRESULTPANEL_PROPERTIES, -1, "", -1);
}

int RecordingTypeSwitch(int type) {
    const RecordingResults& r = resultsofrecording;
    if (type < 0 || type >= NUMBER_OF_RECORD_TYPES) return 0;
    const int panel = recresultpanelhandle;
    const int control = RECRESULTPANEL_TYPE_SWITCH[type];
    // The switches count only while the panel shows the present recording. Before that, or without
    // the control, the recorder rows decide.
    if (preparedFor == nullptr || preparedFor != r.firstrecord || !ui::ControlExists(panel, control))
        return HoldsType(r, type) ? 1 : 0;
    int on = 0;
    ui::GetCtrlVal(panel, control, on);
    return on;
}

int PrepareRecresultpanel() {
    RecordingResults& r = resultsofrecording;
    const int panel = recresultpanelhandle;
    ui::ClearListCtrl(panel, RECRESULTPANEL_PROPERTIES);
    ui::ClearListCtrl(panel, RECRESULTPANEL_ABSCISSA);
    ui::DeleteGraphPlot(panel, RECRESULTPANEL_GRAPH, -1, true);
    // The abscissa list has just been emptied, so the remembered type no longer describes its
    // contents.
    abscissaType = -1;
    if (!Held(r)) {
        // The records of a recording cleared with the results are gone: nothing may be read.
        preparedFor = nullptr;
        for (int control : RECRESULTPANEL_TYPE_SWITCH) {
            ui::SetCtrlVal(panel, control, 0);
            ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, 1);
        }
        ui::MessagePopup(NO_RECORDING_TITLE, NO_RECORDING_TEXT);
        return -1;
    }
    for (int k = 0; k < r.recorddef.rpteller && k < MAX_NUM_RECORDERPARAMETERS; ++k) {
        // A row without a text still gets an item, a blank one; skipping it would shift the later
        // items away from their recorder rows.
        const std::string text = MakeRecordText(r.recorddef, k, nullptr) >= 0 ? r.recorddef.text : std::string();
        ui::InsertListItem(panel, RECRESULTPANEL_PROPERTIES, -1, text, k);
    }
    for (int t = 0; t < NUMBER_OF_RECORD_TYPES; ++t) {
        const int held = HoldsType(r, t) ? 1 : 0;
        ui::SetCtrlVal(panel, RECRESULTPANEL_TYPE_SWITCH[t], held);
        // A type that no row has is switched off and dimmed, so it cannot be ticked for writing.
        ui::SetCtrlAttribute(panel, RECRESULTPANEL_TYPE_SWITCH[t], ui::ATTR_DIMMED, held == 0 ? 1 : 0);
    }
    // Must come before the call below, which does nothing unless the panel was prepared for this
    // very recording.
    preparedFor = r.firstrecord;
    if (r.recorddef.rpteller > 0) ui::SetCtrlIndex(panel, RECRESULTPANEL_PROPERTIES, 0);
    // The last argument, -1, forces the abscissa list to be filled anew; the call then draws the
    // first row and names both axes.
    resultpropertyHasChanged(panel, RECRESULTPANEL_PROPERTIES, ui::EVENT_VAL_CHANGED, nullptr, 0, -1);
    return 0;
}

int show_recresult_panel(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Without a recording the calling panel stays in view, as the message has already been given.
    if (PrepareRecresultpanel() < 0) return 0;
    if (panel != recresultpanelhandle) ui::HidePanel(panel);
    ui::DisplayPanel(recresultpanelhandle);
    return 0;
}

int resultpropertyHasChanged(int panel, int control, int event, void*, int, int eventData2) {
    if (event != ui::EVENT_VAL_CHANGED) return 0;
    RecordingResults& r = resultsofrecording;
    // Done before the checks, so the request to refill is remembered even when this call returns
    // early.
    if (eventData2 == -1) abscissaType = -1;
    if (!Held(r) || preparedFor != r.firstrecord) return 0;
    const int k = SelectedRow(panel);
    if (k < 0 || k >= r.recorddef.rpteller) return 0;
    const int t = r.recorddef.rp[static_cast<std::size_t>(k)].type;
    // Refilled only when the record type changes: going from one row of type 0 to another keeps
    // the chosen abscissa, going on to a row of type 5 rebuilds the list. A change of the abscissa
    // itself never refills it.
    if (control == RECRESULTPANEL_PROPERTIES && t != abscissaType) {
        ui::ClearListCtrl(panel, RECRESULTPANEL_ABSCISSA);
        for (const auto& [label, code] : RecordingAbscissae(r, k))
            ui::InsertListItem(panel, RECRESULTPANEL_ABSCISSA, -1, label, code);
        int count = 0;
        ui::GetNumListItems(panel, RECRESULTPANEL_ABSCISSA, count);
        if (count > 0) ui::SetCtrlIndex(panel, RECRESULTPANEL_ABSCISSA, 0);
        abscissaType = t;
    }
    // Comes after the refill, because plotRecords reads the selected row and abscissa back from
    // the panel.
    plotRecords(&r);
    std::string axis;
    if (MakeRecordText(r.recorddef, k, &axis) < 0) axis.clear();
    ui::SetAxisName(panel, RECRESULTPANEL_GRAPH, ui::YAXIS, axis);
    int a = 0;
    std::string xname;
    // The code is either one of the two special values or the index of a batch parameter. With an
    // empty list the axis name stays blank.
    if (Abscissa(panel, a)) {
        if (a == RECORDING_ABSCISSA_MESH) {
            xname = "distance [µm]";
        } else if (a == RECORDING_ABSCISSA_DEFFILES) {
            xname = "Definition file number";
        } else if (a >= 0 && a < MAX_NUM_BATCHPARAMETERS) {
            std::string object, parameter, subparameter, subsubparameter;
            // Fills five texts, of which only the last, the axis name, is used here.
            MakeSeperateBatchParasStrings(object, parameter, subparameter, subsubparameter,
                                          r.batchdef.bp[static_cast<std::size_t>(a)], zonnecel, xname);
        }
    }
    ui::SetAxisName(panel, RECRESULTPANEL_GRAPH, ui::XAXIS, xname);
    return 0;
}

int plotRecords(RecordingResults* results) {
    if (results == nullptr) return 0;
    RecordingResults& r = *results;
    const int panel = recresultpanelhandle;
    ui::DeleteGraphPlot(panel, RECRESULTPANEL_GRAPH, -1, true);
    if (!Held(r)) return 0;
    // Curves of the previously shown row must go first, since a record without a curve in the new
    // set is skipped below and would keep its old one.
    ForgetCurves(r);
    const int k = SelectedRow(panel);
    int a = RECORDING_ABSCISSA_MESH;
    // Only a scalar row asks for the abscissa; for a profile row the list is not read and `a`
    // stays at the mesh.
    if (k < 0 || (RecordingRowIsScalar(r, k) && !Abscissa(panel, a))) return 0;
    const RecordingCurveSet set = RecordingCurves(r, k, a);
    if (set.unassigned)
        ui::MessagePopup("Unassigned data",
                         "Some of the data to be plotted have not been calculated.\nThis can be due to the recording "
                         "of a property which is not present in all batch steps.\nUnassigned properties are set to a "
                         "value NaN");
    int absolute = 0;
    ui::GetCtrlVal(panel, RECRESULTPANEL_ABSOLUTE, absolute);
    int m = 0;
    for (SimulationRecord* rec = r.firstrecord; rec != nullptr; rec = rec->next.get()) {
        const RecordingCurve* curve = nullptr;
        // Curves are matched by record, not by position, so a step without a curve does not shift
        // the others. The plots follow the order of the record chain.
        for (const RecordingCurve& c : set.curves)
            if (c.record == rec) curve = &c;
        if (curve == nullptr) continue;
        rec->recordas = curve->x;
        // The record keeps the values with their sign; the absolute value is taken only in the
        // copy that is drawn.
        rec->recordplot = curve->y;
        rec->recordpoints = static_cast<int>(curve->x.size());
        std::vector<double> values = curve->y;
        if (absolute != 0)
            for (double& v : values) v = std::fabs(v);
        int flag = 0;
        SetAutoYaxisScalingWithPrecaution(panel, RECRESULTPANEL_GRAPH, values.data(), static_cast<int>(values.size()),
                                          1e-15, &flag);
        // The colours run from entry 1 to 15 and then repeat: curve 0 takes entry 1, curve 14
        // entry 15, curve 15 entry 1 again.
        rec->recordplothandle = ui::PlotXY(panel, RECRESULTPANEL_GRAPH, curve->x.data(), values.data(),
                                           static_cast<int>(values.size()), ui::FAT_LINE, ui::POINT_EMPTY_SQUARE,
                                           ui::LINE_SOLID, kleur[static_cast<std::size_t>(1 + m % 15)]);
        // Counts drawn curves only, so a skipped record does not use up a colour.
        ++m;
    }
    return 0;
}
