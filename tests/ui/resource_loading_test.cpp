// The pieces the panel resource is loaded with: the bounded JSON parse, the conversion of its texts
// and a control's attribute table. The parse and the table stand in for simpler forms (the
// parser's own document, a map) and are checked against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "ui/json_limits.h"
#include "ui/model_internal.h"

namespace {

using nlohmann::json;
using ui::detail::ParseBounded;

// The error a text gives, or "" when it parses.
std::string ErrorOf(const std::function<void()>& parse) {
    try {
        parse();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

struct DepthCase {
    const char* text;
    bool accepted;  // with at most three arrays and objects around anything
};

TEST(BoundedParse, RefusesExactlyWhatLiesInsideMoreThanTheLimit) {
    const DepthCase cases[] = {
        {"1", true},
        {"[[[1]]]", true},                 // a value inside three
        {"[[[[1]]]]", false},              // a value inside four
        {"[[[[]]]]", true},                // an empty array opening inside three
        {"[[[{}]]]", true},                // an empty object opening inside three
        {"[[[[[]]]]]", false},             // an array opening inside four
        {R"([[{"a":1}]])", true},          // a key and its value inside three
        {R"([[[{"a":1}]]])", false},       // a key inside four
        {R"({"a":{"b":{"c":null}}})", true},
        {R"({"a":{"b":{"c":{"d":0}}}})", false},
        {R"([[[1]],[[2]],3])", true},      // depth falls back after each closing
        {R"([[[1]],[[[2]]],3])", false},
    };
    // The parser's per-element callback sees the depth of each element directly.
    const auto byCallback = [](const std::string& text) {
        return json::parse(text, [](int depth, json::parse_event_t, json&) {
            if (depth > 3) throw std::runtime_error("nested deeper than 3 levels");
            return true;
        });
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf([&] { (void)ParseBounded(std::string(c.text), 3); });
        EXPECT_EQ(error, ErrorOf([&] { (void)byCallback(c.text); })) << c.text;
        if (c.accepted) {
            EXPECT_EQ(error, "") << c.text;
        } else {
            EXPECT_EQ(error, "nested deeper than 3 levels") << c.text;
        }
    }
}

TEST(BoundedParse, BuildsThePlainParsersDocumentAndReportsItsErrors) {
    const char* const texts[] = {
        R"({"panels":[{"resource":3,"title":"T\u00e9st","controls":[{"id":1,"kind":"numeric","min":-2.5,)"
        R"("max":1e300,"value":7,"items":["a",{"label":"b","value":"x"}],"visible":false,"n":null}]}]})",
        R"({"b":1,"a":2,"b":3})",           // a repeated key: the last one counts
        "\xEF\xBB\xBF[1, 2.0, -3, 18446744073709551615, true]",  // byte order mark
        "  {\"x\": [ ] }  \n",
        // Malformed texts: the same message as the plain parse.
        "", "{", "[1,]", R"({"a" 1})", "[1] 2", "{\"a\":\"\\q\"}", "nul",
    };
    for (const char* t : texts) {
        const std::string text(t);
        json plain, bounded, streamed;
        const std::string plainError = ErrorOf([&] { plain = json::parse(text); });
        const std::string boundedError = ErrorOf([&] { bounded = ParseBounded(text, 16); });
        std::istringstream in(text);
        const std::string streamedError = ErrorOf([&] { streamed = ParseBounded(in, 16); });
        EXPECT_EQ(boundedError, plainError) << text;
        EXPECT_EQ(streamedError, plainError) << text;
        if (plainError.empty()) {
            EXPECT_EQ(bounded, plain) << text;
            EXPECT_EQ(streamed, plain) << text;
            EXPECT_EQ(bounded.dump(), plain.dump()) << text;
        }
    }
}

TEST(BoundedParse, TheOrderedDocumentHoldsWhatThePlainOneHolds) {
    const char* const texts[] = {
        R"({"panels":[{"resource":3,"title":"T\u00e9st","controls":[{"id":1,"kind":"numeric","min":-2.5,)"
        R"("max":1e300,"value":7,"items":["a",{"label":"b","value":"x"}],"visible":false,"n":null}]}]})",
        R"({"b":1,"a":2,"b":3})",  // a repeated key: the last one counts, in both
        R"({"z":{"y":[1,{"x":2,"w":3}]},"a":[[[]]]})",
        "", "{", "[1,]", R"({"a" 1})", "[1] 2", "[[[[[1]]]]]",
    };
    for (const char* t : texts) {
        const std::string text(t);
        json plain;
        nlohmann::ordered_json ordered;
        const std::string plainError = ErrorOf([&] { plain = ParseBounded(text, 4); });
        const std::string orderedError = ErrorOf([&] { ordered = ParseBounded<nlohmann::ordered_json>(text, 4); });
        EXPECT_EQ(orderedError, plainError) << text;
        if (plainError.empty()) {
            EXPECT_EQ(json::parse(ordered.dump()), plain) << text;
        }
    }
    // Members stay in the order of the file; a repeated key keeps its first place.
    EXPECT_EQ(ParseBounded<nlohmann::ordered_json>(R"({"b":1,"a":2,"b":3})", 4).dump(), R"({"b":3,"a":2})");
}

// A stream buffer that cannot seek: the text comes in small pieces, as from a pipe.
class PieceBuffer : public std::streambuf {
public:
    explicit PieceBuffer(std::string text) : text_(std::move(text)) {}

protected:
    int_type underflow() override {
        if (at_ >= text_.size()) return traits_type::eof();
        const std::size_t n = std::min<std::size_t>(3, text_.size() - at_);
        piece_.assign(text_, at_, n);
        at_ += n;
        setg(piece_.data(), piece_.data(), piece_.data() + n);
        return traits_type::to_int_type(piece_[0]);
    }

private:
    std::string text_;
    std::string piece_;
    std::size_t at_ = 0;
};

TEST(BoundedParse, AStreamIsReadFromWhereItStandsToItsEnd) {
    const std::string text = R"(prefix {"a":[1,2,3],"b":"x"})";
    const std::string rest = text.substr(7);
    for (std::size_t start : {std::size_t{0}, std::size_t{7}, text.size()}) {
        std::istringstream in(text);
        in.seekg(static_cast<std::streamoff>(start));
        EXPECT_EQ(ui::detail::RestOfStream(in), text.substr(start)) << start;
    }
    PieceBuffer pieces(text);
    std::istream piped(&pieces);
    std::string head(7, ' ');
    piped.read(head.data(), 7);
    ASSERT_EQ(head, "prefix ");
    EXPECT_EQ(ui::detail::RestOfStream(piped), rest);
    PieceBuffer again(rest);
    std::istream pipedAgain(&again);
    EXPECT_EQ(ParseBounded(pipedAgain, 16), json::parse(rest));
}

TEST(GraphRecords, AControlWithoutThemReadsAnEmptyGraphAndCopiesAreDeep) {
    using ui::detail::Control;
    Control plain;
    const Control& seen = plain;
    EXPECT_TRUE(seen.graph.get().plots.empty());
    EXPECT_TRUE(seen.graph.get().title.empty());
    for (const auto& axis : seen.graph.get().axes) EXPECT_TRUE(axis.name.empty());

    Control graph;
    graph.graph.get().title = "J(V)";
    graph.graph.get().axes[ui::XAXIS].name = "V";
    graph.graph.get().plots.emplace_back();
    graph.graph.get().cursors[1] = {0, 3};
    Control copy = graph;
    copy.graph.get().title = "C(V)";
    copy.graph.get().plots.clear();
    EXPECT_EQ(graph.graph.get().title, "J(V)");
    EXPECT_EQ(graph.graph.get().plots.size(), 1u);
    EXPECT_EQ(copy.graph.get().axes[ui::XAXIS].name, "V");
    EXPECT_EQ(copy.graph.get().cursors.at(1), std::make_pair(0, 3));

    Control assigned;
    assigned = graph;
    graph.graph.get().axes[ui::XAXIS].name = "U";
    EXPECT_EQ(assigned.graph.get().axes[ui::XAXIS].name, "V");
    assigned = plain;  // a control without graph records gives none
    EXPECT_TRUE(std::as_const(assigned).graph.get().plots.empty());
    EXPECT_TRUE(std::as_const(assigned).graph.get().title.empty());

    Control moved = std::move(graph);
    EXPECT_EQ(moved.graph.get().axes[ui::XAXIS].name, "U");
}

TEST(ResourceTexts, PlainAsciiPassesAsItIsAndTheRestIsConverted) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Voc (V)", "Voc (V)"},
        {"x (\xC2\xB5m)", "x (\xB5m)"},                 // ASCII, then a two-byte character
        {"ab\xE2\x82\xAC", "ab\x80"},                    // ... a three-byte one at the end
        {"\xE2\x88\x9A" "2 and \xB5", "?2 and \xB5"},  // none in the code page; a lone byte
    };
    for (const auto& [utf8, expected] : cases) EXPECT_EQ(ui::Utf8ToCp1252(utf8), expected) << utf8;
}

using ui::Value;
using ui::detail::AttributeMap;

// Every operation the model uses, done on the table and on a map side by side; the map starts
// with what the table holds.
void BehavesAsTheMap(AttributeMap& table, std::map<int, Value>& map, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> attr(0, 60), op(0, 7), number(-1000, 1000);
    for (int step = 0; step < 5000; ++step) {
        const int a = attr(random) * 37;  // spread out like the attribute numbers
        switch (op(random)) {
            case 0: {
                const int n = number(random);
                table[a] = n;
                map[a] = n;
                break;
            }
            case 1: {
                const std::string text = "t" + std::to_string(number(random));
                table[a] = text;
                map[a] = text;
                break;
            }
            case 2: {
                const double d = number(random) * 0.25;
                table[a] = d;
                map[a] = d;
                break;
            }
            case 3: {  // a read through operator[] adds a default value
                EXPECT_EQ(table[a], map[a]);
                break;
            }
            case 4: {
                const Value* t = table.find(a);
                auto m = map.find(a);
                ASSERT_EQ(t == nullptr, m == map.end()) << a;
                if (m != map.end()) {
                    EXPECT_EQ(*t, m->second);
                }
                EXPECT_EQ(table.count(a), map.count(a));
                break;
            }
            case 5: {  // set: small numbers, so that values equal to the start set's come often
                const Value v = number(random) % 3 == 0 ? Value(std::string("t") + std::to_string(number(random) % 4))
                                                        : Value(number(random) % 4);
                table.set(a, v);
                map[a] = v;
                break;
            }
            case 6: {  // a value changed through at()
                if (map.count(a)) {
                    table.at(a) = a + 0.5;
                    map.at(a) = a + 0.5;
                } else {
                    EXPECT_THROW((void)table.at(a), std::out_of_range);
                }
                break;
            }
            default: {
                if (map.count(a)) {
                    EXPECT_EQ(std::as_const(table).at(a), map.at(a));
                } else {
                    EXPECT_THROW((void)std::as_const(table).at(a), std::out_of_range);
                }
                break;
            }
        }
        ASSERT_EQ(table.size(), map.size());
    }
    auto m = map.begin();
    table.forEach([&](int key, const Value& value) {
        ASSERT_NE(m, map.end());
        EXPECT_EQ(key, m->first);
        EXPECT_EQ(value, m->second);
        ++m;
    });
    EXPECT_EQ(m, map.end());
    const AttributeMap copy = table;
    EXPECT_EQ(copy.size(), map.size());
    for (const auto& [key, value] : map) {
        ASSERT_NE(copy.find(key), nullptr) << key;
        EXPECT_EQ(*copy.find(key), value) << key;
    }
}

// A start set of some numbers (a few of them small values, as a control kind's start values are).
AttributeMap StartSet(unsigned seed, std::map<int, Value>& map) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> attr(0, 60), number(-1000, 1000);
    AttributeMap start;
    for (int i = 0; i < 30; ++i) {
        const int a = attr(random) * 37;
        const Value v = i % 3 == 0 ? Value(std::string("t") + std::to_string(number(random) % 4))
                                   : Value(number(random) % 4);
        start[a] = v;
        map[a] = v;
    }
    return start;
}

TEST(AttributeTable, BehavesAsAMapOfAttributeNumbers) {
    AttributeMap table;
    std::map<int, Value> map;
    BehavesAsTheMap(table, map, 20261214);
}

// Over a start set: reads fall through to it, changes stay with the table, the start set never
// changes.
TEST(AttributeTable, OverAStartSetBehavesAsAMapThatStartedWithIt) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::map<int, Value> map, start;
        const AttributeMap base = StartSet(seed, start);
        map = start;
        AttributeMap table;
        table.rebase(&base);
        EXPECT_EQ(table.size(), start.size());
        BehavesAsTheMap(table, map, seed + 100);
        std::map<int, Value> after;
        base.forEach([&](int key, const Value& value) { after[key] = value; });
        EXPECT_EQ(after, start) << seed;
    }
}

// Another start set behind a table: its values replace the table's of the same numbers, the
// table's other numbers (its own and the former start set's) keep their values.
TEST(AttributeTable, AnotherStartSetReplacesTheValuesOfItsNumbers) {
    std::map<int, Value> first, second;
    const AttributeMap a = StartSet(7, first), b = StartSet(8, second);
    AttributeMap table;
    table.rebase(&a);
    std::map<int, Value> expected = first;
    for (int n : {37, 74, 2000, 2037}) {
        table[n] = std::string("own") + std::to_string(n);
        expected[n] = std::string("own") + std::to_string(n);
    }
    table.rebase(&b);
    for (const auto& [key, value] : second) expected[key] = value;
    std::map<int, Value> got;
    table.forEach([&](int key, const Value& value) { got[key] = value; });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(table.size(), expected.size());
    // The same start set again: the table's values of its numbers go back to the start values.
    table[second.begin()->first] = 12345;
    table.rebase(&b);
    EXPECT_EQ(*table.find(second.begin()->first), second.begin()->second);
    EXPECT_EQ(table.size(), expected.size());
}

// A new control's attributes: what every control has, and what its kind and type change.
TEST(AttributeTable, NewControlsStartWithTheirKindsAndTypesAttributes) {
    using ui::ControlKind;
    using ui::DataType;
    struct Case {
        ControlKind kind;
        DataType type;
        DataType held;
        int height;
        int mode;
    };
    const Case cases[] = {
        {ControlKind::Numeric, DataType::Double, DataType::Double, 20, ui::CTRL_NORMAL},
        {ControlKind::Numeric, DataType::Int, DataType::Int, 20, ui::CTRL_NORMAL},
        {ControlKind::Graph, DataType::Int, DataType::Int, 200, ui::CTRL_NORMAL},
        {ControlKind::Graph, DataType::Double, DataType::Double, 200, ui::CTRL_NORMAL},
        {ControlKind::TextMessage, DataType::Int, DataType::String, 20, ui::CTRL_INDICATOR},
        {ControlKind::Decoration, DataType::Int, DataType::Int, 20, ui::CTRL_INDICATOR},
        {ControlKind::Picture, DataType::Double, DataType::Double, 20, ui::CTRL_INDICATOR},
        {ControlKind::Command, DataType::String, DataType::Int, 20, ui::CTRL_NORMAL},
        {ControlKind::String, DataType::Int, DataType::String, 20, ui::CTRL_NORMAL},
        {ControlKind::Ring, DataType::String, DataType::String, 20, ui::CTRL_NORMAL},
    };
    for (const auto& c : cases) {
        ui::detail::Control control;
        ui::detail::initControl(control, c.kind, c.type);
        const auto& a = control.attrs;
        const auto name = static_cast<int>(c.kind);
        EXPECT_EQ(control.type, c.held) << name;
        EXPECT_EQ(a.at(ui::ATTR_HEIGHT), Value(c.height)) << name;
        EXPECT_EQ(a.at(ui::ATTR_CTRL_MODE), Value(c.mode)) << name;
        if (c.held == DataType::Int) {
            EXPECT_EQ(a.at(ui::ATTR_MIN_VALUE), Value(INT_MIN)) << name;
            EXPECT_EQ(a.at(ui::ATTR_MAX_VALUE), Value(INT_MAX)) << name;
            EXPECT_EQ(a.at(ui::ATTR_INCR_VALUE), Value(1)) << name;
        } else {
            EXPECT_EQ(a.at(ui::ATTR_MIN_VALUE), Value(-DBL_MAX)) << name;
            EXPECT_EQ(a.at(ui::ATTR_MAX_VALUE), Value(DBL_MAX)) << name;
            EXPECT_EQ(a.at(ui::ATTR_INCR_VALUE), Value(1.0)) << name;
        }
        EXPECT_EQ(a.at(ui::ATTR_WIDTH), Value(100)) << name;
        EXPECT_EQ(a.at(ui::ATTR_VISIBLE), Value(1)) << name;
        EXPECT_EQ(a.at(ui::ATTR_ON_TEXT), Value(std::string("On"))) << name;
        EXPECT_EQ(a.at(ui::ATTR_LAYOUT_ROW), Value(-1)) << name;
        // A control that already carries an attribute keeps it and takes the others.
        ui::detail::Control marked;
        marked.attrs[ui::ATTR_CALLBACK_NAME] = std::string("cb");
        marked.attrs[ui::ATTR_WIDTH] = 5;
        ui::detail::initControl(marked, c.kind, c.type);
        EXPECT_EQ(marked.attrs.at(ui::ATTR_CALLBACK_NAME), Value(std::string("cb"))) << name;
        EXPECT_EQ(marked.attrs.at(ui::ATTR_WIDTH), Value(100)) << name;
        EXPECT_EQ(marked.attrs.size(), a.size() + 1) << name;
    }
}

}  // namespace
