// The recorder panel: the rings compose a recorder row, the buttons edit the list of `theRecorder`
// (the list control mirrors it row for row), the return button checks the list.
#include "batch/recorder_panel.h"

#include <string>

#include "app/action_panel.h"
#include "batch/recorder_codes.h"
#include "batch/recorder_list.h"
#include "batch/recorder_rings.h"
#include "batch/recording_files.h"
#include "batch/recording_store.h"
#include "batch/recresult_panel.h"
#include "model/cell.h"
#include "model/ids_recordbatchpanel.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "ui/ui.h"

namespace {

// The rings in the order in which each depends on the ones before it.
constexpr int RING_ORDER[] = {RECORDPAN_TYPERING, RECORDPAN_RECORDRING_2, RECORDPAN_RECORDRING_3,
                              RECORDPAN_RECORDRING_4, RECORDPAN_RECORDRING_5};

// The code a ring has chosen; -1 for a ring without entries.
int RingValue(int panel, int ring) {
    // An empty ring has no value to read, so the count is asked first.
    int count = 0;
    ui::GetNumListItems(panel, ring, count);
    if (count <= 0) return -1;
    int value = -1;
    ui::GetCtrlVal(panel, ring, value);
    return value;
}

// The codes of the rings before position `upto` of RING_ORDER read into `item`.
void ReadRings(int panel, int upto, RecorderParameter& item) {
    // The fields stand in the order of RING_ORDER, and the two must stay in step. Fields from
    // `upto` on keep the values `item` came with.
    int* fields[] = {&item.type, &item.property, &item.layer, &item.defect, &item.level};
    for (int i = 0; i < upto; ++i) *fields[i] = RingValue(panel, RING_ORDER[i]);
}

// A value the ring does not hold leaves the ring on the entry it already shows.
void SelectValue(int panel, int ring, int value) {
    int index = -1;
    if (ui::GetIndexFromValue(panel, ring, index, value) >= 0 && index >= 0) ui::SetCtrlIndex(panel, ring, index);
}

// Fills the rings from position `from` of RING_ORDER on, each from the values the rings before it
// show. With `show` set the rings are set to its codes as they are filled.
void FillRings(int panel, int from, const RecorderParameter* show) {
    // The earlier rings are read anew in each pass, because the pass before may have changed what
    // they show. With from = 2, the layer ring is filled from type and property, then the defect
    // ring from those two and the new layer.
    for (int i = from; i < 5; ++i) {
        RecorderParameter item;
        ReadRings(panel, i, item);
        PopulateRecordRing(&item, RING_ORDER[i], panel);
        if (show == nullptr) continue;
        const int codes[] = {show->type, show->property, show->layer, show->defect, show->level};
        // Set before the next pass, so that the next ring is filled for the shown code and not for
        // the entry selected by the filling.
        SelectValue(panel, RING_ORDER[i], codes[i]);
    }
}

// MakeRecordText leaves its result in `theRecorder.text`. A row without a text gives an empty
// string and still gets its line, which keeps list index and row index equal.
std::string RowText(int index) {
    return MakeRecordText(theRecorder, index, nullptr) >= 0 ? theRecorder.text : std::string();
}

// The list control rebuilt from `theRecorder`, row `selected` selected.
void ShowList(int selected) {
    const int panel = recordbatchpanelhandle;
    ui::ClearListCtrl(panel, RECORDBATCHPANEL_LIST);
    for (int k = 0; k < theRecorder.rpteller; ++k) ui::InsertListItem(panel, RECORDBATCHPANEL_LIST, -1, RowText(k), k);
    // Skipped for an index outside the list, such as the -1 that stands for no selection.
    if (selected >= 0 && selected < theRecorder.rpteller) ui::SetCtrlIndex(panel, RECORDBATCHPANEL_LIST, selected);
}

// Gives -1 for an empty list, the value EditRecorderList and RemoveRecorderRow take as no
// selection.
int SelectedRow(int panel) {
    int count = 0;
    ui::GetNumListItems(panel, RECORDBATCHPANEL_LIST, count);
    if (count <= 0) return -1;
    int index = -1;
    ui::GetCtrlIndex(panel, RECORDBATCHPANEL_LIST, index);
    return index;
}

void LimitMessage(int members, int notAdded) {
    std::string text =
        "The number of recorder parameters is limited to " + std::to_string(MAX_NUM_RECORDERPARAMETERS) + ".";
    // A single choice has one member, so the count of refused members is told only for groups.
    if (members > 1)
        text += "\n" + std::to_string(notAdded) + " of the " + std::to_string(members) +
                " members of the group could not be added.";
    ui::MessagePopup("Too many recorder parameters defined", text);
}

}  // namespace

// RecordRingContents works on `*item` itself, which is how the caller's code can be updated. The
// ring is emptied whatever the result, so entries of an earlier choice do not linger.
int PopulateRecordRing(RecorderParameter* item, int ring, int panel) {
    RecordRing contents;
    const int result = RecordRingContents(*item, ring, zonnecel, contents);
    ui::ClearListCtrl(panel, ring);
    // The ring may still be dimmed from an earlier filling, so it is enabled first and dimmed
    // again below if need be.
    ui::SetCtrlAttribute(panel, ring, ui::ATTR_DIMMED, 0);
    for (const auto& [label, code] : contents.entries) ui::InsertListItem(panel, ring, -1, label, code);
    // A dimmed ring loses its label; an enabled one for which no label is given keeps the one it
    // has.
    if (contents.dimmed) {
        ui::SetCtrlAttribute(panel, ring, ui::ATTR_DIMMED, 1);
        ui::SetCtrlAttribute(panel, ring, ui::ATTR_LABEL_TEXT, std::string());
    } else if (!contents.label.empty()) {
        ui::SetCtrlAttribute(panel, ring, ui::ATTR_LABEL_TEXT, contents.label);
    }
    if (!contents.entries.empty()) {
        // The layer code serves directly as the entry index: layer 2 in a ring of four entries
        // selects the third. A layer outside the entries falls back to the first one, as other
        // rings do.
        int index = 0;
        // The interface ring stands on the interface the row names.
        if (ring == RECORDPAN_RECORDRING_3 && item->type == 6 && item->layer >= 0 &&
            item->layer < static_cast<int>(contents.entries.size()))
            index = item->layer;
        ui::SetCtrlIndex(panel, ring, index);
    }
    return result;
}

int UpdateRecordRings(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_VAL_CHANGED) return 0;
    // A control that is not one of the rings leaves `from` at 0 and all five are refilled. A
    // change of RECORDPAN_RECORDRING_2, at position 1, gives from = 2 and leaves type and property
    // alone; the last ring gives 5, so nothing is refilled.
    int from = 0;
    for (int i = 0; i < 5; ++i)
        if (RING_ORDER[i] == control) from = i + 1;
    FillRings(panel, from, nullptr);
    return 0;
}

int ShowRecord(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Control -1 matches no ring, so all of them are filled anew from the active cell before the
    // panel appears.
    UpdateRecordRings(recordbatchpanelhandle, -1, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    // The selection is read before ShowList empties the control, and so survives the rebuild.
    ShowList(SelectedRow(recordbatchpanelhandle));
    ui::HidePanel(actiepanelhandle);
    ui::DisplayPanel(recordbatchpanelhandle);
    return 0;
}

int AddReplaceRecord(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // The identifier of the pressed button is itself the edit code handed to EditRecorderList.
    if (control != REC_EDIT_REPLACE && control != REC_EDIT_ADD_AFTER && control != REC_EDIT_INSERT_BEFORE) return 0;
    RecorderParameter choice;
    ReadRings(panel, 5, choice);
    // Counted only for the limit message; EditRecorderList expands the group again by itself.
    const int members = static_cast<int>(RecorderGroupMembers(choice).size());
    const int selected = SelectedRow(panel);
    const RecorderEditResult result = EditRecorderList(theRecorder, selected, control, choice);
    // When nothing was stored the rows have not changed, so the list control is left as it stands.
    if (!result.stored.empty()) ShowList(result.selected);
    if (result.notAdded > 0) LimitMessage(members, result.notAdded);
    return 0;
}

int RemoveRecord(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    if (control == RECORDBATCHPANEL_CLEAR_ALL) {
        ClearRecorderList(theRecorder);
        ui::ClearListCtrl(panel, RECORDBATCHPANEL_LIST);
    } else if (control == RECORDBATCHPANEL_REMOVE) {
        const int selected = SelectedRow(panel);
        // The selection stays at the same index, now the row that followed. Removing row 4 of 5
        // leaves four rows and selects row 3; removing the only row gives -1, no selection.
        if (RemoveRecorderRow(theRecorder, selected))
            ShowList(selected < theRecorder.rpteller ? selected : theRecorder.rpteller - 1);
    }
    return 0;
}

int ReturnFromRecordPanel(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // The edits leave `typeflag` alone, so it is brought up to date here, before the check; it is
    // therefore also set when the return is refused.
    SetRecorderTypeFlags(theRecorder);
    if (RecorderListIncompatible(theRecorder)) {
        ui::MessagePopup("Incompatibal list",
                         "It is not possible to record the total current and the solar cell characteristics at the "
                         "same time.\nYou should do the recording twice or record the total current in the EB-panel.");
        // The recorder panel stays displayed, so the list can be changed before the next attempt.
        return 0;
    }
    DimUnDimActionButtons();
    ui::HidePanel(panel);
    ui::DisplayPanel(actiepanelhandle);
    return 0;
}

void RebuildRecordList() {
    // An empty list gives -1: ShowList then selects nothing and the rings are filled without a row
    // to show.
    const int last = theRecorder.rpteller - 1;
    ShowList(last);
    FillRings(recordbatchpanelhandle, 0, last >= 0 ? &theRecorder.rp[static_cast<std::size_t>(last)] : nullptr);
}

void RegisterRecorderPanelCallbacks() {
    const struct {
        const char* name;
        ui::ControlCallback fn;
    } callbacks[] = {
        {"ShowRecord", ShowRecord},
        {"UpdateRecordRings", UpdateRecordRings},
        {"AddReplaceRecord", AddReplaceRecord},
        {"RemoveRecord", RemoveRecord},
        {"ReturnFromRecordPanel", ReturnFromRecordPanel},
        {"show_recresult_panel", show_recresult_panel},
        {"resultpropertyHasChanged", resultpropertyHasChanged},
    };
    for (const auto& c : callbacks) ui::RegisterControlCallback(c.name, c.fn);
    // Through these hooks code that knows no panel reaches the panels; the first is run after a
    // recorder has been read, so that list and rings follow `theRecorder`.
    recorderListRebuild = RebuildRecordList;
    recordedResultsReset = ResetRecresultpanel;
    recordingTypeTicked = RecordingTypeSwitch;
}
