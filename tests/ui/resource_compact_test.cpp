// The panel resource's compact form: read instead of the JSON only when made from the same text,
// and then giving the very panels the JSON gives.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "tests/ui/ui_test_util.h"
#include "ui/resource_compact.h"

using namespace ui;

namespace {

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string
// rather than an error, so callers check the size.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every panel of a resource (numbers 1 to 120 tried), as compact bytes by number; `compact` tells
// whether the resource was read from its compact form.
std::map<int, std::string> LoadAll(const std::string& path, bool& compact) {
    ResetModel();
    std::map<int, std::string> panels;
    for (int number = 1; number <= 120; ++number) {
        const int h = LoadPanel(0, path, number);
        // Gaps in the numbering are expected and skipped. Any other result that is not positive
        // fails the test, but the loop goes on, so one run reports every bad panel.
        if (h == UI_ERR_NOT_FOUND) continue;
        EXPECT_GT(h, 0) << number << ": " << LastResourceError();
        if (h > 0) panels[number] = detail::compactPanel(h);
    }
    // Asked after the loads, and it overwrites whatever the caller put in `compact`.
    compact = detail::resourceReadCompact(path);
    return panels;
}

std::string ShippedResource() { return ReadBytes(std::string(VELDO_TEST_BIN_DIR) + "/gui3307.json"); }

}  // namespace

TEST_F(UiTest, TheCompactFormGivesEveryPanelAsTheJsonGivesIt) {
    const std::string shipped = ShippedResource();
    // Catches a missing or unreadable shipped file, which would arrive here as an empty text.
    ASSERT_GT(shipped.size(), 1000u);
    for (const std::string& text : {std::string(kTestResource), shipped}) {
        // A new directory for each text, so the first load finds no form left by the text before.
        TempDir dir;
        const std::string path = dir.write("gui.json", text);
        bool compact = true;
        const std::map<int, std::string> fromJson = LoadAll(path, compact);
        EXPECT_FALSE(compact);
        ASSERT_FALSE(fromJson.empty());
        dir.write("gui.panels", detail::compactResource(path));
        const std::map<int, std::string> fromForm = LoadAll(path, compact);
        EXPECT_TRUE(compact);
        // Equal counts, together with finding each number below, mean that both loads gave the
        // same set of panels.
        ASSERT_EQ(fromForm.size(), fromJson.size());
        for (const auto& [number, bytes] : fromJson) {
            ASSERT_TRUE(fromForm.count(number)) << number;
            // Compared inside EXPECT_TRUE, so a mismatch prints the panel number and not the
            // binary bytes.
            EXPECT_TRUE(fromForm.at(number) == bytes) << "panel " << number;
        }
    }
    // Read back through the public calls: a panel of the test resource from the form.
    TempDir dir;
    const std::string path = dir.write("gui.json", kTestResource);
    dir.write("gui.panels", detail::compactResource(path));
    ResetModel();
    const int p = LoadPanel(0, path, 7);
    ASSERT_GT(p, 0);
    ASSERT_TRUE(detail::resourceReadCompact(path));
    double lo = 0, def = 0;
    GetCtrlAttributeDouble(p, 3, ATTR_MIN_VALUE, lo);
    GetCtrlAttributeDouble(p, 3, ATTR_DEFAULT_VALUE, def);
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(def, 0.5);
    AxisInfo axis;
    GetAxisInfo(p, 10, XAXIS, axis);
    // The micro sign is expected as the single Windows-1252 byte B5, not as the UTF-8 pair C2 B5.
    EXPECT_EQ(axis.name, "x (\xB5m)");
    std::string text;
    GetCtrlVal(p, 12, text);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(LoadPanel(0, path, 9), UI_ERR_NOT_FOUND);
}

TEST_F(UiTest, ACompactFormOfAnotherTextOrDamagedIsNotRead) {
    TempDir dir;
    const std::string path = dir.write("gui.json", kTestResource);
    bool compact = true;
    // No form has been written yet, so this is the JSON's own result, which every damaged case
    // must reproduce.
    const std::map<int, std::string> fromJson = LoadAll(path, compact);
    const std::string form = detail::compactResource(path);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"cut short", form.substr(0, form.size() - 1)});
    cases.push_back({"one byte more", form + "x"});
    cases.push_back({"empty", ""});
    // The first, middle and last bytes and six early ones, one changed per case. The form must be
    // longer than 45 bytes for these indexes to be valid.
    for (std::size_t at : {std::size_t{0}, std::size_t{9}, std::size_t{13}, std::size_t{21}, std::size_t{29},
                           std::size_t{37}, std::size_t{45}, form.size() / 2, form.size() - 1}) {
        std::string damaged = form;
        // Flipping one bit always gives a different byte and keeps the length, for example 0x41
        // becomes 0x61.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        cases.push_back({"a byte changed", damaged});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("gui.panels", c.bytes);
        const std::map<int, std::string> loaded = LoadAll(path, compact);
        EXPECT_FALSE(compact);
        EXPECT_TRUE(loaded == fromJson);
    }

    // The JSON changed after the form was made: the JSON is read.
    dir.write("gui.panels", form);
    std::string edited = kTestResource;
    // Both names take 7 characters with their quotes, so the edited JSON is as long as the old one
    // and its length cannot give the change away.
    edited.replace(edited.find("\"Count\""), 7, "\"Total\"");
    dir.write("gui.json", edited);
    ResetModel();
    const int p = LoadPanel(0, path, 7);
    ASSERT_GT(p, 0);
    EXPECT_FALSE(detail::resourceReadCompact(path));
    std::string label;
    GetCtrlAttributeString(p, 2, ATTR_LABEL_TEXT, label);
    // A stale form would still give the old label.
    EXPECT_EQ(label, "Total");

    // A damaged JSON beside a form made from the sound one: its fault is reported as before.
    dir.write("gui.json", std::string(kTestResource).substr(0, 200));
    ResetModel();
    EXPECT_EQ(LoadResourceFile(path), UI_ERR_RESOURCE);
    EXPECT_NE(LastResourceError().find("is malformed"), std::string::npos) << LastResourceError();
}

TEST_F(UiTest, NoCompactFormIsMadeOfAResourceThatDoesNotLoad) {
    TempDir dir;
    // Well-formed JSON, so the refusal has to come from the check of the control's kind and not
    // from the parser.
    const std::string path =
        dir.write("gui.json", R"({"panels": [{"resource": 1, "controls": [{"id": 1, "kind": "dial"}]}]})");
    try {
        detail::compactResource(path);
        // Reached only if compactResource returns without throwing.
        ADD_FAILURE() << "a form was made";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("unknown kind \"dial\""), std::string::npos) << e.what();
    }
}
