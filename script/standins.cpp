#include "script/standins.h"

ScriptState theScript;

void InitialiseScriptVariables(ScriptState* script) {
    // Stand-in until the script interpreter exists.
    (void)script;
}

void InitialiseScriptEditor() {
    // Stand-in until the script editor exists. The real editor reads SCRIPT_DESCRIPTION_FILE from
    // the program's directory and reports it when missing; only the editor uses that file, so until
    // the editor and its description file ship the stand-in does not look for it, and a start
    // leaves no error log.
}
