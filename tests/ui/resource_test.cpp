/*
 * Exercises loading panels from JSON resources and the conversion between UTF-8 and Windows-1252.
 * A resource test writes its text into a temporary directory, asks LoadPanel for a panel by its
 * resource number, and then examines either the returned panel handle, control by control, or the
 * error code together with the message from LastResourceError. The fixture empties the model
 * around those tests, so a check that no panels exist reflects only the loads made in that test.
 */
#include <cstdio>

#include "tests/ui/ui_test_util.h"
#include "ui/files.h"

using namespace ui;

TEST_F(UiTest, ResourceLoaderBindsKindsRangesAndCallbacksByName) {
    TempDir dir;
    // Static storage lets the captureless lambda below use the counter; a local variable would
    // need a capture.
    static int hits = 0;
    // The comparison adds 1 for a commit and 0 for other events, so the total counts commits
    // alone. This callback is registered before the panel is loaded, while the panel callback
    // further down is registered after it.
    RegisterControlCallback("test_commit_cb", [](int, int, int event, void*, int, int) {
        hits += event == EVENT_COMMIT;
        return 0;
    });
    std::string path = dir.write("gui.json", kTestResource);
    ASSERT_EQ(LoadResourceFile(path), UI_OK);
    int p = LoadPanel(0, path, 7);
    ASSERT_GT(p, 0);
    // Ids 3 and 5 are left out because they repeat the numeric and ring kinds; they are examined
    // below for their range and their data type.
    const std::pair<int, ControlKind> kinds[] = {
        {2, ControlKind::Numeric}, {4, ControlKind::Ring},    {6, ControlKind::ListBox}, {7, ControlKind::Tree},
        {8, ControlKind::Table},   {9, ControlKind::TextBox}, {10, ControlKind::Graph},  {11, ControlKind::Command},
        {12, ControlKind::String}, {13, ControlKind::Toggle},
    };
    for (auto [id, kind] : kinds) EXPECT_EQ(GetControlKind(p, id), kind) << id;
    int type = -1;
    GetCtrlAttributeInt(p, 2, ATTR_DATA_TYPE, type);
    EXPECT_EQ(type, static_cast<int>(DataType::Int));
    GetCtrlAttributeInt(p, 5, ATTR_DATA_TYPE, type);
    EXPECT_EQ(type, static_cast<int>(DataType::String));  // text item values make a text ring
    double lo = 0, hi = 0, def = 0;
    // The resource gives control 3 no separate default: its "value" of 0.5 must also become the
    // default value, next to the limits -2 and 2.
    GetCtrlAttributeDouble(p, 3, ATTR_MIN_VALUE, lo);
    GetCtrlAttributeDouble(p, 3, ATTR_MAX_VALUE, hi);
    GetCtrlAttributeDouble(p, 3, ATTR_DEFAULT_VALUE, def);
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(hi, 2.0);
    EXPECT_EQ(def, 0.5);
    AxisInfo axis;
    GetAxisInfo(p, 10, YAXIS, axis);
    EXPECT_EQ(axis.map, MAP_LOG);
    GetAxisInfo(p, 10, XAXIS, axis);
    // The resource holds the micro sign as two UTF-8 bytes, but the loaded text is expected in
    // Windows-1252, where it is the single byte B5.
    EXPECT_EQ(axis.name, "x (\xB5m)");
    int toggle = 0;
    GetCtrlVal(p, 13, toggle);
    EXPECT_EQ(toggle, 1);
    // Controls 3 and 11 name the same callback in the resource, so one commit on each must bring
    // the shared counter to 2.
    DispatchControlEvent(p, 3, EVENT_COMMIT);
    DispatchControlEvent(p, 11, EVENT_COMMIT);
    EXPECT_EQ(hits, 2);
    std::string name;
    GetCtrlAttributeString(p, 11, ATTR_CALLBACK_NAME, name);
    EXPECT_EQ(name, "test_commit_cb");
    // A panel callback named in the resource, registered by name.
    static int panelEvents = 0;
    // The panel already exists here, so this covers a name that is bound to its function only
    // after loading.
    RegisterPanelCallback("test_panel_cb", [](int, int event, void*, int, int) {
        panelEvents += event == EVENT_CLOSE;
        return 0;
    });
    DispatchPanelEvent(p, EVENT_CLOSE);
    EXPECT_EQ(panelEvents, 1);
    RegisterControlCallback("test_commit_cb", nullptr);
    RegisterPanelCallback("test_panel_cb", nullptr);
}

TEST_F(UiTest, ResourceLoaderFailsCleanly) {
    TempDir dir;
    struct Case {
        const char* content;
        // Resource number asked of LoadPanel. It is 2 only in the case where the file is valid but
        // holds just panel 1.
        int number;
        int expect;
    };
    // The rows without a remark cover, in order: two panels with one number, an unknown kind, a
    // text item value in a ring declared int, two controls with one id, a text as minimum, an id
    // equal to the largest 32-bit int, and a table of two billion rows.
    const Case cases[] = {
        {nullptr, 1, UI_ERR_RESOURCE},                               // no file
        {"{ \"panels\": [ {\"resource\": 1, ", 1, UI_ERR_RESOURCE},  // truncated
        {R"({"panels": [{"resource": 1}]})", 2, UI_ERR_NOT_FOUND},   // no such panel
        {R"({"panels": [{"resource": 1}, {"resource": 1}]})", 1, UI_ERR_RESOURCE},
        {R"({"panels": [{"resource": 1, "controls": [{"id": 1, "kind": "knob"}]}]})", 1, UI_ERR_RESOURCE},
        {R"({"panels": [{"resource": 1, "controls": [{"id": 1, "kind": "ring", "items": [{"label": "a", "value": "x"}], "type": "int"}]}]})",
         1, UI_ERR_RESOURCE},
        {R"({"panels": [{"resource": 1, "controls": [{"id": 1, "kind": "numeric"}, {"id": 1, "kind": "numeric"}]}]})",
         1, UI_ERR_RESOURCE},
        {R"({"panels": [{"resource": 1, "controls": [{"id": 1, "kind": "numeric", "min": "low"}]}]})", 1,
         UI_ERR_RESOURCE},
        {R"({"panels": [{"resource": 1, "controls": [{"id": 2147483647, "kind": "numeric"}]}]})", 1, UI_ERR_RESOURCE},
        {R"({"panels": [{"resource": 1, "controls": [{"id": 1, "kind": "table", "rows": 2000000000}]}]})", 1,
         UI_ERR_RESOURCE},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own file name, so the case without content really meets a missing
        // file and no case reads another's text.
        char name[32];
        std::snprintf(name, sizeof name, "r%d.json", n++);
        std::string path = dir.file(name);
        if (c.content) dir.write(name, c.content);
        EXPECT_EQ(LoadPanel(0, path, c.number), c.expect) << n - 1;
        EXPECT_FALSE(LastResourceError().empty());
    }
    // A refused load must leave nothing half built, even where the fault comes after a good
    // control, as with the repeated id.
    EXPECT_TRUE(AllPanels().empty());
}

// A control with several faults is refused for the one its fields are read in first (id, kind,
// type, texts, place, mode, flags, size, format, range, items, value), wherever its members stand.
TEST_F(UiTest, ResourceLoaderNamesAControlsFirstFaultWhateverTheOrderOfItsMembers) {
    TempDir dir;
    struct Case {
        const char* members;  // of one control, in file order
        const char* fault;    // what the message ends with
    };
    // The members stand in a different order from the one they are read in. In the first row "top"
    // comes first in the file, yet "label" is reported because texts are read before the place. In
    // the last row the second "label" is valid and replaces the bad one, so the width of 1e10, too
    // large for a 32-bit int, becomes the first fault.
    const Case cases[] = {
        {R"("top": "x", "label": 5, "kind": "numeric", "id": 1)", "\"label\" is not a text"},
        {R"("label": 5, "top": "x", "id": 1, "kind": "numeric")", "\"label\" is not a text"},
        {R"("kind": "knob", "id": "one")", "\"id\" is not a number"},
        {R"("max": "high", "dimmed": "x", "kind": "numeric", "id": 3)", "\"dimmed\" is not a number"},
        {R"("value": "v", "min": "low", "id": 4, "kind": "numeric")", "control 4: \"min\" is not a number"},
        {R"("mode": "loud", "type": "text", "id": 5, "kind": "numeric")", "unknown type \"text\""},
        {R"("ymap": "cubic", "xname": 1, "id": 6, "kind": "graph")", "\"xname\" is not a text"},
        {R"("rows": "x", "columns": "y", "id": 7, "kind": "table")", "\"columns\" is not a number"},
        {R"("label": "a", "label": 5, "id": 8, "kind": "numeric")", "\"label\" is not a text"},  // the last counts
        {R"("label": 5, "label": "a", "width": 1e10, "id": 9, "kind": "numeric")", "\"width\" is out of range"},
    };
    int n = 0;
    for (const auto& c : cases) {
        char name[32];
        std::snprintf(name, sizeof name, "order%d.json", n++);
        // The tail closes, from the inside out, the control, the control list, the panel, the
        // panel list and the document.
        dir.write(name, std::string(R"({"panels": [{"resource": 1, "controls": [{)") + c.members + "}]}]}");
        EXPECT_EQ(LoadPanel(0, dir.file(name), 1), UI_ERR_RESOURCE) << c.members;
        const std::string error = LastResourceError();
        const std::string fault = c.fault;
        // Compares only the end of the message, as its beginning may name the file or control. The
        // length test must come first: with a shorter message the unsigned subtraction would wrap
        // and compare would throw.
        EXPECT_TRUE(error.size() >= fault.size() && error.compare(error.size() - fault.size(), fault.size(), fault) == 0)
            << c.members << "\n" << error;
    }
    EXPECT_TRUE(AllPanels().empty());
}

TEST_F(UiTest, ResourceIsFoundBesideTheProgramUnderItsOldName) {
    TempDir dir;
    dir.write("gui3307.json", R"({"panels": [{"resource": 3, "title": "Action", "controls": [
        {"id": 1, "kind": "numeric", "value": 300, "min": 0, "max": 1000}]}]})");
    // LoadPanel gets a bare name ending in .uir, while only the .json file exists, and only in
    // this directory. The load can succeed only if both the directory and the extension are worked
    // out.
    SetProjectDirForTests(dir.path.string());
    int p = LoadPanel(0, "gui3307.uir", 3);
    // Set back before the assertion, because a failing ASSERT_GT leaves the test at once and would
    // carry the temporary directory into later tests.
    SetProjectDirForTests("");
    ASSERT_GT(p, 0) << LastResourceError();
    double t = 0;
    GetCtrlVal(p, 1, t);
    EXPECT_EQ(t, 300.0);
}

TEST(UiEncoding, Windows1252RoundTrip) {
    EXPECT_EQ(Utf8ToCp1252("\xC2\xB5m"), "\xB5m");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "\x80");  // euro sign
    EXPECT_EQ(Utf8ToCp1252("\xE2\x88\x9A"), "?");     // square root: not in the code page
    EXPECT_EQ(Utf8ToCp1252("\xB5"), "\xB5");          // already single-byte
    std::string all;
    // Covers each byte value except zero. Windows-1252 leaves a few values, such as 81 and 8D,
    // without a character; these must survive the round trip too, so they need distinct UTF-8
    // forms.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}
