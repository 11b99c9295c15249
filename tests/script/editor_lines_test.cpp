// The script editor's reading of a line: cutting, vector references, suggestion lists and the
// line rebuilt or completed from them. No panel is involved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "script/editor_lines.h"
#include "script/editor_tables.h"

namespace fs = std::filesystem;

namespace {

// A small language description with one combination of each shape the lists must handle.
constexpr const char* DESCRIPTION =
    "! test description\n"
    "VELDO Command-Argument combinations\n"
    "set;layer;thickness;;;VALUE_TYPE_NUMBER\n"
    "set;layer;defect;Ntotal;;VALUE_TYPE_NUMBER\n"
    "set;layer;name;;;VALUE_TYPE_NAME\n"
    "set;contact;sn;;;VALUE_TYPE_NUMBER\n"
    "set;errorhandling;toscreen;;;VALUE_TYPE_BINARY\n"
    "load;definition;;;;VALUE_TYPE_FILENAME\n"
    "loop;start;;;;VALUE_TYPE_NONE\n"
    "loop;stop;;;;VALUE_TYPE_INTEGER\n"
    "run;script;;;;VALUE_TYPE_FILENAME\n"
    "runscript;;;;;VALUE_TYPE_FILENAME\n"
    "math;add;;;;VALUE_TYPE_MATH_VVV\n"
    "math;sum;;;;VALUE_TYPE_MATH_sVsV\n"
    "plot;xvector;;;;VALUE_TYPE_MATH_VV\n"
    "VELDO Index Formats\n"
    "1 [index]\n"
    "0 [number]\n";

// Checks the script editor's line routines as plain text functions against the small description
// above. SetUp writes that description to a temporary file and loads it into tables that the
// routines share, and TearDown empties them again. Most of the later tests go through lists(),
// which fills the suggestion lists for a typed line; completion and the choice of terminator then
// work from those lists. A test may overwrite or empty the shared tables itself, because the next
// SetUp loads the description anew.
class EditorLines : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name and process id keep the files of tests running at the same time apart.
        path_ = fs::temp_directory_path() /
                ("veldo_editorlines_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "_" + std::to_string(::getpid()) + ".txt");
        // The unnamed stream closes at the end of this statement, so the text is fully on disk
        // before the next line reads it.
        std::ofstream(path_, std::ios::binary) << DESCRIPTION;
        ASSERT_TRUE(ReadScriptDescription(path_.string()));
    }
    void TearDown() override {
        // Reading a path that does not exist empties the tables, so the description does not
        // linger for tests outside this fixture.
        ReadScriptDescription(path_.string() + ".absent");
        fs::remove(path_);
    }
    // FillSuggestionLists leaves some dimmed flags as it finds them. Setting them all beforehand
    // lets a test tell a flag that was left alone from one that was written.
    static SuggestionLists lists(const std::string& line, bool dimmedBefore = false) {
        SuggestionLists l;
        l.command.dimmed = l.value.dimmed = dimmedBefore;
        for (auto& a : l.arguments) a.dimmed = dimmedBefore;
        FillSuggestionLists(line, l);
        return l;
    }
    static std::vector<std::string> texts(const SuggestionList& l) {
        std::vector<std::string> out;
        for (const SuggestionItem& i : l.items) out.push_back(i.text);
        return out;
    }
    static std::vector<int> values(const SuggestionList& l) {
        std::vector<int> out;
        for (const SuggestionItem& i : l.items) out.push_back(i.value);
        return out;
    }
    fs::path path_;
};

// A line is cut into a command, up to four parts between dots, and a value. Comments after !! or
// // drop off, a fifth part is lost (a.b.c.d.e gives a, b, c, d), and blanks inside the value
// stay, as in "ls  -l".
TEST_F(EditorLines, DecomposeScriptLine) {
    struct Case {
        const char* line;
        const char* command;
        std::array<std::string, 4> parts;
        const char* value;
    };
    const Case cases[] = {
        {"  set  layer1.defect2.Ntotal   1e14 !! note", "set", {"layer1", "defect2", "Ntotal", ""}, "1e14"},
        {"show", "show", {"", "", "", ""}, ""},
        {"", "", {"", "", "", ""}, ""},
        {"     ", "", {"", "", "", ""}, ""},
        {"set a.b.c.d.e 1", "set", {"a", "b", "c", "d"}, "1"},
        {"set layer1.", "set", {"layer1", "", "", ""}, ""},
        {"runsystem x ls  -l  // list", "runsystem", {"x", "", "", ""}, "ls  -l"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // All outputs start as "old", so a routine that skipped one on an empty line would be
        // caught.
        std::string command = "old", value = "old";
        std::array<std::string, 4> parts{"old", "old", "old", "old"};
        DecomposeScriptLine(c.line, command, parts, value);
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(value, c.value);
    }
    // Texts longer than their room are cut to it.
    std::string command, value;
    std::array<std::string, 4> parts;
    // The runs of 40, 35 and 300 characters must be at least as long as the room for command, part
    // and value. If one of those lengths is raised beyond its run, the run has to grow too.
    DecomposeScriptLine(std::string(40, 'c') + " " + std::string(35, 'p') + " " + std::string(300, 'v'), command, parts,
                        value);
    EXPECT_EQ(command.size(), EDITOR_COMMAND_LENGTH);
    EXPECT_EQ(parts[0].size(), EDITOR_PART_LENGTH);
    EXPECT_EQ(value.size(), EDITOR_VALUE_LENGTH);
}

// A reference is cut behind the first "vector": xvectorvector gives the name xvector and the index
// "vector". Case is ignored in the search but kept in the name. Words such as vectoradd and
// scriptvector hold the same letters without being references; for them the result is 0, the name
// is the whole word and the index is emptied.
TEST_F(EditorLines, ScriptVectorReferences) {
    struct Case {
        const char* word;
        int result;
        const char* name;
        const char* index;
    };
    const Case cases[] = {
        {"xvector[3]", 1, "xvector", "[3]"},
        {"XVector", 1, "XVector", ""},
        {"xvectorvector", 1, "xvector", "vector"},
        {"vectoradd", 0, "vectoradd", ""},
        {"VECTORADD", 0, "VECTORADD", ""},
        {"vectorScale", 0, "vectorScale", ""},
        {"scriptvector", 0, "scriptvector", ""},
        {"vectorchange_sign", 0, "vectorchange_sign", ""},
        {"layer1", 0, "layer1", ""},
        {"vector", 1, "vector", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::string name = "old", index = "old";
        EXPECT_EQ(isScriptVector(c.word, name, index), c.result);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(EditorLines, ScriptVectorCompareInEitherOrderOfTheIndexFormats) {
    struct Case {
        const char* candidate;
        const char* typed;
        int result;
    };
    // A typed text matches while it is a beginning of the candidate in any case, so layer12 fails
    // against layer1. Behind a vector name the index may be unfinished: "[in" can still become
    // [index] and "[12" a number, but "[1a]" can become neither.
    const Case cases[] = {
        {"layer1", "", 1},
        {"layer1", "lay", 1},
        {"layer1", "LAYER1", 1},
        {"layer1", "layer12", 0},
        {"xvector", "xv", 1},
        {"xvector", "xvector", 1},
        {"xvector", "xvector[", 1},
        {"xvector", "xvector[in", 1},
        {"xvector", "xvector[12", 1},
        {"xvector", "xvector[12]", 1},
        {"xvector", "xvector[1a]", 0},
        {"xvector", "yvector", 0},
    };
    for (int order = 0; order < 2; ++order) {
        // The shared format table is replaced directly. Both orders must give the same answers,
        // and the display text has to be xvector[index] even when [number] comes first.
        ScriptIndex = order == 0 ? std::vector<IndexFormat>{{0, "[index]"}, {0, "[number]"}}
                                 : std::vector<IndexFormat>{{0, "[number]"}, {0, "[index]"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.candidate) + " / " + c.typed + " / order " + std::to_string(order));
            std::string display;
            int flag = -1;
            EXPECT_EQ(ScriptVectorCompare(c.candidate, c.typed, display, flag), c.result);
            const bool vector = std::string(c.candidate) == "xvector";
            EXPECT_EQ(flag, vector ? 1 : 0);
            EXPECT_EQ(display, vector ? "xvector[index]" : c.candidate);
        }
    }
    // Without index formats the names alone decide.
    ScriptIndex.clear();
    std::string display;
    int flag = 0;
    // The same "[1a]" was refused above; with no format to hold it against, the index is not
    // looked at.
    EXPECT_EQ(ScriptVectorCompare("xvector", "xvector[1a]", display, flag), 1);
}

TEST_F(EditorLines, SmallTextRoutines) {
    // Each tab becomes one blank, so two tabs give two blanks; there is no filling up to a column
    // and no squeezing.
    std::string tabs = "load\t\tdefinition";
    ConvertTabsToSpace(tabs);
    EXPECT_EQ(tabs, "load  definition");

    struct Doubled {
        const char* line;
        const char* reduced;
    };
    // Only a pair of equal separators is reduced, so "a. b" stays. Reduction stops where a comment
    // begins: the blanks before // shrink to one, those behind it are kept, and a line that starts
    // with ! is left whole.
    const Doubled doubled[] = {
        {"load  definition", "load definition"},
        {"x..y", "x.y"},
        {"set  layer1..name   abc", "set layer1.name abc"},
        {"set layer1.name abc // note", "set layer1.name abc // note"},
        {"set  layer1.name  abc  //  a  note", "set layer1.name abc //  a  note"},
        {"! a  comment..line", "! a  comment..line"},
        {"set a. b", "set a. b"},
        {"math add xyz", "math add xyz"},
    };
    for (const Doubled& d : doubled) {
        std::string line = d.line;
        RemoveDoubleSpacesAndPunctuation(line);
        EXPECT_EQ(line, d.reduced) << d.line;
    }

    struct Pattern {
        const char* text;
        int start;
        const char* pattern;
        int result;
    };
    // The result is 0 for a match and -1 for none, not a position. Comparison stops at the end of
    // the text, so "ADxyz" matches "load" from 2 on the strength of "ad", and a start of 4, just
    // at the end, matches anything. Starts of 5 and -1 lie outside and fail.
    const Pattern patterns[] = {{"load", 0, "LO", 0},    {"load", 0, "lx", -1}, {"load", 5, "lo", -1},
                                {"load", 2, "ADxyz", 0}, {"load", 4, "x", 0},   {"load", -1, "l", -1}};
    for (const Pattern& p : patterns)
        EXPECT_EQ(FindPatternVELDO(p.text, p.start, p.pattern), p.result)
            << p.text << " " << p.start << " " << p.pattern;

    // The text only has to begin with [index], and here, unlike in the pattern search, case
    // counts.
    EXPECT_EQ(isGeneralIndexFormat("[index]"), 1);
    EXPECT_EQ(isGeneralIndexFormat("[index]x"), 1);
    EXPECT_EQ(isGeneralIndexFormat("[INDEX]"), 0);
    EXPECT_EQ(isGeneralIndexFormat("[3]"), 0);

    struct Separator {
        const char* line;
        int column;
        const char* after;
        int columnAfter;
    };
    // The column is the cursor. When the two characters before it are both separators, blank or
    // dot, the second goes and the cursor steps back: "set ." at 5 becomes "set " at 4. Comment
    // lines stay, and so does a cursor with just one character before it.
    const Separator separators[] = {
        {"set  ", 5, "set ", 4},
        {"set .", 5, "set ", 4},
        {"set layer1. ", 12, "set layer1.", 11},
        {"set layer1..", 12, "set layer1.", 11},
        {"! a  ", 5, "! a  ", 5},
        {"set a", 5, "set a", 5},
        {"  ", 1, "  ", 1},
    };
    for (const Separator& s : separators) {
        std::string line = s.line;
        int column = s.column;
        // The return value must tell whether the line was changed.
        EXPECT_EQ(RemoveDoubledSeparator(line, column), std::string(s.line) != s.after) << s.line;
        EXPECT_EQ(line, s.after);
        EXPECT_EQ(column, s.columnAfter);
    }
}

// The first argument is the part's position in the line, and a block folds only at its own
// position: defect 4 becomes defect 1 at position 1 but stays itself at position 2. The seven
// layers span offsets 0 to 6, so offset 7 is already outside, and -1 for nothing found passes
// through.
TEST_F(EditorLines, FamilyBlocksReduceToTheirFirstEntry) {
    EXPECT_EQ(ReduceToFirst(0, Argument_Layer1 + 6), Argument_Layer1);
    EXPECT_EQ(ReduceToFirst(0, Argument_Layer1 + 7), Argument_Layer1 + 7);
    EXPECT_EQ(ReduceToFirst(0, Argument_Leftcontact + 1), Argument_Leftcontact);
    EXPECT_EQ(ReduceToFirst(1, Argument_Defect1 + 3), Argument_Defect1);
    EXPECT_EQ(ReduceToFirst(2, Argument_Defect1 + 3), Argument_Defect1 + 3);
    EXPECT_EQ(ReduceToFirst(0, -1), -1);
}

TEST_F(EditorLines, CommandList) {
    SuggestionLists empty = lists("");
    EXPECT_EQ(texts(empty.command), ScriptCommands);
    EXPECT_FALSE(empty.command.dimmed);
    for (const auto& a : empty.arguments) EXPECT_TRUE(a.items.empty());
    for (int v : values(empty.command)) EXPECT_EQ(v, 1);

    // On a comment line the command and argument lists are emptied and dimmed, while the value
    // list is emptied but stays undimmed.
    SuggestionLists comment = lists("! note");
    EXPECT_TRUE(comment.command.items.empty());
    EXPECT_TRUE(comment.command.dimmed);
    for (const auto& a : comment.arguments) {
        EXPECT_TRUE(a.items.empty());
        EXPECT_TRUE(a.dimmed);
    }
    EXPECT_TRUE(comment.value.items.empty());
    EXPECT_FALSE(comment.value.dimmed);

    // The argument lists keep the dimming they had while the command is incomplete.
    for (bool before : {false, true}) {
        SuggestionLists lo = lists("lo", before);
        EXPECT_EQ(texts(lo.command), (std::vector<std::string>{"load", "loop"}));
        EXPECT_FALSE(lo.command.dimmed);
        for (const auto& a : lo.arguments) {
            EXPECT_TRUE(a.items.empty());
            EXPECT_EQ(a.dimmed, before);
        }
    }
    // A command that begins another is never complete alone.
    SuggestionLists run = lists("run ");
    EXPECT_EQ(texts(run.command), (std::vector<std::string>{"run", "runscript"}));
    EXPECT_TRUE(run.arguments[0].items.empty());
    // A command that nothing matches dims its list, unlike "lo", where a choice is still open.
    SuggestionLists none = lists("xyz");
    EXPECT_TRUE(none.command.items.empty());
    EXPECT_TRUE(none.command.dimmed);
}

TEST_F(EditorLines, ArgumentLists) {
    // The dot closes the first part, so its list shrinks to the one match, dimmed and in the
    // table's own spelling, and the choice moves to the second list.
    SuggestionLists layer3 = lists("set LAYER3.");
    EXPECT_TRUE(layer3.command.dimmed);
    EXPECT_EQ(texts(layer3.arguments[0]), (std::vector<std::string>{"layer3"}));
    EXPECT_EQ(values(layer3.arguments[0]), (std::vector<int>{1}));
    EXPECT_TRUE(layer3.arguments[0].dimmed);
    // The entries follow the order of the description, with its single defect line spread out over
    // seven numbered names. The sn line belongs to contact and must not show up under a layer.
    EXPECT_EQ(texts(layer3.arguments[1]),
              (std::vector<std::string>{"thickness", "defect1", "defect2", "defect3", "defect4", "defect5", "defect6",
                                        "defect7", "name"}));
    // An entry that ends its combination, such as thickness or name, carries 0; a defect, which
    // still needs Ntotal behind it, carries 1.
    EXPECT_EQ(values(layer3.arguments[1]), (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_FALSE(layer3.arguments[1].dimmed);

    SuggestionLists layer = lists("set layer");
    EXPECT_EQ(texts(layer.arguments[0]),
              (std::vector<std::string>{"layer1", "layer2", "layer3", "layer4", "layer5", "layer6", "layer7"}));
    EXPECT_FALSE(layer.arguments[0].dimmed);
    // Without the dot the layer is still being chosen, so the second list has to wait, empty and
    // dimmed.
    EXPECT_TRUE(layer.arguments[1].items.empty());
    EXPECT_TRUE(layer.arguments[1].dimmed);
    EXPECT_TRUE(layer.value.items.empty());

    // Exact through the block: the last entry of a block and the sided contacts.
    EXPECT_FALSE(lists("set layer7.").arguments[1].items.empty());
    // The description only knows "contact", yet the sided name finds its entries.
    EXPECT_EQ(texts(lists("set contactright.").arguments[1]), (std::vector<std::string>{"sn"}));
    EXPECT_TRUE(lists("set layer1x.").arguments[1].items.empty());

    // Two candidates: the index is the second's, so its value hint shows.
    SuggestionLists st = lists("loop st");
    EXPECT_EQ(texts(st.arguments[0]), (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(texts(st.value), (std::vector<std::string>{"an integer number"}));
}

TEST_F(EditorLines, VectorCandidatesAndIndexFormats) {
    struct Case {
        const char* line;
        std::vector<std::string> items;
        std::vector<int> values;
    };
    // An open index offers the vector once for each index format, with the number that the
    // description puts before that format: 1 for [index], 0 for [number]. Once digits are typed
    // they replace both offers, and a missing bracket is added, so "[12" is shown as xvector[12].
    const Case cases[] = {
        {"plot x", {"xvector[index]", "xvector[number]"}, {1, 0}},
        {"plot xvector[", {"xvector[index]", "xvector[number]"}, {1, 0}},
        {"plot xvector[in", {"xvector[index]", "xvector[number]"}, {1, 0}},
        {"plot xvector[12", {"xvector[12]"}, {0}},
        {"plot xvector[12]", {"xvector[12]"}, {0}},
        {"plot y", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SuggestionLists l = lists(c.line);
        EXPECT_EQ(texts(l.arguments[0]), c.items);
        EXPECT_EQ(values(l.arguments[0]), c.values);
    }
}

TEST_F(EditorLines, ValueLists) {
    SuggestionLists binary = lists("set errorhandling.toscreen 1");
    // The typed value comes first, then the fixed choices, then a grey hint. The 1 therefore
    // appears twice, and the hint is marked with -1 because it is not a value to insert.
    EXPECT_EQ(texts(binary.value), (std::vector<std::string>{"1", "0", "1", "a binary value (0 or 1)"}));
    EXPECT_EQ(values(binary.value), (std::vector<int>{0, 0, 0, -1}));
    EXPECT_TRUE(binary.value.items.back().grey);
    EXPECT_FALSE(binary.value.items.front().grey);
    EXPECT_FALSE(binary.value.dimmed);

    SuggestionLists none = lists("loop start");
    EXPECT_EQ(texts(none.value), (std::vector<std::string>{"no value required"}));
    EXPECT_TRUE(none.value.items[0].grey);
    EXPECT_TRUE(none.value.dimmed);
    // A value typed where none is required is still shown and undims the list.
    SuggestionLists typed = lists("loop start 5");
    EXPECT_EQ(texts(typed.value), (std::vector<std::string>{"5", "no value required"}));
    EXPECT_FALSE(typed.value.dimmed);

    SuggestionLists vvv = lists("math add");
    ASSERT_EQ(vvv.value.items.size(), 217u);
    EXPECT_EQ(vvv.value.items[0].text, "xxx");
    EXPECT_EQ(vvv.value.items[1].text, "xxy");
    EXPECT_EQ(vvv.value.items[6].text, "xyx");
    EXPECT_EQ(vvv.value.items[215].text, "www");
    EXPECT_EQ(vvv.value.items[216].text, "XYZ: 3 script vectors");
    EXPECT_EQ(vvv.value.items[216].value, -1);
    EXPECT_EQ(texts(lists("math sum").value), (std::vector<std::string>{"xYzU: scalar-vector-scalar-vec"}));

    // No combination in the test description uses this type, so its items are asked for directly
    // instead of through a line.
    const std::vector<SuggestionItem> index = ValueTypeItems(VALUE_TYPE_SCRIPT_INDEX);
    ASSERT_EQ(index.size(), 15u);
    EXPECT_EQ(index[2].text, "xindex");
    EXPECT_EQ(index[13].text, "nw");
    // The same six letters in two places give 36 pairs, plus the hint.
    EXPECT_EQ(ValueTypeItems(VALUE_TYPE_MATH_VV).size(), 37u);
    EXPECT_EQ(ValueTypeItems(VALUE_TYPE_MATH_V)[5].text, "w");
    EXPECT_EQ(ValueTypeItems(VALUE_TYPE_VV_FILENAMELISTFILE).back().text, "XX [file with list of filenames]");
}

TEST_F(EditorLines, WithoutADescriptionEveryListStaysEmpty) {
    ReadScriptDescription(path_.string() + ".absent");
    SuggestionLists l = lists("set layer1.thickness 2");
    EXPECT_TRUE(l.command.items.empty());
    EXPECT_TRUE(l.command.dimmed);
    for (const auto& a : l.arguments) EXPECT_TRUE(a.items.empty());
    EXPECT_TRUE(l.value.items.empty());
    // F3 keeps the line and its comment whole.
    bool refill = true;
    // With the description loaded, completion drops a trailing comment; here the line must come
    // back unchanged.
    EXPECT_EQ(CompleteScriptLine("set layer1.name abc // note", l, refill), "set layer1.name abc // note");
    EXPECT_FALSE(refill);
}

TEST_F(EditorLines, CompletingALine) {
    struct Case {
        const char* line;
        const char* completed;
        bool refill;
    };
    // Completion takes the first suggestion and the terminator that suits it. "set lay" gets as
    // far as layer1 and a dot, as the second list is still empty, whereas "set layer3" is already
    // a full name and goes on to thickness. The refill flag is true in the rows where a name or
    // part is put in, and false where only case, blanks or a comment change.
    const Case cases[] = {
        {"lo", "load ", true},
        {"plot x", "plot xvector[index] ", true},
        {"set layer1.thickness   2 // note", "set layer1.thickness 2", false},
        {"set LAYER1.thickness", "set layer1.thickness ", false},
        {"set layer3", "set layer3.thickness ", true},
        {"set lay", "set layer1.", true},
        {"! a  comment", "! a  comment", false},
        {"xyz  abc", "xyz abc", false},
        {"loop start", "loop start ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The flag starts with the opposite of the expected answer, so a call that leaves it unset
        // fails.
        bool refill = !c.refill;
        EXPECT_EQ(CompleteScriptLine(c.line, lists(c.line), refill), c.completed);
        EXPECT_EQ(refill, c.refill);
    }
}

TEST_F(EditorLines, TerminatorAndRebuiltLines) {
    // One set of lists serves all the lines below. Its second list holds the defects with 1 and
    // thickness with 0, which is what decides between a dot and a blank. A name that is not in the
    // list gets a blank, and nothing is added behind a separator or a value.
    const SuggestionLists l = lists("set layer1.");
    struct Case {
        const char* line;
        const char* terminator;
    };
    const Case cases[] = {{"", ""},
                          {"set layer1 ", ""},
                          {"set layer1.", ""},
                          {"set layer1.thickness 2", ""},
                          {"set", " "},
                          {"set a.b.c.d", " "},
                          {"set layer1.thickness", " "},
                          {"set layer1.defect2", "."},
                          {"set layer1.DEFECT2", "."},
                          {"set layer1.unknown", " "}};
    for (const Case& c : cases) EXPECT_EQ(TerminatorCharacter(c.line, l.arguments), c.terminator) << c.line;

    EXPECT_EQ(RebuildScriptLine("set layer1.thickness 2 // note", REBUILD_COMMAND, "get"), "get layer1.thickness 2");
    // Parts are counted from 0, so 1 replaces thickness. The line is put together again from its
    // pieces, which is why doubled blanks, comments and a fifth part disappear.
    EXPECT_EQ(RebuildScriptLine("set  layer1.thickness   2", 1, "name"), "set layer1.name 2");
    // An empty replacement removes the value together with the blank before it.
    EXPECT_EQ(RebuildScriptLine("set layer1.thickness 2", REBUILD_VALUE, ""), "set layer1.thickness");
    EXPECT_EQ(RebuildScriptLine("set a.b.c.d.e 1", 2, "x"), "set a.b.x.d 1");
    // A part that was not there before is added behind the command.
    EXPECT_EQ(RebuildScriptLine("set", 0, "layer1"), "set layer1");
}

}  // namespace
