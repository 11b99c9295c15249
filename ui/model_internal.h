// The layer's in-memory model: the records behind panels, controls and graphs. Only ui/*.cpp
// include this header; program code goes through ui/ui.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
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

    bool made() const { return graph_ != nullptr; }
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

// A control's attributes by number. Most of a control's some forty attributes keep the start
// values of its kind, so those stay in one shared start set (`base`, never changed, lives as long
// as the program); the control's own block holds only the few it sets or adds (a dozen or so,
// kept in the order they came and searched straight through). An own number hides the same
// number of the start set. Behaves as the map it stands for: operator[] gives a value the control
// may change (taken over from the start set, or added as a default value), at() throws for a
// missing number, forEach visits every attribute in the order of the numbers.
class AttributeMap {
public:
    using value_type = std::pair<int, Value>;

    bool empty() const { return own_.empty() && (!base_ || base_->empty()); }
    std::size_t size() const {
        std::size_t n = base_ ? base_->size() : 0;
        for (const auto& e : own_)
            if (!base_ || !base_->find(e.first)) ++n;
        return n;
    }
    std::size_t count(int attr) const { return find(attr) ? 1 : 0; }
    void reserve(std::size_t n) { own_.reserve(n); }

    // The value of a number, or null.
    const Value* find(int attr) const {
        if (const value_type* e = findOwn(attr)) return &e->second;
        return base_ ? base_->findIndexed(attr) : nullptr;
    }
    // Makes lookups in this map direct for the layer's two ranges of numbers; meant for a start
    // set, which is never changed after (a change drops the index).
    void index() {
        if (base_) return;
        auto slots = std::make_shared<Slots>();
        slots->fill(-1);
        for (std::size_t i = 0; i < own_.size(); ++i) {
            const int s = slotOf(own_[i].first);
            if (s < 0 || i > 127) return;  // a number outside the ranges: searched as before
            (*slots)[static_cast<std::size_t>(s)] = static_cast<std::int8_t>(i);
        }
        slots_ = std::move(slots);
    }
    Value& operator[](int attr) {
        if (value_type* e = findOwn(attr)) return e->second;
        const Value* inherited = base_ ? base_->findIndexed(attr) : nullptr;
        slots_.reset();
        return own_.emplace_back(attr, inherited ? *inherited : Value()).second;
    }
    // Sets a number's value; one equal to the start set's stays there.
    void set(int attr, Value v) {
        if (value_type* e = findOwn(attr)) {
            e->second = std::move(v);
            return;
        }
        const Value* inherited = base_ ? base_->findIndexed(attr) : nullptr;
        if (!inherited || !(*inherited == v)) {
            slots_.reset();
            own_.emplace_back(attr, std::move(v));
        }
    }
    Value& at(int attr) {
        if (value_type* e = findOwn(attr)) return e->second;
        const Value* inherited = base_ ? base_->findIndexed(attr) : nullptr;
        if (!inherited) throw std::out_of_range("no control attribute " + std::to_string(attr));
        slots_.reset();
        return own_.emplace_back(attr, *inherited).second;
    }
    const Value& at(int attr) const {
        const Value* v = find(attr);
        if (!v) throw std::out_of_range("no control attribute " + std::to_string(attr));
        return *v;
    }
    // Puts a start set behind the map: its values replace the map's values of the same numbers,
    // numbers it lacks keep theirs. A start set has no start set of its own.
    void rebase(const AttributeMap* base) {
        std::vector<value_type> kept;
        if (base_ && base_ != base)
            base_->forEach([&](int attr, const Value& v) {
                if (!findOwn(attr) && !(base && base->find(attr))) kept.emplace_back(attr, v);
            });
        std::erase_if(own_, [base](const value_type& e) { return base && base->find(e.first); });
        for (auto& e : kept) own_.push_back(std::move(e));
        slots_.reset();
        base_ = base;
    }
    // The map's own entries (those it sets beyond its start set), in the order they came.
    const std::vector<value_type>& own() const { return own_; }
    const AttributeMap* base() const { return base_; }
    // Visits every attribute, number and value, in the order of the numbers.
    template <class F>
    void forEach(F&& f) const {
        std::vector<const value_type*> all;
        all.reserve(own_.size() + (base_ ? base_->own_.size() : 0));
        for (const auto& e : own_) all.push_back(&e);
        if (base_)
            for (const auto& e : base_->own_)
                if (!findOwn(e.first)) all.push_back(&e);
        std::sort(all.begin(), all.end(), [](const value_type* a, const value_type* b) { return a->first < b->first; });
        for (const value_type* e : all) f(e->first, e->second);
    }

private:
    // Slots of the numbers 500 to 699 and 20001 to 20064, each the place of its entry or -1.
    using Slots = std::array<std::int8_t, 264>;
    static int slotOf(int attr) {
        if (attr >= 500 && attr < 700) return attr - 500;
        if (attr >= 20001 && attr < 20065) return 200 + attr - 20001;
        return -1;
    }
    // The value of a number among this map's own entries (a start set has no others), or null.
    const Value* findIndexed(int attr) const {
        if (slots_) {
            const int s = slotOf(attr);
            if (s < 0) return nullptr;
            const int at = (*slots_)[static_cast<std::size_t>(s)];
            return at < 0 ? nullptr : &own_[static_cast<std::size_t>(at)].second;
        }
        return find(attr);
    }

    const value_type* findOwn(int attr) const {
        for (const auto& e : own_)
            if (e.first == attr) return &e;
        return nullptr;
    }
    value_type* findOwn(int attr) { return const_cast<value_type*>(std::as_const(*this).findOwn(attr)); }

    const AttributeMap* base_ = nullptr;
    std::vector<value_type> own_;  // numbers not repeated
    std::shared_ptr<const Slots> slots_;  // set by index() while the entries stay as they were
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
    int copiedFrom = 0;  // the panel this one is a copy of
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
    std::size_t lastFound = 0;      // index of the control found last (a hint for the next search)
    int nextControlId = 1;
    int activeControl = 0;
    PanelCallback callback = nullptr;
    void* callbackData = nullptr;
    std::string callbackName;
    bool touched = false;  // looked up (findPanel) since the kept copy of the model was made or put back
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

// The picture of a graph control through the installed off-screen writer; UI_ERR_NO_PICTURE
// without a writer or for anything but a graph.
int SaveOffscreenImage(int panel, int control, const std::string& path, int format, int quality);

}  // namespace ui::detail
