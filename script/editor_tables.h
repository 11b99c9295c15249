// The script editor's tables: the commands, argument words, combinations and index formats that
// the language description file lists. Read from the file when the editor first needs them; the
// editor only reads them.
#pragma once

#include <array>
#include <string>
#include <vector>

// Limits of the language description file.
inline constexpr int MAX_SCRIPT_COMBINATIONS = 780;
inline constexpr int MAX_INDEX_FORMATS = 30;
inline constexpr std::size_t DESCRIPTION_LINE_LENGTH = 120;
inline constexpr std::size_t DESCRIPTION_FIELD_LENGTH = 29;
inline constexpr std::size_t DESCRIPTION_KEYWORD_LENGTH = 31;

// Value-type codes of a combination.
enum ScriptValueType : int {
    VALUE_TYPE_NONE = 0,
    VALUE_TYPE_BINARY = 1,
    VALUE_TYPE_INTEGER = 2,
    VALUE_TYPE_NUMBER = 3,
    VALUE_TYPE_NAME = 4,
    VALUE_TYPE_FILENAME = 5,
    VALUE_TYPE_PNG_FILENAME = 6,
    VALUE_TYPE_SCRIPT_SCALAR = 7,
    VALUE_TYPE_SCRIPT_VECTORS = 8,
    VALUE_TYPE_SCRIPT_INDEX = 9,
    VALUE_TYPE_MATH_V = 10,
    VALUE_TYPE_MATH_VV = 11,
    VALUE_TYPE_MATH_VVs = 12,
    VALUE_TYPE_MATH_VVii = 13,
    VALUE_TYPE_MATH_VVV = 14,
    VALUE_TYPE_MATH_Vxn = 15,
    VALUE_TYPE_MATH_Vxxn = 16,
    VALUE_TYPE_MATH_ss = 17,
    VALUE_TYPE_MATH_sss = 18,
    VALUE_TYPE_MATH_sV = 19,
    VALUE_TYPE_MATH_sVsV = 20,
    VALUE_TYPE_MATH_sVVVV = 21,
    VALUE_TYPE_MATH_sVV = 22,
    VALUE_TYPE_MATH_sxx = 23,
    VALUE_TYPE_MATH_i = 24,
    VALUE_TYPE_MATH_isV = 25,
    VALUE_TYPE_SYSTEMCOMMAND = 26,
    VALUE_TYPE_MATH_VVVVVVn = 27,
    VALUE_TYPE_MATH_VVVVVVnxx = 28,
    VALUE_TYPE_FILENAMELISTFILE = 29,
    VALUE_TYPE_VV_FILENAME = 30,
    VALUE_TYPE_VV_FILENAMELISTFILE = 31,
    VALUE_TYPE_MATH_VVx = 32,
    VALUE_TYPE_MATH_ssx = 33,
    VALUE_TYPE_COUNT = 34,
};

// The keyword of a value-type code ("VALUE_TYPE_NONE" ...); empty for an unknown code.
std::string ValueTypeKeyword(int code);

// One index format that may follow the name of a script vector.
struct IndexFormat {
    int itemvalue = 0;   // the value of the list item built from it (negative: shown grey)
    std::string format;  // e.g. "[index]"
};

// One combination of a command with up to four argument words and the kind of value it takes.
struct CommandArgumentCombination {
    int command = -1;
    std::array<int, 4> argument{-1, -1, -1, -1};
    int valuetype = VALUE_TYPE_NONE;
};

// Columns of AllowedCommandArgumentCombinations.
enum CombinationColumn : int { COLUMN_COMMAND = 0, COLUMN_ARGUMENT0 = 1, COLUMN_VALUETYPE = 5 };

// The distinct commands, in the order of their first appearance.
extern std::vector<std::string> ScriptCommands;
extern int NO_COMMANDS;
// Per argument level 0 to 3: the distinct words, each family word replaced by its block.
extern std::array<std::vector<std::string>, 4> ScriptArguments;
extern std::array<int, 4> NO_ARGUMENTS;
// Six columns (command, arguments of levels 0 to 3, value type), one entry per combination line.
extern std::array<std::vector<int>, 6> AllowedCommandArgumentCombinations;
extern int NO_SCRIPT_COMMANDS_ARGUMENTS;
extern std::vector<IndexFormat> ScriptIndex;
extern int NO_INDEX_FORMATS;
// Index of the first entry of each family block; -1 when the file names no such family.
extern int Argument_Leftcontact, Argument_Layer1, Argument_Interface1;
extern int Argument_Defect1, Argument_IFDefect1, Argument_AbsorptionA;

// Row `row` of the combination table.
CommandArgumentCombination CombinationRow(int row);

// Creates the editor's working copy anew (one empty line) and empties every table above; the
// language description file in the program's directory is read by EnsureScriptDescription. A
// file that cannot be opened is reported here and leaves every table empty.
void InitialiseScriptEditor();
// Builds the tables from the description file that InitialiseScriptEditor found, once: every
// reader of the tables calls it first. A file that can no longer be read is reported; the tables
// stay empty.
void EnsureScriptDescription();
// Builds the tables from the description file at `path`; false (tables empty) when it cannot be
// opened. Nothing is reported; a later EnsureScriptDescription keeps what this built.
bool ReadScriptDescription(const std::string& path);

// Cuts one combination line into its command, four argument words and value-type code.
void InterpretCommandArgumentCombination(const std::string& line, std::string& command, std::string& argument0,
                                         std::string& argument1, std::string& argument2, std::string& argument3,
                                         int& valuetype);
// Reads the item value and the format text of one index-format line.
void InterpretIndexFormat(const std::string& line, IndexFormat& format);
// The code of the longest value-type keyword with which `word` begins (case ignored), else 0.
int ValueTypeCode(const std::string& word);
