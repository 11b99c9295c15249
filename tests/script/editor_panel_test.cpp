// The script editor panel driven as a user would: typing, keys, clicks on the lists, the file
// dialogs and the action panel's editor and run buttons, all through the headless back end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "model/ids_actiepanel.h"
#include "model/ids_scripteditorpanel.h"
#include "model/panels.h"
#include "script/editor_lines.h"
#include "script/editor_panel.h"
#include "script/editor_tables.h"
#include "script/script_panel.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/script_files.h"
#include "tests/script/script_fixture.h"
#include "ui/headless.h"

namespace fs = std::filesystem;

namespace {

// A cut-down description so the lists have known contents. Each combination row holds a command,
// four argument levels and a value type, separated by semicolons, with unused levels left empty.
// The tests pin item order and list sizes to these rows, so adding or moving one changes expected
// values, such as "load" coming before "loop" when "lo" is completed.
constexpr const char* DESCRIPTION =
    "VELDO Command-Argument combinations\n"
    "set;layer;thickness;;;VALUE_TYPE_NUMBER\n"
    "set;layer;defect;Ntotal;;VALUE_TYPE_NUMBER\n"
    "set;layer;name;;;VALUE_TYPE_NAME\n"
    "set;errorhandling;toscreen;;;VALUE_TYPE_BINARY\n"
    "set;scriptvariable;mode;;;VALUE_TYPE_INTEGER\n"
    "load;definition;;;;VALUE_TYPE_FILENAME\n"
    "loop;start;;;;VALUE_TYPE_NONE\n"
    "loop;stop;;;;VALUE_TYPE_INTEGER\n"
    "get;layer;thickness;;;VALUE_TYPE_SCRIPT_SCALAR\n"
    "plot;xvector;;;;VALUE_TYPE_MATH_VV\n"
    "VELDO Index Formats\n"
    "0 [index]\n"
    "0 [number]\n";

class ScriptEditor : public scripttest::ScriptTest {
protected:
    // The base set-up must succeed first, because the directory and the panel handle used below
    // depend on it; the macro stops here if it fails. The working copy path is then pointed into
    // the test's directory, so loads and saves stay there. It starts as a single line break, which
    // lets a later test tell an emptied file from an untouched one.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        RegisterScriptCallbacks();
        std::ofstream(dir_ / "description.txt", std::ios::binary) << DESCRIPTION;
        ASSERT_TRUE(ReadScriptDescription((dir_ / "description.txt").string()));
        uirscriptfile = (dir_ / "script" / INTERNAL_SCRIPT_FILE).string();
        std::ofstream(uirscriptfile, std::ios::binary) << "\n";
        panel_ = scripteditorpanelhandle;
    }
    // Reading a file that does not exist empties the description tables. They outlive the fixture,
    // so without this step the rows of one test would still be there for the next.
    void TearDown() override {
        ReadScriptDescription((dir_ / "absent.txt").string());
        ScriptTest::TearDown();
    }
    // Puts `text` in the box with the cursor at `cursor`, as typing leaves it, and tells the box.
    void type(const std::string& text, int cursor = -1) {
        // The text goes in before the selection, since the cursor offset refers to the new text.
        // The offset counts characters from the start of the whole box, line breaks included, and
        // a negative one means the end. The change event is delivered by hand as the last step, so
        // the handler sees both the text and the cursor in place.
        ui::ResetTextBox(panel_, SCRIPTEDITORPANEL_SCRIPT, text);
        ui::SetTextBoxSelection(panel_, SCRIPTEDITORPANEL_SCRIPT, cursor < 0 ? static_cast<int>(text.size()) : cursor,
                                0);
        ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_SCRIPT, ui::EVENT_VAL_CHANGED);
    }
    // Sends the key either to the text box or, with control 0, to the panel itself, so that both
    // routes to a shortcut can be tested. The result of the delivery is handed back; the Ctrl+S
    // checks expect it to be 1.
    int key(int code, bool toPanel = false) {
        return ui::DeliverUserEvent(panel_, toPanel ? 0 : SCRIPTEDITORPANEL_SCRIPT, ui::EVENT_KEYPRESS, code);
    }
    // Selects the item first and then delivers the event, so the handler finds the new index. The
    // assertion leaves only this helper when the index is refused: the calling test carries on and
    // fails at its own later checks as well.
    void pick(int list, int index, int event = ui::EVENT_COMMIT) {
        ASSERT_GE(ui::SetCtrlIndex(panel_, list, index), 0);
        ui::DeliverUserEvent(panel_, list, event);
    }
    std::string text() const {
        std::string t;
        ui::GetCtrlVal(panel_, SCRIPTEDITORPANEL_SCRIPT, t);
        return t;
    }
    int cursor() const {
        int start = 0, length = 0;
        ui::GetTextBoxSelection(panel_, SCRIPTEDITORPANEL_SCRIPT, start, length);
        return start;
    }
    // Returns the visible text of each item in list order. Labels can carry a colour in front of
    // the text, as the grey hints do, so they are parsed before they are compared.
    std::vector<std::string> items(int list) const {
        int n = 0;
        ui::GetNumListItems(panel_, list, n);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            std::string label;
            ui::GetLabelFromIndex(panel_, list, i, label);
            out.push_back(ui::ParseListLabel(label).text);
        }
        return out;
    }
    // Starts from 0, so a control whose attribute is not delivered counts as undimmed.
    bool dimmed(int panel, int control) const {
        int d = 0;
        ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, d);
        return d != 0;
    }
    // Needs both signs at once: Save can be pressed and the file name is greyed. A false result
    // therefore means that at least one of the two is absent, not necessarily both.
    bool unsaved() const {
        return !dimmed(panel_, SCRIPTEDITORPANEL_SAVE) && dimmed(panel_, SCRIPTEDITORPANEL_FILENAME);
    }
    // Reads in binary so that tabs and line ends compare exactly. A file that cannot be opened
    // gives an empty string, the same as an empty file.
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string shown(int control) const {
        std::string v;
        ui::GetCtrlVal(panel_, control, v);
        return v;
    }
    ui::HeadlessBackend& headless() { return *ui::Headless(); }
    // Describes a press of an editor button, to be queued before the panel is shown. ShowScript
    // waits for the user, so the action that ends the wait has to be there before the call that
    // starts it.
    ui::HeadlessBackend::UserAction press(int control) const {
        ui::HeadlessBackend::UserAction action;
        action.panel = panel_;
        action.control = control;
        return action;
    }

    int panel_ = 0;
};

TEST_F(ScriptEditor, TheResourceHoldsTheEditorAndTheActionPanelButtons) {
    EXPECT_EQ(ui::GetPanelTitle(panel_), "VELDO 3.3.07 Script Editor Panel");
    for (int c :
         {SCRIPTEDITORPANEL_SCRIPT, SCRIPTEDITORPANEL_COMMANDS, SCRIPTEDITORPANEL_ARGUMENT0,
          SCRIPTEDITORPANEL_ARGUMENT3, SCRIPTEDITORPANEL_VALUES, SCRIPTEDITORPANEL_PATH, SCRIPTEDITORPANEL_SAVE,
          SCRIPTEDITORPANEL_LOAD, SCRIPTEDITORPANEL_CHECKSYNTAX, SCRIPTEDITORPANEL_CLOSE, SCRIPTEDITORPANEL_QUIT})
        EXPECT_TRUE(ui::ControlExists(panel_, c)) << c;
    EXPECT_EQ(ui::GetCtrlCallback(actiepanelhandle, ACTIEPANEL_SCRIPT_EDITOR), &ShowScript);
    EXPECT_NE(ui::GetCtrlCallback(actiepanelhandle, ACTIEPANEL_RUN_SCRIPT), nullptr);
}

// The first separator stays and the one typed after it goes, whichever of the two kinds each is.
// In "set layer1. " the dot is character 11 and the blank character 12, so the blank is dropped
// and the cursor steps back from 12 to 11. In "set layer1..x" the text behind the cursor closes
// up.
TEST_F(ScriptEditor, ASecondSeparatorDisappearsAtOnceOutsideCommentLines) {
    struct Case {
        const char* typed;
        int cursor;
        const char* line;
        int after;
    };
    const Case cases[] = {{"set  ", 5, "set ", 4},
                          {"set .", 5, "set ", 4},
                          {"set layer1. ", 12, "set layer1.", 11},
                          {"set layer1..x", 12, "set layer1.x", 11},
                          {"! a  ", 5, "! a  ", 5},
                          {"set a", 5, "set a", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.typed, c.cursor);
        EXPECT_EQ(text(), c.line);
        EXPECT_EQ(cursor(), c.after);
        EXPECT_TRUE(unsaved());
    }
    // Another line before the cursor line keeps its place.
    type("show\nset  ", 10);
    // "show" and its line break take five places, so the end of the second line moves from 5 + 5 =
    // 10 to 5 + 4 = 9.
    EXPECT_EQ(text(), "show\nset ");
    EXPECT_EQ(cursor(), 9);
}

TEST_F(ScriptEditor, ListsFollowTheCursorLineAndGreyIsOnlyAColour) {
    type("set errorhandling.toscreen");
    EXPECT_EQ(items(SCRIPTEDITORPANEL_VALUES), (std::vector<std::string>{"0", "1", "a binary value (0 or 1)"}));
    std::string label;
    ui::GetLabelFromIndex(panel_, SCRIPTEDITORPANEL_VALUES, 0, label);
    EXPECT_EQ(label, "0");
    // The third entry is a hint and not a value: it is grey and carries -1, where the items before
    // it can be put into the line. Its raw label includes the colour, unlike the plain "0" above.
    ui::GetLabelFromIndex(panel_, SCRIPTEDITORPANEL_VALUES, 2, label);
    EXPECT_EQ(ui::ParseListLabel(label).textColor, 0xA0A0A0);
    ui::Value v;
    ui::GetValueFromIndex(panel_, SCRIPTEDITORPANEL_VALUES, 2, v);
    EXPECT_EQ(std::get<int>(v), -1);

    // Arrows at the ends of the text and a click refill for the line the cursor will be on.
    ui::ResetTextBox(panel_, SCRIPTEDITORPANEL_SCRIPT, "lo\nset layer");
    // Offset 12 is the end of the text: two characters, a line break and nine more. The box is
    // filled without a change event, so the lists still belong to the earlier line and only the
    // key handling can refresh them.
    ui::SetTextBoxSelection(panel_, SCRIPTEDITORPANEL_SCRIPT, 12, 0);
    key(ui::KEY_RIGHT);
    EXPECT_EQ(items(SCRIPTEDITORPANEL_ARGUMENT0).size(), 7u);
    key(ui::KEY_UP);
    EXPECT_EQ(items(SCRIPTEDITORPANEL_COMMANDS), (std::vector<std::string>{"load", "loop"}));
    // On the first line there is nothing above to move to, so Up has to keep the lists of that
    // same line.
    ui::SetTextBoxSelection(panel_, SCRIPTEDITORPANEL_SCRIPT, 0, 0);
    key(ui::KEY_UP);
    EXPECT_EQ(items(SCRIPTEDITORPANEL_COMMANDS), (std::vector<std::string>{"load", "loop"}));
    key(ui::KEY_DOWN);
    EXPECT_EQ(items(SCRIPTEDITORPANEL_ARGUMENT0).size(), 7u);
    // Offset 1 lies inside "lo". The lists were last filled for the second line, so their return
    // to "load" and "loop" shows that the click refilled them.
    ui::SetTextBoxSelection(panel_, SCRIPTEDITORPANEL_SCRIPT, 1, 0);
    ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_SCRIPT, ui::EVENT_LEFT_CLICK);
    EXPECT_EQ(items(SCRIPTEDITORPANEL_COMMANDS), (std::vector<std::string>{"load", "loop"}));
}

TEST_F(ScriptEditor, F3CompletesTheCursorLine) {
    type("lo");
    key(ui::KEY_F3, true);
    // "lo" fits both "load" and "loop", and the first in the list is taken. The blank after it
    // readies the line for an argument, so the next list already holds what "load" accepts.
    EXPECT_EQ(text(), "load ");
    EXPECT_EQ(cursor(), 5);
    EXPECT_EQ(items(SCRIPTEDITORPANEL_ARGUMENT0), (std::vector<std::string>{"definition"}));

    // From the text box as the desktop delivers it.
    type("show\nplot x");
    key(ui::KEY_F3);
    // Completion adds an index placeholder, which picking the same argument from the list does
    // not. The cursor ends at 25: five for "show" and its break, then twenty for the completed
    // line.
    EXPECT_EQ(text(), "show\nplot xvector[index] ");
    EXPECT_EQ(cursor(), 25);

    // A line that is already complete is still rewritten: the run of blanks shrinks to one and the
    // comment is dropped. That holds only with a description loaded; the next test covers the
    // other case.
    type("set layer1.thickness   2 // note");
    key(ui::KEY_F3, true);
    EXPECT_EQ(text(), "set layer1.thickness 2");
}

TEST_F(ScriptEditor, WithoutADescriptionF3KeepsTheComment) {
    // Empties the tables that SetUp filled, so F3 has nothing to match the line against and must
    // leave it whole, comment included.
    ReadScriptDescription((dir_ / "absent.txt").string());
    type("set layer1.name abc // note");
    key(ui::KEY_F3, true);
    EXPECT_EQ(text(), "set layer1.name abc // note");
    EXPECT_TRUE(items(SCRIPTEDITORPANEL_COMMANDS).empty());
    EXPECT_TRUE(dimmed(panel_, SCRIPTEDITORPANEL_COMMANDS));
}

TEST_F(ScriptEditor, PickingFromTheLists) {
    type("set lay");
    // The pick replaces the unfinished "lay" instead of being added behind it. A dot follows
    // because a layer takes a further argument, while "thickness" ends its chain and is followed
    // by a blank for the value.
    pick(SCRIPTEDITORPANEL_ARGUMENT0, 0);
    EXPECT_EQ(text(), "set layer1.");
    EXPECT_EQ(cursor(), 11);
    EXPECT_EQ(items(SCRIPTEDITORPANEL_ARGUMENT1).size(), 9u);
    pick(SCRIPTEDITORPANEL_ARGUMENT1, 0);
    EXPECT_EQ(text(), "set layer1.thickness ");

    type("plot x");
    pick(SCRIPTEDITORPANEL_ARGUMENT0, 0);
    EXPECT_EQ(text(), "plot xvector");

    type("set layer1.thickness 2 // note");
    // Choosing the command again rebuilds the line, which loses its comment but keeps argument and
    // value. The cursor goes to 4, just behind "set ", and not to the end of the line.
    pick(SCRIPTEDITORPANEL_COMMANDS, 0, ui::EVENT_LEFT_DOUBLE_CLICK);
    EXPECT_EQ(text(), "set layer1.thickness 2");
    EXPECT_EQ(cursor(), 4);

    // A value is refused while an argument list is undimmed, and a grey item is never put in.
    type("loop st 5");
    // "st" fits both "start" and "stop", so the argument is still open and its list stays active.
    // This is checked first because the refusal below depends on it.
    ASSERT_FALSE(dimmed(panel_, SCRIPTEDITORPANEL_ARGUMENT0));
    pick(SCRIPTEDITORPANEL_VALUES, 0);
    EXPECT_EQ(text(), "loop st 5");
    type("set errorhandling.toscreen");
    pick(SCRIPTEDITORPANEL_VALUES, 2);
    EXPECT_EQ(text(), "set errorhandling.toscreen");
    pick(SCRIPTEDITORPANEL_VALUES, 1);
    EXPECT_EQ(text(), "set errorhandling.toscreen 1");
    EXPECT_EQ(cursor(), 28);
}

TEST_F(ScriptEditor, InsertingAWordIntoATextBoxLine) {
    ui::ResetTextBox(panel_, SCRIPTEDITORPANEL_SCRIPT, "show\nset 2");
    // The word goes in at column 4 of the second line, with a blank added to part it from the "2".
    // The selection then covers the word alone: it starts at 5 + 4 = 9 and is 16 long, leaving out
    // the added blank.
    InsertWordInTextBoxLine(panel_, SCRIPTEDITORPANEL_SCRIPT, 1, 1, 4, "layer1.thickness");
    EXPECT_EQ(text(), "show\nset layer1.thickness 2");
    int start = 0, length = 0;
    ui::GetTextBoxSelection(panel_, SCRIPTEDITORPANEL_SCRIPT, start, length);
    EXPECT_EQ(start, 9);
    EXPECT_EQ(length, 16);
}

TEST_F(ScriptEditor, LoadingKeepsTabsInTheWorkingCopyAndShowsBlanks) {
    const fs::path file = dir_ / "script" / "tabs.script";
    std::ofstream(file, std::ios::binary) << "set\tlayer1.thickness 2\nshow\n";
    type("old text");
    // Queues the answer that the next file dialog will give. It has to be there before the event,
    // since the dialog opens and is answered within the delivery.
    headless().pushFile(ui::FILE_EXISTING, file.string());
    ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_LOAD, ui::EVENT_COMMIT);
    // The box shows a blank for the tab and drops the last line break, while the working copy
    // matches the file byte for byte.
    EXPECT_EQ(text(), "set layer1.thickness 2\nshow");
    EXPECT_EQ(contents(uirscriptfile), "set\tlayer1.thickness 2\nshow\n");
    EXPECT_EQ(shown(SCRIPTEDITORPANEL_FILENAME), "tabs.script");
    EXPECT_EQ(shown(SCRIPTEDITORPANEL_PATH), file.string());
    EXPECT_FALSE(unsaved());

    // A name that does not exist loads nothing.
    type("kept");
    headless().pushFile(ui::FILE_NEW, (dir_ / "script" / "new.script").string());
    ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_LOAD, ui::EVENT_COMMIT);
    EXPECT_EQ(text(), "kept");
    EXPECT_EQ(contents(uirscriptfile), "set\tlayer1.thickness 2\nshow\n");

    // Lines beyond the editor's room are cut, with one message naming the file.
    std::ofstream(file, std::ios::binary) << std::string(500, 'a') << "\n" << std::string(450, 'b') << "\n";
    // Forgets earlier messages so that the count below covers this load alone. Both lines, of 500
    // and 450 characters, are too long and are cut to 431, yet a single message is expected.
    headless().clearTranscript();
    headless().pushFile(ui::FILE_EXISTING, file.string());
    ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_LOAD, ui::EVENT_COMMIT);
    EXPECT_EQ(text(), std::string(431, 'a') + "\n" + std::string(431, 'b'));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(file.string()), std::string::npos);
}

TEST_F(ScriptEditor, ALoadWhoseWorkingCopyCannotBeWrittenChangesNothing) {
    const fs::path file = dir_ / "script" / "good.script";
    std::ofstream(file, std::ios::binary) << "show\n";
    uirscriptfile = (dir_ / "script" / "blocked").string();
    // A directory under the name of the working copy makes it impossible to write, even for root.
    // The text in the box has to survive, so a load may replace it only once the working copy has
    // been written.
    fs::create_directories(uirscriptfile);
    type("mine");
    headless().pushFile(ui::FILE_EXISTING, file.string());
    ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_LOAD, ui::EVENT_COMMIT);
    EXPECT_EQ(text(), "mine");
    EXPECT_TRUE(said("Unable to write file " + uirscriptfile));
    EXPECT_TRUE(unsaved());
}

TEST_F(ScriptEditor, SavingAsksWhereNeededAndWritesBothFiles) {
    // An empty display or one that says "not saved", in upper or lower case and with more text
    // behind it, counts as no file, and the dialog proposes the default name. A real path is
    // proposed as it stands.
    for (const char* display : {"", "not saved", "NOT SAVED yet"}) {
        const ui::FileDialog d = ScriptSaveDialog(display);
        EXPECT_EQ(d.defaultSpec, "filename.script");
        EXPECT_EQ(d.title, "Save a Script File");
        EXPECT_EQ(d.typeList, "*.script");
        EXPECT_EQ(d.directory, VELDO_SCRIPT_DIRECTORY);
        EXPECT_FALSE(d.allowMakeDirectory);
    }
    EXPECT_EQ(ScriptSaveDialog("/a/b.script").defaultSpec, "/a/b.script");

    const fs::path target = dir_ / "script" / "mine.script";
    type("show\nset\tx");
    headless().pushFile(ui::FILE_NEW, target.string());
    EXPECT_EQ(key(ui::KEY_MENU_CTRL + 'S', true), 1);
    // An empty queue proves that the dialog was opened and took its answer. The tests below use
    // the same check with a cancelled dialog, where no file would show it.
    EXPECT_TRUE(headless().scriptEmpty());
    // Saving keeps the tab and ends the last line with a break, though the box has none there. The
    // target and the working copy get the same contents.
    EXPECT_EQ(contents(target), "show\nset\tx\n");
    EXPECT_EQ(contents(uirscriptfile), "show\nset\tx\n");
    EXPECT_EQ(shown(SCRIPTEDITORPANEL_PATH), target.string());
    EXPECT_FALSE(unsaved());

    // Ctrl+S again: no dialog.
    type("show");
    // No answer is queued this time, so a dialog would be recorded as a failure of the back end.
    // The key goes to the text box here and to the panel above, which covers both routes.
    EXPECT_EQ(key(ui::KEY_MENU_CTRL + 'S'), 1);
    EXPECT_TRUE(headless().failures().empty());
    EXPECT_EQ(contents(target), "show\n");

    // The target deleted: the dialog comes back.
    fs::remove(target);
    headless().pushFile(ui::FILE_NONE, "");
    key(ui::KEY_MENU_CTRL + 'S', true);
    EXPECT_TRUE(headless().scriptEmpty());
    EXPECT_FALSE(fs::exists(target));

    // The Save button always asks.
    std::ofstream(target) << "x\n";
    headless().pushFile(ui::FILE_NONE, "");
    ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_SAVE, ui::EVENT_COMMIT);
    EXPECT_TRUE(headless().scriptEmpty());
    // The file was changed outside the editor, so its contents still being "x" shows that a
    // cancelled dialog writes nothing.
    EXPECT_EQ(contents(target), "x\n");
}

TEST_F(ScriptEditor, ASaveThatCannotBeWrittenKeepsTheOldFileAndTheUnsavedState) {
    // A target that is a directory cannot be replaced, whoever runs the test.
    const fs::path blocked = dir_ / "script" / "blocked.script";
    fs::create_directories(blocked);
    std::ofstream(uirscriptfile, std::ios::binary) << "previous\n";
    type("new text");
    headless().pushFile(ui::FILE_EXISTING, blocked.string());
    ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_SAVE, ui::EVENT_COMMIT);
    EXPECT_TRUE(said("Unable to write file " + blocked.string()));
    EXPECT_TRUE(unsaved());
    // A target that cannot be written must stop the save before the working copy is touched,
    // otherwise the two would no longer belong together.
    EXPECT_EQ(contents(uirscriptfile), "previous\n");
}

TEST_F(ScriptEditor, ASaveIntoAReadOnlyDirectoryKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "a read-only directory does not stop root";
    type("new text");
    const fs::path ro = dir_ / "ro";
    fs::create_directories(ro);
    // The file itself stays writable and only its directory is closed. A save that wrote straight
    // into the old file would succeed, so the refusal shows that saving has to create or replace
    // an entry in the directory, which is what keeps the old contents whole.
    std::ofstream(ro / "old.script") << "old\n";
    ::chmod(ro.c_str(), 0555);
    headless().pushFile(ui::FILE_EXISTING, (ro / "old.script").string());
    // The permissions are given back right after this event and before the checks, so that the
    // directory can be cleaned up whatever they find.
    ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_SAVE, ui::EVENT_COMMIT);
    ::chmod(ro.c_str(), 0755);
    EXPECT_TRUE(said("Unable to write file " + (ro / "old.script").string()));
    EXPECT_EQ(contents(ro / "old.script"), "old\n");
    EXPECT_TRUE(unsaved());
}

TEST_F(ScriptEditor, CheckSyntaxAnswersWithItsMessage) {
    type("anything at all");
    ui::DeliverUserEvent(panel_, SCRIPTEDITORPANEL_CHECKSYNTAX, ui::EVENT_COMMIT);
    EXPECT_TRUE(said("Script syntax not checked: This function has still to be written 6-3-2011"));
    EXPECT_EQ(text(), "anything at all");
}

TEST_F(ScriptEditor, ShowScriptHandsTheTextToTheRunButton) {
    ui::ResetTextBox(panel_, SCRIPTEDITORPANEL_SCRIPT, "");
    headless().pushUserAction(press(SCRIPTEDITORPANEL_CLOSE));
    ui::DeliverUserEvent(actiepanelhandle, ACTIEPANEL_SCRIPT_EDITOR, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::TopPopup(), 0);
    // SetUp left a line break in this file, so an empty one shows that closing wrote the empty box
    // to it. With nothing to run, the run button has to stay grey.
    EXPECT_EQ(contents(uirscriptfile), "");
    EXPECT_TRUE(dimmed(actiepanelhandle, ACTIEPANEL_RUN_SCRIPT));

    // The other exit leaves the working copy alone.
    ui::ResetTextBox(panel_, SCRIPTEDITORPANEL_SCRIPT, "set scriptvariable.mode 3");
    headless().pushUserAction(press(SCRIPTEDITORPANEL_QUIT));
    ui::DeliverUserEvent(actiepanelhandle, ACTIEPANEL_SCRIPT_EDITOR, ui::EVENT_COMMIT);
    EXPECT_TRUE(dimmed(actiepanelhandle, ACTIEPANEL_RUN_SCRIPT));

    // The text is still in the box from the visit before. Leaving by this button writes it to the
    // working copy and frees the run button, which the other exit did not do for the same text.
    headless().pushUserAction(press(SCRIPTEDITORPANEL_CLOSE));
    ui::DeliverUserEvent(actiepanelhandle, ACTIEPANEL_SCRIPT_EDITOR, ui::EVENT_COMMIT);
    EXPECT_EQ(contents(uirscriptfile), "set scriptvariable.mode 3\n");
    EXPECT_FALSE(dimmed(actiepanelhandle, ACTIEPANEL_RUN_SCRIPT));
    // Makes sure that the 3 checked below can come only from running the script.
    ASSERT_NE(theScript.mode, 3);
    ui::DeliverUserEvent(actiepanelhandle, ACTIEPANEL_RUN_SCRIPT, ui::EVENT_COMMIT);
    EXPECT_EQ(theScript.mode, 3);
}

// Every combination of the shipped description, written as a line with a sample value of its
// type, is a line the interpreter knows.
TEST_F(ScriptEditor, TheShippedDescriptionAgreesWithTheInterpreter) {
    ASSERT_TRUE(ReadScriptDescription(std::string(VELDO_TEST_BIN_DIR) + "/" + SCRIPT_DESCRIPTION_FILE));
    // Without rows the loop below would pass without checking anything.
    ASSERT_GT(NO_SCRIPT_COMMANDS_ARGUMENTS, 0);
    // One sample for each value type, in the form its lines expect: names run together as single
    // letters, followed by the numbers, if any, behind a blank. A type that is missing here makes
    // the lookup below throw, so a new type in the description needs an entry too.
    const std::map<int, std::string> samples = {
        {VALUE_TYPE_NONE, ""},
        {VALUE_TYPE_BINARY, "1"},
        {VALUE_TYPE_INTEGER, "2"},
        {VALUE_TYPE_NUMBER, "0.5"},
        {VALUE_TYPE_NAME, "abc"},
        {VALUE_TYPE_FILENAME, "sample.txt"},
        {VALUE_TYPE_PNG_FILENAME, "sample.png"},
        {VALUE_TYPE_SCRIPT_SCALAR, "xvalue"},
        {VALUE_TYPE_SCRIPT_VECTORS, "xy"},
        {VALUE_TYPE_SCRIPT_INDEX, "xindex"},
        {VALUE_TYPE_MATH_V, "x"},
        {VALUE_TYPE_MATH_VV, "xy"},
        {VALUE_TYPE_MATH_VVs, "xyz"},
        {VALUE_TYPE_MATH_VVii, "xyzu"},
        {VALUE_TYPE_MATH_VVV, "xyz"},
        {VALUE_TYPE_MATH_Vxn, "x 1.5 3"},
        {VALUE_TYPE_MATH_Vxxn, "x 0 1 3"},
        {VALUE_TYPE_MATH_ss, "xy"},
        {VALUE_TYPE_MATH_sss, "xyz"},
        {VALUE_TYPE_MATH_sV, "xy"},
        {VALUE_TYPE_MATH_sVsV, "xyzu"},
        {VALUE_TYPE_MATH_sVVVV, "xyzuv"},
        {VALUE_TYPE_MATH_sVV, "xyz"},
        {VALUE_TYPE_MATH_sxx, "x 1 2"},
        {VALUE_TYPE_MATH_i, "x"},
        {VALUE_TYPE_MATH_isV, "xyz"},
        {VALUE_TYPE_SYSTEMCOMMAND, "true"},
        {VALUE_TYPE_MATH_VVVVVVn, "xyzuvw 2"},
        {VALUE_TYPE_MATH_VVVVVVnxx, "xyzuvw 2 0 1"},
        {VALUE_TYPE_FILENAMELISTFILE, "list.txt"},
        {VALUE_TYPE_VV_FILENAME, "xy sample.txt"},
        {VALUE_TYPE_VV_FILENAMELISTFILE, "xy list.txt"},
        {VALUE_TYPE_MATH_VVx, "xy 1.5"},
        {VALUE_TYPE_MATH_ssx, "xy 1.5"},
    };
    // Lines that would start a calculation, wait for a button, leave the program or call the
    // system are only classified.
    const std::vector<std::string> classifiedOnly = {"calculate", "show", "runsystem", "rundll", "run", "loop"};
    for (int r = 0; r < NO_SCRIPT_COMMANDS_ARGUMENTS; ++r) {
        const CommandArgumentCombination row = CombinationRow(r);
        // Checked before the command is used as an index into the table of names.
        ASSERT_GE(row.command, 0) << "row " << r;
        std::string line = ScriptCommands[row.command] + " ";
        for (int level = 0; level < 4; ++level) {
            // A negative argument marks a level that the row does not use. The others are joined
            // by dots, so a row of set, layer and thickness with a number becomes "set
            // layer.thickness 0.5".
            if (row.argument[level] < 0) continue;
            line += (level ? "." : "") + ScriptArguments[level][row.argument[level]];
        }
        line += " " + samples.at(row.valuetype);
        SCOPED_TRACE(line);
        std::string copy = line;
        // Starts as unknown, so a line for which no code is filled in fails the check as well.
        int code = SCRIPT_UNKNOWN;
        DecomposeScriptCommandLine(copy, &code, nullptr, nullptr);
        EXPECT_NE(code, SCRIPT_UNKNOWN);
        if (std::find(classifiedOnly.begin(), classifiedOnly.end(), ScriptCommands[row.command]) !=
            classifiedOnly.end())
            continue;
        // Each row starts with no messages and fresh script variables, so neither a message nor a
        // setting from an earlier line can affect this one.
        headless().clearTranscript();
        InitialiseScriptVariables(&theScript);
        run(line + "\n");
        // Only a complaint that something is not recognised counts as a failure. Other messages
        // may appear, since the samples name files and values that need not exist.
        for (const std::string& m : messages()) {
            std::string lower = m;
            // The cast to unsigned char is needed because tolower is not defined for negative
            // values, which a plain char can hold for characters outside ASCII.
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(lower.find("not recognised"), std::string::npos) << m;
        }
    }
}

}  // namespace
