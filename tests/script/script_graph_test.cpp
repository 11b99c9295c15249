// The script graph (plot command, redraw, table writer, clearing), the extract and clear commands
// and the saving of the script variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/result_buttons_panel.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_scripteditorpanel.h"
#include "model/ids_scriptplotpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "script/script_display.h"
#include "script/script_graph.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/vector_commands.h"
#include "script_fixture.h"
#include "ui/ui.h"

namespace {

using Vec = std::vector<double>;

// Tests script commands and graph functions against the global script variables, the plot panel
// and the headless transcript. The helpers fill a script vector, send one command line through the
// interpreter's decomposition to its handler, and read the result back from the plot list, the
// panel's list box and the graph. A plot command first adds an entry, so the tests call the redraw
// callback before they look at the curves, except where a whole script is run. The variables, the
// panels and the mesh are global, so the mesh is saved before each test and put back after it.
class ScriptGraph : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        // The extract tests overwrite the global mesh, which the base set-up does not restore, so
        // it is kept here.
        savedMesh_ = currentCalcVars.mesh;
    }
    void TearDown() override {
        // The plot list and its curves live in globals and panels, not in the fixture. They are
        // cleared while the base set-up is still in place.
        ClearScriptGraph(&theScript);
        currentCalcVars.mesh = savedMesh_;
        ScriptTest::TearDown();
    }
    // Turns a vector letter into its index in the arrays of the script variables; x is index 0 and
    // y is index 1.
    static std::size_t slot(char letter) { return static_cast<std::size_t>(GetSCRmode(letter)); }
    // The length is held twice, in the vector itself and in `dimension`, so both are set together.
    // The name and the scalar value of the letter stay as they were.
    void set(char letter, const Vec& v) {
        theScript.svector[slot(letter)] = v;
        theScript.dimension[slot(letter)] = static_cast<int>(v.size());
    }
    const Vec& vec(char letter) const { return theScript.svector[slot(letter)]; }
    // Runs "<command> <argument> <value>" as the interpreter hands it over.
    int command(const std::string& text) {
        // The decomposition works on a copy, so that the plot handler can still be given the line
        // as it was written.
        std::string line = text;
        int code = 0;
        std::string argument, value;
        DecomposeScriptCommandLine(line, &code, &argument, &value);
        RemoveCommentsFromValue(value);
        if (code == SCRIPT_PLOT) return ProcessPlotCommand(argument, value, &theScript, text);
        if (code == SCRIPT_EXTRACT) return ProcessExtractCommand(argument, value, &theScript);
        if (code == SCRIPT_CLEAR) return ProcessClearScriptCommand(argument, &theScript);
        ADD_FAILURE() << "not a command of this test: " << text;
        // The tests expect 0 or -1 from a command, so -9 cannot pass for either result.
        return -9;
    }
    int entries() const {
        int n = 0;
        ui::GetNumListItems(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, n);
        return n;
    }
    // Starts from -1, so that a query that stores nothing is not taken for an unticked entry,
    // which gives 0.
    int ticked(int entry) const {
        int checked = -1;
        ui::IsListItemChecked(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, entry, checked);
        return checked;
    }
    int dimmed(int control) const {
        int d = -1;
        ui::GetCtrlAttributeInt(actiepanelhandle, control, ui::ATTR_DIMMED, d);
        return d;
    }
    std::string axis(int which) const {
        ui::AxisInfo info;
        ui::GetAxisInfo(scriptplotpanelhandle, SCRIPTPLOTPANEL_GRAPH, which, info);
        return info.name;
    }
    std::vector<int> plots() const { return ui::GetGraphPlots(scriptplotpanelhandle, SCRIPTPLOTPANEL_GRAPH); }
    // Calls the callback of the redraw button with a commit event, so the tests take the same
    // route as the panel.
    void redraw() {
        RefreshScriptGraph(scriptplotpanelhandle, SCRIPTPLOTPANEL_REDRAW, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    // Walks the linked list of the script, whereas entries() asks the panel. Tests use both to see
    // that the two stay in step.
    int items() const {
        int n = 0;
        for (const ScriptPlotItem* p = theScript.plotlist; p != nullptr; p = p->next) ++n;
        return n;
    }

    // Gives -1 when the attribute cannot be read or is not an integer, which keeps a failed query
    // apart from a hidden panel (0).
    static int shown(int panel) {
        ui::Value v;
        if (ui::GetPanelAttribute(panel, ui::PATTR_VISIBLE, v) != 0 || !std::holds_alternative<int>(v)) return -1;
        return std::get<int>(v);
    }

    MeshData savedMesh_;
};

// The first letter after "draw" is the horizontal vector and the second the vertical one, so "xy"
// is listed as y versus x. Only the first curve is ticked by itself; later ones wait for the user.
TEST_F(ScriptGraph, PlotsAreCopiesListedWithTheFirstTicked) {
    set('x', {1, 2, 3, 4, 5});
    set('y', {10, 20, 30, 40, 50});
    set('z', {7, 8});
    EXPECT_EQ(0, command("plot draw xy"));
    EXPECT_EQ(0, command("plot drawversusindex z"));
    ASSERT_EQ(2, entries());
    EXPECT_EQ(1, ticked(0));
    EXPECT_EQ(0, ticked(1));
    std::string label;
    ui::GetLabelFromIndex(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, 0, label);
    EXPECT_EQ("yvector vs. xvector", label);
    const ScriptPlotItem* first = theScript.plotlist;
    ASSERT_NE(nullptr, first);
    const ScriptPlotItem* second = first->next;
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, first->number);
    EXPECT_EQ(1, second->number);
    EXPECT_EQ("zvector vs. index", second->name);
    // A plot against the index gets a horizontal vector made for it, counted from 0: two values of
    // z give {0, 1}.
    EXPECT_EQ((Vec{0, 1}), second->x);
    EXPECT_EQ((Vec{7, 8}), second->y);
    set('y', {0, 0, 0, 0, 0});
    // The y vector was overwritten with zeros after plotting, and the curve still holds the old
    // values. A script can therefore reuse a vector without changing what it has plotted.
    EXPECT_EQ((Vec{10, 20, 30, 40, 50}), first->y);
    // Plotting also makes the graph and result buttons of the action panel available.
    EXPECT_EQ(0, dimmed(ACTIEPANEL_SCRIPT_GRAPH));
    EXPECT_EQ(0, dimmed(ACTIEPANEL_SCRIPT_RESULT));
    // "plot xy" without a value is "plot draw xy".
    EXPECT_EQ(0, command("plot xy"));
    EXPECT_EQ(3, items());
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptGraph, PlotRefusals) {
    set('u', {});
    set('v', {1, 2, 3, 4});
    // `u` is what vector U holds for the case, while V keeps its four values. The last case thus
    // compares 3 with 4 values, and the two before it meet an empty vector.
    struct Case {
        const char* line;
        Vec u;
        const char* reason;
    };
    for (const Case& c :
         {Case{"plot draw x", {}, "Command not recognised"}, Case{"plot draw xq", {}, "Command not recognised"},
          Case{"plot drawversusindex q", {}, "Command not recognised"},
          Case{"plot draw uv", {}, "Vector U not defined or of zero length"},
          Case{"plot drawversusindex u", {}, "Vector U not defined or of zero length"},
          Case{"plot draw uv", {1, 2, 3}, "Vectors U and V don't have equal length"}}) {
        SCOPED_TRACE(c.line);
        set('u', c.u);
        EXPECT_EQ(-1, command(c.line));
        // Skips the five characters of "plot ", so "plot draw xq" leaves "draw xq", the part that
        // the message repeats.
        const std::string operands = std::string(c.line).substr(5);
        ASSERT_EQ(1u, messages().size());
        EXPECT_EQ("Error whilst processing plot command in script: : plot " + operands + "\n" + c.reason,
                  messages()[0]);
        // Emptied for each case, because the size check above expects exactly one message per
        // refused line.
        ui::Headless()->clearTranscript();
        // A refused line must leave neither a list item nor a panel entry behind, otherwise the
        // two lists would differ.
        EXPECT_EQ(0, items());
        EXPECT_EQ(0, entries());
    }
}

// Checks that a single ticked curve lends its vector names to the axes, that several curves or
// none give general axis texts, and that the colour follows the place in the list.
TEST_F(ScriptGraph, RedrawNamesTheAxesAndColoursByPosition) {
    const std::string longName = "a vector name of well over thirty characters";
    theScript.name[slot('y')] = longName;
    set('x', {1, 2});
    set('y', {3, 4});
    // Sixteen entries are needed to reach the point where the colours start again: position 15
    // gets the colour of position 0.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(0, command("plot draw xy"));
    redraw();
    ASSERT_EQ(1u, plots().size());
    EXPECT_EQ("xvector", axis(ui::XAXIS));
    EXPECT_EQ(longName.substr(0, 30), axis(ui::YAXIS));
    // The redraw stores the handle of the drawn curve in the list item, which ties the item to its
    // curve on the graph.
    EXPECT_EQ(plots()[0], theScript.plotlist->plot);
    const ui::PlotInfo* info = ui::GetPlotInfo(scriptplotpanelhandle, SCRIPTPLOTPANEL_GRAPH, plots()[0]);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(kleur[1], info->color);
    EXPECT_EQ(5, info->plotStyle);
    ui::CheckListItem(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, 1, 1);
    ui::CheckListItem(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, 15, 1);
    redraw();
    const std::vector<int> drawn = plots();
    ASSERT_EQ(3u, drawn.size());
    EXPECT_EQ(kleur[2], ui::GetPlotInfo(scriptplotpanelhandle, SCRIPTPLOTPANEL_GRAPH, drawn[1])->color);
    // This is the third curve drawn but entry 15 of the list. It has colour 1, as 1 + 15 % 15
    // gives; counting only the drawn curves would have given colour 3.
    EXPECT_EQ(kleur[1], ui::GetPlotInfo(scriptplotpanelhandle, SCRIPTPLOTPANEL_GRAPH, drawn[2])->color);
    EXPECT_EQ("x-axis (see x-axis choice)", axis(ui::XAXIS));
    EXPECT_EQ("y-axis (see y-axis choice)", axis(ui::YAXIS));
    // With everything unticked the graph ends up empty and the axes keep the general text, not the
    // name of a curve shown earlier.
    for (int j : {0, 1, 15}) ui::CheckListItem(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, j, 0);
    redraw();
    EXPECT_TRUE(plots().empty());
    EXPECT_EQ("x-axis (see x-axis choice)", axis(ui::XAXIS));
}

// Two curves of ten and four points share one table. The number of rows follows the longest curve:
// seven heading lines plus ten rows make 17 lines.
TEST_F(ScriptGraph, TableOfCurvesOfUnequalLength) {
    Vec x10, y10;
    for (int i = 0; i < 10; ++i) {
        x10.push_back(i * 0.5);
        y10.push_back(-1e-3 * i * i);
    }
    set('x', x10);
    set('y', y10);
    set('z', {1, 2, 3, 4});
    set('u', {5, 6, 7, 8});
    ASSERT_EQ(0, command("plot draw xy"));
    ASSERT_EQ(0, command("plot draw zu"));
    // The first curve was ticked when it was plotted; the second must be ticked here to be among
    // the checked plots.
    ui::CheckListItem(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, 1, 1);
    // The version and time are passed in as plain text, so the heading lines can be compared
    // exactly.
    const std::vector<std::string> lines = ScriptResultsLines(CheckedScriptPlots(theScript), "version", "now");
    ASSERT_EQ(7u + 10u, lines.size());
    EXPECT_EQ("version", lines[0]);
    EXPECT_EQ("Visualised script variables", lines[1]);
    EXPECT_EQ("Data saved: \tnow", lines[2]);
    EXPECT_EQ("", lines[4]);
    EXPECT_EQ("xvector\tyvector\tzvector\tuvector\t", lines[5]);
    EXPECT_EQ("", lines[6]);
    for (int i = 0; i < 10; ++i) {
        char a[64], b[64];
        std::snprintf(a, sizeof a, "%16.8e\t%16.8e\t", x10[i], y10[i]);
        std::string row = a;
        // From row 4 on the short curve has no values left. Its two cells are still written as
        // bare tabs, so that the columns of any curve to the right would keep their place.
        if (i < 4)
            std::snprintf(b, sizeof b, "%16.8e\t%16.8e\t", vec('z')[i], vec('u')[i]), row += b;
        else
            row += "\t\t";
        EXPECT_EQ(row, lines[7 + i]) << i;
    }
}

// The writer refuses in two different ways, first when nothing has been plotted and then when
// there are plots but none is ticked. Its first argument chooses the text window (0) or a file
// picked in a dialogue (1).
TEST_F(ScriptGraph, WriterShowsSavesAndRefuses) {
    EXPECT_EQ(-1, scriptresults_naar_file(0, -1));
    EXPECT_TRUE(said("Script Save or Show: No script variable plotted: nothing to save or to show !"));
    set('x', {1, 2});
    set('y', {3, 4});
    ASSERT_EQ(0, command("plot draw xy"));
    // The first plot is ticked by itself, so it has to be unticked to reach the second refusal.
    ui::CheckListItem(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, 0, 0);
    EXPECT_EQ(-1, scriptresults_naar_file(1, -1));
    EXPECT_TRUE(said("Script Save or Show: No script plots checked: nothing to save or to show !"));
    ui::CheckListItem(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, 0, 1);

    // Text put in the window beforehand shows that the writer replaces the contents and does not
    // append to them.
    ui::WriteTextWindow("old text");
    EXPECT_EQ(0, scriptresults_naar_file(0, -1));
    const std::string shown = ui::TextWindowContents();
    EXPECT_EQ(std::string::npos, shown.find("old text"));
    EXPECT_NE(std::string::npos, shown.find("Visualised script variables"));
    EXPECT_NE(std::string::npos, shown.find("  1.00000000e+00\t  3.00000000e+00\t"));

    const std::string path = (dir_ / "results" / "table.xls").string();
    // Queues the answer to the file dialogue, which the headless run has no user to give.
    ui::Headless()->pushFile(ui::FILE_NEW, path);
    EXPECT_EQ(0, scriptresults_naar_file(1, -1));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("Visualised script variables\n"));
    EXPECT_NE(std::string::npos, text.str().find("  2.00000000e+00\t  4.00000000e+00\t\n"));

    // said() searches the whole transcript, so the earlier refusals are removed before the next
    // message is looked for.
    ui::Headless()->clearTranscript();
    // The parent directory does not exist, so the file cannot be opened. The writer must report
    // this and must not create the path.
    const std::string nowhere = (dir_ / "no such directory" / "table.xls").string();
    ui::Headless()->pushFile(ui::FILE_NEW, nowhere);
    EXPECT_EQ(-1, scriptresults_naar_file(1, -1));
    EXPECT_TRUE(said("Script Save or Show: Unable to open file " + nowhere));
    EXPECT_FALSE(ui::FileExists(nowhere));
    // The panel's show button reaches the writer.
    ui::ClearTextWindow();
    bewaar(scriptplotpanelhandle, SCRIPTPLOTPANEL_SHOW, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_NE(std::string::npos, ui::TextWindowContents().find("Visualised script variables"));
    // A file already open is not a target of this writer.
    EXPECT_EQ(-1, scriptresults_naar_file(3, 5));
}

TEST_F(ScriptGraph, ClearingTheGraph) {
    ClearScriptGraph(&theScript);  // nothing plotted: the buttons stay as they are
    // Enables the button by hand with an empty plot list. The second clearing must leave it
    // enabled, which shows that an empty list is left without touching the buttons.
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_SCRIPT_GRAPH, ui::ATTR_DIMMED, 0);
    ClearScriptGraph(&theScript);
    EXPECT_EQ(0, dimmed(ACTIEPANEL_SCRIPT_GRAPH));
    // Three spellings reach the same clearing, which removes the items, the panel entries and the
    // curves and dims both buttons.
    for (const char* line : {"plot clear", "clear plotting", "clear scriptgraph"}) {
        SCOPED_TRACE(line);
        set('x', {1, 2});
        ASSERT_EQ(0, command("plot draw xx"));
        // Without this redraw the graph would hold no curve, and the check that the curves are
        // gone would prove nothing.
        redraw();
        EXPECT_EQ(0, command(line));
        EXPECT_EQ(nullptr, theScript.plotlist);
        EXPECT_EQ(0, entries());
        EXPECT_TRUE(plots().empty());
        EXPECT_EQ(1, dimmed(ACTIEPANEL_SCRIPT_GRAPH));
        EXPECT_EQ(1, dimmed(ACTIEPANEL_SCRIPT_RESULT));
        // Clearing the graph leaves the script vectors themselves alone.
        EXPECT_EQ((Vec{1, 2}), vec('x'));
    }
}

// The number at the end of the argument tells how many values each vector keeps. From {1, 2, 3, 4,
// 5}, "allbutlast2" leaves {4, 5} and "allbutfirst3" leaves {1, 2, 3}. A vector no longer than
// that number, such as y with two values, stays whole. Without a suffix nothing is cleared.
TEST_F(ScriptGraph, ClearScriptVariables) {
    struct Case {
        const char* line;
        Vec x, y;
    };
    for (const Case& c : {Case{"clear scriptvariables.allbutlast2", {4, 5}, {8, 9}},
                          Case{"clear scriptvariables.allbutlast3", {3, 4, 5}, {8, 9}},
                          Case{"clear scriptvariables.allbutfirst3", {1, 2, 3}, {8, 9}},
                          Case{"clear scriptvariables.allbutfirst2", {1, 2}, {8, 9}},
                          Case{"clear scriptvariables.none", {1, 2, 3, 4, 5}, {8, 9}},
                          Case{"clear scriptvariables", {1, 2, 3, 4, 5}, {8, 9}},
                          Case{"clear scriptvariables.all", {0, 0, 0}, {0, 0, 0}}}) {
        SCOPED_TRACE(c.line);
        set('x', {1, 2, 3, 4, 5});
        set('y', {8, 9});
        theScript.value[0] = 6;
        EXPECT_EQ(0, command(c.line));
        EXPECT_EQ(c.x, vec('x'));
        EXPECT_EQ(c.y, vec('y'));
        // The stored length must follow the vector when it is shortened or reset.
        EXPECT_EQ(c.x.size(), static_cast<std::size_t>(theScript.dimension[0]));
        // The scalar goes back to 0 in the "all" case, recognised here by its three zeros. The
        // partial clearings trim vectors but keep the 6.
        EXPECT_EQ(c.x == Vec({0, 0, 0}) ? 0.0 : 6.0, theScript.value[0]);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptGraph, ClearAllSimulationsActionAndUnknown) {
    // Each of these lines resets the script variables and drops the plots too. Note that
    // "allbutfirst2" without "scriptvariables" does not keep the first two values of x: the vector
    // becomes three zeros.
    for (const char* line : {"clear all", "clear allbutfirst2", "clear simulations"}) {
        SCOPED_TRACE(line);
        set('x', {1, 2, 3, 4, 5});
        ASSERT_EQ(0, command("plot draw xx"));
        EXPECT_EQ(0, command(line));
        EXPECT_EQ(nullptr, theScript.plotlist);
        EXPECT_EQ((Vec{0, 0, 0}), vec('x'));
    }
    // Values away from the defaults are set first, so that the checks after "clear action" can see
    // them being put back.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_TEMPERATURE, 250.0);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_FREQUENCY, 50.0);
    EXPECT_EQ(0, command("clear action"));
    EXPECT_EQ(0, whole(actiepanelhandle, ACTIEPANEL_IV_ON));
    EXPECT_EQ(300.0, number(actiepanelhandle, ACTIEPANEL_TEMPERATURE));
    EXPECT_EQ(0.0, number(actiepanelhandle, ACTIEPANEL_VOLTAGE));
    EXPECT_EQ(5, whole(actiepanelhandle, ACTIEPANEL_LIGHT_RAMP_STEPS));
    EXPECT_EQ(1e6, number(actiepanelhandle, ACTIEPANEL_FREQUENCY));
    // Checked before the unknown argument is tried, since that line does write a message.
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(-1, command("clear foo"));
    EXPECT_TRUE(said("Error in script clear statement: Argument of clear not recognised\nargument = foo"));
}

// A two-layer mesh of six points: layer 1 at 0, 0.1, 0.2 µm, layer 2 at 0.3, 0.5, 0.9 µm.
void TwoLayerMesh() {
    MeshData& m = currentCalcVars.mesh;
    // Starts from an empty mesh, so that nothing of a previous problem remains in the fields not
    // set below.
    m = MeshData{};
    m.N = 6;
    m.numberOfLayers = 2;
    // The point numbers count from 0 and the last one belongs to the layer. Layer 2 of a script is
    // element 1 here and covers points 3 to 5.
    m.firstPoint = {0, 3};
    m.lastPoint = {2, 5};
    m.pointsInLayer = {3, 3};
    const double um[] = {0, 0.1, 0.2, 0.3, 0.5, 0.9};
    for (int i = 0; i < 6; ++i) m.x_um[static_cast<std::size_t>(i)] = um[i];
}

// With four letters the first two receive the position and property and the last two are the
// sources: "uvxy" takes x and y and fills u and v. With fewer letters, or with an unknown one
// among them, the extraction here works on x and y in place.
TEST_F(ScriptGraph, ExtractOneLayer) {
    TwoLayerMesh();
    struct Case {
        const char* value;
        char position, property;
    };
    for (const Case& c : {Case{"xy", 'x', 'y'}, Case{"x", 'x', 'y'}, Case{"uvxy", 'u', 'v'}, Case{"", 'x', 'y'},
                          Case{"uvxq", 'x', 'y'}, Case{"uq", 'x', 'y'}}) {
        SCOPED_TRACE(c.value);
        // Extraction may shorten x and y themselves, so each case starts from fresh six-point
        // vectors.
        InitialiseScriptVariables(&theScript);
        set('x', {0, 0.1, 0.2, 0.3, 0.5, 0.9});
        set('y', {1, 2, 3, 4, 5, 6});
        EXPECT_EQ(0, command(std::string("extract layer2 ") + c.value));
        const Vec& pos = vec(c.position);
        ASSERT_EQ(3u, pos.size());
        // Positions are counted from the first point of the layer: 0.3, 0.5 and 0.9 become 0, 0.2
        // and 0.6. The differences are rounded in binary, hence the tolerance on the last two.
        EXPECT_EQ(0.0, pos[0]);
        EXPECT_NEAR(0.2, pos[1], 1e-15);
        EXPECT_NEAR(0.6, pos[2], 1e-15);
        EXPECT_EQ((Vec{4, 5, 6}), vec(c.property));
        // The target takes the name of its source with the layer added, so u is labelled as the x
        // vector when it was filled from x.
        EXPECT_EQ(std::string(SCRname[0]) + " layer2", theScript.name[slot(c.position)]);
        EXPECT_EQ(std::string(SCRname[1]) + " layer2", theScript.name[slot(c.property)]);
        if (c.position == 'u') {
            // When the targets are other vectors, the source keeps all six points.
            EXPECT_EQ(6u, vec('x').size());
        }
    }
    EXPECT_TRUE(messages().empty());
}

// A missing number, 0, a number above the layer count and a word other than "layer" all give the
// same message with the valid range. The z vector is never filled here and has the three values of
// fresh script variables, which does not match the six mesh points.
TEST_F(ScriptGraph, ExtractRefusals) {
    TwoLayerMesh();
    set('x', {0, 0.1, 0.2, 0.3, 0.5, 0.9});
    set('y', {1, 2, 3, 4, 5, 6});
    const std::string title = "Error in interpreting the script extract layer command: ";
    struct Case {
        const char* line;
        const char* text;
    };
    for (const Case& c :
         {Case{"extract layer9 xy", "Non valid layer number in argument layer9: should be between 1 and 2"},
          Case{"extract layer xy", "Non valid layer number in argument layer: should be between 1 and 2"},
          Case{"extract layer0 xy", "Non valid layer number in argument layer0: should be between 1 and 2"},
          Case{"extract cell2 xy", "Non valid layer number in argument cell2: should be between 1 and 2"},
          Case{"extract layer1 xz",
               "Script vector zvector (the cell property) contains 3 values; this should be equal to the mesh size 6!"},
          Case{
              "extract layer1 zy",
              "Script vector zvector (the cell x-mesh) contains 3 values; this should be equal to the mesh size 6!"}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(-1, command(c.line));
        ASSERT_EQ(1u, messages().size());
        EXPECT_EQ(title + c.text, messages()[0]);
        ui::Headless()->clearTranscript();
        // A refused extraction must not have shortened either source.
        EXPECT_EQ(6u, vec('x').size());
        EXPECT_EQ(6u, vec('y').size());
    }
    // An empty mesh has no valid layer range to quote, so the command gives a message of its own.
    currentCalcVars.mesh = MeshData{};
    EXPECT_EQ(-1, command("extract layer1 xy"));
    EXPECT_TRUE(said("No problem has been defined yet: layernumber = 0"));
}

// Runs whole scripts and not single handlers, because the change of panel and the drawing happen
// as part of the run. No redraw is called here, yet the curve is on the graph.
TEST_F(ScriptGraph, ScriptThatPlottedEndsOnItsGraph) {
    ui::DisplayPanel(ebpanelhandle);
    EXPECT_EQ(0, run("plot drawversusindex x\n"));
    EXPECT_EQ(1, shown(scriptplotpanelhandle));
    EXPECT_EQ(0, shown(ebpanelhandle));
    ASSERT_EQ(1u, plots().size());
    // Hidden again so that the next run can show its effect: a script that only clears leaves the
    // graph panel hidden.
    ui::HidePanel(scriptplotpanelhandle);
    EXPECT_EQ(0, run("plot clear\n"));
    EXPECT_EQ(0, shown(scriptplotpanelhandle));
}

TEST_F(ScriptGraph, ShowOfALongVectorWithErrorsToTheLogIsAbbreviated) {
    Vec x;
    for (int i = 0; i < 20; ++i) x.push_back(i);
    set('x', x);
    const std::string previous = ui::GetDir();
    // The log is opened in the current directory. Closing it before the change of directory makes
    // the next message open a new file in the temporary one.
    CloseErrorLog();
    ui::SetDir(dir_.string());
    EXPECT_EQ(0, run("set errorhandling.appendtofile\nshow\n"));
    // Closed before reading, so that everything written has reached the file.
    CloseErrorLog();
    ui::SetDir(previous);
    std::ifstream log(dir_ / "VELDOErrorLogFile.log");
    std::stringstream text;
    text << log.rdbuf();
    const std::string dump = text.str();
    EXPECT_NE(std::string::npos, dump.find("Dump of the script variables"));
    // Of twenty rows the dump keeps rows 0 to 5 and 15 to 19, with a line of dots between them. A
    // vector that has no value in a row shows a dash there.
    EXPECT_NE(std::string::npos, dump.find("\n5\t  5.000000e+00\t"));
    EXPECT_EQ(std::string::npos, dump.find("\n6\t"));
    EXPECT_EQ(std::string::npos, dump.find("\n14\t"));
    EXPECT_NE(std::string::npos, dump.find("\n...\n15\t  1.500000e+01\t-\t"));
    EXPECT_NE(std::string::npos, dump.find("\n19\t  1.900000e+01\t-\t"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptGraph, SavingTheScriptVariables) {
    // Only the last extension is replaced, so "my.run.script" keeps its inner dot. An empty name
    // gives a pattern for the dialogue.
    EXPECT_EQ("test.xls", ScriptVariablesFileName("test.script"));
    EXPECT_EQ("my.run.xls", ScriptVariablesFileName("my.run.script"));
    EXPECT_EQ("*.xls", ScriptVariablesFileName(""));
    ui::SetCtrlVal(scripteditorpanelhandle, SCRIPTEDITORPANEL_FILENAME, std::string("test.script"));
    set('x', {1.5, 2.5});
    const std::string path = (dir_ / "results" / "test.xls").string();
    // The prepared answer is tied to the title of the dialogue, so this text must match the one
    // the save callback uses.
    ui::Headless()->setDefaultFile("Select a file to save the script variables", ui::FILE_NEW, path);
    SaveScriptVariables(actiepanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(0u, text.str().find("Dump of the script variables\nstatus\t  0\n"));
    // Row 1 holds the second values: 2.5 from x, then 0 from the y vector, which was not filled.
    EXPECT_NE(std::string::npos, text.str().find("\n1\t  2.500000e+00\t  0.000000e+00\t"));
    const std::string nowhere = (dir_ / "missing" / "v.xls").string();
    ui::Headless()->setDefaultFile("Select a file to save the script variables", ui::FILE_NEW, nowhere);
    SaveScriptVariables(actiepanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_TRUE(said("Unable to open file " + nowhere));
}

}  // namespace
