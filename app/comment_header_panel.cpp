// The comment popup of the settings, list and material file writers.
#include <string>

#include "app/comment_header_panel.h"
#include "model/directories.h"
#include "model/ids_addcommentpanel.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "results/header.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// "05-04-2018 at 09:07:07" of a date and a time.
std::string DateAndTime(int month, int day, int year, int hours, int minutes, int seconds) {
    return ui::Format("%s<%i[w2p0]-%i[w2p0]-%i[w4] at %i[w2p0]:%i[w2p0]:%i[w2p0]", day, month, year, hours, minutes,
                      seconds);
}

}  // namespace

std::string ProposedCommentText(const std::string& title) {
    std::string text = VERSION;
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    ui::GetSystemDate(month, day, year);
    ui::GetSystemTime(hours, minutes, seconds);
    text += "\nVELDO " + title + ", saved on \t" + DateAndTime(month, day, year, hours, minutes, seconds);
    if (!wp.deffilename.empty()) {
        text += "\nproblem definition file loaded :\n" + wp.deffilename;
        month = day = year = hours = minutes = seconds = 0;
        GetVELDOFileDate(wp.deffilename, &month, &day, &year);
        GetVELDOFileTime(wp.deffilename, &hours, &minutes, &seconds);
        text += "\nlast saved: \t" + DateAndTime(month, day, year, hours, minutes, seconds);
    } else {
        text += "\nno problem definition file loaded ";
    }
    text += "\n";
    return text;
}

int WriteCommentLinesInFile(int file, const std::string& title) {
    const int panel = AddCommentpanelhandle;
    // The box holds the lines; the line end after the last one ends it and adds no empty line.
    std::string text = ProposedCommentText(title);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    ui::ResetTextBox(panel, ADDCOMMENTPANEL_TEXT, text);
    ui::InstallPopup(panel);
    bool accepted = true;
    for (;;) {
        int eventPanel = 0, control = 0;
        // Nobody to answer (a run without a display): the header is taken as proposed.
        if (ui::GetUserEvent(true, eventPanel, control) < 0) break;
        if (eventPanel != panel) continue;
        if (control == ADDCOMMENTPANEL_ACCEPT) break;
        if (control == ADDCOMMENTPANEL_SKIP) {
            accepted = false;
            break;
        }
    }
    ui::RemovePopup(panel);
    if (!accepted) return 0;
    int lines = 0;
    ui::GetNumTextBoxLines(panel, ADDCOMMENTPANEL_TEXT, lines);
    std::string block;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        ui::GetTextBoxLine(panel, ADDCOMMENTPANEL_TEXT, i, line);
        block += "> " + line + "\n";
    }
    block += "\n";
    return ui::WriteFile(file, block) < 0 ? -1 : 0;
}
