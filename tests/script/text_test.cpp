/*
 * Checks how script text is taken apart: a line into first word, command code, argument and value,
 * a value cut at its comment, an argument split at full stops, and letters turned into slot
 * numbers. The command and comment checks run from tables, one test per row, so a new case needs
 * just a new row. The functions write their results into variables of the caller, and some tests
 * reuse these between calls to show what a call overwrites and what it leaves.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "script/script_state.h"
#include "script/script_text.h"

namespace {

TEST(ScriptText, ReadFirstWordTakesOneWordAndTheWhiteSpaceAfterIt) {
    std::string text = " \t set  a.b\t 5  x ";
    std::string word;
    ReadFirstWord(text, &word);
    EXPECT_EQ(word, "set");
    EXPECT_EQ(text, "a.b\t 5  x ");
    // The word still holds "set" here, so the empty result shows that a blank text clears it.
    std::string blank = "   ";
    ReadFirstWord(blank, &word);
    EXPECT_EQ(word, "");
    EXPECT_EQ(blank, "");
}

struct CommandCase {
    const char* line;
    int code;
    const char* argument;
    const char* value;
};

class ScriptCommandWords : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ScriptCommandWords, ClassifyAndSplit) {
    const CommandCase& c = GetParam();
    std::string line = c.line;
    int code = 0;
    std::string argument, value;
    DecomposeScriptCommandLine(line, &code, &argument, &value);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(argument, c.argument);
    EXPECT_EQ(value, c.value);
}

// Matching ignores case and accepts longer words, as "SAVE" and "settings" show, yet "rundll",
// "runsystem" and "runscript" must win over plain "run", which "runner" falls to. The value is the
// rest of the line with its inner blanks: "settings a  b c" gives "a" and "b c". An unknown
// command is still split.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptCommandWords,
    ::testing::Values(
        CommandCase{"load def a.def", SCRIPT_LOAD, "def", "a.def"},
        CommandCase{"SAVE eb x.eb", SCRIPT_SAVE, "eb", "x.eb"}, CommandCase{"settings a  b c", SCRIPT_SET, "a", "b c"},
        CommandCase{"get x", SCRIPT_GET, "x", ""}, CommandCase{"extract a", SCRIPT_EXTRACT, "a", ""},
        CommandCase{"Action dark", SCRIPT_ACTION, "dark", ""}, CommandCase{"math add", SCRIPT_MATH, "add", ""},
        CommandCase{"plot draw xy", SCRIPT_PLOT, "draw", "xy"}, CommandCase{"calculate", SCRIPT_CALCULATE, "", ""},
        CommandCase{"loop start", SCRIPT_LOOP, "start", ""}, CommandCase{"clear all", SCRIPT_CLEAR, "all", ""},
        CommandCase{"rundll", SCRIPT_RUNDLL, "", ""}, CommandCase{"runsystem ls -l", SCRIPT_RUNSYSTEM, "ls", "-l"},
        CommandCase{"runscript a.script", SCRIPT_RUNSCRIPT, "a.script", ""},
        CommandCase{"runner x", SCRIPT_RUN, "x", ""}, CommandCase{"showvariables", SCRIPT_SHOW, "", ""},
        CommandCase{"frobnicate x", SCRIPT_UNKNOWN, "x", ""}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return "line" + std::to_string(info.index); });

struct CommentCase {
    const char* name;
    const char* value;
    const char* kept;
};

class ScriptComments : public ::testing::TestWithParam<CommentCase> {};

TEST_P(ScriptComments, CutBeforeTwoEqualPunctuationCharacters) {
    std::string value = GetParam().value;
    RemoveCommentsFromValue(value);
    EXPECT_EQ(value, GetParam().kept);
}

// The cut comes even inside a name or path, so "a__b.def" shrinks to "a" and "../x" to nothing,
// while the "]]" that ends a nested vector index must survive. Blanks before the cut go too.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptComments,
    ::testing::Values(CommentCase{"SlashesAfterNumber", "5 // c", "5"}, CommentCase{"Underscores", "a__b.def", "a"},
                      CommentCase{"ParentDirectory", "../x", ""}, CommentCase{"Hyphens", "0.5 -- bias", "0.5"},
                      CommentCase{"ClosingBracketsKept", "xvector[yvector[1]]", "xvector[yvector[1]]"},
                      CommentCase{"TrailingBlanksGo", "abc   ", "abc"},
                      CommentCase{"TrailingTabStays", "abc\t", "abc\t"},
                      CommentCase{"EqualLettersKept", "aabb", "aabb"}),
    [](const ::testing::TestParamInfo<CommentCase>& info) { return std::string(info.param.name); });

TEST(ScriptText, ArgumentPartsBetweenFullStops) {
    std::array<std::string, 4> parts;
    DecomposeScriptArgument("layer..name", parts);
    EXPECT_EQ(parts, (std::array<std::string, 4>{"layer", "", "name", ""}));
    DecomposeScriptArgument("a.b.c.d.e", parts);
    EXPECT_EQ(parts, (std::array<std::string, 4>{"a", "b", "c", "d"}));
    // The four entries are still full from the call before, so the empty ones show that unused
    // parts are cleared.
    DecomposeScriptArgument("single", parts);
    EXPECT_EQ(parts, (std::array<std::string, 4>{"single", "", "", ""}));
}

TEST(ScriptSlots, LettersInEitherCase) {
    // The position in this string is the expected slot number: x is 0, w is 5.
    const std::string letters = "xyzuvw";
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(GetSCRmode(letters[static_cast<std::size_t>(j)]), j);
        EXPECT_EQ(GetSCRmode(static_cast<char>(std::toupper(letters[static_cast<std::size_t>(j)]))), j);
    }
    EXPECT_EQ(GetSCRmode('q'), -1);
    EXPECT_EQ(GetSCRmode('1'), -1);
}

TEST(ScriptSlots, CheckMathValue) {
    int slots[3] = {9, 9, 9};
    EXPECT_EQ(checkMathValue("xy", 2, slots), 1);
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[1], 1);
    // A bad letter makes the call return 0, yet its slot is still written, as -1.
    EXPECT_EQ(checkMathValue("xq", 2, slots), 0);
    EXPECT_EQ(slots[1], -1);
    slots[0] = 9;
    EXPECT_EQ(checkMathValue("x", 2, slots), 0);
    EXPECT_EQ(slots[0], 9);  // nothing filled
    EXPECT_EQ(checkMathValue("XYZ", 2, slots), 1);
    EXPECT_EQ(checkMathValue("", 0, slots), 1);
    EXPECT_EQ(checkMathValue("xy", -1, slots), 0);
}

}  // namespace
