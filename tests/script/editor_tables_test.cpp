// The script editor's tables built from a language description file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/directories.h"
#include "model/error_log.h"
#include "script/action_command.h"
#include "script/cell_words.h"
#include "script/editor_tables.h"
#include "script/script_files.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// The tables under test are globals that outlive a test, so the fixture isolates only the files:
// each test works in a scratch directory of its own. Tests load a description through read(),
// which replaces the earlier tables, and then compare the global counts, word lists and rows.
class EditorTables : public ::testing::Test {
protected:
    // The test name and the process id together name the directory, so tests running side by side
    // in separate processes do not delete each other's files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("veldo_editortables_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        // A directory of the same name can remain from an aborted run. Removing it first gives an
        // empty start, and remove_all accepts a path that does not exist.
        fs::remove_all(dir_);
        // This creates dir_ as well as its script subdirectory, where the working copy of the
        // script is expected.
        fs::create_directories(dir_ / "script");
    }
    void TearDown() override {
        // No test creates this file. The call comes before the directory is removed and makes an
        // absent path the last one read, instead of a test's own description.
        ReadScriptDescription((dir_ / "absent.txt").string());
        fs::remove_all(dir_);
    }
    // Reads `text` as a description file.
    void read(const std::string& text) {
        const fs::path path = dir_ / "description.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it. Binary mode keeps the line ends as the test wrote
        // them.
        std::ofstream(path, std::ios::binary) << text;
        // A failed assertion here returns from read() only. The calling test records the failure
        // but carries on.
        ASSERT_TRUE(ReadScriptDescription(path.string()));
    }
    // Flattens a row to six numbers so that whole rows can be compared at once: the command index,
    // the four argument indices and the value type. Element 1 is therefore the argument of level
    // 0, and element 5 the value type.
    static std::vector<int> row(int r) {
        CommandArgumentCombination c = CombinationRow(r);
        return {c.command, c.argument[0], c.argument[1], c.argument[2], c.argument[3], c.valuetype};
    }
    fs::path dir_;
};

TEST_F(EditorTables, SectionsHeadersAndCommentsDecideWhichLinesAreData) {
    struct Case {
        const char* name;
        std::string file;
        int rows;
        int formats;
    };
    // The counts follow from the section in force at each line. In the second case one line
    // precedes the header and two follow it, giving 1 row and 2 formats. In the reopened case the
    // two format sections add up to 2.
    const Case cases[] = {
        {"no header: combination lines only", "set;layer;;;;VALUE_TYPE_NONE\n0 [index]\n", 2, 0},
        {"header opens the formats", "set;a;;;;\nVELDO Index Formats\n0 [index]\n1 [number]\n", 1, 2},
        {"header in any case", "veldo index formats here\n0 [index]\n", 0, 1},
        {"a blank before a header makes it data", " VELDO Index Formats\n0 [index]\n", 2, 0},
        {"sections reopen in any order",
         "VELDO Index Formats\n0 [index]\nVELDO Command-Argument combinations\nset;a;;;;\nVELDO Index Formats\n1 "
         "[x]\n",
         1, 2},
        {"minus lines are data, ! and * lines comments", "-set;a;;;;\n! set;b;;;;\n* set;c;;;;\n#x\n\nset;d;;;;\n", 2,
         0},
        {"no combination lines", "VELDO Index Formats\n0 [index]\n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected counts are per file, so this also shows that a reading starts from empty
        // tables. If it appended, the second case would end with 3 rows instead of 1.
        read(c.file);
        EXPECT_EQ(NO_SCRIPT_COMMANDS_ARGUMENTS, c.rows);
        EXPECT_EQ(NO_INDEX_FORMATS, c.formats);
        EXPECT_EQ(static_cast<int>(ScriptIndex.size()), c.formats);
    }
    // The minus is not only accepted at the start of a data line, it stays part of the stored
    // command word.
    read("-minus;a;;;;\n");
    ASSERT_EQ(NO_COMMANDS, 1);
    EXPECT_EQ(ScriptCommands[0], "-minus");
}

TEST_F(EditorTables, LimitsOf780RowsAnd30FormatsAnd120Characters) {
    std::ostringstream file;
    // The commands c0 to c780 all differ, so the rows and the distinct commands reach the limit
    // together and c780 is the one dropped.
    for (int i = 0; i < 781; ++i) file << "c" << i << ";;;;;VALUE_TYPE_INTEGER\n";
    // The surplus row must not end the reading: this header and the formats after it still have to
    // be recognised.
    file << "VELDO Index Formats\n";
    for (int i = 0; i < 31; ++i) file << i << " [f" << i << "]\n";
    read(file.str());
    EXPECT_EQ(NO_SCRIPT_COMMANDS_ARGUMENTS, 780);
    EXPECT_EQ(NO_COMMANDS, 780);
    EXPECT_EQ(ScriptCommands.back(), "c779");
    ASSERT_EQ(NO_INDEX_FORMATS, 30);
    EXPECT_EQ(ScriptIndex.back().itemvalue, 29);
    EXPECT_EQ(ScriptIndex.back().format, "[f29]");

    // Characters after the 120th are lost: the value type of a long line never arrives.
    const std::string longWord(112, 'w');
    // "set;" takes 4 characters, the word 112 and the semicolons 4, exactly 120 together. The
    // keyword would start at character 121, so the type becomes 0, as for a line without a
    // keyword.
    read("set;" + longWord + ";;;;VALUE_TYPE_INTEGER\n");
    ASSERT_EQ(NO_SCRIPT_COMMANDS_ARGUMENTS, 1);
    EXPECT_EQ(row(0)[5], 0);
    // A field longer than its room is cut to 29 characters.
    EXPECT_EQ(ScriptArguments[0][0], std::string(29, 'w'));
}

TEST_F(EditorTables, CombinationLineFields) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
        int valuetype;
    };
    // Upper and lower case are equal in a keyword, a blank before it is skipped and text after it
    // is ignored. Some keywords begin with another one, so the longer must win: the FILENAME case
    // gives 5, but FILENAMELISTFILE gives 29, even with XYZ behind it.
    const Case cases[] = {
        {"set;layer;defect;Ntotal;x;VALUE_TYPE_NUMBER", {"set", "layer", "defect", "Ntotal", "x"}, 3},
        {"line without semicolons", {"line without semicolons", "", "", "", ""}, 0},
        {"load;definition", {"load", "definition", "", "", ""}, 0},
        {"a;;;;;value_type_filenamelistfile", {"a", "", "", "", ""}, 29},
        {"a;;;;;VALUE_TYPE_FILENAMELISTFILEXYZ trailing", {"a", "", "", "", ""}, 29},
        {"a;;;;;VALUE_TYPE_FILENAME", {"a", "", "", "", ""}, 5},
        {"a;;;;;VALUE_TYPE_MATH_VVVVVVn", {"a", "", "", "", ""}, 27},
        {"a;;;;;VALUE_TYPE_MATH_VVVVVVnxx", {"a", "", "", "", ""}, 28},
        {"a;;;;;VALUE_TYPE_VV_FILENAMELISTFILE", {"a", "", "", "", ""}, 31},
        {"a;;;;;VALUE_TYPE_MATH_ssx", {"a", "", "", "", ""}, 33},
        {"a;;;;;NO_SUCH_TYPE", {"a", "", "", "", ""}, 0},
        {"a;;;;;", {"a", "", "", "", ""}, 0},
        {"a;;;;; VALUE_TYPE_BINARY", {"a", "", "", "", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The outputs start with values that no case expects, so a field that the parser leaves
        // alone when its text is empty shows up as "old", and a type left alone as -7.
        std::string f[5] = {"old", "old", "old", "old", "old"};
        int type = -7;
        InterpretCommandArgumentCombination(c.line, f[0], f[1], f[2], f[3], f[4], type);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(f[i], c.fields[i]) << i;
        EXPECT_EQ(type, c.valuetype);
    }
    // Each keyword must lead back to its own code. This fails if two codes share a keyword, or if
    // a keyword is taken for a shorter one with the same beginning.
    for (int code = 0; code < VALUE_TYPE_COUNT; ++code) EXPECT_EQ(ValueTypeCode(ValueTypeKeyword(code)), code);
}

TEST_F(EditorTables, IndexFormatLines) {
    struct Case {
        const char* line;
        int itemvalue;
        const char* format;
    };
    // The number comes first and the format after it. A line that opens with the bracket has no
    // number, and then gives 0 with an empty format rather than the bracketed text.
    const Case cases[] = {
        {"0 [index]", 0, "[index]"}, {"-3 [number]", -3, "[number]"}, {"[index]", 0, ""}, {"12", 12, ""}, {"", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Both members start with values that no case expects, so even the empty line has to
        // overwrite them.
        IndexFormat f{99, "old"};
        InterpretIndexFormat(c.line, f);
        EXPECT_EQ(f.itemvalue, c.itemvalue);
        EXPECT_EQ(f.format, c.format);
    }
    // Read from a file, the format is stored in lower case.
    read("VELDO Index Formats\n0 [INDEX]\n");
    EXPECT_EQ(ScriptIndex[0].format, "[index]");
}

TEST_F(EditorTables, FamilyWordsExpandAtTheirOwnLevelOnly) {
    read(
        "Set;Contact;sn;;;VALUE_TYPE_NUMBER\n"
        "set;Layer;layer;;;VALUE_TYPE_NUMBER\n"
        "set;interface;IFdefect;Ntotal;;VALUE_TYPE_NUMBER\n"
        "set;layer;defect;Et;;VALUE_TYPE_NUMBER\n"
        "set;layer;absorptionmodel;;;VALUE_TYPE_NAME\n"
        "set;layers;;;;VALUE_TYPE_NONE\n"
        "get;contactual;;;;\n");
    // Entries stand in order of first use, a family word being replaced by its numbered or
    // lettered members. Contact gives 2 entries (0 and 1), layer 7 (2 to 8) and interface 6 (9 to
    // 14), after which layers and contactual follow as plain words.
    const std::vector<std::string> level0 = {"contactleft", "contactright", "layer1",     "layer2",     "layer3",
                                             "layer4",      "layer5",       "layer6",     "layer7",     "interface1",
                                             "interface2",  "interface3",   "interface4", "interface5", "interface6",
                                             "layers",      "contactual"};
    EXPECT_EQ(ScriptArguments[0], level0);
    EXPECT_EQ(NO_ARGUMENTS[0], static_cast<int>(level0.size()));
    // In this list "layer" is an ordinary word, since its family belongs to the level before.
    // IFdefect fills 2 to 4, defect 5 to 11 and absorptionmodel 12 and 13, which gives the start
    // indices checked below.
    const std::vector<std::string> level1 = {"sn",      "layer",   "ifdefect1",        "ifdefect2",       "ifdefect3",
                                             "defect1", "defect2", "defect3",          "defect4",         "defect5",
                                             "defect6", "defect7", "absorptionmodelA", "absorptionmodelB"};
    EXPECT_EQ(ScriptArguments[1], level1);
    EXPECT_EQ(Argument_Leftcontact, 0);
    EXPECT_EQ(Argument_Layer1, 2);
    EXPECT_EQ(Argument_Interface1, 9);
    EXPECT_EQ(Argument_IFDefect1, 2);
    EXPECT_EQ(Argument_Defect1, 5);
    EXPECT_EQ(Argument_AbsorptionA, 12);
    EXPECT_EQ(ScriptCommands, (std::vector<std::string>{"set", "get"}));
    // A row with a family word holds the index of the family's first member, and -1 where it has
    // no argument. Row 3, "set;layer;defect;Et", becomes command 0, layer1 at 2, defect1 at 5, Et
    // at 1 behind Ntotal, no fourth argument, and type 3.
    EXPECT_EQ(row(0), (std::vector<int>{0, 0, 0, -1, -1, 3}));
    EXPECT_EQ(row(1), (std::vector<int>{0, 2, 1, -1, -1, 3}));
    EXPECT_EQ(row(2), (std::vector<int>{0, 9, 2, 0, -1, 3}));
    EXPECT_EQ(row(3), (std::vector<int>{0, 2, 5, 1, -1, 3}));
    EXPECT_EQ(row(4), (std::vector<int>{0, 2, 12, -1, -1, 4}));
    // A word that begins with a family word without being one never matches.
    EXPECT_EQ(row(5)[1], -1);
    // The words layers and contactual do stand in the list, as entries 15 and 16, yet their rows
    // hold -1.
    EXPECT_EQ(row(6)[1], -1);
}

TEST_F(EditorTables, RepeatedLinesKeepTheirRowsAndOneEntryEach) {
    read("set;layer;thickness;;;VALUE_TYPE_NUMBER\nset;layer;thickness;;;VALUE_TYPE_NUMBER\n");
    EXPECT_EQ(NO_SCRIPT_COMMANDS_ARGUMENTS, 2);
    EXPECT_EQ(row(0), row(1));
    EXPECT_EQ(NO_COMMANDS, 1);
    // Repeating the line adds nothing: layer still accounts for 7 entries at level 0 and thickness
    // for 1 at level 1.
    EXPECT_EQ(NO_ARGUMENTS, (std::array<int, 4>{7, 1, 0, 0}));
}

TEST_F(EditorTables, AMissingDescriptionFileIsLoggedAndTheWorkingCopyIsStillMade) {
    // Fills the tables first, so that the zeros checked below come from the start-up and not from
    // tables that were empty anyway.
    read("set;layer;;;;\n0 [index]\n");
    const std::string previousDir = ui::GetDir();
    ASSERT_GE(ui::SetDir(dir_.string()), 0);
    ui::SetProjectDirForTests(dir_.string());
    SetVELDODirectories(dir_.string());
    // The log is looked for in dir_ below, so one still open from earlier is closed once the
    // directories point there.
    CloseErrorLog();
    ErrorMessageMode = 2;
    // The old text shows whether the working copy is really rewritten: afterwards it must hold a
    // single line end.
    std::ofstream(dir_ / "script" / INTERNAL_SCRIPT_FILE) << "old text\n";
    InitialiseScriptEditor();
    ResetErrorReporting();
    // The directories are process-wide. They go back before the checks and before TearDown deletes
    // dir_, so later tests do not work in a directory that is gone.
    ui::SetDir(previousDir);
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(VELDO_TEST_BIN_DIR);

    EXPECT_EQ(NO_COMMANDS, 0);
    EXPECT_EQ(NO_ARGUMENTS, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(NO_SCRIPT_COMMANDS_ARGUMENTS, 0);
    EXPECT_EQ(NO_INDEX_FORMATS, 0);
    std::ifstream log(dir_ / VELDO_ERROR_LOG_FILE);
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_NE(logText.str().find("Script language description not read"), std::string::npos) << logText.str();
    EXPECT_NE(logText.str().find("Could not find or open the languagedescriptionfile\nscriptdescription3307.txt"),
              std::string::npos)
        << logText.str();
    EXPECT_EQ(uirscriptfile, ui::MakePathname((dir_ / "script").string(), INTERNAL_SCRIPT_FILE));
    std::ifstream copy(uirscriptfile, std::ios::binary);
    std::stringstream copyText;
    copyText << copy.rdbuf();
    EXPECT_EQ(copyText.str(), "\n");
}

TEST_F(EditorTables, TheShippedDescriptionIsReadWhenTheEditorFirstNeedsIt) {
    const std::string previous = VELDO_SCRIPT_DIRECTORY;
    SetVELDODirectories(dir_.string());
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    read("set;layer;;;;\n");
    InitialiseScriptEditor();
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
    // Start-up empties the tables (nothing of an earlier reading is left) and leaves the file.
    EXPECT_EQ(NO_COMMANDS, 0);
    EXPECT_EQ(NO_SCRIPT_COMMANDS_ARGUMENTS, 0);
    // Any reader of the tables reads it first, once.
    const CommandArgumentCombination first = CombinationRow(0);
    EXPECT_GE(first.command, 0);
    const int commands = NO_COMMANDS;
    EnsureScriptDescription();
    EXPECT_EQ(NO_COMMANDS, commands);
    // Lower bounds only, so the shipped description can gain lines without a change here.
    EXPECT_GT(NO_COMMANDS, 10);
    EXPECT_GT(NO_SCRIPT_COMMANDS_ARGUMENTS, 100);
    ASSERT_EQ(NO_INDEX_FORMATS, 2);
    EXPECT_EQ(ScriptIndex[0].format, "[index]");
    EXPECT_EQ(ScriptIndex[1].format, "[number]");
    // These globals hold the place where each expanded family begins in its argument list, so an
    // index of 0 or more shows that the family was entered.
    for (int* first :
         {&Argument_Leftcontact, &Argument_Layer1, &Argument_Interface1, &Argument_Defect1, &Argument_IFDefect1})
        EXPECT_GE(*first, 0);
}

}  // namespace

// The shipped description lists every key the action command accepts, as its tables spell it.
TEST(LanguageDescription, ListsEveryActionKey) {
    std::ifstream file(std::string(VELDO_SOURCE_DIR) + "/data/program/scriptdescription3307.txt");
    ASSERT_TRUE(file.is_open());
    std::set<std::string> listed;
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, ';')) fields.push_back(field);
        // The size is tested first because an empty line yields no fields at all, and fields[0]
        // would then not exist.
        if (fields.size() < 2 || fields[0] != "action") continue;
        std::string key;
        // Only the four argument fields enter the key, joined by dots; the sixth field is the
        // value type. A line "action;a;b;;;VALUE_TYPE_NONE" gives "a.b".
        for (std::size_t i = 1; i < fields.size() && i <= 4; ++i)
            if (!fields[i].empty()) key += (key.empty() ? "" : ".") + fields[i];
        listed.insert(key);
    }
    // The check runs one way: an action line that matches no key word goes unnoticed.
    for (const ActionKeyWord& word : ActionKeyWords())
        EXPECT_TRUE(listed.count(word.key)) << "action key missing from the description: " << word.key;
}

// The shipped description lists every cell field that the set and get commands reach, with the
// value type of the tree, and stays within the rows that the editor takes.
TEST(LanguageDescription, ListsEveryCellField) {
    std::ifstream file(std::string(VELDO_SOURCE_DIR) + "/data/program/scriptdescription3307.txt");
    ASSERT_TRUE(file.is_open());
    // Maps the five words of a line, joined by semicolons, to its value type. When a combination
    // is repeated, the last line decides.
    std::map<std::string, std::string> listed;
    int rows = 0;
    // Lines before the first header count as combinations, as they do for the editor.
    bool combinations = true;
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("VELDO Command-Argument combinations", 0) == 0) combinations = true;
        if (line.rfind("VELDO Index Formats", 0) == 0) combinations = false;
        if (line.empty() || line.rfind("VELDO ", 0) == 0 || !combinations) continue;
        // ispunct is undefined for negative arguments, which a plain char can give for bytes above
        // 127.
        const unsigned char c = static_cast<unsigned char>(line[0]);
        if (std::ispunct(c) && c != '-') continue;
        // Repeated lines are counted too, since each takes a row in the editor's table.
        ++rows;
        std::vector<std::string> fields;
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, ';')) fields.push_back(field);
        // Short lines are padded so that fields 4 and 5 exist. "load;definition" gets the key
        // "load;definition;;;" and an empty value type.
        fields.resize(6);
        listed[fields[0] + ";" + fields[1] + ";" + fields[2] + ";" + fields[3] + ";" + fields[4]] = fields[5];
    }
    EXPECT_LE(rows, MAX_SCRIPT_COMBINATIONS);
    for (const CellFieldCombination& c : CellFieldCombinations()) {
        std::string key = c.command;
        // Pads with empty parts up to four, to match the form of the keys built from the file.
        for (std::size_t i = 0; i < 4; ++i) key += ";" + (i < c.parts.size() ? c.parts[i] : std::string());
        const auto found = listed.find(key);
        if (found == listed.end()) {
            // Reports the combination in the form of a description line and goes on, so one run
            // names all the absent ones and the end iterator is not dereferenced.
            ADD_FAILURE() << "cell field missing from the description: " << key << ";" << ValueTypeKeyword(c.valueType);
            continue;
        }
        EXPECT_EQ(found->second, ValueTypeKeyword(c.valueType)) << key;
    }
}

TEST_F(EditorTables, ADescriptionGoneBeforeTheEditorNeedsItIsReported) {
    // The description has to exist during start-up and vanish afterwards, so the test works on a
    // copy that it can delete.
    fs::copy_file(fs::path(VELDO_TEST_BIN_DIR) / SCRIPT_DESCRIPTION_FILE, dir_ / SCRIPT_DESCRIPTION_FILE);
    const std::string previousDir = ui::GetDir();
    ASSERT_GE(ui::SetDir(dir_.string()), 0);
    ui::SetProjectDirForTests(dir_.string());
    SetVELDODirectories(dir_.string());
    CloseErrorLog();
    ErrorMessageMode = 2;
    InitialiseScriptEditor();
    std::string logged;
    {
        std::ifstream log(dir_ / VELDO_ERROR_LOG_FILE);
        std::stringstream text;
        text << log.rdbuf();
        logged = text.str();
    }
    // Start-up finds the file and leaves it unread, so nothing is reported yet. A message found
    // later must come from the calls after the removal.
    EXPECT_EQ(logged.find("languagedescriptionfile"), std::string::npos) << logged;
    fs::remove(dir_ / SCRIPT_DESCRIPTION_FILE);
    EnsureScriptDescription();
    EnsureScriptDescription();
    ResetErrorReporting();
    // Restored before the checks because the ASSERT_NE below returns from the test when it fails.
    ui::SetDir(previousDir);
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(VELDO_TEST_BIN_DIR);

    EXPECT_EQ(NO_COMMANDS, 0);
    EXPECT_EQ(NO_SCRIPT_COMMANDS_ARGUMENTS, 0);
    std::ifstream log(dir_ / VELDO_ERROR_LOG_FILE);
    std::stringstream text;
    text << log.rdbuf();
    const std::string message = "Could not find or open the languagedescriptionfile\nscriptdescription3307.txt";
    const std::size_t at = text.str().find(message);
    ASSERT_NE(at, std::string::npos) << text.str();
    // Reported once: the second call has nothing left to read.
    EXPECT_EQ(text.str().find(message, at + 1), std::string::npos) << text.str();
}
