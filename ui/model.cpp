// The model: panels, controls, values, attributes, callbacks and the back end in use.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "ui/headless.h"
#include "ui/model_internal.h"
#include "ui/registry.h"

namespace ui {
namespace detail {

// The model lives as long as the process and is not taken apart at its end: freeing every control
// of every panel one by one at exit is work nobody sees (ResetModel empties it where that matters).
Model& model() {
    // Built on the first call, so code that runs before main can already use the model.
    static Model* m = new Model;
    return *m;
}

// Handles are never reused, not even across ResetModel: a record may still hold an old one.
int nextPanelHandle() {
    // Counting starts at 1 because 0 means "no panel" elsewhere: the parent of a top-level panel,
    // or no active panel.
    static int next = 1;
    return next++;
}

// One counter serves the graphs of all panels, so a plot handle names one plot in the whole
// process. That is why a copied graph has to go through renumberPlots.
int nextPlotHandle() {
    static int next = 1;
    return next++;
}

// The mark is set on a mere look-up too, since the caller gets a pointer it may write through.
// RestoreModelSnapshot copies back just the marked panels, so a change made through a pointer
// obtained before KeepModelSnapshot would not be undone. Handle 0 finds nothing.
Panel* findPanel(int panel) {
    auto& ps = model().panels;
    auto it = ps.find(panel);
    if (it == ps.end()) return nullptr;
    it->second.touched = true;  // every change of a panel goes through here
    return &it->second;
}

// The position can't be worked out from the id, because DiscardCtrl leaves gaps in the ids. Use
// the pointer at once: adding or removing a control can move the others in the list.
Control* findControl(Panel& p, int control) {
    // Controls are mostly asked for in their order: the one found last and the one after it first.
    const std::size_t n = p.controls.size();
    // With lastFound at 1, slots 1 and 2 are tried before the full search, so a loop over the
    // controls in order costs about one or two comparisons per call. The test against n keeps a
    // lastFound left over from before a removal within the list.
    for (std::size_t k = p.lastFound; k < n && k < p.lastFound + 2; ++k)
        if (p.controls[k].id == control) {
            p.lastFound = k;
            return &p.controls[k];
        }
    for (std::size_t k = 0; k < n; ++k)
        if (p.controls[k].id == control) {
            p.lastFound = k;
            return &p.controls[k];
        }
    return nullptr;
}

// Null stands for a missing panel as well as a missing control; lookupControl tells the two apart.
Control* findControl(int panel, int control) {
    Panel* p = findPanel(panel);
    return p ? findControl(*p, control) : nullptr;
}

// The panel is checked first. With a bad panel c is left as it was, with a bad control it becomes
// null, so c may be used only after UI_OK.
int lookupControl(int panel, int control, Control*& c) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    c = findControl(*p, control);
    return c ? UI_OK : UI_ERR_BAD_CONTROL;
}

bool isListKind(ControlKind k) { return k == ControlKind::Ring || k == ControlKind::ListBox || k == ControlKind::Tree; }

// Reads a number out of any of the three value types and leaves out untouched on failure. Callers
// rely on that: they put a fallback in out first and ignore the result.
bool toDouble(const Value& v, double& out) {
    if (auto* i = std::get_if<int>(&v)) {
        out = *i;
        return true;
    }
    if (auto* d = std::get_if<double>(&v)) {
        out = *d;
        return true;
    }
    const std::string& s = std::get<std::string>(v);
    // A number may be padded with blanks in front and with blanks or a line end behind. Text that
    // is empty or all blanks is no number, not zero.
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    std::size_t e = s.find_last_not_of(" \t\r\n");
    const char* first = s.data() + b;
    const char* last = s.data() + e + 1;
    // std::from_chars takes a minus sign but not a plus, so "+5" would fail without this step.
    if (*first == '+') ++first;
    double d = 0.0;
    auto r = std::from_chars(first, last, d);
    // The whole text has to be used up: "12" and "1e3" pass, "12 mm" does not. A number too large
    // for a double, such as "1e999", is refused through r.ec.
    if (r.ec != std::errc() || r.ptr != last) return false;
    out = d;
    return true;
}

bool toInt(const Value& v, int& out) {
    if (auto* i = std::get_if<int>(&v)) {
        out = *i;
        return true;
    }
    double d = 0.0;
    // from_chars also reads "inf" and "nan", and a double may hold either; neither has a whole
    // number to turn into.
    if (!toDouble(v, d) || !std::isfinite(d)) return false;
    d = std::round(d);
    // Clamped before the cast, because casting a double outside the range of int is undefined. 3e9
    // becomes 2147483647.
    if (d > INT_MAX) d = INT_MAX;
    if (d < INT_MIN) d = INT_MIN;
    out = static_cast<int>(d);
    return true;
}

std::string toText(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    // to_chars without a precision writes the shortest text that reads back as the same double, so
    // 0.1 gives "0.1" and 2.0 gives "2". 64 characters are ample for that form, so the result code
    // is not looked at.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
    return std::string(buf, r.ptr);
}

// Numbers compare by amount whatever their type, so int 2 equals double 2.0. Text equals only the
// same text: "2" does not equal 2. NaN equals nothing, itself included.
bool valuesEqual(const Value& a, const Value& b) {
    bool as = std::holds_alternative<std::string>(a), bs = std::holds_alternative<std::string>(b);
    if (as || bs) return as && bs && std::get<std::string>(a) == std::get<std::string>(b);
    double x = 0.0, y = 0.0;
    toDouble(a, x);
    toDouble(b, y);
    return x == y;
}

// The type inside the returned Value matters as much as the amount: a Double control has to start
// with 0.0, not with the int 0.
static Value typedZero(DataType t) {
    switch (t) {
        case DataType::Int: return 0;
        case DataType::Double: return 0.0;
        case DataType::String: return std::string();
    }
    return 0;
}

namespace {

// The attributes every control starts with; they differ only by whether it is a graph, whether
// it is an indicator by its kind, and whether it holds whole numbers.
AttributeMap makeDefaultAttributes(bool graph, bool indicator, bool whole) {
    // The limits are stored in the type the control works in, whole numbers or doubles. String
    // controls get the double limits, as whole is false for them.
    AttributeMap attrs;
    auto& a = attrs;
    a[ATTR_DIMMED] = 0;
    a[ATTR_VISIBLE] = 1;
    a[ATTR_LEFT] = 0;
    a[ATTR_TOP] = 0;
    a[ATTR_WIDTH] = 100;
    a[ATTR_HEIGHT] = graph ? 200 : 20;
    a[ATTR_LABEL_TEXT] = std::string();
    a[ATTR_TEXT_COLOR] = 0;
    a[ATTR_TEXT_BGCOLOR] = 0xFFFFFF;
    a[ATTR_CTRL_MODE] = indicator ? CTRL_INDICATOR : CTRL_NORMAL;
    if (whole) {
        a[ATTR_MIN_VALUE] = INT_MIN;
        a[ATTR_MAX_VALUE] = INT_MAX;
        a[ATTR_INCR_VALUE] = 1;
    } else {
        a[ATTR_MIN_VALUE] = -DBL_MAX;
        a[ATTR_MAX_VALUE] = DBL_MAX;
        a[ATTR_INCR_VALUE] = 1.0;
    }
    a[ATTR_FORMAT] = FORMAT_DECIMAL;
    a[ATTR_PRECISION] = 2;
    a[ATTR_ON_TEXT] = std::string("On");
    a[ATTR_OFF_TEXT] = std::string("Off");
    a[ATTR_TEXT_FONT] = std::string();
    a[ATTR_TEXT_POINT_SIZE] = 10;
    a[ATTR_LABEL_POINT_SIZE] = 10;
    a[ATTR_TEXT_BOLD] = 0;
    a[ATTR_CTRL_STYLE] = 0;
    a[ATTR_ZPLANE_POSITION] = 0;
    a[ATTR_CHECK_MODE] = 0;
    a[ATTR_CONSTANT_NAME] = std::string();
    a[ATTR_MAX_ENTRY_LENGTH] = 0;
    a[ATTR_FRAME_COLOR] = 0xC0C0C0;
    a[ATTR_LABEL_COLOR] = 0;
    a[ATTR_LAYOUT_GROUP] = std::string();
    a[ATTR_LAYOUT_ROW] = -1;
    a[ATTR_LAYOUT_COLUMN] = -1;
    return attrs;
}

// One start set per combination, made once and copied into each new control.
const AttributeMap& defaultAttributes(ControlKind kind, DataType type) {
    // The three flags depend on kind and type alone, so type has to be the final one, after
    // initControl has corrected it.
    const bool graph = kind == ControlKind::Graph;
    const bool indicator =
        kind == ControlKind::TextMessage || kind == ControlKind::Decoration || kind == ControlKind::Picture;
    const bool whole = type == DataType::Int;
    // Never taken apart: the controls point at them to the end of the program.
    static const auto* sets = [] {
        auto* s = new std::array<AttributeMap, 8>;
        // The index is built as graph * 4 + indicator * 2 + whole, the same sum the return below
        // uses. A text message of type String is 0 + 2 + 0, set 2; a graph of type Int is 4 + 0 +
        // 1, set 5.
        for (int g = 0; g < 2; ++g)
            for (int i = 0; i < 2; ++i)
                for (int w = 0; w < 2; ++w)
                    (*s)[static_cast<std::size_t>(g * 4 + i * 2 + w)] = makeDefaultAttributes(g != 0, i != 0, w != 0);
        for (auto& set : *s) set.index();
        return s;
    }();
    return (*sets)[static_cast<std::size_t>((graph ? 4 : 0) + (indicator ? 2 : 0) + (whole ? 1 : 0))];
}

}  // namespace

// Gives a fresh control its kind, type, zero value and start attributes. It has to run before own
// attributes are set, as NewCtrl does with label and position.
void initControl(Control& c, ControlKind kind, DataType type) {
    c.kind = kind;
    // Some kinds decide the type themselves: text kinds hold text whatever was asked for, and a
    // command or toggle asked to hold text gets Int. The other kinds keep the type they were
    // given.
    switch (kind) {
        case ControlKind::String:
        case ControlKind::TextMessage:
        case ControlKind::TextBox: type = DataType::String; break;
        case ControlKind::Command:
        case ControlKind::Toggle:
            if (type == DataType::String) type = DataType::Int;
            break;
        default: break;
    }
    c.type = type;
    c.value = typedZero(type);
    c.defaultValue = c.value;
    // The kind's start set stands behind the control's own attributes.
    c.attrs.rebase(&defaultAttributes(kind, type));
}

// Turns v into the type the control holds, without changing the control. False means v can't be
// read as that type, and out is then untouched. The control's type and limits have to be up to
// date before the call, which fixes the order of steps in SetCtrlAttribute.
bool coerceValue(const Control& c, const Value& v, Value& out) {
    switch (c.type) {
        case DataType::String: out = toText(v); return true;
        case DataType::Int: {
            int i = 0;
            if (!toInt(v, i)) return false;
            int lo = INT_MIN, hi = INT_MAX;
            if (c.kind == ControlKind::Numeric) {
                toInt(c.attrs.at(ATTR_MIN_VALUE), lo);
                toInt(c.attrs.at(ATTR_MAX_VALUE), hi);
                // std::clamp is undefined when the lower limit is above the upper one. That state
                // can arise while a caller sets the two limits one after the other, and the value
                // then passes through unclamped.
                if (lo <= hi) i = std::clamp(i, lo, hi);
            }
            out = i;
            return true;
        }
        case DataType::Double: {
            double d = 0.0;
            if (!toDouble(v, d)) return false;
            // Only numeric controls apply limits; a ring, toggle or other kind of type Double
            // takes the number as it comes. With the default limits, infinity is clamped to
            // DBL_MAX.
            if (c.kind == ControlKind::Numeric && !std::isnan(d)) {  // NaN is shown as it is
                double lo = -DBL_MAX, hi = DBL_MAX;
                toDouble(c.attrs.at(ATTR_MIN_VALUE), lo);
                toDouble(c.attrs.at(ATTR_MAX_VALUE), hi);
                if (lo <= hi) d = std::clamp(d, lo, hi);
            }
            out = d;
            return true;
        }
    }
    return false;
}

// Joins the lines with '\n' between them and none after the last, so that splitTextLines can take
// the result apart again.
std::string textBoxText(const Control& c) {
    std::string s;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        if (i) s += '\n';
        s += c.lines[i];
    }
    return s;
}

// A line end at the very end yields one more, empty line: "a\n" gives "a" and "". Empty text gives
// no lines at all, not one empty line.
std::vector<std::string> splitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Text with "\r\n" line ends is cut at '\n', which leaves the '\r' on the line; without
        // this step it would become part of the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

void setTextBoxText(Control& c, const std::string& text) { c.lines = splitTextLines(text); }

// Gives the plots of a copied graph handles of their own and moves the cursors along. If plots 3
// and 4 become 9 and 10, a cursor on 4 ends up on 10. Call it on the copy, not the source, or
// handles the program holds stop working.
void renumberPlots(Graph& g) {
    std::map<int, int> renamed;
    for (auto& p : g.plots) {
        int h = nextPlotHandle();
        renamed[p.handle] = h;
        p.handle = h;
    }
    for (auto& [n, cur] : g.cursors) {
        // Cursors still hold the old handles here, which is why the map was filled first. A cursor
        // whose plot is not in the graph ends with NO_PLOT.
        auto it = renamed.find(cur.first);
        cur.first = it == renamed.end() ? NO_PLOT : it->second;
    }
}

// ---- back end ----

static std::unique_ptr<Backend>& backendSlot() {
    model();  // the model is made first, so it outlives the back end at exit
    static std::unique_ptr<Backend> b = std::make_unique<HeadlessBackend>();
    return b;
}

// The reference holds until InstallBackend puts another back end in place, so fetch it anew for
// each use rather than keeping it.
Backend& backend() { return *backendSlot(); }

}  // namespace detail

using namespace detail;

Backend& CurrentBackend() { return backend(); }

// Null brings back the headless back end, so the slot is not left empty and backend() can
// dereference it unchecked. The previous back end is destroyed here. The new one gets no
// panelLoaded calls for panels that already exist.
void InstallBackend(std::unique_ptr<Backend> b) {
    if (!b) b = std::make_unique<HeadlessBackend>();
    backendSlot() = std::move(b);
}

// Null when a back end of another class is installed, so callers have to test the result.
HeadlessBackend* Headless() { return dynamic_cast<HeadlessBackend*>(&backend()); }

namespace {
// Null until KeepModelSnapshot is called, and again after ResetModel.
std::unique_ptr<Model>& modelSnapshot() {
    static std::unique_ptr<Model> copy;
    return copy;
}
}  // namespace

void ResetModel() {
    // The snapshot goes too; otherwise a later RestoreModelSnapshot would bring back panels from
    // before the reset.
    modelSnapshot().reset();
    Model& m = model();
    std::vector<int> handles;
    // The handles are noted first because the back end is told after the panels are gone, the same
    // order DiscardPanel keeps.
    for (auto& [h, p] : m.panels) handles.push_back(h);
    m.panels.clear();
    for (int h : handles) backend().panelDiscarded(h);
    m.popups.clear();
    m.activePanel = 0;
    m.lastShown = 0;
    m.events.clear();
    m.waitDepth = 0;
    m.textWindow.clear();
    m.textWindowShown = false;
    m.memoryStates.clear();
    forgetResources();
    if (HeadlessBackend* h = Headless()) h->reset();
}

// Holds one snapshot at a time; a new one replaces the last.
void KeepModelSnapshot() {
    Model& m = model();
    // Cleared before the copy is made, so the panels in the snapshot are unmarked too. A panel put
    // back from it therefore starts unmarked, and the same snapshot can be restored several times.
    for (auto& [h, p] : m.panels) p.touched = false;
    modelSnapshot() = std::make_unique<Model>(m);
}

// Only the panels looked up since are copied back: a reader changes a few of the program's panels,
// and copying every control of every panel would cost more than the reading.
void RestoreModelSnapshot() {
    const std::unique_ptr<Model>& copy = modelSnapshot();
    // Without a snapshot the model stays as it is.
    if (!copy) return;
    Model& m = model();
    // Panels made since the snapshot go first. erase returns the next position, so the loop steps
    // forward by hand only when it keeps a panel.
    for (auto it = m.panels.begin(); it != m.panels.end();) {
        if (copy->panels.count(it->first)) {
            ++it;
            continue;
        }
        const int h = it->first;
        it = m.panels.erase(it);
        backend().panelDiscarded(h);
    }
    // A panel discarded since the snapshot is put back whole, a marked one is overwritten, and an
    // unmarked one is left alone. With panels 1 and 2 kept and only 2 looked up since, only 2 is
    // copied.
    for (const auto& [h, p] : copy->panels) {
        auto it = m.panels.find(h);
        if (it == m.panels.end())
            m.panels.emplace(h, p);
        else if (it->second.touched)
            it->second = p;
    }
    // What is held outside the panels carries no mark, so it is copied back in full.
    m.popups = copy->popups;
    m.activePanel = copy->activePanel;
    m.lastShown = copy->lastShown;
    m.events = copy->events;
    m.waitDepth = copy->waitDepth;
    m.textWindow = copy->textWindow;
    m.textWindowShown = copy->textWindowShown;
    m.memoryStates = copy->memoryStates;
}

// ---- panels ----

bool PanelExists(int panel) { return findPanel(panel) != nullptr; }

// Gives 0 both for a panel that is no copy and for one whose source has been discarded. As handles
// are not reused, an old source handle can't match a later panel by chance.
int PanelCopiedFrom(int panel) {
    const Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    return p->copiedFrom != 0 && findPanel(p->copiedFrom) != nullptr ? p->copiedFrom : 0;
}

// Walks the panels directly instead of through findPanel, so listing them does not mark them as
// touched.
std::vector<int> AllPanels() {
    std::vector<int> v;
    for (auto& [h, p] : model().panels) v.push_back(h);
    return v;
}

std::vector<int> TopLevelPanels() {
    std::vector<int> v;
    for (auto& [h, p] : model().panels)
        if (p.parent == 0) v.push_back(h);
    return v;
}

// An unknown panel gives the same empty list as a panel without controls; ask PanelExists if the
// difference matters.
std::vector<int> PanelControls(int panel) {
    std::vector<int> v;
    if (Panel* p = findPanel(panel))
        for (auto& c : p->controls) v.push_back(c.id);
    return v;
}

int PanelResourceNumber(int panel) {
    Panel* p = findPanel(panel);
    return p ? p->resourceNumber : UI_ERR_BAD_PANEL;
}

int GetPanelParent(int panel) {
    Panel* p = findPanel(panel);
    return p ? p->parent : UI_ERR_BAD_PANEL;
}

// Returns the new handle, or a negative error code. Both checks come before the handle is drawn
// and anything is stored, so a refused call leaves no trace. A parent of 0 makes a top-level
// panel.
int NewPanel(int parent, const std::string& title, int top, int left, int height, int width) {
    if (parent != 0 && !findPanel(parent)) return UI_ERR_BAD_PANEL;
    if (height < 0 || width < 0) return UI_ERR_BAD_VALUE;
    Panel p;
    p.handle = nextPanelHandle();
    p.parent = parent;
    p.title = title;
    p.top = top;
    p.left = left;
    p.height = height;
    p.width = width;
    int h = p.handle;
    model().panels.emplace(h, std::move(p));
    // Called once the panel is in the model, so the back end can look it up by its handle.
    backend().panelLoaded(h);
    return h;
}

int DuplicatePanel(int panel) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    // The empty title makes the copy keep the title of its source.
    return DuplicatePanel(p->parent, panel, std::string(), p->top, p->left);
}

// Copies one panel with its controls and their ids, but not its child panels. The copy starts
// hidden, even when the source is on screen, and has to be displayed on its own.
int DuplicatePanel(int parent, int panel, const std::string& title, int top, int left) {
    Panel* src = findPanel(panel);
    if (!src) return UI_ERR_BAD_PANEL;
    if (parent != 0 && !findPanel(parent)) return UI_ERR_BAD_PANEL;
    Panel copy = *src;
    // Names the direct source: a copy of a copy points to the copy in between, not to the first
    // panel.
    copy.copiedFrom = panel;
    copy.handle = nextPanelHandle();
    copy.parent = parent;
    if (!title.empty()) copy.title = title;
    copy.top = top;
    copy.left = left;
    copy.visible = false;
    // The copied graphs still carry the source's plot handles, which have to stay unique across
    // the process.
    for (auto& c : copy.controls)
        if (c.kind == ControlKind::Graph) renumberPlots(c.graph.get());
    int h = copy.handle;
    model().panels.emplace(h, std::move(copy));
    backend().panelLoaded(h);
    return h;
}

// Removes the panel, the panels below it and what else in the model refers to its handle: popups,
// active and last shown panel, queued events.
int DiscardPanel(int panel) {
    Model& m = model();
    if (!findPanel(panel)) return UI_ERR_BAD_PANEL;
    // Children go first.
    std::vector<int> children;
    // Collected first, because the recursive calls erase from the very map this loop walks.
    for (auto& [h, p] : m.panels)
        if (p.parent == panel) children.push_back(h);
    for (int c : children) DiscardPanel(c);
    m.panels.erase(panel);
    std::erase(m.popups, panel);
    if (m.activePanel == panel) m.activePanel = 0;
    if (m.lastShown == panel) m.lastShown = 0;
    std::erase_if(m.events, [panel](const QueuedEvent& e) { return e.panel == panel; });
    backend().panelDiscarded(panel);
    return UI_OK;
}

int DisplayPanel(int panel) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    p->visible = true;
    model().lastShown = panel;
    model().activePanel = panel;
    backend().panelShown(panel, false);
    return UI_OK;
}

// lastShown is kept on purpose of the lookup in WaitingPanel, which tests for visibility itself.
// Hiding also takes the panel off the popup stack, wherever it stands there.
int HidePanel(int panel) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    Model& m = model();
    p->visible = false;
    std::erase(m.popups, panel);
    if (m.activePanel == panel) m.activePanel = 0;
    backend().panelHidden(panel);
    return UI_OK;
}

int InstallPopup(int panel) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    Model& m = model();
    // Installing a popup again moves it to the top instead of entering it twice: with 3, 5, 7 on
    // the stack, installing 5 gives 3, 7, 5.
    std::erase(m.popups, panel);
    m.popups.push_back(panel);
    p->visible = true;
    m.lastShown = panel;
    m.activePanel = panel;
    backend().panelShown(panel, true);
    return UI_OK;
}

// Takes 0 for the topmost popup, and with none open that counts as done. A named panel need not be
// the topmost. One that exists but is no popup gives UI_ERR_NOT_FOUND.
int RemovePopup(int panel) {
    Model& m = model();
    if (panel == 0) {
        if (m.popups.empty()) return UI_OK;
        panel = m.popups.back();
    }
    if (std::find(m.popups.begin(), m.popups.end(), panel) == m.popups.end())
        return findPanel(panel) ? UI_ERR_NOT_FOUND : UI_ERR_BAD_PANEL;
    // HidePanel takes the panel off the stack and tells the back end.
    return HidePanel(panel);
}

int TopPopup() {
    const Model& m = model();
    return m.popups.empty() ? 0 : m.popups.back();
}

// Picks the panel in front: the top popup, else the active panel, else the one last shown, the
// last two only while visible. 0 means there is none. A stale or zero handle is harmless, as
// findPanel then gives null.
int WaitingPanel() {
    Model& m = model();
    if (!m.popups.empty()) return m.popups.back();
    if (Panel* p = findPanel(m.activePanel); p && p->visible) return m.activePanel;
    if (Panel* p = findPanel(m.lastShown); p && p->visible) return m.lastShown;
    return 0;
}

// Makes the panel active without showing it; a hidden panel stays hidden, and WaitingPanel passes
// over it.
int SetActivePanel(int panel) {
    if (!findPanel(panel)) return UI_ERR_BAD_PANEL;
    model().activePanel = panel;
    backend().panelChanged(panel);
    return UI_OK;
}

int GetActivePanel() { return model().activePanel; }

int SetPanelTitle(int panel, const std::string& title) { return SetPanelAttribute(panel, PATTR_TITLE, title); }

std::string GetPanelTitle(int panel) {
    Panel* p = findPanel(panel);
    return p ? p->title : std::string();
}

int SetPanelAttribute(int panel, int attr, const Value& v) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    int i = 0;
    // A double is accepted and rounded, 12.4 to 12, but text is refused even when it reads as a
    // number, such as "12".
    bool isInt = toInt(v, i) && !std::holds_alternative<std::string>(v);
    switch (attr) {
        case PATTR_TITLE: p->title = toText(v); break;
        case PATTR_LEFT:
        case PATTR_TOP:
        case PATTR_WIDTH:
        case PATTR_HEIGHT:
        case PATTR_BACKCOLOR:
        case PATTR_DIMMED:
        case PATTR_SCALE_CONTENTS_ON_RESIZE:
            if (!isInt) return UI_ERR_BAD_VALUE;
            if (attr == PATTR_LEFT) p->left = i;
            if (attr == PATTR_TOP) p->top = i;
            if (attr == PATTR_WIDTH || attr == PATTR_HEIGHT) {
                // Tested before anything is written, so a refused size leaves the panel as it was.
                // 0 is allowed.
                if (i < 0) return UI_ERR_BAD_VALUE;
                (attr == PATTR_WIDTH ? p->width : p->height) = i;
            }
            if (attr == PATTR_BACKCOLOR) p->backColor = i;
            if (attr == PATTR_DIMMED) p->dimmed = i != 0;
            if (attr == PATTR_SCALE_CONTENTS_ON_RESIZE) p->scaleContents = i != 0;
            break;
        case PATTR_VISIBLE:
            if (!isInt) return UI_ERR_BAD_VALUE;
            // DisplayPanel and HidePanel also keep the popup stack and the active panel in step
            // and notify the back end, so this returns without the panelChanged call below.
            return i ? DisplayPanel(panel) : HidePanel(panel);
        case PATTR_ACTIVE:
            if (!isInt) return UI_ERR_BAD_VALUE;
            if (i) return SetActivePanel(panel);
            // Clearing the attribute on a panel that is not active must not take the active state
            // from another one.
            if (model().activePanel == panel) model().activePanel = 0;
            return UI_OK;
        case PATTR_RESOURCE_NUMBER:
        case PATTR_CONSTANT_NAME: return UI_ERR_BAD_ATTRIBUTE;  // read only
        default:
            p->attrs[attr] = v;  // accepted and kept, no effect
            return UI_OK;
    }
    backend().panelChanged(panel);
    return UI_OK;
}

// Attributes with a field of their own are read from it; others come from what SetPanelAttribute
// kept. One that was not set before gives 0 along with UI_ERR_BAD_ATTRIBUTE.
int GetPanelAttribute(int panel, int attr, Value& v) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    switch (attr) {
        case PATTR_TITLE: v = p->title; break;
        case PATTR_LEFT: v = p->left; break;
        case PATTR_TOP: v = p->top; break;
        case PATTR_WIDTH: v = p->width; break;
        case PATTR_HEIGHT: v = p->height; break;
        case PATTR_VISIBLE: v = p->visible ? 1 : 0; break;
        case PATTR_DIMMED: v = p->dimmed ? 1 : 0; break;
        case PATTR_BACKCOLOR: v = p->backColor; break;
        case PATTR_SCALE_CONTENTS_ON_RESIZE: v = p->scaleContents ? 1 : 0; break;
        case PATTR_ACTIVE: v = model().activePanel == panel ? 1 : 0; break;
        case PATTR_RESOURCE_NUMBER: v = p->resourceNumber; break;
        case PATTR_CONSTANT_NAME: v = p->constantName; break;
        default: {
            auto it = p->attrs.find(attr);
            if (it == p->attrs.end()) {
                v = 0;
                return UI_ERR_BAD_ATTRIBUTE;
            }
            v = it->second;
        }
    }
    return UI_OK;
}

int GetScreenSize(int& width, int& height) { return backend().screenSize(width, height); }

// ---- controls ----

bool ControlExists(int panel, int control) { return findControl(panel, control) != nullptr; }

// A missing control gives Decoration, the same as a real decoration; use ControlExists to tell
// them apart.
ControlKind GetControlKind(int panel, int control) {
    Control* c = findControl(panel, control);
    return c ? c->kind : ControlKind::Decoration;
}

// What setting a value means depends on the kind: a list selects an item, a text box gets text
// added at its end, and the remaining kinds replace their value. Tables and graphs have no single
// value and refuse.
int SetCtrlVal(int panel, int control, const Value& v) {
    Control* c = nullptr;
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    switch (c->kind) {
        case ControlKind::Ring:
        case ControlKind::ListBox:
        case ControlKind::Tree: {
            // v is an item's value, not its position. The first match wins: with items 10, 20, 20,
            // setting 20.0 selects position 1. Without a match the selection stays as it was.
            for (std::size_t i = 0; i < c->items.size(); ++i)
                if (valuesEqual(c->items[i].value, v)) {
                    c->current = static_cast<int>(i);
                    backend().controlChanged(panel, control);
                    return UI_OK;
                }
            return UI_ERR_NOT_FOUND;
        }
        case ControlKind::TextBox: {
            // Added text goes on in the last line, so "a" followed by "b\nc" gives the lines "ab"
            // and "c". To replace the text, call setTextBoxText as DefaultCtrl does.
            std::string text = textBoxText(*c) + toText(v);
            setTextBoxText(*c, text);
            break;
        }
        case ControlKind::Table:
        case ControlKind::Graph: return UI_ERR_BAD_CONTROL;
        default: {
            Value out;
            if (!coerceValue(*c, v, out)) return UI_ERR_BAD_VALUE;
            c->value = std::move(out);
        }
    }
    backend().controlChanged(panel, control);
    return UI_OK;
}

int SetCtrlVal(int panel, int control, int v) { return SetCtrlVal(panel, control, Value(v)); }
int SetCtrlVal(int panel, int control, double v) { return SetCtrlVal(panel, control, Value(v)); }
int SetCtrlVal(int panel, int control, const char* v) {
    return SetCtrlVal(panel, control, Value(std::string(v ? v : "")));
}
int SetCtrlVal(int panel, int control, const std::string& v) { return SetCtrlVal(panel, control, Value(v)); }

int GetCtrlVal(int panel, int control, Value& v) {
    Control* c = nullptr;
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    switch (c->kind) {
        case ControlKind::Ring:
        case ControlKind::ListBox:
        case ControlKind::Tree:
            // No item is selected, or the list is empty. The caller still gets a zero of the
            // control's type along with the error.
            if (c->current < 0 || c->current >= static_cast<int>(c->items.size())) {
                v = typedZero(c->type);
                return UI_ERR_BAD_INDEX;
            }
            v = c->items[c->current].value;
            return UI_OK;
        case ControlKind::TextBox: v = textBoxText(*c); return UI_OK;
        case ControlKind::Table:
        case ControlKind::Graph: return UI_ERR_BAD_CONTROL;
        default: v = c->value; return UI_OK;
    }
}

// Converts as toInt does, so a value of 2.6 is read as 3. A failed look-up sets v to 0; text that
// is no number gives UI_ERR_BAD_VALUE and leaves v alone.
int GetCtrlVal(int panel, int control, int& v) {
    Value x;
    int st = GetCtrlVal(panel, control, x);
    if (st < 0) {
        v = 0;
        return st;
    }
    return toInt(x, v) ? UI_OK : UI_ERR_BAD_VALUE;
}

int GetCtrlVal(int panel, int control, double& v) {
    Value x;
    int st = GetCtrlVal(panel, control, x);
    if (st < 0) {
        v = 0.0;
        return st;
    }
    return toDouble(x, v) ? UI_OK : UI_ERR_BAD_VALUE;
}

// Any value can be written as text, so only the look-up can fail here.
int GetCtrlVal(int panel, int control, std::string& v) {
    Value x;
    int st = GetCtrlVal(panel, control, x);
    if (st < 0) {
        v.clear();
        return st;
    }
    v = toText(x);
    return UI_OK;
}

// Puts the default value back in the way each kind needs. Tables and graphs have none and report
// success.
int DefaultCtrl(int panel, int control) {
    Control* c = nullptr;
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    if (c->kind == ControlKind::TextBox) {
        // Set directly, because SetCtrlVal would add the default to the text already there.
        setTextBoxText(*c, toText(c->defaultValue));
        backend().controlChanged(panel, control);
        return UI_OK;
    }
    if (isListKind(c->kind)) {
        int st = SetCtrlVal(panel, control, c->defaultValue);
        // When no item carries the default value, the first one is selected; an empty list has
        // nothing to select, and that is no error.
        if (st == UI_ERR_NOT_FOUND && !c->items.empty()) {
            c->current = 0;
            backend().controlChanged(panel, control);
            return UI_OK;
        }
        return st == UI_ERR_NOT_FOUND ? UI_OK : st;
    }
    if (c->kind == ControlKind::Table || c->kind == ControlKind::Graph) return UI_OK;
    // Goes through coerceValue again, so limits changed since the default was set still hold: a
    // default of 0 under a minimum of 5 gives 5.
    return SetCtrlVal(panel, control, c->defaultValue);
}

// Lists the attributes that take text. A known attribute missing here falls through to the number
// branches of SetCtrlAttribute, which refuse a string.
static bool isTextAttr(int attr) {
    switch (attr) {
        case ATTR_LABEL_TEXT:
        case ATTR_ON_TEXT:
        case ATTR_OFF_TEXT:
        case ATTR_TEXT_FONT:
        case ATTR_CALLBACK_NAME:
        case ATTR_CONSTANT_NAME:
        case ATTR_LAYOUT_GROUP: return true;
        default: return false;
    }
}

// The range test relies on the numbers of the constants: whatever lies between ATTR_MIN_VALUE and
// ATTR_LAYOUT_COLUMN counts as known and has its value type checked.
static bool isKnownAttr(int attr) {
    return attr == ATTR_DIMMED || attr == ATTR_CTRL_MODE || attr == ATTR_VISIBLE || attr == ATTR_LEFT ||
           attr == ATTR_TOP || attr == ATTR_WIDTH || attr == ATTR_HEIGHT || attr == ATTR_LABEL_TEXT ||
           attr == ATTR_TEXT_COLOR || attr == ATTR_TEXT_BGCOLOR ||
           (attr >= ATTR_MIN_VALUE && attr <= ATTR_LAYOUT_COLUMN);
}

// Sorts the attribute into one of five groups: unknown, text, limits and default, data type, whole
// numbers. Each checks the value in its own way before storing it.
int SetCtrlAttribute(int panel, int control, int attr, const Value& v) {
    Control* c = nullptr;
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    if (!isKnownAttr(attr)) {
        c->attrs.set(attr, v);  // accepted, kept and ignored
        return UI_OK;
    }
    if (isTextAttr(attr)) {
        if (!std::holds_alternative<std::string>(v)) return UI_ERR_BAD_VALUE;
        c->attrs.set(attr, v);
        if (attr == ATTR_CALLBACK_NAME) {
            c->callbackName = std::get<std::string>(v);
            // The function bound before belongs to the old name, so it is dropped along with it.
            c->callback = nullptr;
        }
    } else if (attr == ATTR_MIN_VALUE || attr == ATTR_MAX_VALUE || attr == ATTR_INCR_VALUE ||
               attr == ATTR_DEFAULT_VALUE) {
        Value x;
        if (attr == ATTR_DEFAULT_VALUE) {
            if (isListKind(c->kind) || c->kind == ControlKind::TextBox) {
                // Kept as given, since a list matches its default against the items only when
                // DefaultCtrl runs. Nothing visible changes, so the back end is not told.
                c->defaultValue = v;
                return UI_OK;
            }
            if (!coerceValue(*c, v, x)) return UI_ERR_BAD_VALUE;
            c->defaultValue = x;
            return UI_OK;
        }
        double d = 0.0;
        // A NaN limit would make lo <= hi false in coerceValue and so switch the clamping off
        // without notice.
        if (std::holds_alternative<std::string>(v) || !toDouble(v, d) || std::isnan(d)) return UI_ERR_BAD_VALUE;
        if (c->type == DataType::Int) {
            int i = 0;
            toInt(v, i);
            x = i;
        } else {
            x = d;
        }
        c->attrs.set(attr, std::move(x));
        // A new limit takes hold of the present value at once: a value of 50 becomes 10 when the
        // maximum is set to 10. Raising the maximum again does not bring the 50 back.
        if (c->kind == ControlKind::Numeric && attr != ATTR_INCR_VALUE) {
            Value clamped;
            if (coerceValue(*c, c->value, clamped)) c->value = clamped;
        }
    } else if (attr == ATTR_DATA_TYPE) {
        int t = 0;
        // Checked before the cast, so that c->type can't hold a number outside the three types.
        if (!toInt(v, t) || t < 0 || t > 2 || std::holds_alternative<std::string>(v)) return UI_ERR_BAD_VALUE;
        DataType nt = static_cast<DataType>(t);
        if (nt == c->type) return UI_OK;
        // Changes first, then the limits, then the values: coerceValue reads both the type and the
        // limits from the control.
        c->type = nt;
        if (nt == DataType::Int) {
            int lo = INT_MIN, hi = INT_MAX;
            // Limits wider than int shrink to its ends, so -DBL_MAX becomes INT_MIN.
            toInt(c->attrs[ATTR_MIN_VALUE], lo);
            toInt(c->attrs[ATTR_MAX_VALUE], hi);
            c->attrs[ATTR_MIN_VALUE] = lo;
            c->attrs[ATTR_MAX_VALUE] = hi;
        } else if (nt == DataType::Double) {
            double lo = -DBL_MAX, hi = DBL_MAX;
            toDouble(c->attrs[ATTR_MIN_VALUE], lo);
            toDouble(c->attrs[ATTR_MAX_VALUE], hi);
            // The ends of the int range stand for "no limit" here. Without this, a control
            // switched from Int to Double would stay capped at 2147483647, while limits such as 0
            // and 100 carry over as they are.
            if (lo == INT_MIN) lo = -DBL_MAX;
            if (hi == INT_MAX) hi = DBL_MAX;
            c->attrs[ATTR_MIN_VALUE] = lo;
            c->attrs[ATTR_MAX_VALUE] = hi;
        }
        if (isListKind(c->kind)) {
            // Items follow the new type one by one; text that is no number becomes zero. The
            // selection is a position and so stays valid.
            for (auto& item : c->items) {
                int iv = 0;
                double dv = 0.0;
                if (nt == DataType::String)
                    item.value = toText(item.value);
                else if (nt == DataType::Int)
                    item.value = toInt(item.value, iv) ? Value(iv) : Value(0);
                else
                    item.value = toDouble(item.value, dv) ? Value(dv) : Value(0.0);
            }
        } else {
            Value x;
            // What can't be converted falls back to zero: switched to Int, "12.6" becomes 13 and
            // "abc" becomes 0.
            c->value = coerceValue(*c, c->value, x) ? x : typedZero(nt);
            c->defaultValue = coerceValue(*c, c->defaultValue, x) ? x : typedZero(nt);
        }
    } else {
        int i = 0;
        // The remaining attributes are whole numbers, flags and colors among them; a double is
        // rounded, and text is refused.
        if (std::holds_alternative<std::string>(v) || !toInt(v, i)) return UI_ERR_BAD_VALUE;
        c->attrs.set(attr, i);
    }
    backend().controlChanged(panel, control);
    return UI_OK;
}

int GetCtrlAttribute(int panel, int control, int attr, Value& v) {
    Control* c = nullptr;
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    // The data type, default value and callback name live in fields of the control, so they are
    // answered before the attribute map is asked.
    if (attr == ATTR_DATA_TYPE) {
        v = static_cast<int>(c->type);
        return UI_OK;
    }
    if (attr == ATTR_DEFAULT_VALUE) {
        v = c->defaultValue;
        return UI_OK;
    }
    if (attr == ATTR_CALLBACK_NAME) {
        v = c->callbackName;
        return UI_OK;
    }
    const Value* held = c->attrs.find(attr);
    if (!held) {
        v = 0;
        return UI_ERR_BAD_ATTRIBUTE;
    }
    v = *held;
    return UI_OK;
}

// The typed readers share one pattern: a failed look-up clears v and passes the error on, while a
// value that does not convert gives UI_ERR_BAD_VALUE.
int GetCtrlAttributeInt(int panel, int control, int attr, int& v) {
    Value x;
    int st = GetCtrlAttribute(panel, control, attr, x);
    if (st < 0) {
        v = 0;
        return st;
    }
    return toInt(x, v) ? UI_OK : UI_ERR_BAD_VALUE;
}

int GetCtrlAttributeDouble(int panel, int control, int attr, double& v) {
    Value x;
    int st = GetCtrlAttribute(panel, control, attr, x);
    if (st < 0) {
        v = 0.0;
        return st;
    }
    return toDouble(x, v) ? UI_OK : UI_ERR_BAD_VALUE;
}

int GetCtrlAttributeString(int panel, int control, int attr, std::string& v) {
    Value x;
    int st = GetCtrlAttribute(panel, control, attr, x);
    if (st < 0) {
        v.clear();
        return st;
    }
    v = toText(x);
    return UI_OK;
}

// Returns the id of the new control, which is unique within its panel only, or an error code.
int NewCtrl(int panel, const NewControl& spec) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    Control c;
    // The counter only goes up, so the id of a discarded control is not given to a later one.
    c.id = p->nextControlId++;
    initControl(c, spec.kind, spec.dataType);
    c.attrs[ATTR_LABEL_TEXT] = spec.label;
    c.attrs[ATTR_TOP] = spec.top;
    c.attrs[ATTR_LEFT] = spec.left;
    c.attrs[ATTR_WIDTH] = spec.width;
    c.attrs[ATTR_HEIGHT] = spec.height;
    int id = c.id;
    p->controls.push_back(std::move(c));
    backend().controlAdded(panel, id);
    return id;
}

int DiscardCtrl(int panel, int control) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    auto it =
        std::find_if(p->controls.begin(), p->controls.end(), [control](const Control& c) { return c.id == control; });
    if (it == p->controls.end()) return UI_ERR_BAD_CONTROL;
    p->controls.erase(it);
    if (p->activeControl == control) p->activeControl = 0;
    // Events still queued for the control would otherwise be delivered for an id that no longer
    // exists.
    std::erase_if(model().events,
                  [panel, control](const QueuedEvent& e) { return e.panel == panel && e.control == control; });
    backend().controlRemoved(panel, control);
    return UI_OK;
}

// The copy takes its id from the destination panel, so it usually differs from the source's. An
// empty label keeps the old one, and AUTO_CENTER for top or left keeps the source's position on
// that side.
int DuplicateCtrl(int srcPanel, int control, int destPanel, const std::string& label, int top, int left) {
    Control* c = nullptr;
    if (int st = lookupControl(srcPanel, control, c); st < 0) return st;
    Panel* dest = findPanel(destPanel);
    if (!dest) return UI_ERR_BAD_PANEL;
    Control copy = *c;  // before touching dest: the copy may go into the same panel
    copy.id = dest->nextControlId++;
    if (!label.empty()) copy.attrs[ATTR_LABEL_TEXT] = label;
    if (top != AUTO_CENTER) copy.attrs[ATTR_TOP] = top;
    if (left != AUTO_CENTER) copy.attrs[ATTR_LEFT] = left;
    if (copy.kind == ControlKind::Graph) renumberPlots(copy.graph.get());
    int id = copy.id;
    dest->controls.push_back(std::move(copy));
    backend().controlAdded(destPanel, id);
    return id;
}

// Works on a panel that is not active as well; the choice is stored per panel and leaves the
// active panel alone.
int SetActiveCtrl(int panel, int control) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    if (!findControl(*p, control)) return UI_ERR_BAD_CONTROL;
    p->activeControl = control;
    backend().panelChanged(panel);
    return UI_OK;
}

// 0 means that no control is active, for instance after DiscardCtrl removed the one that was.
int GetActiveCtrl(int panel) {
    Panel* p = findPanel(panel);
    return p ? p->activeControl : UI_ERR_BAD_PANEL;
}

}  // namespace ui
