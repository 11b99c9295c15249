// Numeric data files (spectra, absorption, filter, generation, optical-capture and grading tables,
// batch value lists) and batch file-name lists.
//
// A two-column data line begins, after blanks and tabs, with two numbers separated by blanks or
// tabs; a one-column data line (batch value lists) with one number. Anything after them is
// ignored; every other line is skipped. A file-name list names one file per line beginning with
// "file:" (any case).
#pragma once

#include <span>
#include <string>
#include <vector>

// Data lines taken at most from a file, and from a generation file when it is read.
inline constexpr int MAX_DATAFILE_LINES = 2500;
inline constexpr int MAX_GENERATION_FILE_LINES = 2000;
// Characters read of a line of a data file, and the longest name a file-name list may hold.
inline constexpr int DATAFILE_LINE_LENGTH = 255;

// The path rule of CheckVELDOPaths applied to `path` in place: a bare name (no drive, no
// directory) goes to the directory of `fileKind` (PlaceInDirectory); a name with a drive stays
// unchanged; a name with a directory keeps it, its "\" separators written as "/"; surrounding
// double quotes and trailing blanks go. An empty name stays empty. Returns 0.
int MakeFullPath(std::string& path, int fileKind);

// Reads the leading numbers of a data line: returns true and sets `x` for a one-column data line.
bool ParseOneColumnLine(const std::string& line, double& x);
// Returns true and sets `x` and `y` for a two-column data line.
bool ParseTwoColumnLine(const std::string& line, double& x, double& y);

// The number of data lines of the file by the rule of its kind (at most 2500), or -1 after
// reporting an error.
int CountLinesInFile(const std::string& fileName, int fileKind);

// Reads the data lines of the file into x (first numbers) and, for two-column kinds, y (second
// numbers); the positions of a generation file (kind 4) are turned from micrometres into metres.
// Stores at most 2500 entries (2000 for kind 4) and never more than the arrays hold. y is not
// used for kind 6 and may be empty. Returns the number stored (at least 1), or -1 after reporting
// an error.
int ReadVELDOFile(const std::string& fileName, std::span<double> x, std::span<double> y, int fileKind);
// The same into vectors sized to the entries read.
int ReadVELDOFile(const std::string& fileName, std::vector<double>& x, std::vector<double>& y, int fileKind);

// Reads the names of a file-name list (at most 2500, each at most 255 characters) into `names`.
// Returns the number of names (at least 1), or -1 after reporting an error.
int lees_char_file(const std::string& fileName, std::vector<std::string>& names);
