// Panel states: the contents of every control of a panel saved under an index, in memory or in
// a JSON file of our own:
//   {"states": {"<index>": {"resource": N, "controls": [{"id": 3, "value": 1.5}, ...]}}}
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ui/json_limits.h"
#include "ui/model_internal.h"

namespace ui {
using namespace detail;
using nlohmann::json;

namespace {

// Each alternative of the variant gets its own JSON form so decode can give back the same type:
// the int 3 is written as 3, the double 3.0 as 3.0. Strings are converted first because dump
// throws on bytes that are not UTF-8.
json encode(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* s = std::get_if<std::string>(&v)) return Cp1252ToUtf8(*s);
    double d = std::get<double>(v);
    if (std::isfinite(d)) return d;
    // JSON has no infinity or NaN and the library would write them as null, so they travel as a
    // small object such as {"double": "-inf"}.
    return json{{"double", std::isnan(d) ? "nan" : d > 0 ? "inf" : "-inf"}};
}

// Arrays and objects nested in a state file: the file, its states, a state, its controls, a
// control, its items or rows, an item or row and a value need eight.
constexpr int kMaxStateDepth = 10;

// Returns the status it was given, so a caller can log the reason and return in one statement.
int fail(int status, const std::string& why) {
    std::fprintf(stderr, "ui: %s\n", why.c_str());
    return status;
}

// The reverse of encode. An integer that IntOf does not accept as an int falls through to double
// instead of failing; null, booleans, arrays and other objects throw.
Value decode(const json& j) {
    int i = 0;
    if (j.is_number_integer() && IntOf(j, i)) return i;
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return Utf8ToCp1252(j.get<std::string>());
    if (j.is_object() && j.contains("double")) {
        std::string w = j.at("double").get<std::string>();
        double inf = HUGE_VAL;
        // Words other than "inf" and "-inf" all read as NaN.
        return w == "inf" ? inf : w == "-inf" ? -inf : std::nan("");
    }
    throw std::runtime_error("bad value in a panel state");
}

// Builds the entry restoreControl reads back. Which keys it holds depends on the kind of control,
// and a null result means the control has no state to save.
json controlState(const Control& c) {
    json j{{"id", c.id}};
    switch (c.kind) {
        case ControlKind::Ring:
        case ControlKind::ListBox:
        case ControlKind::Tree: {
            json items = json::array();
            // An item is a five-element array read back by position, so its order must match the
            // it.at(0) to it.at(4) calls in restoreControl.
            for (const auto& it : c.items)
                items.push_back(
                    {Cp1252ToUtf8(it.label), encode(it.value), it.checked ? 1 : 0, it.level, it.labelColor});
            j["items"] = std::move(items);
            j["current"] = c.current;
            break;
        }
        case ControlKind::TextBox: j["text"] = Cp1252ToUtf8(textBoxText(c)); break;
        case ControlKind::Table: {
            json rows = json::array();
            for (const auto& row : c.cells) {
                json r = json::array();
                for (const auto& cell : row) r.push_back(encode(cell));
                rows.push_back(std::move(r));
            }
            j["columns"] = c.columns;
            j["cells"] = std::move(rows);
            break;
        }
        case ControlKind::Graph:
        case ControlKind::Decoration:
        case ControlKind::Picture:
        case ControlKind::Canvas:
        // These kinds return null, which panelState leaves out, so a recall finds no entry for
        // them and does not touch them.
        case ControlKind::Splitter: return json();
        default: j["value"] = encode(c.value);
    }
    return j;
}

// Restores `c` from its entry; `cellsMade` counts the table cells made so far from the file.
void restoreControl(Control& c, const json& j, long long& cellsMade) {
    // Each branch needs both the key and a fitting kind of control. An entry saved for another
    // kind, such as "text" for a table, matches no branch and is silently ignored.
    if (j.contains("items") && isListKind(c.kind)) {
        std::vector<Item> items;
        for (const auto& it : j.at("items")) {
            Item item;
            item.label = Utf8ToCp1252(it.at(0).get<std::string>());
            item.value = decode(it.at(1));
            item.checked = IntAt(it.at(2), "checked") != 0;
            item.level = IntAt(it.at(3), "level");
            item.labelColor = IntAt(it.at(4), "colour");
            items.push_back(std::move(item));
        }
        const int current = j.contains("current") ? IntAt(j.at("current"), "current") : -1;
        c.items = std::move(items);
        // The index is forced into the restored list: with three items a saved 7 becomes 2, and an
        // empty list gets -1.
        c.current = c.items.empty() ? -1 : std::clamp(current, 0, static_cast<int>(c.items.size()) - 1);
    } else if (j.contains("text") && c.kind == ControlKind::TextBox) {
        setTextBoxText(c, Utf8ToCp1252(j.at("text").get<std::string>()));
    } else if (j.contains("cells") && c.kind == ControlKind::Table) {
        std::vector<std::vector<Value>> cells;
        const int columns = std::max(0, j.contains("columns") ? IntAt(j.at("columns"), "columns") : 0);
        // Counted in 64 bits so that the product with the columns below does not overflow an int.
        const long long rows = static_cast<long long>(j.at("cells").size());
        // Sizes are checked before any cell is decoded, so an oversized table is refused before
        // memory is spent on it.
        if (!tableFits(rows, columns)) throw std::runtime_error("table too large in a panel state");
        // A table without columns still costs one per row: 500 rows of 0 columns add 500, 500 rows
        // of 4 add 2000. The total runs across all tables of the panel state.
        cellsMade += rows * std::max(1, columns);
        if (cellsMade > kMaxFileTableCells) throw std::runtime_error("the tables of a panel state are too large");
        for (const auto& r : j.at("cells")) {
            std::vector<Value> row;
            for (const auto& cell : r) row.push_back(decode(cell));
            // Makes every row exactly `columns` wide: with three columns, a row of two cells gains
            // a 0.0 and a row of five loses its last two.
            row.resize(static_cast<std::size_t>(columns), Value(0.0));
            cells.push_back(std::move(row));
        }
        c.columns = columns;
        c.cells = std::move(cells);
    } else if (j.contains("value") && !isListKind(c.kind) && c.kind != ControlKind::TextBox &&
               c.kind != ControlKind::Table) {
        Value typed;
        // A value that cannot be coerced for this control is dropped without an error and the
        // present one stays.
        if (coerceValue(c, decode(j.at("value")), typed)) c.value = typed;
    }
}

// A panel entry as SavePanelState writes it: the resource number and a list of controls, each
// with its id.
bool wellFormedEntry(const json& state) {
    // `v` only receives the numbers while IntOf tests them. The contents of the controls are not
    // decoded here, so a bad value inside an entry still passes and shows up at recall.
    int v = 0;
    if (!state.is_object() || !state.contains("resource") || !IntOf(state.at("resource"), v)) return false;
    auto cs = state.find("controls");
    if (cs == state.end() || !cs->is_array()) return false;
    for (const auto& c : *cs)
        if (!c.is_object() || !c.contains("id") || !IntOf(c.at("id"), v)) return false;
    return true;
}

// A file that cannot be opened counts as an empty set of states with `ok` true, which lets a first
// save create it. Only unparsable or misshapen content clears `ok`, and then the returned document
// is null.
json readStateFile(const std::string& file, bool& ok) {
    ok = true;
    std::ifstream in(file, std::ios::binary);
    if (!in) return json{{"states", json::object()}};
    try {
        json doc = ParseBounded(in, kMaxStateDepth);
        if (!doc.is_object() || !doc.contains("states") || !doc["states"].is_object())
            throw std::runtime_error("no \"states\" object");
        return doc;
    } catch (const std::exception& e) {
        fail(UI_ERR_IO, "the panel state file \"" + file + "\" is malformed: " + e.what());
        ok = false;
        return json();
    }
}

json panelState(const Panel& p) {
    json controls = json::array();
    for (const auto& c : p.controls) {
        json s = controlState(c);
        if (!s.is_null()) controls.push_back(std::move(s));
    }
    return json{{"resource", p.resourceNumber}, {"controls", std::move(controls)}};
}

// Works in two passes: decode everything into copies, then move the copies into the panel. An
// exception in the first pass leaves the panel as it was.
int restorePanelState(Panel& p, const json& state) {
    try {
        // Each control is decoded into a copy first, so a damaged entry changes nothing.
        std::vector<Control> restored;
        long long cellsMade = 0;
        for (const auto& cj : state.at("controls")) {
            Control* c = findControl(p, IntAt(cj.at("id"), "id"));
            // Ids the panel does not have are skipped, so a state still loads after a control was
            // removed.
            if (!c) continue;
            Control copy = *c;
            restoreControl(copy, cj, cellsMade);
            restored.push_back(std::move(copy));
        }
        // If an id occurs twice, the later copy replaces the earlier one whole, since both started
        // from the control as it was before the recall.
        for (auto& r : restored) *findControl(p, r.id) = std::move(r);
    } catch (const std::exception& e) {
        return fail(UI_ERR_IO, std::string("a panel state is malformed: ") + e.what());
    }
    return UI_OK;
}

// The memory key of the states saved without a name: the panel's resource number.
std::string resourceKey(const Panel& p) { return "#" + std::to_string(p.resourceNumber); }

// Does not notify the backend; the RecallPanelState overloads do that once this has succeeded.
int recallFromMemory(Panel& p, const std::string& key, int index) {
    auto it = model().memoryStates.find({key, index});
    if (it == model().memoryStates.end()) return UI_ERR_NOT_FOUND;
    return restorePanelState(p, json::parse(it->second, nullptr, false));  // a damaged text fails in `at`
}

}  // namespace

// Saves under a caller's name in the same map that holds the unnamed states, as JSON text. An
// existing state with the same name and index is overwritten.
int SavePanelState(int panel, const StateInMemory& key, int index) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    if (index < 0 || key.name.empty()) return UI_ERR_BAD_INDEX;
    model().memoryStates[{key.name, index}] = panelState(*p).dump();
    return UI_OK;
}

int RecallPanelState(int panel, const StateInMemory& key, int index) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    if (index < 0 || key.name.empty()) return UI_ERR_BAD_INDEX;
    const int st = recallFromMemory(*p, key.name, index);
    if (st < 0) return st;
    // Runs only after the whole state is in place, and for each id PanelControls lists, whether or
    // not the state had an entry for it.
    for (int id : PanelControls(panel)) backend().controlChanged(panel, id);
    return UI_OK;
}

int SavePanelState(int panel, const std::string& file, int index) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    if (index < 0) return UI_ERR_BAD_INDEX;
    json state = panelState(*p);
    if (file.empty()) {
        // The key is the resource number, not the panel handle, so panels loaded from the same
        // resource share these unnamed states.
        model().memoryStates[{resourceKey(*p), index}] = state.dump();
        return UI_OK;
    }
    bool ok = true;
    json doc = readStateFile(file, ok);
    if (!ok) doc = json{{"states", json::object()}};  // a damaged state file is started afresh
    // Only well-formed panel entries are written back.
    json& states = doc["states"];
    for (auto it = states.begin(); it != states.end();) {
        if (wellFormedEntry(*it))
            ++it;
        else
            it = states.erase(it);
    }
    // Replaces only this index; well-formed states under other indexes are kept. Index 4 is stored
    // under the key "4", which RecallPanelState looks up the same way.
    states[std::to_string(index)] = std::move(state);
    // The text goes to a neighbouring file that is then renamed over the target, so a failed write
    // leaves the previous states readable. The inner block closes the stream before the rename.
    std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return UI_ERR_IO;
        out << doc.dump(1) << '\n';
        if (!out) return UI_ERR_IO;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return UI_ERR_IO;
    }
    return UI_OK;
}

int RecallPanelState(int panel, const std::string& file, int index) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    if (index < 0) return UI_ERR_BAD_INDEX;
    int st = UI_OK;
    if (file.empty()) {
        st = recallFromMemory(*p, resourceKey(*p), index);
    } else {
        if (!std::filesystem::exists(file)) return UI_ERR_NOT_FOUND;
        bool ok = true;
        json doc = readStateFile(file, ok);
        // Unlike a save, which starts afresh, a recall from a damaged file stops here with the
        // panel unchanged.
        if (!ok) return UI_ERR_IO;
        auto it = doc["states"].find(std::to_string(index));
        if (it == doc["states"].end()) return UI_ERR_NOT_FOUND;
        st = restorePanelState(*p, *it);
    }
    if (st < 0) return st;
    for (int id : PanelControls(panel)) backend().controlChanged(panel, id);
    return UI_OK;
}

}  // namespace ui
