/*
 * Routes the cell panel's grading controls to whichever table writer has been installed, with the
 * text window as the fallback target. Until gradedTableWriter is set, the callback returns without
 * opening a dialog.
 */
#include "grading/standins.h"

#include <string>

#include "model/error_log.h"
#include "model/ids_cellpanel.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/ui.h"

int (*gradedTableWriter)(int mode, int file, CalculationVariables* state) = nullptr;

int ShowGradingData(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT || gradedTableWriter == nullptr) return 0;
    auto* state = static_cast<CalculationVariables*>(callbackData);
    if (control == CELLPANEL_GRADING_SAVE) {
        ui::FileDialog dialog;
        dialog.defaultSpec = "*.grad";
        dialog.title = "Select a file to save grading data";
        dialog.mode = ui::FILE_SAVE;
        std::string path;
        if (ui::FileSelectPopup(dialog, path) > 0) {
            // The table replaces the chosen file only when every line was written.
            ui::AtomicFile file;
            if (file.Open(path) == 0) {
                ui::GetFmtIOError();
                gradedTableWriter(1, file.handle(), state);
                // The writer's own return value is not used; the formatted output status read here
                // decides whether the file may be committed.
                if (ui::GetFmtIOError() != ui::FMT_IO_OK) file.MarkFailed("a line could not be written");
                if (file.failed() || file.Commit() < 0)
                    VELDOErrorMessage("Error whilst saving grading data", "Unable to write file " + path);
                // Once the file has opened, the text window is left alone, even if saving failed
                // and the error message was shown.
                return 0;
            }
        }
    }
    gradedTableWriter(0, 1, state);
    return 0;
}
