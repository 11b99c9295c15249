// The line reader of definition, material, settings and list files and of scripts, and the
// remark boxes that show where a problem comes from.
#pragma once

#include <string>
#include <vector>

// Maximum line lengths of the callers.
inline constexpr int LINE_LENGTH_DEFINITION = 255;  // definition and material files
inline constexpr int LINE_LENGTH_BATCH_DEFINITION = 261;
inline constexpr int LINE_LENGTH_SETTINGS = 119;  // settings files and scripts

// True when `line` is a comment line: its very first character is one of > < * ! / and \.
bool IsCommentLine(const std::string& line);

// Reads the next line of the open file `file` that is not a comment line into `buffer` (at most
// `maxLength` characters; the rest of a longer line is lost). For `fileKind` 0 the text of every
// comment line passed over is appended to the cell panel's remarks box. Returns the number of
// characters (0 for an empty line), -1 on an input/output error, -2 at the end of the file.
int ReadNonCommentLine(int file, std::string& buffer, int maxLength, int fileKind);
// The same, but the remarks of a definition file (kind 0) are appended to `remarks` instead of the
// remarks box when `remarks` is not null. A byte-order mark at the start of a line is dropped.
int ReadNonCommentLine(int file, std::string& buffer, int maxLength, int fileKind, std::vector<std::string>* remarks);

// As ReadNonCommentLine, but also passes over empty lines and lines of white space only. Returns
// the number of characters (at least 1), -1 on an input/output error (reported through
// VELDOErrorMessage when `reportErrors` is not 0), -2 at the end of the file (reported when
// `reportEnd` is not 0).
int ReadNonEmptyNonCommentLine(int file, std::string& buffer, int maxLength, int fileKind, int reportErrors,
                               int reportEnd);
int ReadNonEmptyNonCommentLine(int file, std::string& buffer, int maxLength, int fileKind, int reportErrors,
                               int reportEnd, std::vector<std::string>* remarks);
