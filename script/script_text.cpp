/*
 * Takes script lines apart by plain scanning, without quoting or escapes. ReadFirstWord eats words
 * off the front of a string, and DecomposeScriptCommandLine calls it twice, so what is left of the
 * line is the value. Keywords match as prefixes, which lets a longer word such as "settings" count
 * as "set".
 */
#include "script/script_text.h"

#include <cctype>
#include <string_view>

#include "ui/files.h"

namespace {

// The cast is needed because isspace is undefined for negative char values.
bool IsWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Because a prefix is enough, "run" has to stay behind "rundll", "runsystem" and "runscript" in
// the table; tried earlier it would claim all three.
struct CommandKeyword {
    const char* keyword;
    int code;
};

// In the order in which they are tried: the first keyword the word begins with wins.
constexpr CommandKeyword COMMAND_KEYWORDS[] = {
    {"load", SCRIPT_LOAD},
    {"save", SCRIPT_SAVE},
    {"set", SCRIPT_SET},
    {"get", SCRIPT_GET},
    {"extract", SCRIPT_EXTRACT},
    {"action", SCRIPT_ACTION},
    {"math", SCRIPT_MATH},
    {"plot", SCRIPT_PLOT},
    {"calculate", SCRIPT_CALCULATE},
    {"loop", SCRIPT_LOOP},
    {"clear", SCRIPT_CLEAR},
    {"rundll", SCRIPT_RUNDLL},
    {"runsystem", SCRIPT_RUNSYSTEM},
    {"runscript", SCRIPT_RUNSCRIPT},
    {"run", SCRIPT_RUN},
    {"show", SCRIPT_SHOW},
};

}  // namespace

bool BeginsWithKeyword(const std::string& text, const std::string& keyword) {
    if (keyword.empty() || text.size() < keyword.size()) return false;
    return ui::CompareStrings(std::string_view(text).substr(0, keyword.size()), 0, keyword, 0, false) == 0;
}

long FindKeywordNoCase(const std::string& text, const std::string& keyword) {
    if (keyword.empty() || text.size() < keyword.size()) return -1;
    for (std::size_t i = 0; i + keyword.size() <= text.size(); ++i)
        if (BeginsWithKeyword(text.substr(i, keyword.size()), keyword)) return static_cast<long>(i);
    return -1;
}

void ReadFirstWord(std::string& text, std::string* word) {
    std::size_t start = 0;
    while (start < text.size() && IsWhite(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !IsWhite(text[end])) ++end;
    if (word) *word = text.substr(start, end - start);
    std::size_t rest = end;
    while (rest < text.size() && IsWhite(text[rest])) ++rest;
    text.erase(0, rest);
}

// For "set numerical.recalculate_mesh 1 // on" the code is SCRIPT_SET, the argument
// "numerical.recalculate_mesh" and the value "1 // on": comments are not removed here.
void DecomposeScriptCommandLine(std::string& line, int* code, std::string* argument, std::string* value) {
    std::string command;
    ReadFirstWord(line, &command);
    if (code) {
        *code = SCRIPT_UNKNOWN;
        for (const auto& k : COMMAND_KEYWORDS) {
            if (BeginsWithKeyword(command, k.keyword)) {
                *code = k.code;
                break;
            }
        }
    }
    std::string second;
    ReadFirstWord(line, &second);
    if (argument) *argument = second;
    if (value) *value = line;
}

void RemoveCommentsFromValue(std::string& value) {
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        // "5 // on" is cut before the first slash and then trimmed to "5"; "]]" is spared because
        // nested indexes such as "xvector[yvector[1]]" end in it.
        if (c == value[i - 1] && c != ']' && std::ispunct(static_cast<unsigned char>(c))) {
            value.erase(i - 1);
            break;
        }
    }
    while (!value.empty() && value.back() == ' ') value.pop_back();
}

void DecomposeScriptArgument(const std::string& argument, std::array<std::string, 4>& parts) {
    for (auto& p : parts) p.clear();
    std::size_t part = 0;
    for (const char c : argument) {
        if (c == '.') {
            // Leaving at the fourth stop keeps part inside the array: "a.b.c.d.e" gives a, b, c
            // and d, while "a..c" gives an empty second part.
            if (++part == parts.size()) break;
            continue;
        }
        parts[part] += c;
    }
}
