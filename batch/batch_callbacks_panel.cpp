// The names the panel resource binds for the batch panel, the definition-file panel and the list
// panels.
#include "batch/batch_panel.h"
#include "ui/ui.h"

// Binds each callback name of the panel resource to the function that serves it, by passing the
// rows of one local table to ui::RegisterControlCallback. A name is plain text that the compiler
// can't check against the resource, so a renamed function or resource entry needs its row changed
// by hand. A new callback needs just one more row.
void RegisterBatchPanelCallbacks() {
    const struct {
        const char* name;
        ui::ControlCallback fn;
    } callbacks[] = {
        {"ChangeBatchParas", ChangeBatchParas},
        {"CustomRangeCB", CustomRangeCB},
        {"AddBatchParas", AddBatchParas},
        {"SetBatchDisplayMode", SetBatchDisplayMode},
        {"ShowBatch", ShowBatch},
        {"HideBatchInput", HideBatchInput},
        {"BatchWithDefinitionFiles", BatchWithDefinitionFiles},
        {"DefineBatchDefFiles", DefineBatchDefFiles},
        {"CloseBatchDefFilePanel", CloseBatchDefFilePanel},
        {"RemoveDeffileFromBatch", RemoveDeffileFromBatch},
        {"InsertDeffileInBatch", InsertDeffileInBatch},
        {"SelectBatchFile", SelectBatchFile},
        {"LoadFileNameList", LoadFileNameList},
        {"SaveFileNameList", SaveFileNameList},
        {"InsertFileInBatch", InsertFileInBatch},
        {"RemoveFileFromBatch", RemoveFileFromBatch},
        {"CloseBatchFilePanel", CloseBatchFilePanel},
        {"LoadBatchParameterList", LoadBatchParameterList},
        {"SaveBatchParameterList", SaveBatchParameterList},
        {"UpdateTable", UpdateTable},
        {"CloseBatchParameterInputPanel", CloseBatchParameterInputPanel},
    };
    // The table ends with this call, but the names are string literals and outlive it.
    for (const auto& c : callbacks) ui::RegisterControlCallback(c.name, c.fn);
}
