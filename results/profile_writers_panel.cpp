// The panel buttons of the profile writers.
#include "results/profile_writers_panel.h"

#include <string>

#include "model/ids_generationpanel.h"
#include "model/ids_layerdefpanel.h"
#include "model/ids_savegenerationdatapanel.h"
#include "model/panels.h"
#include "results/profile_writers.h"
#include "results/writers.h"
#include "ui/ui.h"

// Takes one of three routes on a commit: a script call writes straight into its open file, a
// missing calculation leads to the writer's refusal, and otherwise the popup decides what is
// written.
int gen_naar_file(int, int control, int event, void*, int eventData1, int eventData2) {
    if (event != ui::EVENT_COMMIT) return 0;
    if (eventData1 < 0) {
        // Other negative values pass through unchanged, so -3 reaches the writer as output type -3
        // and gets its unknown-type line.
        const int type = eventData1 == -1   ? GENERATION_OUTPUT_TABLE
                         : eventData1 == -2 ? GENERATION_OUTPUT_TWO_COLUMN
                                            : eventData1;
        WriteGenerationProfiles(WRITER_CALLER_FILE, eventData2, type, PROFILE_GENERATION_RECOMBINATION);
        return 0;
    }
    if (!CalculationMade()) {
        // The writer gives the refusal; no question is asked first.
        WriteGenerationProfiles(WRITER_SHOW, -1, GENERATION_OUTPUT_TABLE, PROFILE_GENERATION_RECOMBINATION);
        return 0;
    }
    const int popup = savegenerationdatapanelhandle;
    // Every way out of the loop below reaches RemovePopup, so the popup never stays installed.
    ui::InstallPopup(popup);
    bool accepted = false;
    for (;;) {
        int eventPanel = 0, eventControl = 0;
        // Nobody to answer: nothing is written.
        if (ui::GetUserEvent(true, eventPanel, eventControl) < 0) break;
        // Events of other panels are dropped while the popup waits for an answer.
        if (eventPanel != popup) continue;
        if (eventControl == SAVEGENERATIONDATAPANEL_OK) {
            accepted = true;
            break;
        }
        if (eventControl == SAVEGENERATIONDATAPANEL_CANCEL) break;
    }
    ui::RemovePopup(popup);
    if (!accepted) return 0;
    int kind = PROFILE_GENERATION_RECOMBINATION;
    // kind keeps its generation-recombination default if the control gives no value; the call
    // below also maps unknown values to that default.
    ui::GetCtrlVal(popup, SAVEGENERATIONDATAPANEL_KIND, kind);
    const int mode = control == GENERATIONPANEL_SAVE ? WRITER_SAVE_DIALOG : WRITER_SHOW;
    WriteGenerationProfiles(mode, -1, GENERATION_OUTPUT_TABLE,
                            kind == PROFILE_OCCUPATION ? PROFILE_OCCUPATION : PROFILE_GENERATION_RECOMBINATION);
    return 0;
}

// Only a cancelled dialog gives 1; a refusal (-1), already reported by the writer, returns 0 like
// a success.
int BewaarAlfa(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    std::string name;
    ui::GetCtrlVal(panel, LAYERDEFPANEL_NAME, name);
    const int mode = control == LAYERDEFPANEL_SAVE_ABSORPTION ? WRITER_SAVE_DIALOG : WRITER_SHOW;
    return WriteAbsorptionData(mode, name) == 1 ? 1 : 0;
}

void RegisterProfileWriterCallbacks() {
    // The strings must stay spelled as in the panel resource.
    ui::RegisterControlCallback("gen_naar_file", gen_naar_file);
    ui::RegisterControlCallback("BewaarAlfa", BewaarAlfa);
}
