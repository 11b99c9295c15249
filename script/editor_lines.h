// The script editor's reading of one line: the line cut into command, argument levels and value,
// script vector references, the suggestion lists that fit the line, and the line rebuilt from a
// picked word or completed from the lists. Nothing here touches a panel.
#pragma once

#include <array>
#include <string>
#include <vector>

// Room of the editor's texts; longer texts are cut to it.
inline constexpr std::size_t EDITOR_LINE_LENGTH = 431;
inline constexpr std::size_t EDITOR_COMMAND_LENGTH = 31;
inline constexpr std::size_t EDITOR_ARGUMENT_LENGTH = 123;
inline constexpr std::size_t EDITOR_PART_LENGTH = 30;
inline constexpr std::size_t EDITOR_VALUE_LENGTH = 243;
inline constexpr std::size_t EDITOR_NAME_LENGTH = 31;
// Value hints of the vector math types are cut to this length.
inline constexpr std::size_t VALUE_HINT_LENGTH = 30;

// A printable character that is neither a letter, a digit nor a blank (comment lines begin so).
bool IsScriptPunctuation(char c);

// Cuts a line into its command, the four dot-separated parts of its argument and its value
// (without a trailing comment and trailing blanks).
void DecomposeScriptLine(const std::string& line, std::string& command, std::array<std::string, 4>& parts,
                         std::string& value);
// 1 when `word` names a script vector (it holds "vector" and begins with none of the vector
// commands' keywords): `name` is the word up to and including the first "vector", `index` the
// rest. 0 otherwise, with the whole word as the name and an empty index.
int isScriptVector(const std::string& word, std::string& name, std::string& index);
// 1 when the typed text fits the argument-list entry `candidate` (vector entries through the index
// formats of ScriptIndex); `display` is the text under which the entry is shown and `vectorFlag`
// tells a vector entry.
int ScriptVectorCompare(const std::string& candidate, const std::string& typed, std::string& display, int& vectorFlag);
// Replaces every tab by a blank.
void ConvertTabsToSpace(std::string& text);
// The first index of the family block that holds `index` at argument level `level`, else `index`.
int ReduceToFirst(int level, int index);
// 1 when the index part begins with "[index]" (case respected).
int isGeneralIndexFormat(const std::string& indexPart);
// Reduces each run of equal blanks or punctuation characters to one, except in a comment line and
// in a trailing comment, which are left as they stand.
void RemoveDoubleSpacesAndPunctuation(std::string& line);
// 0 when `text` read from `start` and `pattern` agree (case ignored) up to the end of the shorter,
// -1 when a character differs or `start` lies beyond the end of the text.
int FindPatternVELDO(const std::string& text, int start, const std::string& pattern);

// One item of a suggestion list: its text, its item value (negative: not insertable, shown grey;
// 0: insertable, a blank follows; 1: insertable, a dot follows) and whether it is shown grey.
struct SuggestionItem {
    std::string text;
    int value = 0;
    bool grey = false;
    bool operator==(const SuggestionItem&) const = default;
};
struct SuggestionList {
    std::vector<SuggestionItem> items;
    bool dimmed = false;
};
// The six lists: commands, argument levels 0 to 3, values.
struct SuggestionLists {
    SuggestionList command;
    std::array<SuggestionList, 4> arguments;
    SuggestionList value;
};

// Refills every list for one line. Dimming that the refill does not set is kept from `lists`.
void FillSuggestionLists(const std::string& line, SuggestionLists& lists);
// The command list for a typed command; gives the index of the last command that fits and
// whether the command is complete (then also exact).
void FillCommandList(const std::string& typed, SuggestionList& list, int& commandIndex, bool& complete);
// The four argument lists for a complete command and the argument indices for the value list.
void FillArgumentLists(int commandIndex, const std::array<std::string, 4>& parts, std::array<SuggestionList, 4>& lists,
                       std::array<int, 4>& argumentIndex);
// The value list of the first combination of the command and argument indices; unchanged dimming
// when none matches.
void FillValueList(int commandIndex, const std::array<int, 4>& argumentIndex, const std::string& value,
                   SuggestionList& list);
// Appends one argument candidate, expanding a vector entry by the index formats.
void InsertVectorCandidate(SuggestionList& list, const std::string& display, const std::string& typed, int itemValue,
                           int vectorFlag);
// Replaces a lone generic vector item ("...vector[index]") by one item per index format.
void ProposeIndexFormats(SuggestionList& list);
// Marks every item with a negative item value grey.
void MarkInactiveSuggestions(SuggestionList& list);
// The proposed values and the hint of a value type, top to bottom (the hint last, value -1).
std::vector<SuggestionItem> ValueTypeItems(int code);

// What should follow the line's last argument word: "", " " or ".".
std::string TerminatorCharacter(const std::string& line, const std::array<SuggestionList, 4>& argumentLists);
// The line completed from the first items of the lists (F3); `refill` tells that the lists are
// to be refilled for the new line.
std::string CompleteScriptLine(const std::string& line, const SuggestionLists& lists, bool& refill);
// What a rebuilt line puts in place of the command (level -1), an argument part (0 to 3) or the
// value (4).
inline constexpr int REBUILD_COMMAND = -1;
inline constexpr int REBUILD_VALUE = 4;
// The line rebuilt from its parts with `text` in place of the part `which`: the command, a blank,
// the argument parts joined by dots, a blank and the value; white space and a comment are dropped.
std::string RebuildScriptLine(const std::string& line, int which, const std::string& text);
// A blank or a dot typed right after a blank or a dot: removes the character before `column` and
// moves the column back; false (nothing changed) otherwise and in a comment line.
bool RemoveDoubledSeparator(std::string& line, int& column);
