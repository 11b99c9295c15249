// Helpers of the platform-layer tests: a temporary directory and file writing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/headless.h"
#include "ui/ui.h"

// Owns a fresh directory for as long as the object lives. Keep one object per directory: a copy
// would delete the files at its own end while the original still uses them.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp needs the six X characters at the end and overwrites them in place, hence a
        // writable string rather than a literal.
        std::string tmpl = (std::filesystem::temp_directory_path() / "veldo-ui-XXXXXX").string();
        path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        // With an error code remove_all reports a failure instead of throwing it; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the path is returned to a reader. Binary mode keeps line ends and encoded
        // bytes exactly as given.
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
};

// Every test starts from an empty model and a fresh headless script.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        // A fatal failure here makes the test framework skip the test body, so headless() does not
        // dereference a null pointer there.
        ASSERT_NE(ui::Headless(), nullptr);
    }
    void TearDown() override { ui::ResetModel(); }
    ui::HeadlessBackend& headless() { return *ui::Headless(); }
};

// A resource of two panels with one control of every kind the tests need.
inline const char* kTestResource = R"json({"panels": [
 {"resource": 7, "name": "TESTPANEL", "title": "Test µ panel", "width": 400, "height": 300,
  "callback": "test_panel_cb",
  "controls": [
   {"id": 2, "kind": "numeric", "type": "int", "label": "Count", "value": 5, "min": 0, "max": 10},
   {"id": 3, "kind": "numeric", "label": "Voltage", "value": 0.5, "min": -2, "max": 2,
    "format": "scientific", "precision": 3, "callback": "test_commit_cb"},
   {"id": 4, "kind": "ring", "label": "Mode", "value": 20,
    "items": [{"label": "first", "value": 10}, {"label": "second", "value": 20}, {"label": "third", "value": 30}]},
   {"id": 5, "kind": "ring", "items": [{"label": "µm", "value": "um"}, {"label": "nm", "value": "nm"}]},
   {"id": 6, "kind": "listbox"},
   {"id": 7, "kind": "tree", "callback": "not_registered_yet"},
   {"id": 8, "kind": "table", "rows": 2, "columns": 3},
   {"id": 9, "kind": "textbox", "value": "line one\nline two"},
   {"id": 10, "kind": "graph", "xname": "x (µm)", "yname": "y", "ymap": "log"},
   {"id": 11, "kind": "command", "label": "OK", "callback": "test_commit_cb"},
   {"id": 12, "kind": "string", "value": "text", "mode": "indicator", "visible": false, "dimmed": true},
   {"id": 13, "kind": "toggle", "value": true, "on": "yes", "off": "no"}
  ]},
 {"resource": 8, "title": "Second", "controls": [{"id": 1, "kind": "command", "label": "Cancel"}]}
]})json";

// Base for tests that need a panel ready: it loads panel 7 of kTestResource and keeps the handle
// in panel.
class PanelTest : public UiTest {
protected:
    TempDir dir;
    int panel = 0;
    void SetUp() override {
        // This override replaces the base version, so it has to call it, and before loading:
        // resetting the model afterwards would discard the new panel.
        UiTest::SetUp();
        std::string path = dir.write("test.json", kTestResource);
        panel = ui::LoadPanel(0, path, 7);
        ASSERT_GT(panel, 0) << ui::LastResourceError();
    }
};
