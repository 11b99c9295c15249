// The layer's in-memory model: the records behind panels, controls and graphs. Only ui/*.cpp
// include this header; program code goes through ui/ui.h.
#pragma once

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ui/ui.h"

namespace ui::detail {

struct Item {
    std::string label;
    Value value = 0;
    bool checked = false;
    int level = 0;        // trees: depth below the top level (items are kept in depth-first order)
    int labelColor = -1;  // trees: -1 = the control's text colour
};

struct Graph {
    std::vector<PlotInfo> plots;  // in drawing order
    std::array<AxisInfo, 3> axes;
    std::string title;
    std::map<int, std::pair<int, int>> cursors;  // cursor number -> plot, point index
};

// The graph records of a control, made only for a control that uses them: the other controls, nine
// in ten, do not carry some three hundred unused bytes each. Copies are deep; a control without
// them reads an empty graph.
class GraphBox {
public:
    GraphBox() = default;
    GraphBox(const GraphBox& other) : graph_(other.graph_ ? std::make_unique<Graph>(*other.graph_) : nullptr) {}
    GraphBox(GraphBox&&) noexcept = default;
    GraphBox& operator=(const GraphBox& other) {
        if (this != &other) graph_ = other.graph_ ? std::make_unique<Graph>(*other.graph_) : nullptr;
        return *this;
    }
    GraphBox& operator=(GraphBox&&) noexcept = default;
    ~GraphBox() = default;

    Graph& get() {
        if (!graph_) graph_ = std::make_unique<Graph>();
        return *graph_;
    }
    const Graph& get() const {
        static const Graph empty;
        return graph_ ? *graph_ : empty;
    }

private:
    std::unique_ptr<Graph> graph_;
};

// A control's attributes by number, sorted by number in one block. A control has some forty, all
// made together when it is loaded and afterwards mostly read: one allocation serves them better
// than a tree node each. Behaves as the map it stands for: operator[] adds a default value, at()
// throws for a missing number, iteration runs in the order of the numbers.
class AttributeMap {
public:
    using value_type = std::pair<int, Value>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::size_t count(int attr) const { return find(attr) != end() ? 1 : 0; }
    void reserve(std::size_t n) { entries_.reserve(n); }

    iterator find(int attr) {
        auto it = lowerBound(attr);
        return it != entries_.end() && it->first == attr ? it : entries_.end();
    }
    const_iterator find(int attr) const {
        auto it = const_cast<AttributeMap*>(this)->lowerBound(attr);
        return it != entries_.end() && it->first == attr ? const_iterator(it) : entries_.cend();
    }
    Value& operator[](int attr) {
        auto it = lowerBound(attr);
        if (it != entries_.end() && it->first == attr) return it->second;
        // Appended and rotated into place (a new number mostly comes last anyway).
        const auto at = it - entries_.begin();
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(attr), std::forward_as_tuple());
        std::rotate(entries_.begin() + at, entries_.end() - 1, entries_.end());
        return entries_[static_cast<std::size_t>(at)].second;
    }
    Value& at(int attr) {
        auto it = find(attr);
        if (it == entries_.end()) throw std::out_of_range("no control attribute " + std::to_string(attr));
        return it->second;
    }
    const Value& at(int attr) const { return const_cast<AttributeMap*>(this)->at(attr); }

private:
    iterator lowerBound(int attr) {
        return std::lower_bound(entries_.begin(), entries_.end(), attr,
                                [](const value_type& e, int a) { return e.first < a; });
    }
    std::vector<value_type> entries_;
};

struct Control {
    int id = 0;
    ControlKind kind = ControlKind::Numeric;
    DataType type = DataType::Double;
    Value value = 0.0;  // numeric, string, toggle, text message
    Value defaultValue = 0.0;
    AttributeMap attrs;              // every attribute that is not one of the fields here
    std::vector<Item> items;         // rings, lists, trees
    int current = -1;                // current item of a ring/list/tree
    std::vector<std::string> lines;  // text boxes
    int selStart = 0, selLength = 0;
    int columns = 0;                                   // tables
    std::vector<std::vector<Value>> cells;             // rows of `columns` cells
    std::map<int, std::pair<int, int>> columnFormats;  // column -> format, precision
    GraphBox graph;
    ControlCallback callback = nullptr;  // installed at run time
    void* callbackData = nullptr;
    std::string callbackName;  // bound through the registry at dispatch time
};

struct Panel {
    int handle = 0;
    int parent = 0;
    int resourceNumber = 0;
    std::string resourceFile;
    std::string constantName;
    std::string title;
    int left = AUTO_CENTER, top = AUTO_CENTER, width = 600, height = 400;
    bool visible = false;
    bool dimmed = false;
    int backColor = 0xF0F0F0;
    bool scaleContents = false;
    std::map<int, Value> attrs;     // unknown panel attributes
    std::vector<Control> controls;  // in resource order
    int nextControlId = 1;
    int activeControl = 0;
    PanelCallback callback = nullptr;
    void* callbackData = nullptr;
    std::string callbackName;
};

struct QueuedEvent {
    int event = 0, panel = 0, control = 0;
};

struct Model {
    std::map<int, Panel> panels;  // handle -> panel; handles grow, so map order is load order
    std::vector<int> popups;      // modal popup stack, top last
    int activePanel = 0;
    int lastShown = 0;
    std::deque<QueuedEvent> events;
    int waitDepth = 0;
    std::string textWindow;
    bool textWindowShown = false;
    // Panel states kept in memory: (resource number, index) -> saved state (JSON text).
    std::map<std::pair<std::string, int>, std::string> memoryStates;  // by key and index
};

// The most cells a table may hold (rows times columns, a row without columns counting as one).
constexpr long long kMaxTableCells = 10'000'000;
inline bool tableFits(long long rows, long long columns) {
    return rows >= 0 && columns >= 0 && rows * (columns > 0 ? columns : 1) <= kMaxTableCells;
}

Model& model();
int nextPanelHandle();
int nextPlotHandle();

Panel* findPanel(int panel);
Control* findControl(int panel, int control);
Control* findControl(Panel& p, int control);
// Finds a control of a panel: UI_OK, or UI_ERR_BAD_PANEL / UI_ERR_BAD_CONTROL.
int lookupControl(int panel, int control, Control*& c);
Backend& backend();

// Default values and attributes of a control of a kind and type.
void initControl(Control& c, ControlKind kind, DataType type);
// Value handling shared by the files.
bool isListKind(ControlKind k);
bool valuesEqual(const Value& a, const Value& b);
bool toInt(const Value& v, int& out);
bool toDouble(const Value& v, double& out);
std::string toText(const Value& v);
// Converts v to the control's data type and range; false when it cannot.
bool coerceValue(const Control& c, const Value& v, Value& out);
std::string textBoxText(const Control& c);
// The lines of a text, split at LF (a CR before it dropped); none for an empty text.
std::vector<std::string> splitTextLines(const std::string& text);
void setTextBoxText(Control& c, const std::string& text);
// Deep copy of a control's graph with fresh plot handles.
void renumberPlots(Graph& g);

// Forgets the loaded resource files (ResetModel).
void forgetResources();

}  // namespace ui::detail
