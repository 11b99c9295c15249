// File kinds, the data directories below the program's directory, and the rule that turns a file
// name into the path to open.
#pragma once

#include <string>

#include "model/directories.h"

// File-kind codes.
enum VELDOFileKind : int {
    FILEKIND_UNKNOWN = -1,
    FILEKIND_DEFINITION = 0,
    FILEKIND_SPECTRUM = 1,
    FILEKIND_ABSORPTION = 2,
    FILEKIND_FILTER = 3,
    FILEKIND_GENERATION = 4,
    FILEKIND_OPTCAPT = 5,
    FILEKIND_BATCH_VALUES = 6,
    FILEKIND_BATCH_FILENAMES = 7,
    FILEKIND_ACTION = 8,
    FILEKIND_BATCH_SETTINGS = 9,
    FILEKIND_RECORDER_SETTINGS = 10,
    FILEKIND_SCRIPT = 11,
    FILEKIND_NO_FIXED_KIND = 12,
    FILEKIND_ALL_SETTINGS = 13,
    FILEKIND_EB_RESULT = 14,
    FILEKIND_GEN_RESULT = 15,
    FILEKIND_AC_RESULT = 16,
    FILEKIND_IV_RESULT = 17,
    FILEKIND_CV_RESULT = 18,
    FILEKIND_CF_RESULT = 19,
    FILEKIND_QE_RESULT = 20,
    FILEKIND_OPTCAPT_ELECTRONS = 21,
    FILEKIND_OPTCAPT_HOLES = 22,
    FILEKIND_IMAGE = 23,
    FILEKIND_RECORDER_RESULTS = 24,
    FILEKIND_SCRIPT_DUMP = 25,
    FILEKIND_GRADING = 26,
    FILEKIND_MEASUREMENT = 27,
    FILEKIND_CURVEFIT_SETTINGS = 28,
    FILEKIND_SCALE_SETTINGS = 29,
    FILEKIND_SECOND_WORKPOINT = 30,
    FILEKIND_MATERIAL = 31,
};

// The home directory of a file kind (-1 ... 31); the results directory for any other code.
const std::string& DirectoryOfFileKind(int fileKind);

// The file-kind code of a file name's extension (compared whole and case-blind), or -1.
int DetermineVELDOFiletype(const std::string& fileName);

// `directory` joined with a bare file name; when no file of exactly that name exists there but one
// whose name differs only in case does, that file's name is used.
std::string PlaceInDirectory(const std::string& directory, const std::string& bareName);

// The path rule. `fullPath` (may be null) receives the path to open: a bare name is placed in the
// directory of `fileKind` (PlaceInDirectory); a name with a drive is used unchanged; a name with a
// directory names that directory, its "\" separators written as "/". `bareName` (may be null)
// receives the file name without drive and directory. Trailing blanks are removed from both.
// `fullPath` may be the same string as `fileName`. Nothing is created.
void CheckVELDOPaths(std::string* fullPath, std::string* bareName, const std::string& fileName, int fileKind);
