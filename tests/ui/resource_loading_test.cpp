// The pieces the panel resource is loaded with: the bounded JSON parse, the conversion of its texts
// and a control's attribute table. The parse and the table stand in for simpler forms (the
// parser's own document, a map) and are checked against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/json_limits.h"
#include "ui/json_reader.h"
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

// The same document to the bit: the same kinds of value (a whole number stays signed or unsigned,
// a fraction stays a fraction), the same members in the same order, the same bytes of every text and
// number.
bool SameDocument(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        const auto& ma = a.get_ref<const nlohmann::ordered_json::object_t&>();
        const auto& mb = b.get_ref<const nlohmann::ordered_json::object_t&>();
        if (ma.size() != mb.size()) return false;
        for (auto ia = ma.begin(), ib = mb.begin(); ia != ma.end(); ++ia, ++ib)
            if (ia->first != ib->first || !SameDocument(ia->second, ib->second)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameDocument(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

using nlohmann::ordered_json;
using ui::detail::ReadWellFormed;

TEST(WellFormedReading, BuildsTheGeneralParsersDocument) {
    const char* const texts[] = {
        R"({"panels":[{"resource":3,"title":"T\u00e9st","controls":[{"id":1,"kind":"numeric","min":-2.5,)"
        R"("max":1e300,"value":7,"items":["a",{"label":"b","value":"x"}],"visible":false,"n":null}]}]})",
        R"({"b":1,"a":2,"b":3})",                              // the last value, in the first place
        R"({"a":{"x":1,"y":[2]},"b":0,"a":{"z":true}})",        // a repeated object is replaced whole
        R"([{"k":[1,2],"k":"s","k":{"m":null}}])",
        " \t\r\n[ 1 , 2 ]\n\t ", "{}", "[]", R"({"a":{},"b":[]})", R"("")", "0", "true", "null",
        R"(["\"\\\/\b\f\n\r\t", "\u0000x", "\u0041\u00e9\u20ac\ud83d\ude00", "\uDBFF\uDFFF", "\u07FF\u0800\uFFFF"])",
        "[\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xED\x9F\xBF \xEE\x80\x80 \x7F\"]",
        "[0, -0, 7, -7, 999999999999999999, -999999999999999999, 2147483648, -2147483649]",
        "[0.0, -0.0, 1e3, 1E+2, 2.5e-3, 0.1, 1.5E-7, -12.75, 1.7976931348623157e308, 2.2250738585072014e-308]",
        "[0e0, 0.000e-999, 1e0, 123.456e+2, 5e-324e0]",                       // the last one is malformed
        R"([[{"a":[1]}]])",                                                  // a value right at the limit
        R"([[[{}]]])", R"([[[[]]]])",                                         // empty ones opening at the limit
    };
    for (const char* t : texts) {
        const std::string text(t);
        ordered_json general;
        const std::string error = ErrorOf([&] { general = ParseBounded<ordered_json>(text, 4); });
        ordered_json quick;
        const bool read = ReadWellFormed(text, 4, quick);
        if (!error.empty()) {
            EXPECT_FALSE(read) << text;
            continue;
        }
        EXPECT_TRUE(read) << text;
        if (read) {
            EXPECT_TRUE(SameDocument(quick, general)) << text << "\n" << quick.dump() << "\n" << general.dump();
        }
    }
}

TEST(WellFormedReading, LeavesToTheGeneralParserWhatItIsNotSureOf) {
    const char* const texts[] = {
        // Malformed: the general parser's message is the one reported.
        "", " ", "{", "[1,]", "[,1]", R"({"a" 1})", R"({"a":1,})", R"({a:1})", "[1] 2", "nul", "tru", "[01]",
        "[-]", "[1.]", "[.5]", "[+1]", "[1e]", "[1e+]", "[-01]", "[0x10]", "[NaN]", "[Infinity]",
        R"(["\q"])", R"(["\u12"])", R"(["\u12G4"])", R"(["\ud800"])", R"(["\ud800x"])", R"(["\ud800\u0041"])",
        R"(["\udc00"])", "[\"a\tb\"]", "[\"a\nb\"]", "[\"open", "[\"a\\", "// note\n[1]", "[1] /* */",
        "[\"\xC0\x80\"]", "[\"\xC1\xBF\"]", "[\"\xE0\x80\x80\"]", "[\"\xED\xA0\x80\"]", "[\"\xF0\x80\x80\x80\"]",
        "[\"\xF4\x90\x80\x80\"]", "[\"\xF5\x80\x80\x80\"]", "[\"\xFF\"]", "[\"\x80\"]", "[\"\xC3\"]", "[\"\xE2\x82\"]",
        "[[[[[1]]]]]", R"([[[[{"a":1}]]]])", R"({"a":{"b":{"c":{"d":{"e":0}}}}})",
        // Well-formed but left to the general parser: a byte order mark, whole numbers of more than
        // 18 digits, numbers beyond the normal range of double.
        "\xEF\xBB\xBF[1]", "[1234567890123456789]", "[-1234567890123456789]", "[18446744073709551616]",
        "[1e400]", "[-1e400]", "[4.9e-324]", "[1e-400]", "[2.2250738585072011e-308]",
    };
    for (const char* t : texts) {
        const std::string text(t);
        ordered_json quick;
        EXPECT_FALSE(ReadWellFormed(text, 4, quick)) << text;
    }
    // Text with a NUL byte inside is not JSON either.
    ordered_json quick;
    EXPECT_FALSE(ReadWellFormed(std::string("[1,\0 2]", 7), 4, quick));
}

// Every text one byte away from a good one (replaced, dropped or doubled): the reader either gives
// up or builds exactly what the general parser builds; it never takes what the general parser
// refuses.
TEST(WellFormedReading, NeverAcceptsWhatTheGeneralParserRefuses) {
    const std::string good =
        "{\"a\": [1, -2, 3.5e-1, true, false, null], \"b\": {\"c\": \"x\\u00e9\\n\\\"\xC3\xA9\"}, \"a\": {}}";
    static const char kBytes[] = "{}[]\",:\\/-+.eE0159tfnu \t\n\x01\x7F\x80\xC3\xA9\xED\xF4";
    const std::string bytes(kBytes, sizeof kBytes - 1);
    std::mt19937 random(20261214);
    int accepted = 0, refused = 0;
    for (int trial = 0; trial < 6000; ++trial) {
        std::string text = good;
        const std::size_t at = random() % text.size();
        switch (trial % 3) {
            case 0: text[at] = bytes[random() % bytes.size()]; break;
            case 1: text.erase(at, 1); break;
            default: text.insert(at, 1, text[at]); break;
        }
        ordered_json general;
        const std::string error = ErrorOf([&] { general = ParseBounded<ordered_json>(text, 3); });
        ordered_json quick;
        const bool read = ReadWellFormed(text, 3, quick);
        if (read) {
            ++accepted;
            ASSERT_EQ(error, "") << text;
            ASSERT_TRUE(SameDocument(quick, general)) << text;
        } else {
            ++refused;
        }
    }
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}

// The shipped panel files, one by one and joined as the build joins them for the program.
TEST(WellFormedReading, ReadsTheShippedPanelsAsTheGeneralParserDoes) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(VELDO_SOURCE_DIR) / "resources" / "panels"))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 40u);
    std::string joined = "{\"panels\": [\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ifstream in(files[i], std::ios::binary);
        const std::string text = ui::detail::RestOfStream(in);
        ordered_json quick;
        ASSERT_TRUE(ReadWellFormed(text, 16, quick)) << files[i];
        EXPECT_TRUE(SameDocument(quick, ParseBounded<ordered_json>(text, 16))) << files[i];
        joined += (i ? ",\n" : "") + text;
    }
    joined += "\n]}\n";
    ordered_json quick;
    ASSERT_TRUE(ReadWellFormed(joined, 16, quick));
    EXPECT_TRUE(SameDocument(quick, ParseBounded<ordered_json>(joined, 16)));
    EXPECT_EQ(quick["panels"].size(), files.size());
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

// The layer's two ranges of attribute numbers are 500 to 699 and 20001 to 20064. For k from 0 to
// 60: a number in them; or one in them, next to them or elsewhere.
int NumberIn(int k) { return k % 2 ? 500 + k * 3 : 20001 + k; }
int NumberOf(int k, bool layer) {
    constexpr int kEdges[] = {499, 700, 20000, 20065};
    if (!layer || k % 3 == 2) return k * 37;
    return k % 3 == 0 ? NumberIn(k) : kEdges[k % 4];
}

// Every operation the model uses, done on the table and on a map side by side; the map starts
// with what the table holds.
void BehavesAsTheMap(AttributeMap& table, std::map<int, Value>& map, unsigned seed, bool layer = false) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> attr(0, 60), op(0, 7), number(-1000, 1000);
    for (int step = 0; step < 5000; ++step) {
        const int a = NumberOf(attr(random), layer);  // spread out like the attribute numbers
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
AttributeMap StartSet(unsigned seed, std::map<int, Value>& map, bool layer = false) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> attr(0, 60), number(-1000, 1000);
    AttributeMap start;
    for (int i = 0; i < 30; ++i) {
        // In the layer's ranges: all numbers (a start set looked up directly), or all but a few.
        const int k = attr(random);
        const int a = !layer ? k * 37 : i % 5 != 0 || seed % 2 == 0 ? NumberIn(k) : k * 37;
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
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // From seed 4 on the start set's numbers lie in the layer's ranges (all of them for even
        // seeds, where it is looked up directly, not all for odd ones, where it is searched).
        const bool layer = seed > 3;
        std::map<int, Value> map, start;
        AttributeMap base = StartSet(seed, start, layer);
        if (layer) base.index();
        map = start;
        AttributeMap table;
        table.rebase(&base);
        EXPECT_EQ(table.size(), start.size());
        BehavesAsTheMap(table, map, seed + 100, layer);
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
