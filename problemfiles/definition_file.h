// The problem definition file ("*.def"): its reader, its two writers and the save callback.
#pragma once

#include <string>

#include "model/input_set.h"

// Title of every refusal of a definition file by its reader.
inline constexpr const char* DEFINITION_REFUSAL_TITLE = "Error whilst reading the def-file";
inline constexpr const char* DEFINITION_WARNING_TITLE = "Warning whilst reading the def-file";

// Reads the definition file at `path` into `inputParas` and the globals a definition file
// carries (N(W) settings, QE probe light, working point, front optics, light settings). The file
// is read into a scratch copy first: only a complete read is taken over, in one step, and then
// shown on the panels; a failed read changes nothing but the message it gives. Returns 1 or -1.
// `needLayers`: a file without a layer (what a save of no problem writes) is refused, as the loader
// of a problem asks.
int lees_structuurfile(const std::string& path, InputParameters* inputParas, bool needLayers = false);

// Reads a definition file into a batch cell (SI units, as the file holds it): the cell only, none
// of the problem's settings, panels or working point. The file is read into a scratch cell first;
// a failed read leaves `cell` unchanged. Returns 1 or -1.
int ReadCeldefVariableFromDefFile(const std::string& path, CellDefinition* cell);

// Reports that the definition file at `path` was refused because it holds `what`, quoting the
// offending line. Returns -1.
int RefuseDefinitionFile(const std::string& what, const std::string& line, const std::string& path);

// The whole text of a definition file for the cell now in parameterset1: the header and remarks
// and every section. `fullWriter` non-zero gives the form of the save callback, 0 that of
// SaveDefinitionFile. `definitionPath` is the path named by the missing-file warnings.
std::string DefinitionFileText(int fullWriter, const std::string& definitionPath);

// The header lines and the remarks of the cell panel's remarks box, as both writers write them.
std::string DefinitionHeaderText();

// Save callback of the cell panel: asks for a file and writes the problem under edit into it as a
// whole (the old file is kept when anything fails). Returns 0.
int data_naar_file(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Writes the active cell as a definition file into an open file. Returns 0, or -1 when a write
// failed (the caller then abandons its file).
int SaveDefinitionFile(int fileHandle);

// Tries to open `path` for reading. Returns 0 when it opens, 1 when it is not found, 6 when
// access is denied, 2 after a general error and -1 after any other error.
enum FileOpenCheck : int {
    FILE_OPENS = 0,
    FILE_CHECK_NOT_FOUND = 1,
    FILE_CHECK_GENERAL_ERROR = 2,
    FILE_CHECK_ACCESS_DENIED = 6,
    FILE_CHECK_OTHER_ERROR = -1,
};
int CheckFileOpens(const std::string& path);

// Writes the optical-capture lines of one carrier ("electrons" or "holes") of a defect's levels
// (count 1 to 4) into an open definition or material file. Returns 1, or 0 when no level has
// optical capture of that carrier in use (nothing is written).
struct OpticalCaptureProperties;
int PrintOptCapt(int file, const OpticalCaptureProperties levels[], int count, const std::string& carrier);
