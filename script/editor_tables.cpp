/*
 * Turns a text description of the script language into global tables: the commands, the argument
 * words of four levels, the index formats, and rows of indices telling which of them go together.
 * InitialiseScriptEditor only notes the path, and the first EnsureScriptDescription reads the
 * file, so code that uses the tables directly must call that first. ReadScriptDescription collects
 * raw rows, and BuildTables completes the word lists before it makes the combinations, because
 * these hold positions in the finished lists. In them -1 stands for no entry.
 */
#include "script/editor_tables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/directories.h"
#include "model/error_log.h"
#include "script/script_text.h"
#include "script/script_files.h"
#include "ui/files.h"

std::vector<std::string> ScriptCommands;
// The NO_ counters repeat the sizes of their tables. ClearTables and BuildTables set both, and a
// change to one needs the same change to the other.
int NO_COMMANDS = 0;
std::array<std::vector<std::string>, 4> ScriptArguments;
std::array<int, 4> NO_ARGUMENTS{0, 0, 0, 0};
// Stored by column, then row: all six columns have one element for each combination line. The
// value type column holds a code, the other five hold positions in ScriptCommands or
// ScriptArguments.
std::array<std::vector<int>, 6> AllowedCommandArgumentCombinations;
int NO_SCRIPT_COMMANDS_ARGUMENTS = 0;
std::vector<IndexFormat> ScriptIndex;
int NO_INDEX_FORMATS = 0;
// Each is the position of the first entry of a family's block in the list of its level, or -1
// while the description has not named that family.
int Argument_Leftcontact = -1, Argument_Layer1 = -1, Argument_Interface1 = -1;
int Argument_Defect1 = -1, Argument_IFDefect1 = -1, Argument_AbsorptionA = -1;

namespace {

// The position of a keyword is its code, so the order must agree with the VALUE_TYPE_ constants.
// Some keywords begin with another one, which ValueTypeCode has to allow for.
constexpr const char* VALUE_TYPE_KEYWORDS[VALUE_TYPE_COUNT] = {
    "VALUE_TYPE_NONE",           "VALUE_TYPE_BINARY",
    "VALUE_TYPE_INTEGER",        "VALUE_TYPE_NUMBER",
    "VALUE_TYPE_NAME",           "VALUE_TYPE_FILENAME",
    "VALUE_TYPE_PNG_FILENAME",   "VALUE_TYPE_SCRIPT_SCALAR",
    "VALUE_TYPE_SCRIPT_VECTORS", "VALUE_TYPE_SCRIPT_INDEX",
    "VALUE_TYPE_MATH_V",         "VALUE_TYPE_MATH_VV",
    "VALUE_TYPE_MATH_VVs",       "VALUE_TYPE_MATH_VVii",
    "VALUE_TYPE_MATH_VVV",       "VALUE_TYPE_MATH_Vxn",
    "VALUE_TYPE_MATH_Vxxn",      "VALUE_TYPE_MATH_ss",
    "VALUE_TYPE_MATH_sss",       "VALUE_TYPE_MATH_sV",
    "VALUE_TYPE_MATH_sVsV",      "VALUE_TYPE_MATH_sVVVV",
    "VALUE_TYPE_MATH_sVV",       "VALUE_TYPE_MATH_sxx",
    "VALUE_TYPE_MATH_i",         "VALUE_TYPE_MATH_isV",
    "VALUE_TYPE_SYSTEMCOMMAND",  "VALUE_TYPE_MATH_VVVVVVn",
    "VALUE_TYPE_MATH_VVVVVVnxx", "VALUE_TYPE_FILENAMELISTFILE",
    "VALUE_TYPE_VV_FILENAME",    "VALUE_TYPE_VV_FILENAMELISTFILE",
    "VALUE_TYPE_MATH_VVx",       "VALUE_TYPE_MATH_ssx",
};

constexpr const char* COMBINATION_HEADER = "VELDO Command-Argument combinations";
constexpr const char* INDEX_FORMAT_HEADER = "VELDO Index Formats";

// A family word and its block: the entries follow one another in the level's list.
struct Family {
    int level;
    const char* word;
    // Points at one of the Argument_ globals, so that BuildTables can set it and ClearTables can
    // reset it without naming each.
    int* first;
};
// In the order in which they are tried at each level.
const Family FAMILIES[] = {
    {0, "contact", &Argument_Leftcontact},  {0, "layer", &Argument_Layer1},
    {0, "interface", &Argument_Interface1}, {1, "defect", &Argument_Defect1},
    {1, "IFdefect", &Argument_IFDefect1},   {1, "absorptionmodel", &Argument_AbsorptionA},
};

bool IsWhite(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
    // For a text of blanks only, `a` runs up to `b`, the second loop does not start, and the
    // result is empty.
    std::size_t a = 0, b = text.size();
    while (a < b && IsWhite(text[a])) ++a;
    while (b > a && IsWhite(text[b - 1])) --b;
    return text.substr(a, b - a);
}

std::string Lower(std::string text) {
    // The cast matters for characters above 127: where char is signed they are negative, and
    // std::tolower is undefined for such values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether `text` begins with a non-empty `keyword`, case ignored: BeginsWithKeyword without the
// copies, for the some ten thousand comparisons of reading the description.
bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
    if (keyword.empty() || text.size() < keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}

// Two empty texts do not count as equal, because StartsWithKeyword refuses an empty keyword.
bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithKeyword(a, b); }

// A printable character that is neither a letter, a digit nor a blank.
bool IsPunctuation(char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; }

// The block of a family word, formed from the word as the list holds it (lower case).
std::vector<std::string> FamilyBlock(const std::string& word) {
    std::vector<std::string> block;
    if (EqualNoCase(word, "contact")) return {word + "left", word + "right"};
    if (EqualNoCase(word, "absorptionmodel")) return {"absorptionmodelA", "absorptionmodelB"};
    // Seven entries for layer and defect, six for interface, and three for the family that
    // remains, IFdefect. So "layer" becomes layer1 to layer7 and "ifdefect" becomes ifdefect1 to
    // ifdefect3.
    int count = EqualNoCase(word, "layer") || EqualNoCase(word, "defect") ? 7 : EqualNoCase(word, "interface") ? 6 : 3;
    for (int i = 1; i <= count; ++i) block.push_back(word + std::to_string(i));
    return block;
}

// The whole word has to match, so "layer" opens a block while a longer word that begins with it is
// listed as it stands.
const Family* FamilyOfWord(int level, const std::string& word) {
    for (const Family& f : FAMILIES)
        if (f.level == level && EqualNoCase(word, f.word)) return &f;
    return nullptr;
}

// The description file that the tables are still to be read from; empty once they are read (or
// when there is nothing to read).
std::string pendingDescription;

void ReportMissingDescription() {
    VELDOErrorMessage("Script language description not read",
                      std::string("Could not find or open the languagedescriptionfile\n") + SCRIPT_DESCRIPTION_FILE);
}

void ClearTables() {
    ScriptCommands.clear();
    NO_COMMANDS = 0;
    for (auto& level : ScriptArguments) level.clear();
    NO_ARGUMENTS = {0, 0, 0, 0};
    for (auto& column : AllowedCommandArgumentCombinations) column.clear();
    NO_SCRIPT_COMMANDS_ARGUMENTS = 0;
    ScriptIndex.clear();
    NO_INDEX_FORMATS = 0;
    for (const Family& f : FAMILIES) *f.first = -1;
}

// One combination line as text. Rows are kept until the file has been read, since a word gets its
// position only once the lists are complete.
struct RawRow {
    std::string command;
    std::array<std::string, 4> words;
    int valuetype = 0;
};

// Expects tables that have just been cleared, as the lists are appended to. It also changes the
// rows and formats passed in to lower case.
void BuildTables(std::vector<RawRow>& rows, std::vector<IndexFormat>& formats) {
    for (RawRow& row : rows) {
        row.command = Lower(row.command);
        for (std::string& w : row.words) w = Lower(w);
    }
    for (IndexFormat& f : formats) f.format = Lower(f.format);
    ScriptIndex = formats;
    NO_INDEX_FORMATS = static_cast<int>(ScriptIndex.size());

    // The rows' words are in lower case from here on: two are equal, case ignored, when they are
    // the same text (an empty word equals none). The first index of each text is kept in a table
    // instead of a search through the earlier rows.
    std::unordered_map<std::string, int> firstCommand;
    // Commands a, b, a give the list a, b, and the third row later gets position 0. An empty
    // command is appended each time but never enters the map, so its row keeps -1.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& command = rows[r].command;
        if (command.empty() || firstCommand.emplace(command, static_cast<int>(ScriptCommands.size())).second)
            ScriptCommands.push_back(command);
    }
    NO_COMMANDS = static_cast<int>(ScriptCommands.size());

    for (int level = 0; level < 4; ++level) {
        std::vector<std::string>& list = ScriptArguments[level];
        // Holds the words of the description, not the list entries, so a repeated "layer" is
        // skipped although it produced seven entries the first time.
        std::unordered_set<std::string> seenWords;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::string& word = rows[r].words[level];
            if (word.empty()) continue;
            if (!seenWords.insert(word).second) continue;
            // The position is taken before the block is appended. With two entries already in the
            // level 0 list, "layer" sets Argument_Layer1 to 2 and fills positions 2 to 8.
            if (const Family* f = FamilyOfWord(level, word)) {
                *f->first = static_cast<int>(list.size());
                for (const std::string& entry : FamilyBlock(word)) list.push_back(entry);
            } else {
                list.push_back(word);
            }
        }
        NO_ARGUMENTS[level] = static_cast<int>(list.size());
    }

    // What a row's word is compared with for each entry of a level's list: the family word for an
    // entry of a family block, else the entry itself. The lists stay as they are from here on.
    std::array<std::unordered_map<std::string, int>, 4> comparedWords;  // lower case -> first entry
    for (int level = 0; level < 4; ++level) {
        int e = 0;
        for (const std::string& entry : ScriptArguments[level]) {
            std::string compared = entry;
            for (const Family& f : FAMILIES)
                if (f.level == level && StartsWithKeyword(entry, f.word)) {
                    compared = f.word;
                    break;
                }
            // emplace keeps the first position for a word, so the seven layer entries leave
            // "layer" pointing at the start of its block. Lower is needed because a family word
            // such as IFdefect has capitals while the words of the rows have none.
            if (!compared.empty()) comparedWords[level].emplace(Lower(compared), e);
            ++e;
        }
    }

    // Filling with -1 first means that the searches below need to write only what they find.
    for (auto& column : AllowedCommandArgumentCombinations) column.assign(rows.size(), -1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (auto c = firstCommand.find(rows[r].command); c != firstCommand.end())
            AllowedCommandArgumentCombinations[COLUMN_COMMAND][r] = c->second;
        for (int level = 0; level < 4; ++level) {
            const std::string& word = rows[r].words[level];
            if (word.empty()) continue;
            if (auto e = comparedWords[level].find(word); e != comparedWords[level].end())
                AllowedCommandArgumentCombinations[COLUMN_ARGUMENT0 + level][r] = e->second;
        }
        AllowedCommandArgumentCombinations[COLUMN_VALUETYPE][r] = rows[r].valuetype;
    }
    NO_SCRIPT_COMMANDS_ARGUMENTS = static_cast<int>(rows.size());
}

}  // namespace

std::string ValueTypeKeyword(int code) {
    return code >= 0 && code < VALUE_TYPE_COUNT ? VALUE_TYPE_KEYWORDS[code] : std::string();
}

// Takes the longest keyword that `word` begins with, whatever the table order: VALUE_TYPE_MATH_VVs
// also begins with the keywords ending in _V and _VV, but the longer one wins. A word that matches
// none gives 0, the code of VALUE_TYPE_NONE.
int ValueTypeCode(const std::string& word) {
    int best = 0;
    std::size_t bestLength = 0;
    for (int code = 0; code < VALUE_TYPE_COUNT; ++code) {
        const std::string_view keyword = VALUE_TYPE_KEYWORDS[code];
        if (keyword.size() > bestLength && StartsWithKeyword(word, keyword)) {
            best = code;
            bestLength = keyword.size();
        }
    }
    return best;
}

CommandArgumentCombination CombinationRow(int row) {
    // Has to come before the range test, since the row count is 0 until the description has been
    // read. A row out of range yields a default combination.
    EnsureScriptDescription();
    CommandArgumentCombination c;
    if (row < 0 || row >= NO_SCRIPT_COMMANDS_ARGUMENTS) return c;
    c.command = AllowedCommandArgumentCombinations[COLUMN_COMMAND][row];
    for (int level = 0; level < 4; ++level)
        c.argument[level] = AllowedCommandArgumentCombinations[COLUMN_ARGUMENT0 + level][row];
    c.valuetype = AllowedCommandArgumentCombinations[COLUMN_VALUETYPE][row];
    return c;
}

void InterpretCommandArgumentCombination(const std::string& line, std::string& command, std::string& argument0,
                                         std::string& argument1, std::string& argument2, std::string& argument3,
                                         int& valuetype) {
    std::string* fields[5] = {&command, &argument0, &argument1, &argument2, &argument3};
    // Everything is reset first, because a line with too few semicolons returns early and must not
    // leave values from an earlier line.
    for (std::string* f : fields) f->clear();
    valuetype = 0;
    std::size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        std::size_t semi = line.find(';', start);
        std::string field = line.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        *fields[i] = Trimmed(field).substr(0, DESCRIPTION_FIELD_LENGTH);
        // All five fields must be closed by a semicolon before a value type is looked for. "a;b"
        // gives a command and one argument, with the rest empty and type 0.
        if (semi == std::string::npos) return;
        start = semi + 1;
    }
    // The keyword runs to the next blank or tab and anything behind it is ignored.
    // "a;b;;;;VALUE_TYPE_NAME x" gives three empty arguments and code 4.
    std::size_t a = start;
    while (a < line.size() && IsWhite(line[a])) ++a;
    std::size_t b = a;
    while (b < line.size() && !IsWhite(line[b])) ++b;
    valuetype = ValueTypeCode(line.substr(a, std::min(b - a, DESCRIPTION_KEYWORD_LENGTH)));
}

// Splits a line into a leading number and the text after it: "-2 [i]" gives -2 and "[i]". Without
// a number the format stays empty with value 0.
void InterpretIndexFormat(const std::string& line, IndexFormat& format) {
    format.itemvalue = 0;
    format.format.clear();
    const char* begin = line.c_str();
    char* end = nullptr;
    long value = std::strtol(begin, &end, 10);
    if (end == begin) return;
    format.itemvalue = static_cast<int>(value);
    format.format = Trimmed(std::string(end)).substr(0, DESCRIPTION_KEYWORD_LENGTH);
}

bool ReadScriptDescription(const std::string& path) {
    // Cleared before the file is opened, so a failed read is not repeated by each later
    // EnsureScriptDescription; the tables then simply stay empty.
    pendingDescription.clear();
    ClearTables();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<RawRow> rows;
    std::vector<IndexFormat> formats;
    // Lines ahead of any header count as combinations. A header can return later and switches the
    // reading back.
    bool combinations = true;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > DESCRIPTION_LINE_LENGTH) line.resize(DESCRIPTION_LINE_LENGTH);
        // A line that opens with punctuation is skipped, except for a minus sign, which may begin
        // the negative number of an index format.
        if (line.empty() || (IsPunctuation(line[0]) && line[0] != '-')) continue;
        if (BeginsWithKeyword(line, COMBINATION_HEADER)) {
            combinations = true;
            continue;
        }
        if (BeginsWithKeyword(line, INDEX_FORMAT_HEADER)) {
            combinations = false;
            continue;
        }
        if (combinations) {
            // Rows beyond the limit are dropped, but reading goes on so that an index format
            // section further down is still found.
            if (static_cast<int>(rows.size()) >= MAX_SCRIPT_COMBINATIONS) continue;
            RawRow row;
            InterpretCommandArgumentCombination(line, row.command, row.words[0], row.words[1], row.words[2],
                                                row.words[3], row.valuetype);
            rows.push_back(std::move(row));
        } else {
            if (static_cast<int>(formats.size()) >= MAX_INDEX_FORMATS) continue;
            IndexFormat f;
            InterpretIndexFormat(line, f);
            formats.push_back(f);
        }
    }
    BuildTables(rows, formats);
    return true;
}

void InitialiseScriptEditor() {
    uirscriptfile = ui::MakePathname(VELDO_SCRIPT_DIRECTORY, INTERNAL_SCRIPT_FILE);
    // The working copy starts as one empty line; a file that cannot be made is not reported.
    {
        // The enclosing block closes the file at once, so that its content is on disk before the
        // editor is used.
        std::ofstream copy(uirscriptfile, std::ios::binary | std::ios::trunc);
        copy << '\n';
    }
    // The tables wait until the editor first reads them (a run without the editor never does);
    // a file that cannot be opened is reported now, as the user starts the program.
    ClearTables();
    pendingDescription.clear();
    const std::string description = ui::MakePathname(ui::GetProjectDir(), SCRIPT_DESCRIPTION_FILE);
    // Opened merely to test that it can be read; the temporary stream closes again and the parsing
    // is left to EnsureScriptDescription.
    if (std::ifstream(description, std::ios::binary))
        pendingDescription = description;
    else
        ReportMissingDescription();
}

void EnsureScriptDescription() {
    if (pendingDescription.empty()) return;
    // A copy is needed: ReadScriptDescription takes its path by reference and clears
    // pendingDescription first, so passing the global itself would leave it with an empty path.
    const std::string description = pendingDescription;
    if (!ReadScriptDescription(description)) ReportMissingDescription();
}
