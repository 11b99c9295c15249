/*
 * Runs the loaded script file when its control on the action panel is committed, and ties callback
 * names to functions so that the panel resource can find them. ExecuteScript returns 0 whether or
 * not a script ran, so a missing file shows only in the popup.
 */
#include "script/script_panel.h"

#include "script/editor_panel.h"
#include "script/interpreter.h"
#include "script/load_command.h"
#include "script/script_display.h"
#include "script/script_graph.h"
#include "script/script_state.h"
#include "script/script_files.h"
#include "ui/files.h"
#include "ui/ui.h"

int ExecuteScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    if (!ui::FileExists(uirscriptfile)) {
        ui::MessagePopup("Invalid Script File", "No valid script file is loaded");
        return 0;
    }
    int running = 1;
    // The run works from its own copy of the path, so a later assignment to uirscriptfile does not
    // change it under way.
    std::string path = uirscriptfile;
    RunScriptFile(path, &running);
    return 0;
}

void RegisterScriptCallbacks() {
    ui::RegisterControlCallback("ExecuteScript", ExecuteScript);
    ui::RegisterControlCallback("LoadSingleShotBatch", LoadSingleShotBatch);
    ui::RegisterControlCallback("show_scriptresult_panel", show_scriptresult_panel);
    ui::RegisterControlCallback("RefreshScriptGraph", RefreshScriptGraph);
    ui::RegisterControlCallback("show_script_variables", show_script_variables);
    ui::RegisterControlCallback("SaveScriptVariables", SaveScriptVariables);
    RegisterScriptEditorCallbacks();
}
