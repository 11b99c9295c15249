/*
 * Checks that a line written to the text window gains an extra line end at engine version 860 but
 * not at 859, and that a line written to a file never does. The fixture opens a temporary file for
 * each test and keeps its handle in file_. RTE_VERSION and the text window are global, so TearDown
 * resets both. A file has to be closed before its contents are compared.
 */
#include "model/line_writer.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ui/files.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

class LineWriter : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        ui::ClearTextWindow();
        // Test name and process id keep simultaneous runs from sharing a file.
        path_ = fs::temp_directory_path() /
                ("veldo_line_writer_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "_" + std::to_string(::getpid()));
        file_ = ui::OpenFile(path_.string(), ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
        ASSERT_GE(file_, 0);
        // The writer recognises the window by this handle, so a file must not have the same one.
        ASSERT_NE(file_, STANDARD_OUTPUT_HANDLE);
    }
    void TearDown() override {
        RTE_VERSION = 0;
        if (file_ >= 0) ui::CloseFile(file_);
        fs::remove(path_);
        ui::ClearTextWindow();
    }
    std::string fileContents() {
        ui::CloseFile(file_);
        // Tells TearDown that the handle is already closed.
        file_ = -1;
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path path_;
    int file_ = -1;
};

// A count of -1 writes the whole text; 3 cuts "abcdef" to "abc" before the line end is added.
TEST_F(LineWriter, TextWindowByEngineVersion) {
    struct Case {
        int version;
        std::string text;
        int count;
        std::string window;
    };
    const Case cases[] = {
        {859, "abc", -1, "abc"},       {860, "abc", -1, "abc\r\n"}, {860, "", -1, "\r\n"}, {860, "abc", 3, "abc\r\n"},
        {860, "abcdef", 3, "abc\r\n"}, {859, "abcdef", 3, "abc"},   {0, "x", -1, "x"},
    };
    for (const Case& c : cases) {
        ui::ClearTextWindow();
        RTE_VERSION = c.version;
        EXPECT_EQ(WriteLine_RTE_dependent(STANDARD_OUTPUT_HANDLE, c.text, c.count), 0);
        // The window holds the written text and its own line end.
        EXPECT_EQ(ui::TextWindowContents(), c.window + "\n") << "version " << c.version << " [" << c.text << "]";
    }
}

TEST_F(LineWriter, FilesNeverGetTheExtraLineEnd) {
    RTE_VERSION = 860;
    WriteLine_RTE_dependent(file_, "abc");
    WriteLine_RTE_dependent(file_, "");
    WriteLine_RTE_dependent(file_, "abcdef", 2);
    // A count beyond the text length writes just the text.
    WriteLine_RTE_dependent(file_, "xy", 10);
    EXPECT_EQ(fileContents(), "abc\n\nab\nxy\n");
    EXPECT_EQ(ui::TextWindowContents(), "");
}

TEST_F(LineWriter, InvalidHandleIsIgnored) {
    EXPECT_EQ(WriteLine_RTE_dependent(-1, "lost"), 0);
    EXPECT_EQ(WriteLine_RTE_dependent(12345, "lost"), 0);
}

}  // namespace
