/*
 * Reads text line by line, passing over comment lines and, in definition files, keeping their text
 * as remarks. The reader that skips empty lines loops over the one that skips comments, which in
 * turn loops over ui::ReadLine. The shorter overloads pass no remark list, and remarks then go
 * straight to the cell panel. Negative results mean that no line was obtained, with -2 for the end
 * of the file.
 */
#include "datafiles/line_reader.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "datafiles/paths.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_cellpanel.h"
#include "model/panels.h"
#include "model/remarks.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr std::string_view READ_ERROR_TITLE = "Error whilst reading the def file";

bool IsBlank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    });
}

}  // namespace

bool IsCommentLine(const std::string& line) {
    if (line.empty()) return false;
    // Only the very first character decides, so a sign after a leading blank does not make a
    // comment.
    switch (line.front()) {
        case '>':
        case '<':
        case '*':
        case '!':
        case '/':
        case '\\': return true;
        default: return false;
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
            // With the mark left in place, a comment sign behind it would not be the first
            // character and the line would pass as data; `n` is lowered to stay equal to the text
            // length.
            buffer.erase(0, 3);
            n -= 3;
        }
        if (n < 1 || !IsCommentLine(buffer)) return n;
        if (fileKind == FILEKIND_DEFINITION) {
            // The writers put a blank between the comment sign and the remark; drop it again so
            // that a remark survives saving and loading unchanged.
            std::string remark = buffer.substr(1);
            // Only one blank is dropped, so a remark that itself begins with blanks keeps them.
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
        // The end of the file is tested before the general error check, which would otherwise
        // report it as a read error.
        if (n == -2) {
            if (reportEnd) VELDOErrorMessage(std::string(READ_ERROR_TITLE), "The def-file is empty or incomplete.");
            return -2;
        }
        if (n < 0) {
            if (reportErrors)
                VELDOErrorMessage(std::string(READ_ERROR_TITLE), "An error ocurred while reading the def-file: " +
                                                                     ui::GetFmtIOErrorString(ui::GetFmtIOError()));
            return -1;
        }
        if (n > 0 && !IsBlank(buffer)) return n;
    }
}
