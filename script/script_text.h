// The text routines of the script language: words, command lines, dotted arguments, comments.
#pragma once

#include <array>
#include <string>

// Command codes of the script's command words.
enum ScriptCommandCode : int {
    SCRIPT_UNKNOWN = -1,
    SCRIPT_LOAD = 1,
    SCRIPT_SAVE = 2,
    SCRIPT_SET = 3,
    SCRIPT_GET = 4,
    SCRIPT_ACTION = 5,
    SCRIPT_CALCULATE = 6,
    SCRIPT_LOOP = 7,
    SCRIPT_CLEAR = 8,
    SCRIPT_RUNDLL = 9,
    SCRIPT_RUNSYSTEM = 10,
    SCRIPT_SHOW = 11,
    SCRIPT_MATH = 12,
    SCRIPT_PLOT = 13,
    SCRIPT_RUNSCRIPT = 15,
    SCRIPT_RUN = 16,
    SCRIPT_EXTRACT = 17,
};

// True when `text` begins with `keyword`, blind to case.
bool BeginsWithKeyword(const std::string& text, const std::string& keyword);
// Position of the first occurrence of `keyword` in `text`, blind to case; -1 when it has none.
long FindKeywordNoCase(const std::string& text, const std::string& keyword);

// Removes the white space at the start of `text`; then moves the run of non-white characters at
// its start into `word` (when given) and leaves in `text` what follows, without its leading white
// space. An empty or white text gives an empty word and an empty text.
void ReadFirstWord(std::string& text, std::string* word);

// Splits `line` (consumed) into its command word, argument (second word) and value (the rest,
// inner white space kept). `code` (when given) receives the command's code, SCRIPT_UNKNOWN when
// the word begins with no keyword.
void DecomposeScriptCommandLine(std::string& line, int* code, std::string* argument, std::string* value);

// Cuts `value` before the first two equal punctuation characters in a row (other than "]]"),
// then removes the blanks (not tabs) at its end.
void RemoveCommentsFromValue(std::string& value);

// The parts of `argument` between full stops, at most four; a fourth full stop and what follows
// are ignored. Parts are not trimmed.
void DecomposeScriptArgument(const std::string& argument, std::array<std::string, 4>& parts);
