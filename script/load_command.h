// The load command: a script line "load <kind> <file>" reads one file into the running program,
// and file-name lists, with which a load or save line takes its file from a list file.
#pragma once

#include <string>

// Name of the single-shot batch file in the batch directory.
inline constexpr const char* SINGLE_SHOT_BATCH_FILE = "singleshotbatch.sbf";

// Loads the file `value` names as the kind that begins `argument` ("definition", "action",
// "initialw", "batch", "singleshotbatch", "record", "allveldo"/"veldo", "spectrum", "generation",
// "measurement"). Returns 0, or -1 after a reported error (nothing loaded or changed).
int ProcessLoadCommand(const std::string& argument, const std::string& value);

// The file-name list step of a load or save line. `commandWord` is "load" or "save", `marker` the
// argument level that may hold "filenamelist". Without a marker returns 1 (`value` "filename"
// replaced by the script's file name); with one, the list entry that `value` (name[index]) picks
// goes into `value` and `path` and the result is 0 (a load's entry must exist); -1 after a
// reported failure.
int PickFileFromFilenamelistFile(const std::string& commandWord, const std::string& argument, std::string& value,
                                 const std::string& marker, std::string& path);

// Writes the single-shot batch file (one batch step at `temperature` K) at `path`, whole or not
// at all. Returns 0, or -1 after a reported failure.
int WriteSingleShotBatchFile(const std::string& path, double temperature);

// Callback of the single-shot batch control (left click): the load command for "singleshotbatch".
int LoadSingleShotBatch(int panel, int control, int event, void* data, int eventData1, int eventData2);
