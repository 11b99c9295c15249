#include "editor/standins.h"

#include "model/edit_buffers.h"
#include "model/layer.h"

void prepare_interfacedef_panel(InterfaceParameters* interface, int interfaceNumber) {
    // Stand-in until the interface panel exists.
    (void)interface;
    (void)interfaceNumber;
}

int prepare_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level) {
    // Stand-in until the bulk-defect panel exists.
    (void)levels, (void)type, (void)level;
    return DEFPANEL_SINGLE;
}

int refresh_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level) {
    // Stand-in until the bulk-defect panel exists.
    (void)levels, (void)type, (void)level;
    return DEFPANEL_SINGLE;
}

void prepare_multideflev_panel() {
    // Stand-in until the multi-level defect panel exists.
}

int DefineLevel(BulkRecombinationParameters* levels, int level, int takeAtOnce) {
    // Stand-in until the bulk-defect panel exists: taken as cancelled.
    (void)levels, (void)level, (void)takeAtOnce;
    return 0;
}

void refresh_multideflev_panel() {
    // Stand-in until the multi-level defect panel exists.
}

void prepare_ifrdef_panel(InterfaceRecombinationParameters* defect) {
    // Stand-in until the interface-defect panel exists.
    (void)defect;
}

void PossibleNtGradingModes(int compositionLaw) {
    // Stand-in until the defect panels carry their density-grading rings.
    (void)compositionLaw;
}

int AllowMeta(int panel, int control, int event, void* data, int eventData1, int eventData2) {
    // Stand-in until the metastable transition panel exists: the switch keeps the state it shows;
    // nothing is checked, dimmed or stored.
    (void)panel, (void)control, (void)event, (void)data, (void)eventData1, (void)eventData2;
    return 0;
}
