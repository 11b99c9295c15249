// The all-settings file (".veldo", ".vld"): the problem definition, the action list, the batch,
// recorder, curve-fitting and general settings in one text file, each section framed by a begin
// and an end marker and loaded by the loader of its own kind.
#pragma once

#include <string>

// Writes the all-settings file into the open `file`; `header` 1 puts the comment header first.
// Returns -1 when a section's writer refused its numbers (not finite; it says so), 0 otherwise.
int SaveAllVELDOSettingsInFile(int file, int header);
// Writes the all-settings file whole into `path`; a file that cannot be made or written is
// reported under `title` and an old file stays as it was. Returns 0 or -1.
int SaveAllVELDOSettingsFile(const std::string& path, int header, const std::string& title);

// Loads every section of the all-settings file `path` (a bare name is taken from the definition
// directory), in file order, each through a temporary file of its kind in the program's data
// directories. The frame is checked first: a section whose end marker does not come before the
// next begin marker, a line longer than 4096 bytes or holding a NUL byte refuses the whole file
// with a message before any section is loaded. A temporary file that cannot be written skips its
// section with a message. Returns 0 when the file was taken, -1 when it was refused or cannot be
// read, -3 when it does not exist (neither reported).
int SetAllVELDOSettingsFromFile(const std::string& path);

// Callbacks of the load (left click) and save (commit) controls.
int LoadAllVELDOSettings(int panel, int control, int event, void* data, int eventData1, int eventData2);
int SaveAllVELDOSettings(int panel, int control, int event, void* data, int eventData1, int eventData2);

void RegisterAllSettingsCallbacks();
