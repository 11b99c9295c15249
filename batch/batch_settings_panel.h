// The batch settings file on the batch panel: reading a file into the batch set-up, the
// definition-file list and the batch panel; writing them; and the load and save controls.
#pragma once

#include <string>

// Replaces the batch set-up by a batch settings file (a bare name is looked for in the batch
// directory). Returns 0 when read; -3 when no such file exists (nothing reported); -1 when it
// cannot be opened or is refused (reported). A refused file changes nothing: the batch, the panels
// and the display mode stay as they were. Rows whose parameter the cells in use lack, listed
// definition files and list files that do not exist are left out with a message.
int SetBatchFromFile(const std::string& name);

// Writes the batch settings (the display mode, the definition files of the batch panel when they
// are varied, the rows of the batch) into the open `file`; `comments` 1 puts the comment header
// first. A negative handle writes nothing.
void SaveBatchSettingsInFile(int file, int comments);
// Writes the batch settings whole into `path`; a file that cannot be made or written is reported
// under `title` and the old file stays as it was. Returns 0 or -1.
int SaveBatchSettingsFile(const std::string& path, int comments, const std::string& title);

// The name of the definition-file list that a batch over definition files keeps in the batch
// directory.
inline constexpr const char* ACTUAL_DEFINITION_FILE_LIST = "actual definition file list.bdf";

// Callbacks of the save and load controls (left click).
int SaveBatchSettings(int panel, int control, int event, void* data, int eventData1, int eventData2);
int LoadBatchSettings(int panel, int control, int event, void* data, int eventData1, int eventData2);

void RegisterBatchSettingsCallbacks();
