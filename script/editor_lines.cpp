/*
 * Turns one line of script text into the suggestions that fit it, and writes a line back from
 * those suggestions. FillSuggestionLists drives the reading: it cuts the line, narrows the
 * command, then walks the argument levels, and the indices found there select the row that gives
 * the value list. Each stage depends on the one before, so an incomplete command ends the chain
 * early. The functions share no state of their own; they read the description tables, which
 * EnsureScriptDescription must have prepared. The editing functions work from the same cut line
 * and take the first item of each list as the choice.
 */
#include "script/editor_lines.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "script/editor_tables.h"
#include "script/script_text.h"

namespace {

// Words that hold "vector" without naming a vector. isScriptVector tests them as prefixes, so a
// longer word that begins with one of them is refused as well.
constexpr const char* VECTOR_COMMAND_KEYWORDS[] = {
    "vectoradd", "vectorsubtract",    "vectormultiply",   "vectordivide", "vectorlog",   "vectorexp",    "vectorpower",
    "vectorabs", "vectorchange_sign", "vectorreciproque", "scriptvector", "vectorscale", "vectoroffset",
};

// The six slot letters serve as the digits of a base-6 number in SlotNames. The 6 there and the
// counts in ValueTypeItems must change together with this string.
constexpr const char* SLOT_LETTERS = "xyzuvw";
constexpr const char* INDEX_FORMAT_GENERAL = "[index]";
constexpr const char* INDEX_FORMAT_NUMBER = "[number]";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Position of the first `keyword` (lower case) in `text`, case ignored; -1 when none.
long FindNoCase(const std::string& text, std::string_view keyword) {
    if (text.size() < keyword.size()) return -1;
    for (std::size_t i = 0; i + keyword.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < keyword.size() && Lower(text[i + k]) == keyword[k]) ++k;
        if (k == keyword.size()) return static_cast<long>(i);
    }
    return -1;
}

// Equal lengths turn the prefix test into a test of the whole text.
bool EqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && BeginsWithKeyword(a, b); }

// True when `text` begins with `prefix`, case ignored; an empty prefix fits every text.
bool StartsNoCase(const std::string& text, const std::string& prefix) {
    // The empty prefix is decided here, so that an untyped part offers every entry whatever
    // BeginsWithKeyword makes of an empty keyword.
    return prefix.empty() || BeginsWithKeyword(text, prefix);
}

// Works on its own copy and counts bytes, so the caller's text stays whole unless the result is
// assigned back to it.
std::string Cut(std::string text, std::size_t room) {
    if (text.size() > room) text.resize(room);
    return text;
}

// A "[number]" format fits an index part of two or more characters whose inner characters are
// digits and whose last is a digit or "]", and a lone "[".
bool NumberIndexFits(const std::string& index) {
    // A lone "[" is an index just begun and has to fit, or the suggestion would vanish while the
    // user types.
    if (index.size() == 1) return index == "[";
    if (index.size() < 2) return false;
    // The loop leaves out the first and the last character. For "[12]" it tests 1 and 2 and the
    // "]" is accepted below; "[12" passes because its last character is a digit; "[1x]" fails
    // here.
    for (std::size_t i = 1; i + 1 < index.size(); ++i)
        if (!IsDigit(index[i])) return false;
    return IsDigit(index.back()) || index.back() == ']';
}

// A family of consecutive entries at one argument level, such as the numbered layers. `first`
// points at the index instead of copying it, so a lookup reads the value current at that moment.
struct Block {
    int level;
    const int* first;
    int size;
};
// Each size must equal the number of consecutive entries the family has in the argument list. Too
// small a size leaves the last members unreduced, and too large a one draws in the entries behind
// them.
const Block BLOCKS[] = {
    {0, &Argument_Leftcontact, 2}, {0, &Argument_Layer1, 7},    {0, &Argument_Interface1, 6},
    {1, &Argument_Defect1, 7},     {1, &Argument_IFDefect1, 3}, {1, &Argument_AbsorptionA, 2},
};

// A family whose first index is negative is passed over. An index of -1 therefore belongs to no
// family and comes back unchanged from ReduceToFirst.
const Block* BlockOf(int level, int index) {
    for (const Block& b : BLOCKS)
        if (b.level == level && *b.first >= 0 && index >= *b.first && index < *b.first + b.size) return &b;
    return nullptr;
}

// The rows of one command, in table order.
std::vector<int> RowsOfCommand(int commandIndex) {
    std::vector<int> rows;
    // The table is stored by columns: the first subscript picks the column and the second the row.
    const std::vector<int>& commands = AllowedCommandArgumentCombinations[COLUMN_COMMAND];
    for (int r = 0; r < NO_SCRIPT_COMMANDS_ARGUMENTS; ++r)
        if (commands[r] == commandIndex) rows.push_back(r);
    return rows;
}

// The first of `rows` whose argument indices of levels 0 to k agree with `argumentIndex` reduced
// to the first entries of their blocks; -1 when none.
int FirstRowFor(const std::vector<int>& rows, const std::array<int, 4>& argumentIndex, int k) {
    std::array<int, 4> reduced{};
    // Rows are looked up by the first member of a family, so "layer3" finds the rows of the first
    // layer. Levels beyond k stay out of the comparison, which lets a half-typed argument match
    // every row that continues it.
    for (int m = 0; m <= k; ++m) reduced[m] = ReduceToFirst(m, argumentIndex[m]);
    const auto& table = AllowedCommandArgumentCombinations;
    for (int r : rows) {
        bool fits = true;
        for (int m = 0; m <= k && fits; ++m) fits = table[COLUMN_ARGUMENT0 + m][r] == reduced[m];
        if (fits) return r;
    }
    return -1;
}

// Where the comment of a line begins (a doubled punctuation mark after the argument), npos when
// it has none.
std::size_t CommentStart(const std::string& line) {
    std::size_t i = 0;
    auto white = [&](std::size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    // Skips the command and the argument, so a doubled dot inside the argument is not taken for a
    // comment.
    for (int word = 0; word < 2; ++word) {
        while (i < line.size() && white(i)) ++i;
        while (i < line.size() && !white(i)) ++i;
    }
    // Returns the first character of the pair. In "set a.b 5 // x" the two words end at 7, the
    // second slash is at 11 and the result is 10. A doubled "]" is excepted because it can close
    // an index.
    for (std::size_t k = i + 1; k < line.size(); ++k)
        if (line[k] == line[k - 1] && line[k] != ']' && IsScriptPunctuation(line[k])) return k - 1;
    return std::string::npos;
}

// Writes `index` as a base-6 number of `letters` digits, highest digit first. For two letters and
// index 8, 8 / 6 = 1 gives "y" and 8 % 6 = 2 gives "z", hence "yz". Counting the index up from 0
// lists the names in slot order.
std::string SlotNames(int letters, int index) {
    std::string name;
    for (int l = letters - 1; l >= 0; --l) {
        int step = 1;
        for (int k = 0; k < l; ++k) step *= 6;
        name += SLOT_LETTERS[(index / step) % 6];
    }
    return name;
}

}  // namespace

// The cast is needed because ispunct is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool IsScriptPunctuation(char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; }

void DecomposeScriptLine(const std::string& line, std::string& command, std::array<std::string, 4>& parts,
                         std::string& value) {
    // The outputs are emptied first because the function can return early, and callers often test
    // them for being empty.
    command.clear();
    value.clear();
    for (std::string& p : parts) p.clear();
    std::string rest = Cut(line, EDITOR_LINE_LENGTH);
    ReadFirstWord(rest, &command);
    command = Cut(command, EDITOR_COMMAND_LENGTH);
    if (rest.empty()) return;
    std::string argument;
    ReadFirstWord(rest, &argument);
    argument = Cut(argument, EDITOR_ARGUMENT_LENGTH);
    // The comment goes before the value is cut, so its length does not use up the room of the
    // value.
    RemoveCommentsFromValue(rest);
    value = Cut(rest, EDITOR_VALUE_LENGTH);
    DecomposeScriptArgument(argument, parts);
    for (std::string& p : parts) p = Cut(p, EDITOR_PART_LENGTH);
}

// `word` must not be the same string as `name` or `index`: both are written before `word` is read
// for the last time.
int isScriptVector(const std::string& word, std::string& name, std::string& index) {
    name = Cut(word, EDITOR_NAME_LENGTH);
    index.clear();
    const long at = FindNoCase(word, "vector");
    if (at < 0) return 0;
    for (const char* keyword : VECTOR_COMMAND_KEYWORDS)
        if (BeginsWithKeyword(word, keyword)) return 0;
    // The 6 is the length of "vector". In "xvector[index]" the keyword is found at 1, so the name
    // is the first 7 characters, "xvector", and the index is "[index]".
    name = Cut(word.substr(0, static_cast<std::size_t>(at) + 6), EDITOR_NAME_LENGTH);
    index = Cut(word.substr(static_cast<std::size_t>(at) + 6), EDITOR_NAME_LENGTH);
    return 1;
}

int ScriptVectorCompare(const std::string& candidate, const std::string& typed, std::string& display, int& vectorFlag) {
    EnsureScriptDescription();
    display.clear();
    std::string name, index;
    if (!isScriptVector(candidate, name, index)) {
        vectorFlag = 0;
        display = Cut(candidate, EDITOR_NAME_LENGTH);
        return StartsNoCase(candidate, typed) ? 1 : 0;
    }
    vectorFlag = 1;
    // A name too long for "[index]" behind it keeps its room and loses the end of the format.
    display = Cut(name + INDEX_FORMAT_GENERAL, EDITOR_NAME_LENGTH);
    // While the typed text is shorter than the name it only has to be a beginning of it. From the
    // name's length on, the whole name must be there and the rest is judged as an index.
    if (typed.size() < name.size()) return StartsNoCase(name, typed) ? 1 : 0;
    if (!BeginsWithKeyword(typed, name)) return 0;
    std::string typedName, typedIndex;
    isScriptVector(typed, typedName, typedIndex);
    // With no index formats to check against, the matching name is enough.
    if (ScriptIndex.empty()) return 1;
    // One fitting format suffices. A typed name without an index fits through a format other than
    // "[number]", since an empty index begins any text but is no number index.
    for (const IndexFormat& f : ScriptIndex) {
        if (BeginsWithKeyword(f.format, INDEX_FORMAT_NUMBER)) {
            if (NumberIndexFits(typedIndex)) return 1;
        } else if (StartsNoCase(f.format, typedIndex)) {
            return 1;
        }
    }
    return 0;
}

void ConvertTabsToSpace(std::string& text) {
    for (char& c : text)
        if (c == '\t') c = ' ';
}

// Reducing an already reduced index changes nothing as long as the families of a level do not
// overlap. FirstRowFor relies on this, as the earlier levels it receives are reduced already.
int ReduceToFirst(int level, int index) {
    EnsureScriptDescription();
    const Block* b = BlockOf(level, index);
    return b ? *b->first : index;
}

int isGeneralIndexFormat(const std::string& indexPart) { return indexPart.starts_with(INDEX_FORMAT_GENERAL) ? 1 : 0; }

void RemoveDoubleSpacesAndPunctuation(std::string& line) {
    if (line.empty() || IsScriptPunctuation(line[0])) return;
    // The comment is located in the untouched line; once the doubled marks were reduced it could
    // no longer be recognised.
    const std::size_t comment = CommentStart(line);
    const std::size_t end = comment == std::string::npos ? line.size() : comment;
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < end; ++i) {
        const char c = line[i];
        // The comparison is with the input, not with `out`, so a run of any length shrinks to its
        // first character. Doubled letters and digits stay: "set  a..b 11 ## x" becomes "set a.b
        // 11 ## x".
        if (i > 0 && c == line[i - 1] && (c == ' ' || IsScriptPunctuation(c))) continue;
        out += c;
    }
    out.append(line, end, std::string::npos);
    line = out;
}

// Despite the name nothing is searched: the comparison is made at `start` alone. A match gives 0,
// so the result must not be used as a truth value.
int FindPatternVELDO(const std::string& text, int start, const std::string& pattern) {
    if (start < 0 || static_cast<std::size_t>(start) > text.size()) return -1;
    // Only the common length counts. "abc" read from 2 against "cde" compares one character and
    // agrees, and a `start` exactly at the end of the text agrees with any pattern.
    const std::size_t n = std::min(text.size() - static_cast<std::size_t>(start), pattern.size());
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[start + i])) !=
            std::tolower(static_cast<unsigned char>(pattern[i])))
            return -1;
    return 0;
}

// ---- suggestion lists ----

void InsertVectorCandidate(SuggestionList& list, const std::string& display, const std::string& typed, int itemValue,
                           int vectorFlag) {
    EnsureScriptDescription();
    if (!vectorFlag) {
        list.items.push_back({display, itemValue, false});
        return;
    }
    std::string name, index;
    isScriptVector(display, name, index);
    // Until the whole name is typed, the vector appears as one generic item; the index formats are
    // spelled out afterwards.
    if (!BeginsWithKeyword(typed, name)) {
        list.items.push_back({display, itemValue, false});
        return;
    }
    std::string typedName, typedIndex;
    isScriptVector(typed, typedName, typedIndex);
    for (const IndexFormat& f : ScriptIndex) {
        if (BeginsWithKeyword(f.format, INDEX_FORMAT_NUMBER)) {
            // For a number the bare format is offered only after "[". Once digits follow, the
            // user's own index is proposed instead, closed when needed: "xvector[12" gives
            // "xvector[12]" with item value 0, so a blank follows it.
            if (typedIndex.size() < 2) {
                if (typedIndex == "[") list.items.push_back({name + f.format, f.itemvalue, false});
            } else if (NumberIndexFits(typedIndex)) {
                std::string proposal = typedName + typedIndex;
                if (proposal.back() != ']') proposal += ']';
                list.items.push_back({proposal, 0, false});
            }
        } else {
            const std::string proposal = name + f.format;
            if (StartsNoCase(proposal, typed)) list.items.push_back({proposal, f.itemvalue, false});
        }
    }
}

void ProposeIndexFormats(SuggestionList& list) {
    EnsureScriptDescription();
    // Expanding is limited to a lone item, since several vectors would each bring the full set of
    // formats and swamp the list.
    if (list.items.size() != 1) return;
    std::string name, index;
    // `name` is a separate string, so it survives the clearing of the list it was taken from.
    if (!isScriptVector(list.items[0].text, name, index) || !isGeneralIndexFormat(index)) return;
    list.items.clear();
    for (const IndexFormat& f : ScriptIndex) list.items.push_back({name + f.format, f.itemvalue, false});
}

void MarkInactiveSuggestions(SuggestionList& list) {
    for (SuggestionItem& item : list.items)
        if (item.value < 0) item.grey = true;
}

// Items are appended, so the caller has to empty the list first.
void FillCommandList(const std::string& typed, SuggestionList& list, int& commandIndex, bool& complete) {
    EnsureScriptDescription();
    commandIndex = -1;
    complete = false;
    int count = 0;
    for (int c = 0; c < NO_COMMANDS; ++c) {
        if (!StartsNoCase(ScriptCommands[c], typed)) continue;
        list.items.push_back({ScriptCommands[c], 1, false});
        // With several fits this holds the last one, which is why callers must look at `complete`
        // before using the index.
        commandIndex = c;
        ++count;
    }
    list.dimmed = count == 0;
    // The typed text is already known to begin the command, so equal length means the two are the
    // same word. Nothing is left to choose then, and the list is dimmed.
    if (count == 1 && typed.size() == ScriptCommands[commandIndex].size()) {
        complete = true;
        list.dimmed = true;
    }
}

// Works level by level. An entry is offered when it fits the typed part and some row of the
// command agrees with it and all levels before it. The next level opens only after this one holds
// a single, fully typed word; levels not reached keep index -1, and FillValueList compares that
// with the table too.
void FillArgumentLists(int commandIndex, const std::array<std::string, 4>& parts, std::array<SuggestionList, 4>& lists,
                       std::array<int, 4>& argumentIndex) {
    EnsureScriptDescription();
    argumentIndex = {-1, -1, -1, -1};
    for (SuggestionList& l : lists) l.dimmed = true;
    const std::vector<int> rows = RowsOfCommand(commandIndex);
    bool previousExact = true;
    for (int k = 0; k < 4 && previousExact; ++k) {
        previousExact = false;
        const std::string& typed = parts[k];
        const std::vector<std::string>& entries = ScriptArguments[k];
        int count = 0, last = -1;
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            std::string display;
            int vectorFlag = 0;
            if (!ScriptVectorCompare(entries[i], typed, display, vectorFlag)) continue;
            // The candidate is tried on a copy, so a rejected one leaves the indices of the levels
            // found so far untouched.
            std::array<int, 4> trial = argumentIndex;
            trial[k] = i;
            const int row = FirstRowFor(rows, trial, k);
            if (row < 0) continue;
            int itemValue = 0;
            // A row that has an argument at the next level makes the item worth 1, so a dot
            // follows it; otherwise it gets 0 and a blank. The last level has no next column to
            // read, hence the test of k.
            if (k < 3) itemValue = AllowedCommandArgumentCombinations[COLUMN_ARGUMENT0 + k + 1][row] >= 0 ? 1 : 0;
            InsertVectorCandidate(lists[k], display, typed, itemValue, vectorFlag);
            ++count;
            last = i;
        }
        if (count >= 1) lists[k].dimmed = false;
        const bool complete = count == 1;
        if (complete && typed.size() == entries[last].size()) lists[k].dimmed = true;
        // The index is set even when several entries fit, from the last of them. It is stored
        // reduced because the table is searched by the first members of families.
        argumentIndex[k] = count ? ReduceToFirst(k, last) : -1;
        // `previousExact` is still false here, so several fits, or none, end the loop.
        if (!complete) continue;
        if (argumentIndex[k] == last) {
            // The typed part may run on behind the entry; it just has to contain the entry
            // completely.
            previousExact = BeginsWithKeyword(typed, entries[last]);
        } else {
            // A later family member is complete when it matches the first one in all but the last
            // character: "layer3" against "layer1" has the same length and agrees up to the digit.
            // The two contact words are tested by name because they differ in more than one
            // character and in length.
            const std::string& first = entries[argumentIndex[k]];
            bool same = typed.size() == first.size();
            for (std::size_t c = 0; same && c + 1 < first.size(); ++c)
                same = std::tolower(static_cast<unsigned char>(typed[c])) ==
                       std::tolower(static_cast<unsigned char>(first[c]));
            previousExact = BeginsWithKeyword(typed, "contactleft") || BeginsWithKeyword(typed, "contactright") || same;
        }
    }
    // Both steps need the finished lists: whether an item stands alone is known only after the
    // level is filled, and greying must come last because the expansion creates new items that are
    // not grey.
    for (SuggestionList& l : lists) {
        ProposeIndexFormats(l);
        MarkInactiveSuggestions(l);
    }
}

std::vector<SuggestionItem> ValueTypeItems(int code) {
    // Indexed by the value type code, so the order must follow the codes. A missing entry would
    // leave a null pointer at the end, from which no std::string may be built.
    static const char* const HINTS[VALUE_TYPE_COUNT] = {
        "no value required",
        "a binary value (0 or 1)",
        "an integer number",
        "a number (all types)",
        "a name",
        "a filename or full path",
        "a png-filename",
        "a script scalar",
        "script vector(s)",
        "a script integer",
        "X: 1 scipt vector",
        "XY: 2 script vectors",
        "XYz: vector-vector-scalar",
        "XYzu: 2 vectors, 2 indices",
        "XYZ: 3 script vectors",
        "X x n",
        "X x x n",
        "xy: 2 scalars",
        "xyz: 3 scalars",
        "xY: scalar-vector",
        "xYzU: scalar-vector-scalar-vector",
        "xXYZV: scalar-4 vectors",
        "xYZ: script 1scalar, 2 vectors",
        "s x x",
        "i (a script index)",
        "xyZ: index-scalar-vector",
        "a system command",
        "XXXXXX n",
        "XXXXXX n x x",
        "file with list of filenames",
        "XX [a filename or full path]",
        "XX [file with list of filenames]",
        "XX x",
        "ss x",
    };
    std::vector<SuggestionItem> items;
    // An unknown code falls back to the type without a value, which also keeps the index into
    // HINTS within range.
    if (code < 0 || code >= VALUE_TYPE_COUNT) code = VALUE_TYPE_NONE;
    auto names = [&](int letters) {
        // Six to the power of `letters`, so each combination of slot letters appears once.
        int count = letters == 1 ? 6 : letters == 2 ? 36 : 216;
        for (int i = 0; i < count; ++i) items.push_back({SlotNames(letters, i), 0, false});
    };
    switch (code) {
        case VALUE_TYPE_BINARY:
            items.push_back({"0", 0, false});
            items.push_back({"1", 0, false});
            break;
        case VALUE_TYPE_SCRIPT_INDEX:
            items.push_back({"loopcounter", 0, false});
            items.push_back({"mode", 0, false});
            for (int s = 0; s < 6; ++s) items.push_back({std::string(1, SLOT_LETTERS[s]) + "index", 0, false});
            for (int s = 0; s < 6; ++s) items.push_back({std::string("n") + SLOT_LETTERS[s], 0, false});
            break;
        case VALUE_TYPE_MATH_V: names(1); break;
        case VALUE_TYPE_MATH_VV: names(2); break;
        case VALUE_TYPE_MATH_VVV:
        case VALUE_TYPE_MATH_sVV: names(3); break;
        default: break;
    }
    std::string hint = HINTS[code];
    // The range test counts on the math codes being numbered consecutively; the two types outside
    // that range are named separately.
    const bool mathType = (code >= VALUE_TYPE_MATH_V && code <= VALUE_TYPE_MATH_VVVVVVnxx) ||
                          code == VALUE_TYPE_MATH_VVx || code == VALUE_TYPE_MATH_ssx;
    if (mathType) hint = Cut(hint, VALUE_HINT_LENGTH);
    // The value -1 marks the hint as text to read: completion skips it and FillValueList greys it.
    items.push_back({hint, -1, false});
    return items;
}

void FillValueList(int commandIndex, const std::array<int, 4>& argumentIndex, const std::string& value,
                   SuggestionList& list) {
    EnsureScriptDescription();
    const auto& table = AllowedCommandArgumentCombinations;
    int row = -1;
    for (int r = 0; r < NO_SCRIPT_COMMANDS_ARGUMENTS && row < 0; ++r) {
        if (table[COLUMN_COMMAND][r] != commandIndex) continue;
        bool fits = true;
        // All four levels must agree, including the -1 of unused ones, so a row that goes on to a
        // further level does not match a shorter argument.
        for (int m = 0; m < 4 && fits; ++m) fits = table[COLUMN_ARGUMENT0 + m][r] == argumentIndex[m];
        if (fits) row = r;
    }
    if (row < 0) return;
    list.items = ValueTypeItems(table[COLUMN_VALUETYPE][row]);
    // The typed value goes to the top because CompleteScriptLine takes the first item, and so
    // keeps what the user has entered.
    if (!value.empty()) list.items.insert(list.items.begin(), {value, 0, false});
    // Fewer than two items means that there is nothing but the hint to show.
    list.dimmed = list.items.size() < 2;
    MarkInactiveSuggestions(list);
}

void FillSuggestionLists(const std::string& line, SuggestionLists& lists) {
    EnsureScriptDescription();
    // The fill functions append, so old items have to go first. The dimming flags are left alone
    // here.
    lists.command.items.clear();
    for (SuggestionList& l : lists.arguments) l.items.clear();
    lists.value.items.clear();
    if (!line.empty() && IsScriptPunctuation(line[0])) {
        lists.command.dimmed = true;
        for (SuggestionList& l : lists.arguments) l.dimmed = true;
        return;
    }
    std::string command, value;
    std::array<std::string, 4> parts;
    DecomposeScriptLine(line, command, parts, value);
    int commandIndex = -1;
    bool complete = false;
    FillCommandList(command, lists.command, commandIndex, complete);
    // With a command that is not complete the argument lists give no indices and the value list
    // stays empty.
    if (!complete) return;
    std::array<int, 4> argumentIndex{-1, -1, -1, -1};
    FillArgumentLists(commandIndex, parts, lists.arguments, argumentIndex);
    FillValueList(commandIndex, argumentIndex, value, lists.value);
}

// ---- editing ----

std::string TerminatorCharacter(const std::string& line, const std::array<SuggestionList, 4>& argumentLists) {
    // After a blank or a dot the next word can start at once.
    if (line.empty() || line.back() == ' ' || line.back() == '.') return "";
    std::string command, value;
    std::array<std::string, 4> parts;
    DecomposeScriptLine(line, command, parts, value);
    if (command.empty() || !value.empty()) return "";
    // A command without an argument and an argument with all four parts both leave only a blank as
    // the next character.
    if (parts[0].empty() || !parts[3].empty()) return " ";
    // The deepest part typed so far decides; its list tells through the item value whether another
    // part follows.
    int level = parts[2].empty() ? (parts[1].empty() ? 0 : 1) : 2;
    for (const SuggestionItem& item : argumentLists[level].items) {
        if (item.value < 0 || !EqualNoCase(item.text, parts[level])) continue;
        return item.value == 1 ? "." : " ";
    }
    return " ";
}

std::string CompleteScriptLine(const std::string& line, const SuggestionLists& lists, bool& refill) {
    refill = false;
    std::string out = Cut(line, EDITOR_LINE_LENGTH);
    if (!lists.command.items.empty()) {
        // The line is built anew from the lists, so of the old text only what they offer again
        // survives, the typed value among it.
        out = lists.command.items[0].text + " ";
        refill = true;
        bool stopped = false;
        int lastLevel = -1;
        for (int k = 0; k < 4 && !lists.arguments[k].items.empty(); ++k) {
            if (k == 3) refill = true;
            const SuggestionItem& item = lists.arguments[k].items[0];
            // A greyed item cannot be inserted, and the levels behind it would have no word to
            // hang on.
            if (item.value < 0) {
                stopped = true;
                break;
            }
            std::string name, index;
            out += (k > 0 ? "." : "") + item.text;
            lastLevel = k;
            // A vector reference ends the argument, so a blank follows it and deeper levels are
            // not added.
            if (isScriptVector(item.text, name, index)) {
                out += " ";
                refill = true;
                stopped = true;
                break;
            }
            refill = false;
        }
        bool valueFound = false;
        bool allDimmed = lists.command.dimmed;
        for (const SuggestionList& l : lists.arguments) allDimmed = allDimmed && l.dimmed;
        // A dimmed list has nothing left to choose, so a value is added only when the command and
        // all four levels are settled.
        if (allDimmed) {
            out += " ";
            if (!lists.value.items.empty()) {
                valueFound = true;
                const SuggestionItem& item = lists.value.items[0];
                if (item.value >= 0) out += " " + item.text;
            }
        }
        // The separator is asked for only where the argument could still go on: not after a stop,
        // not behind the fourth level and not once the value list was used.
        if (!stopped && lastLevel >= 0 && lastLevel <= 2 && !valueFound) {
            const std::string terminator = TerminatorCharacter(out, lists.arguments);
            out += terminator;
            if (terminator == " " || terminator == ".") refill = true;
        }
    }
    // Needed because the steps above can each add a blank: "set a" plus " " plus " 5" gives two
    // blanks in a row, reduced here to "set a 5".
    RemoveDoubleSpacesAndPunctuation(out);
    return Cut(out, EDITOR_LINE_LENGTH);
}

std::string RebuildScriptLine(const std::string& line, int which, const std::string& text) {
    std::string command, value;
    std::array<std::string, 4> parts;
    DecomposeScriptLine(line, command, parts, value);
    if (which == REBUILD_COMMAND)
        command = text;
    else if (which == REBUILD_VALUE)
        value = text;
    else if (which >= 0 && which < 4)
        parts[which] = text;
    std::string out = command + " ";
    if (!parts[0].empty()) out += parts[0];
    // Empty parts are left out together with their dot, so parts "a", "" and "c" give "a.c" and
    // the last one moves up a level.
    for (int k = 1; k < 4; ++k)
        if (!parts[k].empty()) out += "." + parts[k];
    if (!value.empty()) out += " " + value;
    return Cut(out, EDITOR_LINE_LENGTH);
}

bool RemoveDoubledSeparator(std::string& line, int& column) {
    if (line.empty() || IsScriptPunctuation(line[0])) return false;
    // Two characters must lie before the column, and the column may not point beyond the end; the
    // accesses below depend on both.
    if (column < 2 || static_cast<std::size_t>(column) > line.size()) return false;
    auto separator = [](char c) { return c == ' ' || c == '.'; };
    if (!separator(line[column - 1]) || !separator(line[column - 2])) return false;
    // The newer character goes and the older one stays, so a blank typed after a dot leaves the
    // dot. For "set" with two blanks and column 5, the character at 4 is erased and the column
    // becomes 4.
    line.erase(static_cast<std::size_t>(column) - 1, 1);
    --column;
    return true;
}
