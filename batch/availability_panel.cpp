// The batch digests refreshed from the state of the batch panel.
#include "batch/availability_panel.h"

#include <string>
#include <variant>
#include <vector>

#include "batch/availability.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

void SetShortCellInfoForBatch() {
    int vary = 0;
    int files = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, vary);
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, files);
    std::vector<std::string> paths;
    if (vary != 0) {
        int items = 0;
        ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, items);
        // The panel's count decides how many files are read; an entry the list lacks reads as no file.
        const int count = files > 1 ? files : (items > 0 ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            ui::Value value;
            std::string path;
            if (i < items && ui::GetValueFromIndex(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, i, value) == 0) {
                if (const std::string* s = std::get_if<std::string>(&value)) path = *s;
            }
            paths.push_back(path);
        }
    }
    SetShortCellInfoFor(paths, vary != 0);
}
