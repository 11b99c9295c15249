/*
 * Rewrites the text boxes that tell where a problem came from. InitializeRemarks empties the boxes
 * first, then appends the lines in reading order: directory and file name on the cell panel, the
 * full path on the other panels, and last the date line. The path alone decides the date line: an
 * empty one gives none, "new problem" gives the present time, and another path gives the file's
 * own date and time.
 */
#include "model/remarks.h"

#include <string>

#include "model/directories.h"
#include "model/ids_cellpanel.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr size_t REMARK_LINE_LENGTH = 155;

std::string Cut(std::string text) {
    if (text.size() > REMARK_LINE_LENGTH) text.resize(REMARK_LINE_LENGTH);
    return text;
}

// Holds the address of the panel handle, so the handle is read when a box is written and not when
// the table is built.
struct RemarkBox {
    int* panel;
    int control;
};

// The boxes that receive the problem-file line and the date line, after the cell panel's.
const RemarkBox RESULT_BOXES[] = {
    {&ivpanelhandle, 2}, {&recresultpanelhandle, 8}, {&ASpanelhandle, 7},  {&cvpanelhandle, 10},
    {&cfpanelhandle, 7}, {&qepanelhandle, 7},        {&acpanelhandle, 13}, {&ebpanelhandle, 8},
};
// Kept out of RESULT_BOXES because this box gets the problem-file line but no date line.
constexpr RemarkBox ACTION_BOX = {&actiepanelhandle, 31};

}  // namespace

void InitializeRemarks(const std::string& path) {
    ui::ResetTextBox(cellpanelhandle, CELLPANEL_PROBLEM_FILE, "");
    for (const RemarkBox& box : RESULT_BOXES) ui::ResetTextBox(*box.panel, box.control, "");
    ui::ResetTextBox(*ACTION_BOX.panel, ACTION_BOX.control, "");

    std::string drive, directory, file;
    SplitVELDOPath(path, drive, directory, file);
    ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_PROBLEM_FILE, -1, Cut(drive + directory));
    ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_PROBLEM_FILE, -1, Cut(file));

    // The prefix counts towards the limit: "Problem file: " takes 14 of the 155 characters, which
    // leaves 141 for the path.
    const std::string problemLine = Cut("Problem file: " + path);
    for (const RemarkBox& box : RESULT_BOXES) ui::InsertTextBoxLine(*box.panel, box.control, -1, problemLine);
    ui::InsertTextBoxLine(*ACTION_BOX.panel, ACTION_BOX.control, -1, problemLine);

    if (path.empty()) return;

    std::string dateLine;
    if (ui::CompareStrings(path, 0, "new problem", 0, false) == 0) {
        const ui::DateTime now = ui::Now();
        dateLine = ui::Format("%s<set up on: %i-%i-%i at %i:%i:%i", now.day, now.month, now.year, now.hour, now.minute,
                              now.second);
    } else {
        int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
        // The query fills month before day, while the text puts the day first. A negative result
        // from either call gives the "unknown" line.
        if (ui::GetFileDate(path, month, day, year) >= 0 && ui::GetFileTime(path, hours, minutes, seconds) >= 0)
            dateLine = ui::Format("%s<last saved: %i-%i-%i at %i:%i:%i", day, month, year, hours, minutes, seconds);
        else
            dateLine = "last saved: unknown";
    }
    dateLine = Cut(dateLine);
    ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_PROBLEM_FILE, -1, dateLine);
    for (const RemarkBox& box : RESULT_BOXES) ui::InsertTextBoxLine(*box.panel, box.control, -1, dateLine);
}
