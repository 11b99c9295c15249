// The check of the data files a problem names: found, repaired or counted.
#pragma once

#include "model/cell.h"

// Missing files of the last check and the lines of the check-files panel.
extern int NumberOfFilesNotFound;
extern int NumberOfFilesNotFoundLines;

// Check modes.
enum FileCheckMode : int { FILECHECK_PANEL = 1, FILECHECK_REPAIR = 2, FILECHECK_COUNT = 3 };

// Walks the data files of the working points and of `cell` (the active cell by default) and sets
// AllFilesFound: mode 2 repairs every missing file with one message each, mode 3 counts only,
// mode 1 lists them on the check-files panel (taken as mode 2 while messages are logged).
// Returns AllFilesFound.
int CanAllFilesBeFound(int mode, CellDefinition* cell = &zonnecel);
