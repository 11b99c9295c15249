// The save command: a script line "save <family>.<kind> <file>" writes a settings file, a result
// file, an input file built from two script vectors, an image or a dump of the script variables.
// Every file is written whole or not at all: a failing line leaves an existing file as it was.
#pragma once

#include <string>

struct ScriptState;

// Writes the file that `argument` names. `header` is the output header of the script line, written
// first into result files. Returns 0, or -1 after a reported error (no file made or changed).
int ProcessSaveCommand(const std::string& argument, const std::string& value, const std::string& header,
                       ScriptState* script);

// Whether the script's last calculate line was refused before it made a result (a cell that cannot
// be calculated, a refused batch): the results shown are then an earlier calculation's, and a save
// of "result.<kind>" (not of the recording) is refused until a calculation makes results again.
void NoteScriptCalculationRefused(bool refused);

// Takes the vector pair ("xy " and the file name) off the front of `value`: 0 with the two slots,
// -1 when the value names no pair (x and y assumed, the value kept whole), -2 when a letter names
// no slot. A value that is then the word "filename" becomes the script's file name.
int ProcessSaveScriptvectorsValue(std::string& value, int& abscissa, int& ordinate);

// Grading origins of a script input file.
enum ScriptGradingOrigin : int {
    GRADING_ORIGIN_NONE = -1,
    GRADING_ORIGIN_COMPOSITION = 0,
    GRADING_ORIGIN_ABSOLUTE_POSITION = 1,
    GRADING_ORIGIN_RELATIVE_POSITION = 2,
};
// The grading origin that an argument level names, GRADING_ORIGIN_NONE for none.
int ScriptGradingOriginOf(const std::string& level);

// Writes the abscissa and ordinate slots' vectors as an input file of `fileKind` (grading,
// absorption, filter, optical capture of electrons or holes) at `path`. Returns 0, or -1 after a
// reported refusal (vectors of unequal length, a grading file without a known origin, a file that
// cannot be written); nothing is then made or changed.
int ProcessSaveScriptvectors(int abscissa, int ordinate, const std::string& path, int fileKind, int gradingOrigin);
