// Batch list files (".bdf"): file-name lists, definition-file lists and value lists of batch
// rows; their reader, their writers, the default list of each file kind, and the texts and number
// forms the list panels show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct BatchSetup;
struct BatchParameter;

// Most entries a list file may hold.
inline constexpr int MAX_BATCH_LIST_ENTRIES = 2500;
// Most characters of a value line that are looked at.
inline constexpr int BATCH_VALUE_LINE_LENGTH = 255;

// Types of the file-name list writer.
inline constexpr int BATCH_LIST_FILENAMES = 7;
inline constexpr int BATCH_LIST_DEFINITION_FILES = 12;

// What a file kind fixes for its lists.
struct BatchFileKind {
    int kind;
    const char* defaultList;  // default list file in the batch-list directory
    const char* filter;       // extension pattern of its files
    const char* prompt;       // title of the add dialog
    const char* words;        // the kind in a row description
};

// The entry of a file kind, or null for a kind that lists do not use.
const BatchFileKind* FindBatchFileKind(int kind);
// The kind in a row description; "files of unknown type" for any kind without words.
std::string KindWordsOf(int kind);

// The name of a list line that begins, in its first column, with "file:" in any letter case: the
// rest after the colon, leading blanks skipped, trailing blanks dropped. 0 no name, 1 a name.
int NameOfListLine(std::string_view line, std::string& name);
// The value of a line whose first item reads as a number (blanks and tabs before it skipped).
// 1 a finite value, 0 no number, -1 a number that is not finite or out of range.
int ValueOfListLine(std::string_view line, double& value);

// Reads a list file in one pass: names (`names` true) or values, at most MAX_BATCH_LIST_ENTRIES.
// Returns the number read; 0 when the file holds no entry; -1 when the file cannot be opened or
// read, names a name longer than the text length, holds a non-finite value or more entries than
// allowed. On -1 `why` says what, with the line number where one applies. The outputs are only
// filled on success.
int ReadBatchListFile(const std::string& path, bool names, std::vector<std::string>& nameList,
                      std::vector<double>& values, std::string& why);

// Reads the list of batch row `row` from its filepath (names when the row's values are file
// names, numbers otherwise), or with a negative row the definition-file list from deflistpath.
// Takes the list and its counts over only after a complete read. Returns the number read, or -1
// after a message; then the list and its counts are as they were.
int ReadBDF(BatchSetup* batch, int row);

// Writes a file-name list (type BATCH_LIST_FILENAMES or BATCH_LIST_DEFINITION_FILES): the comment
// header, an empty line, then "file: " and each name. Fewer than two names, or another type, are
// refused with a message before anything is written. Returns the names written or -1; a file
// that could not be written whole is left as it was.
int SaveFileNameListInFile(const std::string& path, int type, const std::vector<std::string>& names);
// The same for a value list: one value a line in the exponent form.
int SaveFileParameterListInFile(const std::string& path, const std::vector<double>& values);

// The default list file of `kind` in the batch-list directory, into `fullpath` and `name`.
// Returns 0 when it exists. Otherwise returns -1 with `found` holding the full paths of the first
// two files of the kind's directory (fewer when there are fewer).
int SetDefaultFileList(std::string& fullpath, std::string& name, int kind, std::vector<std::string>& found);

// A value in the file's exponent form: "%16.8e" ("  1.50000000e-03").
std::string ExponentFormOfValue(double value);
// The values as the value table's text box shows them, joined by line feeds: all in the exponent
// form when the largest magnitude exceeds 1e6 or the smallest is below 0.01, otherwise all as
// "%16.8f".
std::string DisplayFormOfValues(const std::vector<double>& values);
// The values of text lines whose first item reads as a finite number, in line order.
std::vector<double> ValuesOfLines(const std::vector<std::string>& lines);
// Sorts the values: order 1 small to large, -1 large to small, 0 as they are.
void SortBatchValues(std::vector<double>& values, int order);

// The description of a list row as the batch panel shows it.
std::string ListDescriptionOf(const BatchParameter& row);

// The file kind of a row's values, from the rings shown on its line of the batch panel: the
// code of each ring, or -1 for a ring not shown. -1 when the values are numbers. `title`
// receives the list name of the kind (empty for numbers).
int FileKindOfRings(int ring1, int ring2, int ring3, int ring4, std::string* title);
