#include "datafiles/line_reader.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "model/panels.h"
#include "model/error_log.h"
#include "datafiles/paths.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr std::string_view READ_ERROR_TITLE = "Error whilst reading the def file (in ReadNonEmptyNonCommentLine()";
constexpr size_t REMARK_LINE_LENGTH = 155;

bool IsBlank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    });
}

std::string Cut(std::string text) {
    if (text.size() > REMARK_LINE_LENGTH) text.resize(REMARK_LINE_LENGTH);
    return text;
}

struct RemarkBox {
    int* panel;
    int control;
};

// The boxes that receive the problem-file line and the date line, after the cell panel's.
const RemarkBox RESULT_BOXES[] = {
    {&ivpanelhandle, 2}, {&recresultpanelhandle, 8}, {&ASpanelhandle, 7}, {&cvpanelhandle, 10},
    {&cfpanelhandle, 7}, {&qepanelhandle, 7},        {&acpanelhandle, 13}, {&ebpanelhandle, 8},
};
constexpr RemarkBox ACTION_BOX = {&actiepanelhandle, 31};

}  // namespace

bool IsCommentLine(const std::string& line) {
    if (line.empty()) return false;
    switch (line.front()) {
    case '>': case '<': case '*': case '!': case '/': case '\\':
        return true;
    default:
        return false;
    }
}

int ReadNonCommentLine(int file, std::string& buffer, int maxLength, int fileKind) {
    return ReadNonCommentLine(file, buffer, maxLength, fileKind, nullptr);
}

int ReadNonCommentLine(int file, std::string& buffer, int maxLength, int fileKind, std::vector<std::string>* remarks) {
    for (;;) {
        int n = ui::ReadLine(file, buffer, maxLength);
        // A byte-order mark written by some editors is no part of the text.
        if (n >= 3 && buffer.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            buffer.erase(0, 3);
            n -= 3;
        }
        if (n < 1 || !IsCommentLine(buffer)) return n;
        if (fileKind == FILEKIND_DEFINITION) {
            // The writers put a blank between the comment sign and the remark; drop it again so
            // that a remark survives saving and loading unchanged.
            std::string remark = buffer.substr(1);
            if (!remark.empty() && remark.front() == ' ') remark.erase(0, 1);
            if (remarks != nullptr)
                remarks->push_back(remark);
            else
                ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_REMARKS, -1, remark);
        }
    }
}

int ReadNonEmptyNonCommentLine(int file, std::string& buffer, int maxLength, int fileKind, int reportErrors,
                               int reportEnd) {
    return ReadNonEmptyNonCommentLine(file, buffer, maxLength, fileKind, reportErrors, reportEnd, nullptr);
}

int ReadNonEmptyNonCommentLine(int file, std::string& buffer, int maxLength, int fileKind, int reportErrors,
                               int reportEnd, std::vector<std::string>* remarks) {
    for (;;) {
        const int n = ReadNonCommentLine(file, buffer, maxLength, fileKind, remarks);
        if (n == -2) {
            if (reportEnd) VELDOErrorMessage(std::string(READ_ERROR_TITLE), "The def-file is empty or incomplete.");
            return -2;
        }
        if (n < 0) {
            if (reportErrors)
                VELDOErrorMessage(std::string(READ_ERROR_TITLE),
                                  "An error ocurred while reading the def-file: " +
                                      ui::GetFmtIOErrorString(ui::GetFmtIOError()));
            return -1;
        }
        if (n > 0 && !IsBlank(buffer)) return n;
    }
}

void InitializeRemarks(const std::string& path) {
    ui::ResetTextBox(cellpanelhandle, CELLPANEL_PROBLEM_FILE, "");
    for (const RemarkBox& box : RESULT_BOXES) ui::ResetTextBox(*box.panel, box.control, "");
    ui::ResetTextBox(*ACTION_BOX.panel, ACTION_BOX.control, "");

    std::string drive, directory, file;
    SplitVELDOPath(path, drive, directory, file);
    ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_PROBLEM_FILE, -1, Cut(drive + directory));
    ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_PROBLEM_FILE, -1, Cut(file));

    const std::string problemLine = Cut("Problem file: " + path);
    for (const RemarkBox& box : RESULT_BOXES) ui::InsertTextBoxLine(*box.panel, box.control, -1, problemLine);
    ui::InsertTextBoxLine(*ACTION_BOX.panel, ACTION_BOX.control, -1, problemLine);

    if (path.empty()) return;

    std::string dateLine;
    if (ui::CompareStrings(path, 0, "new problem", 0, false) == 0) {
        const ui::DateTime now = ui::Now();
        dateLine = ui::Format("%s<set up on: %i-%i-%i at %i:%i:%i", now.day, now.month, now.year, now.hour,
                              now.minute, now.second);
    } else {
        int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
        if (ui::GetFileDate(path, month, day, year) >= 0 && ui::GetFileTime(path, hours, minutes, seconds) >= 0)
            dateLine = ui::Format("%s<last saved: %i-%i-%i at %i:%i:%i", day, month, year, hours, minutes, seconds);
        else
            dateLine = "last saved: unknown";
    }
    dateLine = Cut(dateLine);
    ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_PROBLEM_FILE, -1, dateLine);
    for (const RemarkBox& box : RESULT_BOXES) ui::InsertTextBoxLine(*box.panel, box.control, -1, dateLine);
}
