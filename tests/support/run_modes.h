// The run modes and the list of simulations a new process of the program starts with. Scripts,
// batch runs and calculations change them (error handling, output lists, display suppression, quit
// after the script, the results kept); the cases of one test executable share a process, so a case
// that starts the program sets them back first.
#pragma once

#include "model/error_log.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"

namespace programtest {

inline void ResetRunModes() {
    ResetErrorReporting();  // the log closed, errors as popups, the message count and output lists anew
    QuitScriptMode = 0;
    ScriptDisplayMode = 0;
    BatchDisplayMode = 0;
    SuppressDisplayUpdating = 0;
    pausestatus = 0;
    pointer_naar_huidige = nullptr;
    pointer_naar_eerste.reset();
}

}  // namespace programtest
