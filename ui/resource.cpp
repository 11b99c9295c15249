// The panel resource: panels described in JSON (resources/FORMAT.md), loaded by number.
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "ui/control_hints.h"
#include "ui/files.h"
#include "ui/json_limits.h"
#include "ui/json_reader.h"
#include "ui/model_internal.h"
#include "ui/resource_compact.h"

namespace ui {
using namespace detail;
// The resource's document keeps each object's members in one block, in file order: far fewer and
// smaller allocations than a tree node per member, for objects of a few dozen members at most.
using json = nlohmann::ordered_json;

namespace {

// Turns panel descriptions on disk into Panel objects in the model. A name goes through resolve to
// a canonical path; loadResource reads that file and keeps either its compact bytes with an index
// or its parsed JSON objects in resources(). LoadPanel then decodes one panel with readPanel or
// buildPanel, gives it a handle, puts it in the model and tells the back end. Panels are built at
// that point, so a fault inside a control can surface there and not when the file is read. The
// compact form has no field names: writePanel and readPanel must keep the same fields in the same
// order.
struct ResourceFile {
    std::map<int, json> panels;  // resource number -> panel object
    // Or, read from the compact form made from the very same text: the form's bytes and each
    // panel's place in them (the panels above then stay empty).
    std::string compact;
    // Offsets count from the first byte of `compact`, header included. takeCompactForm has checked
    // that each place lies inside the bytes, so LoadPanel can set a reader on it without a further
    // test.
    std::map<int, std::pair<std::size_t, std::size_t>> compactPanels;  // number -> offset, length
};

// Kept for the life of the process and never taken apart at its end: freeing some thousand
// objects one by one at exit is work nobody sees.
std::map<std::string, ResourceFile>& resources() {
    static auto* r = new std::map<std::string, ResourceFile>;
    return *r;
}

// The reason of the last failure, set by fail and emptied by a successful load. compactResource
// turns it into the text of its exception.
std::string& lastError() {
    static std::string e;
    return e;
}

// Hands back the status it was given, so that a caller can record, print and return in one
// statement. Callers recognise failure by a value below zero.
int fail(int status, const std::string& why) {
    lastError() = why;
    std::fprintf(stderr, "ui: %s\n", why.c_str());
    return status;
}

// The error_code overload makes a missing or unreachable path a plain false instead of an
// exception.
bool isFile(const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// The file a resource name stands for: as given, beside the program, or the same name with the
// extension ".json" (the program may still name its resource "gui3307.uir").
std::string resolve(const std::string& name) {
    namespace fs = std::filesystem;
    // The order decides which file wins. For "a.uir" it is "a.uir", the same name in the project
    // directory, then "a.json" and the project directory's "a.json"; a file that exists under the
    // given name therefore goes before its .json counterpart.
    std::vector<std::string> candidates{name};
    if (!name.empty() && fs::path(name).is_relative()) candidates.push_back(MakePathname(GetProjectDir(), name));
    std::vector<std::string> all = candidates;
    // The .json names go into the separate list `all`, because growing `candidates` inside this
    // loop would invalidate the loop's iterators.
    for (const auto& c : candidates) {
        fs::path p(c);
        if (p.extension() != ".json") all.push_back(p.replace_extension(".json").string());
    }
    for (const auto& c : all)
        if (isFile(c)) {
            std::error_code ec;
            // The canonical path is the key in resources(), so different spellings of one file
            // share one entry. If it cannot be formed, the path that was found serves as it is.
            fs::path canon = fs::weakly_canonical(c, ec);
            return ec ? c : canon.string();
        }
    // An empty result means that nothing was found; callers test for it before they open anything.
    return std::string();
}

// A member of `j` by name, or null.
const json* member(const json& j, const char* key) {
    // find on a JSON value that is not an object gives end(), so such a value simply has no
    // members here.
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

std::string textOf(const json* m, const char* key, const std::string& fallback) {
    // A member that is absent and one that is null both count as not given; a member of another
    // type is an error and does not fall back.
    if (m == nullptr || m->is_null()) return fallback;
    if (!m->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return Utf8ToCp1252(m->get_ref<const std::string&>());
}

int integerOf(const json* m, const char* key, int fallback) {
    if (m == nullptr || m->is_null()) return fallback;
    // Booleans are taken as 1 and 0, which lets flag share this function and its messages.
    if (m->is_boolean()) return m->get<bool>() ? 1 : 0;
    if (!m->is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    double d = m->get<double>();
    // The range is tested before the rounding below, so the cast to int cannot overflow. The limit
    // is the same on both sides, so -2147483648 is refused as well.
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
        throw std::runtime_error(std::string("\"") + key + "\" is out of range");
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(d));
}

std::string text(const json& j, const char* key, const std::string& fallback = std::string()) {
    return textOf(member(j, key), key, fallback);
}

int integer(const json& j, const char* key, int fallback) { return integerOf(member(j, key), key, fallback); }

// The number is rounded before it is compared with zero, so 0.4 reads as false and 0.5 as true.
bool flag(const json& j, const char* key, bool fallback) { return integer(j, key, fallback ? 1 : 0) != 0; }

// Arrays and objects nested in a resource file: the file, its panel list, a panel, its controls, a
// control, its items, an item and its value need eight; more is never a resource.
constexpr int kMaxResourceDepth = 16;

// The table cells a panel of the resource makes when it is loaded.
long long tableCells(const json& panel) {
    // Counts from the JSON alone, before a cell is allocated, so that loadResource can refuse a
    // file whose tables would be too large. A panel without a control list counts as zero.
    auto cs = panel.find("controls");
    if (cs == panel.end() || !cs->is_array()) return 0;
    long long cells = 0;
    for (const auto& cj : *cs) {
        if (!cj.is_object() || text(cj, "kind") != "table") continue;
        const long long columns = std::max(0, integer(cj, "columns", 0));
        const long long rows = std::max(0, integer(cj, "rows", 0));
        // A row costs something even without columns, since buildControl makes a vector for it:
        // 1000 rows of 0 columns count as 1000. The factors are 64-bit, and two ints multiplied
        // stay below 2^62.
        cells += rows * std::max(1LL, columns);
        // Past the limit the exact count no longer matters, because the caller tests its total
        // against the same limit. Stopping here also keeps the sum from overflowing.
        if (cells > kMaxFileTableCells) break;
    }
    return cells;
}

Value jsonValue(const json& v) {
    if (v.is_string()) return Utf8ToCp1252(v.get_ref<const std::string&>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    // This test has to come before is_number, which is true for integers too and would turn each
    // of them into a double.
    if (v.is_number_integer()) {
        auto i = v.get<long long>();
        // An integer outside the range of int is kept as a double: 3000000000 becomes
        // 3000000000.0.
        if (i >= INT32_MIN && i <= INT32_MAX) return static_cast<int>(i);
        return static_cast<double>(i);
    }
    if (v.is_number()) return v.get<double>();
    throw std::runtime_error("a value is neither a number nor a text");
}

// The words are matched exactly, case included; buildControl refuses a word that is not in this
// table.
const std::map<std::string, ControlKind>& kinds() {
    static const std::map<std::string, ControlKind> k{
        {"numeric", ControlKind::Numeric},
        {"string", ControlKind::String},
        {"textmessage", ControlKind::TextMessage},
        {"textbox", ControlKind::TextBox},
        {"ring", ControlKind::Ring},
        {"listbox", ControlKind::ListBox},
        {"tree", ControlKind::Tree},
        {"table", ControlKind::Table},
        {"graph", ControlKind::Graph},
        {"command", ControlKind::Command},
        {"toggle", ControlKind::Toggle},
        {"picture", ControlKind::Picture},
        {"canvas", ControlKind::Canvas},
        {"decoration", ControlKind::Decoration},
        {"timer", ControlKind::Timer},
        {"splitter", ControlKind::Splitter},
    };
    return k;
}

int choiceOf(const json* m, const char* key, const std::map<std::string, int>& words, int fallback) {
    std::string w = textOf(m, key, std::string());
    // An absent, null or empty word gives the fallback, while an unknown word throws, so a
    // misspelt choice is reported and not silently replaced.
    if (w.empty()) return fallback;
    auto it = words.find(w);
    if (it == words.end()) throw std::runtime_error(std::string("unknown ") + key + " \"" + w + "\"");
    return it->second;
}

// The members of a control object that loading reads, found in one pass over the object rather
// than by a search through its members for each of the thirty-odd names asked for. Members of
// other names are ignored, as before.
enum class Field {
    // The position of a name is its index both in kFieldNames and in ControlMembers::found_.
    // `count` has to stay last, as it gives the size of that array.
    id, kind, items, type, label, name, group, row, column, callback, tooltip, mode, visible, dimmed, top, left,
    width, height, format, precision, on, off, min, max, increment, columns, rows, xname, yname, xmap, ymap, value,
    axes, count
};

// In the order of Field. The assertion below compares the number of names, not their order, so a
// new name must go to the same position in both lists; otherwise one member would be read as
// another.
constexpr std::string_view kFieldNames[] = {
    "id", "kind", "items", "type", "label", "name", "group", "row", "column", "callback", "tooltip",
    "mode", "visible", "dimmed", "top", "left", "width", "height", "format", "precision", "on", "off",
    "min", "max", "increment", "columns", "rows", "xname", "yname", "xmap", "ymap", "value", "axes"};
static_assert(std::size(kFieldNames) == static_cast<std::size_t>(Field::count));

// Holds pointers into the control's JSON object, not copies: that object must outlive it and stay
// unchanged while it is in use.
class ControlMembers {
public:
    explicit ControlMembers(const json& j) {
        // For anything but an object the pointers all stay null, as if no member had been given.
        if (!j.is_object()) return;
        for (const auto& [key, v] : j.get_ref<const json::object_t&>()) {
            const std::string_view k(key);
            for (std::size_t f = 0; f < std::size(kFieldNames); ++f)
                if (kFieldNames[f] == k) {
                    if (found_[f] == nullptr) found_[f] = &v;  // the first, as a search by name finds
                    break;
                }
        }
    }
    const json* operator[](Field f) const { return found_[static_cast<std::size_t>(f)]; }

private:
    std::array<const json*, static_cast<std::size_t>(Field::count)> found_{};
};

// The view's data() ends in a zero byte because the view was made from a string literal; a view of
// part of a text would not do here.
const char* nameOf(Field f) { return kFieldNames[static_cast<std::size_t>(f)].data(); }

std::string text(const ControlMembers& m, Field f, const std::string& fallback = std::string()) {
    return textOf(m[f], nameOf(f), fallback);
}
int integer(const ControlMembers& m, Field f, int fallback) { return integerOf(m[f], nameOf(f), fallback); }
bool flag(const ControlMembers& m, Field f, bool fallback) { return integer(m, f, fallback ? 1 : 0) != 0; }
int choice(const ControlMembers& m, Field f, const std::map<std::string, int>& words, int fallback) {
    return choiceOf(m[f], nameOf(f), words, fallback);
}

// A field of the control set here must also go into the compact form (writePanel, readPanel
// below): its test compares panels by the form's bytes.
Control buildControl(const json& j) {
    // Throws on the first fault it meets, and nothing outside the returned control has been
    // changed by then. The callers add the panel or file to the message.
    if (!j.is_object()) throw std::runtime_error("a control is not an object");
    const ControlMembers m(j);
    Control c;
    c.id = integer(m, Field::id, 0);
    if (c.id <= 0) throw std::runtime_error("a control has no positive \"id\"");
    // buildPanel stores the highest id plus one as the panel's next id, which would overflow for
    // INT_MAX.
    if (c.id == INT_MAX) throw std::runtime_error("control id " + std::to_string(c.id) + " is too large");
    std::string kindWord = text(m, Field::kind);
    auto k = kinds().find(kindWord);
    if (k == kinds().end())
        throw std::runtime_error("control " + std::to_string(c.id) + ": unknown kind \"" + kindWord + "\"");
    ControlKind kind = k->second;

    // Data type: stated, or taken from the kind (a list whose values are texts holds texts).
    DataType type = kind == ControlKind::Numeric ? DataType::Double : DataType::Int;
    const json* items = m[Field::items];
    // The first item decides for the whole list. Items written as plain texts are not objects: the
    // text is their label and their value is a position, so the type stays Int.
    if (items != nullptr && items->is_array() && !items->empty() && items->front().is_object()) {
        auto v = items->front().find("value");
        if (v != items->front().end() && v->is_string()) type = DataType::String;
    }
    static const std::map<std::string, int> typeWords{{"int", static_cast<int>(DataType::Int)},
                                                      {"double", static_cast<int>(DataType::Double)},
                                                      {"string", static_cast<int>(DataType::String)}};
    // A stated type overrides the one deduced above; with none stated the deduced type is its own
    // fallback.
    type = static_cast<DataType>(choice(m, Field::type, typeWords, static_cast<int>(type)));
    // Room for what a loaded control sets beyond its kind's start values (texts, place, size) and
    // what the text appearance adds.
    c.attrs.reserve(12);
    // Has to come before the settings below: they replace its start values, and the mode, width
    // and height fall back to what it put there.
    initControl(c, kind, type);
    auto& a = c.attrs;
    a.set(ATTR_LABEL_TEXT, text(m, Field::label));
    a.set(ATTR_CONSTANT_NAME, text(m, Field::name));
    a.set(ATTR_LAYOUT_GROUP, text(m, Field::group));
    {
        // A place in the panel's graph grid: both or neither, each 0 to kMaxGridCells - 1.
        constexpr int kMaxGridCells = 8;
        // -1 stands for a place not given. A row of 2 without a column makes the two sign tests
        // differ and throws, as does a row or column of 8.
        const int row = integer(m, Field::row, -1), column = integer(m, Field::column, -1);
        if ((row < 0) != (column < 0) || row >= kMaxGridCells || column >= kMaxGridCells)
            throw std::runtime_error("control " + std::to_string(c.id) +
                                     ": \"row\" and \"column\" go together, each from 0 to " +
                                     std::to_string(kMaxGridCells - 1));
        // Any negative pair is stored as -1 and -1, so readers of these attributes meet either
        // that or two numbers from 0 to 7.
        a.set(ATTR_LAYOUT_ROW, std::max(row, -1));
        a.set(ATTR_LAYOUT_COLUMN, std::max(column, -1));
    }
    c.callbackName = text(m, Field::callback);
    a.set(ATTR_CALLBACK_NAME, c.callbackName);
    // An absent or empty hint sets nothing, so the control keeps its start value for this
    // attribute. The axes below are treated alike: the attribute is set just when they are
    // switched off.
    if (std::string hint = text(m, Field::tooltip); !hint.empty()) a.set(ATTR_TOOLTIP_TEXT, hint);
    if (kind == ControlKind::Graph && !flag(m, Field::axes, true)) a.set(ATTR_AXES_SHOWN, 0);
    static const std::map<std::string, int> modeWords{
        {"normal", CTRL_NORMAL}, {"hot", CTRL_HOT}, {"indicator", CTRL_INDICATOR}, {"validate", CTRL_VALIDATE}};
    // The fallback is the mode initControl gave this kind, not one mode common to all kinds.
    // std::as_const makes the lookup a const one, as reading a default must not alter the
    // attributes.
    a.set(ATTR_CTRL_MODE, choice(m, Field::mode, modeWords, std::get<int>(std::as_const(a).at(ATTR_CTRL_MODE))));
    a.set(ATTR_VISIBLE, flag(m, Field::visible, true) ? 1 : 0);
    a.set(ATTR_DIMMED, flag(m, Field::dimmed, false) ? 1 : 0);
    a.set(ATTR_TOP, integer(m, Field::top, 0));
    a.set(ATTR_LEFT, integer(m, Field::left, 0));
    a.set(ATTR_WIDTH, integer(m, Field::width, std::get<int>(std::as_const(a).at(ATTR_WIDTH))));
    a.set(ATTR_HEIGHT, integer(m, Field::height, std::get<int>(std::as_const(a).at(ATTR_HEIGHT))));
    static const std::map<std::string, int> formatWords{{"decimal", FORMAT_DECIMAL},
                                                        {"scientific", FORMAT_SCIENTIFIC},
                                                        {"engineering", FORMAT_ENGINEERING},
                                                        {"hex", FORMAT_HEX}};
    a.set(ATTR_FORMAT, choice(m, Field::format, formatWords, FORMAT_DECIMAL));
    a.set(ATTR_PRECISION, integer(m, Field::precision, 2));
    a.set(ATTR_ON_TEXT, text(m, Field::on, "On"));
    a.set(ATTR_OFF_TEXT, text(m, Field::off, "Off"));

    for (auto [field, attr] : {std::pair{Field::min, ATTR_MIN_VALUE}, std::pair{Field::max, ATTR_MAX_VALUE},
                               std::pair{Field::increment, ATTR_INCR_VALUE}}) {
        const char* key = nameOf(field);
        const json* it = m[field];
        // A limit or increment that is absent or null leaves the kind's start value in place.
        if (it == nullptr || it->is_null()) continue;
        if (!it->is_number())
            throw std::runtime_error("control " + std::to_string(c.id) + ": \"" + key + "\" is not a number");
        // For an Int control the number is clamped before it is rounded, so 1e12 becomes
        // 2147483647 and does not overflow; 2.5 becomes 3.
        if (type == DataType::Int)
            a.set(attr, static_cast<int>(std::lround(std::clamp(it->get<double>(), -2147483648.0, 2147483647.0))));
        else
            a.set(attr, it->get<double>());
    }

    if (items != nullptr && !items->is_null()) {
        if (!items->is_array())
            throw std::runtime_error("control " + std::to_string(c.id) + ": \"items\" is not a list");
        int n = 0;
        for (const auto& it : *items) {
            Item item;
            if (it.is_string()) {
                item.label = Utf8ToCp1252(it.get_ref<const std::string&>());
                // A plain text takes its position as value, counted from 0: the third item has the
                // value 2.
                item.value = n;
            } else {
                item.label = text(it, "label");
                auto v = it.find("value");
                // An object without "value" takes its position too, but unlike a plain text it
                // still goes through the check of the type below.
                Value raw = v == it.end() ? Value(n) : jsonValue(*v);
                Value typed;
                // A throwaway control gives coerceValue the data type and a list kind, so the
                // state of the real control plays no part in checking an item.
                Control probe;
                probe.type = type;
                probe.kind = ControlKind::Ring;
                if (!coerceValue(probe, raw, typed))
                    throw std::runtime_error("control " + std::to_string(c.id) +
                                             ": an item's value does not fit its type");
                item.value = typed;
                item.checked = flag(it, "checked", false);
            }
            c.items.push_back(std::move(item));
            ++n;
        }
        // A list with items starts on its first one; a stated value may move the choice further
        // down.
        if (!c.items.empty()) c.current = 0;
    }

    if (kind == ControlKind::Table) {
        c.columns = std::max(0, integer(m, Field::columns, 0));
        int rows = std::max(0, integer(m, Field::rows, 0));
        // Tested before the cells are allocated. The file-wide count in loadResource limits the
        // sum of all tables, this one the single table.
        if (!tableFits(rows, c.columns)) throw std::runtime_error("table too large");
        // Cells start as the double 0.0 whatever the control's data type is.
        c.cells.assign(static_cast<std::size_t>(rows),
                       std::vector<Value>(static_cast<std::size_t>(c.columns), Value(0.0)));
    }
    if (kind == ControlKind::Graph) {
        c.graph.get().axes[XAXIS].name = text(m, Field::xname);
        c.graph.get().axes[YAXIS].name = text(m, Field::yname);
        static const std::map<std::string, int> maps{{"linear", MAP_LINEAR}, {"log", MAP_LOG}};
        // An axis without a stated map is linear; an unknown word fails the panel.
        c.graph.get().axes[XAXIS].map = choice(m, Field::xmap, maps, MAP_LINEAR);
        c.graph.get().axes[YAXIS].map = choice(m, Field::ymap, maps, MAP_LINEAR);
    }

    const json* v = m[Field::value];
    if (v != nullptr && !v->is_null()) {
        // Converted before the kind is looked at, so a list or an object as value fails the panel
        // even for tables and graphs, which make no use of the value.
        Value raw = jsonValue(*v);
        if (isListKind(kind)) {
            // The first item of equal value is chosen: with the values 10, 20, 30 and a stated 20,
            // `current` becomes 1. Without a match it stays on the first item, while the default
            // still keeps the value as stated.
            for (std::size_t i = 0; i < c.items.size(); ++i)
                if (valuesEqual(c.items[i].value, raw)) {
                    c.current = static_cast<int>(i);
                    break;
                }
            c.defaultValue = raw;
        } else if (kind == ControlKind::TextBox) {
            // A number is accepted for a text box and shown as its text.
            setTextBoxText(c, toText(raw));
            c.defaultValue = toText(raw);
        } else if (kind != ControlKind::Table && kind != ControlKind::Graph) {
            Value typed;
            // Coerced against the control itself, range included, so this has to come after the
            // lines that set the limits.
            if (!coerceValue(c, raw, typed))
                throw std::runtime_error("control " + std::to_string(c.id) + ": the value does not fit its type");
            c.value = typed;
            c.defaultValue = typed;
        }
    } else if (isListKind(kind) && !c.items.empty()) {
        // With no value stated, the first item, already current, is the default as well.
        c.defaultValue = c.items.front().value;
    } else if (kind == ControlKind::Numeric) {
        Value typed;
        if (coerceValue(c, c.value, typed)) c.value = c.defaultValue = typed;  // zero, clamped to the range
    }
    return c;
}

// A panel built from its object in the resource; throws with the reason when the object is not
// sound.
Panel buildPanel(const json& j, int resourceNumber, const std::string& file, int parent) {
    // The handle is not set here; LoadPanel gives it once the panel has been built.
    // compactResource also calls this, for panels that never enter the model.
    Panel p;
    p.resourceNumber = resourceNumber;
    p.resourceFile = file;
    p.parent = parent;
    p.constantName = text(j, "name");
    p.title = text(j, "title");
    // The fallback is the size a new Panel starts with; a negative size becomes 0.
    p.width = std::max(0, integer(j, "width", p.width));
    p.height = std::max(0, integer(j, "height", p.height));
    p.callbackName = text(j, "callback");
    auto cs = j.find("controls");
    if (cs != j.end() && !cs->is_null()) {
        if (!cs->is_array()) throw std::runtime_error("\"controls\" is not a list");
        // Ids have to be unique within one panel; two panels may use the same ones.
        std::set<int> ids;
        p.controls.reserve(cs->size());
        for (const auto& cj : *cs) {
            Control c = buildControl(cj);
            if (!ids.insert(c.id).second)
                throw std::runtime_error("control id " + std::to_string(c.id) + " appears twice");
            // Keeps the next free id above each id read: the ids 3, 17 and 5 bring it to at least
            // 18, whatever their order. The sum cannot overflow, since buildControl refuses
            // INT_MAX.
            p.nextControlId = std::max(p.nextControlId, c.id + 1);
            p.controls.push_back(std::move(c));
        }
    }
    return p;
}

// ---- The compact form ----
// The panels of a resource as the loading above builds them, written out at build time
// (tools/compact_panels.cpp) beside the resource, so that the program reads the shipped
// resource without parsing JSON. The JSON stays the source: the form names the length and a hash
// of the text it was made from and is used only for that very text; any other text (a resource a
// user edited, another file) is read as JSON, with every check and message. A form that does not
// read back cleanly is dropped for the JSON as well.
constexpr char kCompactMagic[8] = {'V', 'P', 'A', 'N', 'E', 'L', 'S', '\n'};
// takeCompactForm turns down any other number. Raise it together with a change of the byte layout,
// so that forms of the former layout lead to the JSON and are not misread.
constexpr std::uint32_t kCompactVersion = 1;
// Magic, version, the text's length and hash, the hash of the rest.
constexpr std::size_t kCompactHeader = sizeof kCompactMagic + 4 + 8 + 8 + 8;

// A check that a text is the one a form was made from (not a defence against a forged form).
std::uint64_t textHash(std::string_view t) {
    // The length goes into the start value because the tail is padded with zeros below: without
    // it, a text and the same text with a zero byte added could give the same hash.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ t.size();
    std::size_t i = 0;
    const auto mix = [&h](std::uint64_t w) {
        // Unsigned arithmetic wraps, so the multiplication is well defined. It carries changes
        // only towards the high bits; the shift in the next line brings them back to the low ones.
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 29;
    };
    for (; i + 8 <= t.size(); i += 8) {
        std::uint64_t w;
        // Copied rather than read through a cast pointer, since the text need not be aligned for a
        // 64-bit word.
        std::memcpy(&w, t.data() + i, 8);
        mix(w);
    }
    // The remaining 0 to 7 bytes, padded with zeros: 11 bytes make one full word and a last one
    // holding 3 bytes. This word is mixed in even when nothing remains.
    std::uint64_t last = 0;
    if (i < t.size()) std::memcpy(&last, t.data() + i, t.size() - i);
    mix(last);
    return h;
}

// Numbers are written as they lie in memory, in the byte order of the machine, and texts and lists
// after their count. Apart from the tag of a Value nothing says what follows, so a reader must
// make the matching calls in the same order.
class CompactWriter {
public:
    std::string bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void u64(std::uint64_t v) { raw(&v, 8); }
    void i32(int v) { raw(&v, 4); }
    void f64(double v) { raw(&v, 8); }
    void count(std::size_t n) {
        // Keeps the cast to 32 bits from cutting a count short.
        if (n > 0x7FFFFFFFu) throw std::runtime_error("too many entries for the compact form");
        u32(static_cast<std::uint32_t>(n));
    }
    void str(const std::string& t) {
        count(t.size());
        bytes += t;
    }
    void value(const Value& v) {
        // The tag is the index of the alternative held: 0 for int, 1 for double, 2 for text, as
        // CompactReader::value expects. The int 7 thus takes five bytes. Reordering the
        // alternatives of Value changes the format.
        u8(static_cast<unsigned>(v.index()));
        if (const int* i = std::get_if<int>(&v)) i32(*i);
        else if (const double* d = std::get_if<double>(&v)) f64(*d);
        else str(std::get<std::string>(v));
    }

private:
    void raw(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

// Reads bytes it does not own, which must outlive it. All reading goes through take, so a form
// that is too short ends in an exception and not in a read past the end.
class CompactReader {
public:
    CompactReader(const char* p, std::size_t n) : p_(p), end_(p + n) {}
    bool done() const { return p_ == end_; }
    unsigned u8() { return static_cast<unsigned char>(*take(1)); }
    std::uint32_t u32() { return rawAs<std::uint32_t>(); }
    std::uint64_t u64() { return rawAs<std::uint64_t>(); }
    int i32() { return rawAs<int>(); }
    double f64() { return rawAs<double>(); }
    // A count of entries of at least `least` bytes each that the rest can hold.
    std::size_t count(std::size_t least) {
        const std::size_t n = u32();
        // Stops an absurd count before a caller reserves memory for it: with 100 bytes left and at
        // least 14 per entry, 7 passes and 8 throws. The max keeps a `least` of 0 from dividing by
        // zero.
        if (n > static_cast<std::size_t>(end_ - p_) / std::max<std::size_t>(least, 1)) bad();
        return n;
    }
    std::string str() {
        const std::size_t n = count(1);
        return std::string(take(n), n);
    }
    Value value() {
        switch (u8()) {
            case 0: return i32();
            case 1: return f64();
            case 2: return str();
            default: bad();
        }
    }
    [[noreturn]] static void bad() { throw std::runtime_error("the compact form does not read back"); }

private:
    const char* take(std::size_t n) {
        // Compares lengths, because forming p_ + n for a large n would already leave the buffer.
        if (n > static_cast<std::size_t>(end_ - p_)) bad();
        const char* at = p_;
        p_ += n;
        return at;
    }
    template <class T>
    T rawAs() {
        T v;
        // Texts of any length lie between the numbers, so a number may start at any address; a
        // copy works where a cast pointer might not.
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }
    const char* p_;
    const char* end_;
};

void writeAxis(CompactWriter& w, const AxisInfo& a) {
    // readAxis has to take these fields in this very order and width.
    w.i32(a.map);
    w.i32(a.scaling);
    w.f64(a.min);
    w.f64(a.max);
    w.str(a.name);
    w.i32(a.format);
    w.i32(a.precision);
    w.u8(a.formatSet ? 1 : 0);
}

void readAxis(CompactReader& r, AxisInfo& a) {
    a.map = r.i32();
    a.scaling = r.i32();
    a.min = r.f64();
    a.max = r.f64();
    a.name = r.str();
    a.format = r.i32();
    a.precision = r.i32();
    a.formatSet = r.u8() != 0;
}

// Everything of a loaded panel that its resource decides (handle, parent and file are the
// loading's own).
void writePanel(CompactWriter& w, const Panel& p) {
    w.str(p.constantName);
    w.str(p.title);
    w.i32(p.width);
    w.i32(p.height);
    w.str(p.callbackName);
    w.i32(p.nextControlId);
    w.count(p.controls.size());
    for (const Control& c : p.controls) {
        w.i32(c.id);
        w.u8(static_cast<unsigned>(c.kind));
        w.u8(static_cast<unsigned>(c.type));
        // The reader calls initControl with the same kind and type and lays the control's own
        // attributes over the result. A control whose type or base set would not come back that
        // way is refused, as its attributes would read back wrong.
        Control start;
        initControl(start, c.kind, c.type);
        if (start.type != c.type || start.attrs.base() != c.attrs.base())
            throw std::runtime_error("control " + std::to_string(c.id) + " has a start set of another kind");
        w.value(c.value);
        w.value(c.defaultValue);
        w.count(c.attrs.own().size());
        for (const auto& [attr, v] : c.attrs.own()) {
            w.i32(attr);
            w.value(v);
        }
        w.count(c.items.size());
        for (const Item& item : c.items) {
            w.str(item.label);
            w.value(item.value);
            w.u8(item.checked ? 1 : 0);
            w.i32(item.level);
            w.i32(item.labelColor);
        }
        w.i32(c.current);
        w.count(c.lines.size());
        for (const std::string& line : c.lines) w.str(line);
        w.i32(c.selStart);
        w.i32(c.selLength);
        w.i32(c.columns);
        w.count(c.cells.size());
        for (const auto& row : c.cells) {
            w.count(row.size());
            for (const Value& v : row) w.value(v);
        }
        w.count(c.columnFormats.size());
        for (const auto& [column, fp] : c.columnFormats) {
            w.i32(column);
            w.i32(fp.first);
            w.i32(fp.second);
        }
        // Tells the reader whether axes and a title follow, so controls without a graph spend one
        // byte on it.
        w.u8(c.graph.made() ? 1 : 0);
        if (c.graph.made()) {
            const Graph& g = c.graph.get();
            // Plots and cursors have no place in the form, so a graph that holds some is refused
            // and not written without them.
            if (!g.plots.empty() || !g.cursors.empty())
                throw std::runtime_error("control " + std::to_string(c.id) + " has plots");
            for (const AxisInfo& a : g.axes) writeAxis(w, a);
            w.str(g.title);
        }
        // Function and data pointers mean nothing outside this process. The name below is what is
        // kept.
        if (c.callback != nullptr || c.callbackData != nullptr)
            throw std::runtime_error("control " + std::to_string(c.id) + " has a callback installed");
        w.str(c.callbackName);
    }
}

// The mirror of writePanel; number, file and parent come from the caller because the form leaves
// them out. Throws when the bytes do not fit, upon which LoadPanel goes back to the JSON.
Panel readPanel(CompactReader& r, int resourceNumber, const std::string& file, int parent) {
    Panel p;
    p.resourceNumber = resourceNumber;
    p.resourceFile = file;
    p.parent = parent;
    p.constantName = r.str();
    p.title = r.str();
    p.width = r.i32();
    p.height = r.i32();
    p.callbackName = r.str();
    p.nextControlId = r.i32();
    const std::size_t controls = r.count(64);
    p.controls.reserve(controls);
    for (std::size_t k = 0; k < controls; ++k) {
        Control& c = p.controls.emplace_back();
        c.id = r.i32();
        const unsigned kind = r.u8(), type = r.u8();
        // Tested before the casts, so that no value outside the enumerations reaches initControl.
        // This relies on Splitter and String being the last enumerators; a kind or type added
        // after them must be named here.
        if (kind > static_cast<unsigned>(ControlKind::Splitter) || type > static_cast<unsigned>(DataType::String))
            CompactReader::bad();
        c.attrs.reserve(12);
        // Lays down the start values first; the value, attributes and lists read below replace or
        // extend them.
        initControl(c, static_cast<ControlKind>(kind), static_cast<DataType>(type));
        // writePanel wrote a type that initControl leaves as it is, so a difference here means
        // that the bytes do not belong to this layout.
        if (c.type != static_cast<DataType>(type)) CompactReader::bad();
        c.value = r.value();
        c.defaultValue = r.value();
        for (std::size_t n = r.count(5); n > 0; --n) {
            // Read into a name first, so that the number is taken before its value whatever order
            // the assignment evaluates its sides in.
            const int attr = r.i32();
            c.attrs[attr] = r.value();
        }
        // A written item takes at least 18 bytes: 4 for the label's count, 5 for the value, 1 for
        // the mark and 4 each for level and colour. A least size of 14 therefore accepts each
        // sound count and still bounds the reserve.
        const std::size_t items = r.count(14);
        c.items.reserve(items);
        for (std::size_t n = 0; n < items; ++n) {
            Item& item = c.items.emplace_back();
            item.label = r.str();
            item.value = r.value();
            item.checked = r.u8() != 0;
            item.level = r.i32();
            item.labelColor = r.i32();
        }
        c.current = r.i32();
        for (std::size_t n = r.count(4); n > 0; --n) c.lines.push_back(r.str());
        c.selStart = r.i32();
        c.selLength = r.i32();
        c.columns = r.i32();
        const std::size_t rows = r.count(4);
        c.cells.reserve(rows);
        for (std::size_t n = 0; n < rows; ++n) {
            std::vector<Value>& row = c.cells.emplace_back();
            // Five bytes is the smallest Value: the tag with an int, or with the count of an empty
            // text.
            const std::size_t cells = r.count(5);
            row.reserve(cells);
            for (std::size_t m = 0; m < cells; ++m) row.push_back(r.value());
        }
        // Twelve bytes are the three ints of an entry: column, format and precision-side second
        // number, read in the order they were written.
        for (std::size_t n = r.count(12); n > 0; --n) {
            const int column = r.i32();
            const int format = r.i32();
            c.columnFormats[column] = {format, r.i32()};
        }
        if (r.u8() != 0) {
            Graph& g = c.graph.get();
            for (AxisInfo& a : g.axes) readAxis(r, a);
            g.title = r.str();
        }
        c.callbackName = r.str();
    }
    // Bytes left over mean that writer and reader disagree about the layout, even if each single
    // read succeeded.
    if (!r.done()) CompactReader::bad();
    return p;
}

// The compact form's file beside a resource.
std::string compactPathOf(const std::string& file) {
    // "dir/gui.json" gives "dir/gui.panels".
    return std::filesystem::path(file).replace_extension(".panels").string();
}

// Takes the compact form beside `file` when it was made from `content`; false (and `rf`
// untouched) otherwise.
bool takeCompactForm(const std::string& file, const std::string& content, ResourceFile& rf) {
    std::ifstream in(compactPathOf(file), std::ios::binary);
    // Having no compact form is an ordinary case: nothing is reported and the JSON is read.
    if (!in) return false;
    std::string bytes = RestOfStream(in);
    try {
        CompactReader r(bytes.data(), bytes.size());
        for (char m : kCompactMagic)
            if (static_cast<char>(r.u8()) != m) return false;
        // The three reads depend on || working from left to right: version, length, then hash. A
        // resource edited after its form was made fails at the length or the hash.
        if (r.u32() != kCompactVersion || r.u64() != content.size() || r.u64() != textHash(content)) return false;
        // The rest as written: a form damaged since is not read.
        if (r.u64() != textHash(std::string_view(bytes).substr(kCompactHeader))) return false;
        // Places are kept as offsets, not pointers, so they stay right when `bytes` is moved into
        // `rf` below.
        std::map<int, std::pair<std::size_t, std::size_t>> places;
        const std::size_t panels = r.count(16);
        // The first panel starts behind the header, the count and an index of 16 bytes per panel
        // (number 4, length 4, offset 8). With the header's 36 bytes, two panels give 36 + 4 + 32
        // = 72.
        std::size_t offset = kCompactHeader + 4 + panels * 16;
        for (std::size_t k = 0; k < panels; ++k) {
            const int number = r.i32();
            const std::size_t length = r.u32();
            // Each panel must start exactly where the one before it ended, have a positive number
            // not seen before and fit into the rest. The min keeps the unsigned subtraction from
            // wrapping when the offset is already past the end.
            if (r.u64() != offset || number <= 0 || length > bytes.size() - std::min(offset, bytes.size()) ||
                !places.emplace(number, std::pair{offset, length}).second)
                return false;
            offset += length;
        }
        // The last panel has to end with the file, so index and panels together account for each
        // byte.
        if (offset != bytes.size()) return false;
        // `rf` is filled after the last check has passed, so the caller can go on to the JSON with
        // it still empty.
        rf.compact = std::move(bytes);
        rf.compactPanels = std::move(places);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Reads the JSON resource `file` (and its compact form if `compactForm` and one fits).
int loadResource(const std::string& file, bool compactForm) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(UI_ERR_RESOURCE, "the panel resource \"" + file + "\" cannot be read");
    // Filled apart from the table: an entry already held for this file is replaced after a
    // complete success and survives a failed attempt.
    ResourceFile rf;
    try {
        const std::string content = RestOfStream(in);
        if (compactForm && takeCompactForm(file, content, rf)) {
            resources()[file] = std::move(rf);
            lastError().clear();
            return UI_OK;
        }
        // The shipped resource is well-formed: read straight into the document; anything else goes
        // through the general parser, which reports what is wrong.
        json doc;
        if (!ReadWellFormed(content, kMaxResourceDepth, doc)) doc = ParseBounded<json>(content, kMaxResourceDepth);
        json* list = &doc;
        // Three shapes are accepted: an object with a "panels" list, a single panel object, known
        // by its "resource" member, and a bare list of panels.
        if (doc.is_object()) {
            auto it = doc.find("panels");
            if (it == doc.end()) {
                if (!doc.contains("resource")) throw std::runtime_error("no \"panels\" list");
                // Wraps the single panel in a list of one. `list` still points at `doc`, which
                // holds that list after the move, so the loop below needs no special case.
                json one = json::array({doc});
                doc = std::move(one);
            } else {
                list = &*it;
            }
        }
        if (!list->is_array()) throw std::runtime_error("\"panels\" is not a list");
        long long cells = 0;
        // Each panel object is moved into the table, not copied: the document is dropped after.
        for (auto& p : *list) {
            if (!p.is_object()) throw std::runtime_error("a panel is not an object");
            // The total runs over the whole file, so many tables of moderate size are limited as
            // well as one large one.
            cells += tableCells(p);
            if (cells > kMaxFileTableCells)
                throw std::runtime_error("its tables hold more than " + std::to_string(kMaxFileTableCells) + " cells");
            // Has to be read before the object is moved into the table below.
            int number = integer(p, "resource", 0);
            if (number <= 0) throw std::runtime_error("a panel has no positive \"resource\" number");
            // A repeated number fails the whole file. The object may already have been moved from
            // by then, so the message uses just the number.
            if (!rf.panels.emplace(number, std::move(p)).second)
                throw std::runtime_error("panel " + std::to_string(number) + " appears twice");
        }
    } catch (const std::exception& e) {
        return fail(UI_ERR_RESOURCE, "the panel resource \"" + file + "\" is malformed: " + e.what());
    }
    resources()[file] = std::move(rf);
    lastError().clear();
    return UI_OK;
}

}  // namespace

namespace detail {
// Panels already loaded live in the model and stay; the next LoadPanel reads its file again.
// References into resources() are invalid after this.
void forgetResources() { resources().clear(); }

std::string compactResource(const std::string& path) {
    const std::string file = resolve(path);
    if (file.empty()) throw std::runtime_error("the panel resource \"" + path + "\" was not found");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("the panel resource \"" + file + "\" cannot be read");
    const std::string content = RestOfStream(in);
    // The compact form beside the file is passed over, as the new one has to come from the JSON.
    if (loadResource(file, false) < 0) throw std::runtime_error(lastError());
    const ResourceFile& rf = resources()[file];
    std::vector<std::pair<int, std::string>> blobs;
    for (const auto& [number, j] : rf.panels) {
        CompactWriter w;
        try {
            // The parent is 0 and the file name is of no consequence, since writePanel writes
            // neither. Building here also brings out faults in the controls that loading the file
            // did not meet.
            writePanel(w, buildPanel(j, number, file, 0));
        } catch (const std::exception& e) {
            throw std::runtime_error("panel " + std::to_string(number) + ": " + e.what());
        }
        blobs.emplace_back(number, std::move(w.bytes));
    }
    // Drops the JSON entry again, so that a later LoadPanel in this process reads the file afresh
    // and may take its compact form.
    resources().erase(file);
    CompactWriter w;
    for (char m : kCompactMagic) w.u8(static_cast<unsigned char>(m));
    w.u32(kCompactVersion);
    w.u64(content.size());
    w.u64(textHash(content));
    // Built apart from the header because its hash stands in front of it.
    CompactWriter rest;
    rest.count(blobs.size());
    // The same sum as in takeCompactForm, which refuses any other start. Two panels of 500 and 300
    // bytes get the offsets 72 and 572, and the file ends at 872.
    std::uint64_t offset = kCompactHeader + 4 + blobs.size() * 16;
    for (const auto& [number, b] : blobs) {
        rest.i32(number);
        rest.count(b.size());
        rest.u64(offset);
        offset += b.size();
    }
    // In the order of the index above, since the offsets were added up in that order.
    for (const auto& [number, b] : blobs) rest.bytes += b;
    w.u64(textHash(rest.bytes));
    return w.bytes + rest.bytes;
}

// Writes the panel as it stands in the model, so that two ways of loading it can be compared byte
// by byte. An unknown handle gives an empty text; a panel with plots or an installed callback
// makes writePanel throw.
std::string compactPanel(int panel) {
    const Panel* p = findPanel(panel);
    if (p == nullptr) return std::string();
    CompactWriter w;
    writePanel(w, *p);
    return std::move(w.bytes);
}

// False also for a resource that is not loaded, and after LoadPanel has dropped a form that did
// not read back.
bool resourceReadCompact(const std::string& path) {
    const auto it = resources().find(resolve(path));
    return it != resources().end() && !it->second.compact.empty();
}
}  // namespace detail

std::string LastResourceError() { return lastError(); }

// Reads the file even if it is already held and replaces the entry on success; LoadPanel calls it
// just for files not yet in the table.
int LoadResourceFile(const std::string& path) {
    std::string file = resolve(path);
    if (file.empty()) return fail(UI_ERR_RESOURCE, "the panel resource \"" + path + "\" was not found");
    return loadResource(file, true);
}

// Returns the new panel's handle or a negative status. A parent of 0 means none; any other must
// already be in the model.
int LoadPanel(int parent, const std::string& resourceFile, int resourceNumber) {
    if (parent != 0 && !findPanel(parent))
        return fail(UI_ERR_BAD_PANEL, "LoadPanel: no parent panel " + std::to_string(parent));
    std::string file = resolve(resourceFile);
    if (file.empty()) return fail(UI_ERR_RESOURCE, "the panel resource \"" + resourceFile + "\" was not found");
    if (!resources().count(file))
        if (int st = LoadResourceFile(file); st < 0) return st;
    Panel p;
    bool built = false;
    if (const ResourceFile& rf = resources()[file]; !rf.compact.empty()) {
        auto it = rf.compactPanels.find(resourceNumber);
        // No second look into the JSON: the form was made from this very text, so a number missing
        // here is missing there too.
        if (it == rf.compactPanels.end())
            return fail(UI_ERR_NOT_FOUND, "panel " + std::to_string(resourceNumber) + " is not in \"" + file + "\"");
        try {
            // The reader sees the bytes of this one panel, so a wrong count in it cannot run on
            // into the next.
            CompactReader r(rf.compact.data() + it->second.first, it->second.second);
            p = readPanel(r, resourceNumber, file, parent);
            built = true;
        } catch (const std::exception&) {
            // A form that does not read back: the resource is read again as JSON.
            resources().erase(file);
            // The entry is gone, so `rf` and `it` must not be used from here on. `built` is still
            // false, and the code below looks the file up afresh and builds from the JSON.
            if (int st = loadResource(file, false); st < 0) return st;
        }
    }
    if (!built) {
        const ResourceFile& rf = resources()[file];
        auto it = rf.panels.find(resourceNumber);
        if (it == rf.panels.end())
            return fail(UI_ERR_NOT_FOUND, "panel " + std::to_string(resourceNumber) + " is not in \"" + file + "\"");
        try {
            p = buildPanel(it->second, resourceNumber, file, parent);
        } catch (const std::exception& e) {
            return fail(UI_ERR_RESOURCE,
                        "panel " + std::to_string(resourceNumber) + " of \"" + file + "\": " + e.what());
        }
    }
    // Taken after the panel has been built, so a failed load uses up no handle.
    p.handle = nextPanelHandle();
    // Copied out before the panel is moved into the model.
    int h = p.handle;
    model().panels.emplace(h, std::move(p));
    lastError().clear();
    // Comes last because the back end receives nothing but the handle and must be able to find the
    // panel in the model by it.
    backend().panelLoaded(h);
    return h;
}

}  // namespace ui
