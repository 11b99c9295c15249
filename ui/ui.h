// The platform layer: panels, controls, graphs, popups and events.
//
// One in-memory model holds every panel and control with its value and attributes; program code
// reads and writes that model only through the functions below. A back end (headless or Qt)
// presents the model and turns user actions into the same events. Handles and ids are integers;
// texts are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

// ---------------------------------------------------------------------------------------------
// Results and events
// ---------------------------------------------------------------------------------------------

// Status codes of the layer: >= 0 success, < 0 an error.
enum Status : int {
    UI_OK = 0,
    UI_ERR_BAD_PANEL = -1,
    UI_ERR_BAD_CONTROL = -2,
    UI_ERR_BAD_ATTRIBUTE = -3,
    UI_ERR_BAD_VALUE = -4,
    UI_ERR_BAD_INDEX = -5,
    UI_ERR_NOT_FOUND = -6,
    UI_ERR_RESOURCE = -7,
    UI_ERR_NO_RESPONSE = -8,  // headless: a popup or wait with no scripted answer
    UI_ERR_IO = -9,
    UI_ERR_BAD_PLOT = -10,
};

enum Event : int {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_VAL_CHANGED = 2,
    EVENT_LEFT_CLICK = 3,
    EVENT_LEFT_DOUBLE_CLICK = 4,
    EVENT_RIGHT_CLICK = 5,
    EVENT_KEYPRESS = 6,
    EVENT_GOT_FOCUS = 7,
    EVENT_LOST_FOCUS = 8,
    EVENT_PANEL_SIZE = 9,
    EVENT_PANEL_MOVE = 10,
    EVENT_CLOSE = 11,
    EVENT_TIMER_TICK = 12,
    EVENT_MARK_STATE_CHANGE = 26,
};

// Virtual key codes carried in event data 1 of EVENT_KEYPRESS.
enum Key : int {
    KEY_ENTER = 0x0D00,
    KEY_ESC = 0x1B00,
    KEY_UP = 0x0E00,
    KEY_DOWN = 0x0F00,
    KEY_LEFT = 0x1000,
    KEY_RIGHT = 0x1100,
    KEY_F1 = 0x1900,
    KEY_F2 = 0x1A00,
    KEY_F3 = 0x1B01,
    KEY_MENU_CTRL = 0x20000,  // added to a key code with Ctrl held (Ctrl+S = KEY_MENU_CTRL + 'S')
    KEY_SHIFT = 0x10000,
};

// First number of the user-defined events that QueueUserEvent accepts.
constexpr int FIRST_USER_EVENT = 1000;

using ControlCallback = int (*)(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
using PanelCallback = int (*)(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Callbacks are bound by name: the resource file names them, the program registers them.
void RegisterControlCallback(const std::string& name, ControlCallback fn);
void RegisterPanelCallback(const std::string& name, PanelCallback fn);
ControlCallback FindControlCallback(const std::string& name);
PanelCallback FindPanelCallback(const std::string& name);

int InstallCtrlCallback(int panel, int control, ControlCallback fn, void* callbackData);
int InstallPanelCallback(int panel, PanelCallback fn, void* callbackData);
ControlCallback GetCtrlCallback(int panel, int control);

// Delivers an event to a control's callback as the back end does after a user action, in the
// same order: returns the callback's result, 0 when there is none.
int DispatchControlEvent(int panel, int control, int event, int eventData1 = 0, int eventData2 = 0);
int DispatchPanelEvent(int panel, int event, int eventData1 = 0, int eventData2 = 0);
// For back ends: a user action on a control (control 0: on the panel). The callback runs as with
// DispatchControlEvent; a commit that happens while GetUserEvent waits is then handed to it.
// Returns the callback's result.
int DeliverUserEvent(int panel, int control, int event, int eventData1 = 0, int eventData2 = 0);
// True when GetUserEvent has an event to return.
bool UserEventPending();

// ---------------------------------------------------------------------------------------------
// Values and attributes
// ---------------------------------------------------------------------------------------------

using Value = std::variant<int, double, std::string>;

enum class ControlKind {
    Numeric,      // numeric field (int or double)
    String,       // one-line text field
    TextMessage,  // static text
    TextBox,      // multi-line text
    Ring,         // ring / pop-up menu
    ListBox,
    Tree,
    Table,
    Graph,
    Command,  // push button
    Toggle,   // check box, switch, LED, binary switch
    Picture,
    Canvas,
    Decoration,
    Timer,
    Splitter,
};

enum class DataType { Int, Double, String };

// Control attributes. The numbered ones keep their numbers; any other number is accepted,
// stored and ignored.
enum CtrlAttr : int {
    ATTR_DIMMED = 500,
    ATTR_CTRL_MODE = 620,  // CTRL_INDICATOR or CTRL_HOT/CTRL_NORMAL
    ATTR_VISIBLE = 530,
    ATTR_LEFT = 531,
    ATTR_TOP = 532,
    ATTR_WIDTH = 533,
    ATTR_HEIGHT = 540,
    ATTR_LABEL_TEXT = 641,
    ATTR_TEXT_COLOR = 680,
    ATTR_TEXT_BGCOLOR = 690,
    // Layer-chosen numbers from here on.
    ATTR_MIN_VALUE = 20001,
    ATTR_MAX_VALUE,
    ATTR_INCR_VALUE,
    ATTR_DEFAULT_VALUE,
    ATTR_FORMAT,  // FORMAT_* below
    ATTR_PRECISION,
    ATTR_ON_TEXT,
    ATTR_OFF_TEXT,
    ATTR_TEXT_FONT,
    ATTR_TEXT_POINT_SIZE,
    ATTR_LABEL_POINT_SIZE,
    ATTR_TEXT_BOLD,
    ATTR_CTRL_STYLE,
    ATTR_ZPLANE_POSITION,
    ATTR_DATA_TYPE,      // DataType as int
    ATTR_CHECK_MODE,     // lists/trees: check marks shown
    ATTR_CALLBACK_NAME,  // text
    ATTR_CONSTANT_NAME,  // text: the control's symbolic name in the resource file
    ATTR_MAX_ENTRY_LENGTH,
    ATTR_FRAME_COLOR,
    ATTR_LABEL_COLOR,
    ATTR_LAYOUT_GROUP,  // text: the resource file's layout group
    ATTR_LAYOUT_ROW,     // the row of the panel's graph grid that holds the control, -1 outside it
    ATTR_LAYOUT_COLUMN,  // the column of that grid, -1 outside it
};

enum CtrlMode : int { CTRL_NORMAL = 0, CTRL_INDICATOR = 1, CTRL_HOT = 2, CTRL_VALIDATE = 3 };
enum NumFormat : int { FORMAT_DECIMAL = 0, FORMAT_SCIENTIFIC = 1, FORMAT_ENGINEERING = 2, FORMAT_HEX = 3 };

enum PanelAttr : int {
    PATTR_TITLE = 30001,
    PATTR_LEFT,
    PATTR_TOP,
    PATTR_WIDTH,
    PATTR_HEIGHT,
    PATTR_VISIBLE,
    PATTR_DIMMED,
    PATTR_BACKCOLOR,
    PATTR_SCALE_CONTENTS_ON_RESIZE,
    PATTR_ACTIVE,
    PATTR_RESOURCE_NUMBER,  // read only
    PATTR_CONSTANT_NAME,    // read only
};
constexpr int AUTO_CENTER = -2147483647;  // a panel position that centres the panel

constexpr int TRANSPARENT_COLOR = 0x1000000;

// ---------------------------------------------------------------------------------------------
// Panels
// ---------------------------------------------------------------------------------------------

// Loads the resource file (JSON) once; later LoadPanel calls take their panel from it.
int LoadResourceFile(const std::string& path);
// Why the last LoadResourceFile/LoadPanel failed (empty after a success).
std::string LastResourceError();

// Texts of the model are Windows-1252; files and widgets speak UTF-8.
std::string Utf8ToCp1252(std::string_view utf8);  // unmappable characters become '?'
std::string Cp1252ToUtf8(std::string_view text);
// Loads panel `resourceNumber` of the resource as a top-level panel; returns its handle (> 0) or
// a negative status.
int LoadPanel(int parent, const std::string& resourceFile, int resourceNumber);
// An empty panel made at run time (hidden); returns its handle.
int NewPanel(int parent, const std::string& title, int top, int left, int height, int width);
int DuplicatePanel(int panel);  // a copy with its own handle, controls and values
// A copy under `parent` (0 = top level), with a new title unless empty, at top/left (AUTO_CENTER
// allowed).
int DuplicatePanel(int parent, int panel, const std::string& title, int top, int left);
int GetPanelParent(int panel);  // 0 for a top-level panel, < 0 when unknown
// The panel a copy was made of (DuplicatePanel); 0 for a panel that is no copy or whose original
// is gone, < 0 when unknown.
int PanelCopiedFrom(int panel);
int DiscardPanel(int panel);
bool PanelExists(int panel);
std::vector<int> AllPanels();               // handles in load order
std::vector<int> TopLevelPanels();          // the panels without a parent, in load order
std::vector<int> PanelControls(int panel);  // control ids in resource order
int PanelResourceNumber(int panel);

int DisplayPanel(int panel);
int HidePanel(int panel);
int InstallPopup(int panel);  // shows as a modal popup
int RemovePopup(int panel);   // removes the panel's popup (0 = the top one)
int TopPopup();               // the top modal popup, 0 when none
// The panel a user-event wait is for: the top popup, else the active panel, else the panel shown
// last (0 when none is visible).
int WaitingPanel();
int SetActivePanel(int panel);
int GetActivePanel();

int SetPanelAttribute(int panel, int attr, const Value& v);
int GetPanelAttribute(int panel, int attr, Value& v);
int SetPanelTitle(int panel, const std::string& title);
std::string GetPanelTitle(int panel);
int GetScreenSize(int& width, int& height);

// ---------------------------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------------------------

bool ControlExists(int panel, int control);
ControlKind GetControlKind(int panel, int control);

// A text box's SetCtrlVal appends the text (ResetTextBox replaces it); a ring or list selects
// the first item with the value; a numeric control converts to its data type and clamps to its
// range.
int SetCtrlVal(int panel, int control, const Value& v);
int SetCtrlVal(int panel, int control, int v);
int SetCtrlVal(int panel, int control, double v);
int SetCtrlVal(int panel, int control, const char* v);
int SetCtrlVal(int panel, int control, const std::string& v);
// Reading converts to the asked type where it can (a ring gives its current item's value).
int GetCtrlVal(int panel, int control, int& v);
int GetCtrlVal(int panel, int control, double& v);
int GetCtrlVal(int panel, int control, std::string& v);
int GetCtrlVal(int panel, int control, Value& v);
int DefaultCtrl(int panel, int control);  // back to the control's default value

int SetCtrlAttribute(int panel, int control, int attr, const Value& v);
int GetCtrlAttribute(int panel, int control, int attr, Value& v);
int GetCtrlAttributeInt(int panel, int control, int attr, int& v);
int GetCtrlAttributeDouble(int panel, int control, int attr, double& v);
int GetCtrlAttributeString(int panel, int control, int attr, std::string& v);

struct NewControl {
    ControlKind kind = ControlKind::Numeric;
    DataType dataType = DataType::Double;
    std::string label;
    int top = 0, left = 0, width = 100, height = 20;
};
int NewCtrl(int panel, const NewControl& spec);  // returns the new control id
int DiscardCtrl(int panel, int control);
int DuplicateCtrl(int srcPanel, int control, int destPanel, const std::string& label, int top,
                  int left);  // returns the new control id
int SetActiveCtrl(int panel, int control);
int GetActiveCtrl(int panel);

// ---------------------------------------------------------------------------------------------
// Lists and rings (items have a label and a value)
// ---------------------------------------------------------------------------------------------

int InsertListItem(int panel, int control, int index, const std::string& label, const Value& value);
int ReplaceListItem(int panel, int control, int index, const std::string& label, const Value& value);
int DeleteListItem(int panel, int control, int index, int count = 1);  // count -1: to the end
int ClearListCtrl(int panel, int control);
int GetNumListItems(int panel, int control, int& count);
int GetCtrlIndex(int panel, int control, int& index);  // -1 when empty
int SetCtrlIndex(int panel, int control, int index);
int GetIndexFromValue(int panel, int control, int& index, const Value& value);
int GetLabelFromIndex(int panel, int control, int index, std::string& label);
int GetValueFromIndex(int panel, int control, int index, Value& value);
int IsListItemChecked(int panel, int control, int index, int& checked);
int CheckListItem(int panel, int control, int index, int checked);
// Label escapes: ESC "fg" RRGGBB text colour, ESC "bg" RRGGBB swatch, ESC "m-" separator.
constexpr char LIST_ESC = '\033';
// A label taken apart: its visible text and the escapes it carries (-1 = no colour given).
struct ListLabel {
    std::string text;
    int textColor = -1;
    int background = -1;
    bool separator = false;
};
ListLabel ParseListLabel(const std::string& label);

// ---------------------------------------------------------------------------------------------
// Trees
// ---------------------------------------------------------------------------------------------

enum TreeRelation : int { TREE_TOP = 0, TREE_CHILD = 1, TREE_FIRST_CHILD = 2, TREE_NEXT_SIBLING = 3 };
// Inserts an item relative to `relativeIndex`; returns the new item's index.
int InsertTreeItem(int panel, int control, TreeRelation relation, int relativeIndex, const std::string& label,
                   int value);
int GetTreeItemFromValue(int panel, int control, int value, bool checkedOnly, int& index);
int GetTreeItemParent(int panel, int control, int index, int& parent);  // -1 for top level
int GetTreeItemChildren(int panel, int control, int index, std::vector<int>& children);
int GetTreeItemValue(int panel, int control, int index, int& value);
int SetTreeItemLabelColor(int panel, int control, int index, int color);
int GetTreeItemLabelColor(int panel, int control, int index, int& color);  // -1: the text colour
int GetTreeItemLevel(int panel, int control, int index, int& level);       // 0 for top level
int SetTreeActiveItem(int panel, int control, int index);
int GetTreeActiveItem(int panel, int control, int& index);
// Count, check marks, labels and deletion use the list functions above with tree indices.

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

int InsertTableRows(int panel, int control, int index, int count);  // index -1: at the end
int DeleteTableRows(int panel, int control, int index, int count);  // count -1: to the end
int GetNumTableRows(int panel, int control, int& rows);
int GetNumTableColumns(int panel, int control, int& columns);
int SetNumTableColumns(int panel, int control, int columns);
int SetTableCellVal(int panel, int control, int row, int column, const Value& v);  // 1-based
int GetTableCellVal(int panel, int control, int row, int column, Value& v);
int SetTableColumnFormat(int panel, int control, int column, int format, int precision);
int GetTableColumnFormat(int panel, int control, int column, int& format, int& precision);

// ---------------------------------------------------------------------------------------------
// Text boxes
// ---------------------------------------------------------------------------------------------

int GetNumTextBoxLines(int panel, int control, int& lines);
int GetTextBoxLine(int panel, int control, int line, std::string& text);
int GetTextBoxLineLength(int panel, int control, int line, int& length);
int InsertTextBoxLine(int panel, int control, int line, const std::string& text);  // -1: append
int ReplaceTextBoxLine(int panel, int control, int line, const std::string& text);
int DeleteTextBoxLine(int panel, int control, int line);
int ResetTextBox(int panel, int control, const std::string& text);
int GetTextBoxLineIndexFromOffset(int panel, int control, int offset, int& line);
int GetTextBoxSelection(int panel, int control, int& start, int& length);
int SetTextBoxSelection(int panel, int control, int start, int length);

// ---------------------------------------------------------------------------------------------
// Graphs
// ---------------------------------------------------------------------------------------------

constexpr int NO_PLOT = -2;

enum PlotStyle : int {
    THIN_LINE = 0,
    CONNECTED_POINTS = 1,
    SCATTER = 2,
    THIN_STEP = 3,
    VERTICAL_BAR = 4,
    FAT_LINE = 5
};
enum PointStyle : int {
    POINT_EMPTY_SQUARE = 0,
    POINT_SOLID_SQUARE,
    POINT_ASTERISK,
    POINT_DOTTED_EMPTY_SQUARE,
    POINT_DOTTED_SOLID_SQUARE,
    POINT_SOLID_DIAMOND,
    POINT_EMPTY_SQUARE_WITH_X,
    POINT_EMPTY_SQUARE_WITH_CROSS,
    POINT_BOLD_X,
    POINT_SMALL_SOLID_SQUARE,
    POINT_SIMPLE_DOT,
    POINT_EMPTY_CIRCLE,
    POINT_SOLID_CIRCLE,
    POINT_DOTTED_SOLID_CIRCLE,
    POINT_BOLD_CROSS,
    POINT_CROSS,
    POINT_SMALL_CROSS,
    POINT_X,
    POINT_SMALL_X,
    POINT_DOTTED_EMPTY_CIRCLE,
    POINT_EMPTY_CIRCLE_WITH_DOT,
    POINT_EMPTY_CIRCLE_WITH_X,
    POINT_EMPTY_CIRCLE_WITH_CROSS,
    POINT_SOLID_TRIANGLE
};
enum LineStyle : int { LINE_SOLID = 0, LINE_DASH = 1, LINE_DOT = 2, LINE_DASH_DOT = 3, LINE_DASH_DOT_DOT = 4 };
enum Axis : int { XAXIS = 0, YAXIS = 1, Y2AXIS = 2 };
enum AxisMap : int { MAP_LINEAR = 0, MAP_LOG = 1 };
enum AxisScaling : int { MANUAL = 0, AUTOSCALE = 1, LOCK = 2 };

struct PlotInfo {
    int handle = NO_PLOT;
    std::vector<double> x, y;
    int plotStyle = THIN_LINE;
    int pointStyle = POINT_EMPTY_SQUARE;
    int lineStyle = LINE_SOLID;
    int color = 0;
    bool visible = true;
    std::string label;
    std::string text;                   // text primitive
    int fillColor = TRANSPARENT_COLOR;  // rectangles and ovals; the background of a text
    enum class Kind { XY, Rect, Oval, Line, Text } kind = Kind::XY;
};

struct AxisInfo {
    int map = MAP_LINEAR;
    int scaling = AUTOSCALE;
    double min = 0.0, max = 1.0;
    std::string name;
    int format = FORMAT_DECIMAL;
    int precision = 2;
    bool formatSet = false;  // SetAxisFormat was called; otherwise the labels follow the range
};

// Returns a plot handle (> 0) or a negative status. Handles are never reused.
int PlotXY(int panel, int graph, const double* x, const double* y, int count, int plotStyle, int pointStyle,
           int lineStyle, int color);
int PlotRectangle(int panel, int graph, double x1, double y1, double x2, double y2, int color, int fillColor);
int PlotOval(int panel, int graph, double x1, double y1, double x2, double y2, int color, int fillColor);
int PlotLine(int panel, int graph, double x1, double y1, double x2, double y2, int color);
int PlotText(int panel, int graph, double x, double y, const std::string& text, int color, int bgColor);
// plot > 0 deletes one plot; -1 deletes all. refresh: redraw now (true) or at the next refresh.
int DeleteGraphPlot(int panel, int graph, int plot, bool refresh = true);
int RefreshGraph(int panel, int graph);
int SetPlotVisible(int panel, int graph, int plot, bool visible);
int SetPlotColor(int panel, int graph, int plot, int color);
int SetPlotLabel(int panel, int graph, int plot, const std::string& label);
int SetPlotStyle(int panel, int graph, int plot, int plotStyle, int pointStyle, int lineStyle);
std::vector<int> GetGraphPlots(int panel, int graph);         // handles in drawing order
const PlotInfo* GetPlotInfo(int panel, int graph, int plot);  // nullptr when unknown

int SetAxisMap(int panel, int graph, int axis, int map);
int SetAxisRange(int panel, int graph, int axis, int scaling, double min, double max);
int GetAxisRange(int panel, int graph, int axis, int& scaling, double& min, double& max);
int SetAxisName(int panel, int graph, int axis, const std::string& name);
int SetAxisFormat(int panel, int graph, int axis, int format, int precision);
int GetAxisInfo(int panel, int graph, int axis, AxisInfo& info);
int SetGraphTitle(int panel, int graph, const std::string& title);
std::string GetGraphTitle(int panel, int graph);
// Cursor 1: the plot and point it sits on (plot NO_PLOT when free).
int GetGraphCursorIndex(int panel, int graph, int cursor, int& plot, int& pointIndex);
int SetGraphCursorIndex(int panel, int graph, int cursor, int plot, int pointIndex);

// ---------------------------------------------------------------------------------------------
// Events, the loop and popups
// ---------------------------------------------------------------------------------------------

int RunUserInterface();  // returns the value given to QuitUserInterface
int QuitUserInterface(int code);
int ProcessDrawEvents();
int ProcessSystemEvents();
// Waits for the next commit or queued user event (callbacks keep running meanwhile).
// wait false: returns at once with event 0 when nothing is pending. With wait true, a negative
// status (panel and control 0) when no event can come (headless: nothing scripted for the
// waiting panel); a loop waiting for one control must stop on it.
int GetUserEvent(bool wait, int& panel, int& control);
int QueueUserEvent(int event, int panel, int control);  // event >= FIRST_USER_EVENT
bool IsShiftDown();

int MessagePopup(const std::string& title, const std::string& text);
// 1 yes, 0 no; negative when no answer can be had (headless without a scripted or default
// answer): test for 1 to mean yes.
int ConfirmPopup(const std::string& title, const std::string& text);

enum FileDialogMode : int { FILE_LOAD = 1, FILE_SAVE = 2, FILE_SELECT = 3 };
enum FileSelectResult : int { FILE_NONE = 0, FILE_EXISTING = 1, FILE_NEW = 2 };
struct FileDialog {
    std::string directory;    // start directory
    std::string defaultSpec;  // e.g. "*.def"
    std::string typeList;     // e.g. "*.def;*.definition"
    std::string title;
    int mode = FILE_LOAD;
    bool restrictDirectory = false;
    bool restrictExtension = false;
    bool allowCancel = true;
    bool allowMakeDirectory = false;
};
// Returns FILE_NONE (cancelled), FILE_EXISTING, FILE_NEW or a negative status; `path` is full.
int FileSelectPopup(const FileDialog& dialog, std::string& path);
int MultiFileSelectPopup(const FileDialog& dialog, std::vector<std::string>& paths);

// Panel images and printing.
enum ImageFormat : int { IMAGE_JPEG = 0, IMAGE_BMP = 1, IMAGE_PNG = 2 };
int SavePanelImage(int panel, const std::string& path, int format, int jpegQuality = 100);
int SaveCtrlImage(int panel, int control, const std::string& path, int format, int jpegQuality = 100);
int PrintPanel(int panel, const std::string& pdfPath);  // an empty path: the printer

// Settings of the platform that the program sets and nothing here depends on: accepted, kept and
// readable, otherwise ignored (system attribute 1500, print attributes 1301/1302, sleep policy).
int SetSystemAttribute(int attr, const Value& v);
int GetSystemAttribute(int attr, Value& v);
int SetPrintAttribute(int attr, const Value& v);
int GetPrintAttribute(int attr, Value& v);
int SetSleepPolicy(int policy);

// Panel states: every control's value under an index (kept in memory, or in a file when named).
int SavePanelState(int panel, const std::string& file, int index);
int RecallPanelState(int panel, const std::string& file, int index);
// States kept in memory under a name of their own instead of a file: nothing is written to disk,
// and a state saved under one name is recalled under that name only (on any panel of the same
// controls). The name must not be empty.
struct StateInMemory {
    std::string name;
};
int SavePanelState(int panel, const StateInMemory& key, int index);
int RecallPanelState(int panel, const StateInMemory& key, int index);

// The text window.
int ClearTextWindow();
int ShowTextWindow();
int WriteTextWindow(const std::string& line);
std::string TextWindowContents();

// Beep (the desktop sounds; headless does nothing).
void Beep();

// ---------------------------------------------------------------------------------------------
// Back ends
// ---------------------------------------------------------------------------------------------

// A back end presents the model and is told of every change through the notifications below.
// It turns a user action into DeliverUserEvent (after setting the control's new value with
// SetCtrlVal); waitForEvent(true) runs a nested event loop until UserEventPending() or until
// no event can come (quit). Modal popups are panels in the popup stack (TopPopup); while one is
// up, only it takes user input.
class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // Presentation of the model.
    virtual void panelLoaded(int panel) { (void)panel; }
    virtual void panelDiscarded(int panel) { (void)panel; }
    virtual void panelShown(int panel, bool popup) {
        (void)panel;
        (void)popup;
    }
    virtual void panelHidden(int panel) { (void)panel; }
    virtual void panelChanged(int panel) { (void)panel; }  // title, size, dimming...
    virtual void controlChanged(int panel, int control) {
        (void)panel;
        (void)control;
    }
    virtual void controlAdded(int panel, int control) {
        (void)panel;
        (void)control;
    }
    virtual void controlRemoved(int panel, int control) {
        (void)panel;
        (void)control;
    }
    virtual void graphChanged(int panel, int graph) {
        (void)panel;
        (void)graph;
    }
    // Events.
    virtual int runLoop() = 0;
    virtual void quitLoop(int code) = 0;
    virtual void processDrawEvents() {}
    virtual void processSystemEvents() {}
    // Blocks until a commit or user event is queued (headless: scripted), returns false when
    // none can come.
    virtual bool waitForEvent(bool wait) = 0;
    virtual bool shiftDown() { return false; }
    // Popups.
    virtual int message(const std::string& title, const std::string& text) = 0;
    virtual int confirm(const std::string& title, const std::string& text) = 0;
    virtual int fileSelect(const FileDialog& dialog, std::string& path) = 0;
    virtual int multiFileSelect(const FileDialog& dialog, std::vector<std::string>& paths) = 0;
    virtual int screenSize(int& width, int& height) {
        width = 1920;
        height = 1080;
        return UI_OK;
    }
    virtual int savePanelImage(int panel, int control, const std::string& path, int format, int quality) = 0;
    virtual int printPanel(int panel, const std::string& pdfPath) = 0;
    virtual void textWindowChanged() {}
    virtual void textWindowWrite(const std::string& line) { (void)line; }
    virtual void beep() {}
};

// The back end in use; the headless one until another is installed.
Backend& CurrentBackend();
void InstallBackend(std::unique_ptr<Backend> backend);

// Forgets every panel, plot, callback installation, queued event and the kept copy below (tests).
void ResetModel();
// Keeps a copy of every panel record (controls, values, callbacks, queued events, text window) and
// puts the model back to that copy: a fuzz target returns to the panels of its start for each input
// without loading them again. A panel made after the copy is discarded; without a copy the restore
// does nothing.
void KeepModelSnapshot();
void RestoreModelSnapshot();

}  // namespace ui
