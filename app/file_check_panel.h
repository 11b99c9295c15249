// The check of the data files a problem names: found, repaired or counted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/cell.h"

// Missing files of the last check and the lines of the check-files panel.
extern int NumberOfFilesNotFound;
extern int NumberOfFilesNotFoundLines;

// One line of the check-files panel: what its buttons act on.
struct FileNotFoundEntry {
    int line = 0;                      // 1 for the first line
    int kind = 0;                      // file-type code of the missing file
    int* modeField = nullptr;          // the switch the repair button sets (none for spectrum lines)
    int repairValue = 0;               // the value the repair button writes into it
    std::string* fileField = nullptr;  // the file name that "Browse" replaces
    bool done = false;                 // repaired or replaced: the line acts only once
};
// The controls of the panel's lines by column (0 label, 1 file box, 2 "Browse", 3 repair button), one entry
// per line, and the lines' records.
extern std::array<std::vector<int>, 4> FileNotFoundControls;
extern std::vector<FileNotFoundEntry> FileNotFoundData;

// Check modes.
enum FileCheckMode : int { FILECHECK_PANEL = 1, FILECHECK_REPAIR = 2, FILECHECK_COUNT = 3 };

// The light section of a working-point panel, refreshed after a repair or "Browse" gave the panel's
// working point another spectrum file: the dark switch's callback of the action panel, which stands
// above the check and calls it. The start-up fills it in (RegisterRunHooks); empty, the panel's
// light controls are left as they are.
struct FileCheckHooks {
    int (*lightSection)(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2) = nullptr;
};
extern FileCheckHooks fileCheckHooks;

// Walks the data files of the working points and of `cell` (the active cell by default) and sets
// AllFilesFound: mode 2 repairs every missing file with one message each, mode 3 counts only,
// mode 1 lists them on the check-files panel and waits there for the user (taken as mode 2 while messages
// are logged).
// Returns AllFilesFound.
int CanAllFilesBeFound(int mode, CellDefinition* cell = &zonnecel);

// Adds line `count` at row `top` of the check-files panel, or, when the panel has no room for it, counts it
// in the overflow count and shows the check-again button (returns 0 then).
int InsertFileNotFoundLine(const std::string& label, int kind, std::string* fileField, const std::string& repairLabel,
                           int top, int count, int* modeField, int repairValue);
// The index (from 0) of the line whose "Browse" or repair button is `control`; -1 for no line.
int DetermineNumberOfUnknownFile(int control);
// Repair buttons and "Browse" buttons of the lines (commit only).
int StandardSpectrumToWP(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int StandardSpectrumToWP2(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SetToModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int BrowseForFile(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The status box's check of the missing files on a commit or a double click.
int CheckUnfoundFiles(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void RegisterFileCheckCallbacks();
