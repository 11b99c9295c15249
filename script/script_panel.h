// The script command of the action panel.
#pragma once

// Callback of the action panel's control that runs the editor's working copy.
int ExecuteScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the script's panel callbacks to their names for the panel resource.
void RegisterScriptCallbacks();
