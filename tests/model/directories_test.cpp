/*
 * Checks the directory paths formed below the program directory, the version text made from a
 * program file's name and date, and a headless run of the built program. The functions under test
 * leave their results in global strings, which the tests read back. These globals outlive a test,
 * so a test that needs paths first calls SetVELDODirectories with its own base. The project
 * directory is likewise shared: the test that redirects it sets it to the build's directory again
 * before it ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "model/directories.h"
#include "model/error_log.h"
#include "ui/files.h"

namespace {

TEST(Directories, FormedBelowTheProgramDirectoryInOrder) {
    struct Case {
        // A pointer, not a copy: the globals are rewritten by each call in the loop below, and the
        // table has to see the current text.
        const std::string* global;
        const char* sub;
    };
    const std::array<Case, 14> cases{{
        {&VELDO_DEFINITION_DIRECTORY, "def"},
        {&VELDO_ABSORPTION_DIRECTORY, "absorption"},
        {&VELDO_GENERATION_DIRECTORY, "generation"},
        {&VELDO_SCRIPT_DIRECTORY, "script"},
        {&VELDO_FILTER_DIRECTORY, "filter"},
        {&VELDO_GRADING_DIRECTORY, "grading"},
        {&VELDO_MATERIALS_DIRECTORY, "materials"},
        {&VELDO_OCCUPATION_DIRECTORY, "occupation"},
        {&VELDO_OPTCAPT_DIRECTORY, "optcapt"},
        {&VELDO_MEASUREMENTS_DIRECTORY, "measurements"},
        {&VELDO_SCALING_DIRECTORY, "scaling"},
        {&VELDO_SPECTRUM_DIRECTORY, "spectrum"},
        {&VELDO_BDF_DIRECTORY, "bdf"},
        {&VELDO_RESULTS_DIRECTORY, "results"},
    }};
    // None, one or two trailing slashes must lead to the same directory, without doubled slashes
    // in the paths below it.
    for (const std::string dir : {"/opt/veldo", "/opt/veldo/", "/opt/veldo//"}) {
        SetVELDODirectories(dir);
        EXPECT_EQ(VELDO_DIRECTORY, "/opt/veldo");
        for (const auto& c : cases) EXPECT_EQ(*c.global, std::string("/opt/veldo/") + c.sub);
    }
    // The root is the exception to dropping trailing slashes: its own slash stays, yet the joined
    // path is "/spectrum" and not "//spectrum".
    SetVELDODirectories("/");
    EXPECT_EQ(VELDO_DIRECTORY, "/");
    EXPECT_EQ(VELDO_SPECTRUM_DIRECTORY, "/spectrum");
}

// A program directory without its data directories is not an error: nothing is created.
TEST(Directories, NotCreated) {
    const auto dir = std::filesystem::temp_directory_path() / "veldo_directories_not_created";
    // Remains of an interrupted earlier run would make the checks below fail.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SetVELDODirectories(dir.string());
    EXPECT_FALSE(std::filesystem::exists(VELDO_DEFINITION_DIRECTORY));
    EXPECT_FALSE(std::filesystem::exists(VELDO_RESULTS_DIRECTORY));
    std::filesystem::remove_all(dir);
}

TEST(Directories, BuildShipsTheDataDirectoriesAndDefaultSpectrum) {
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
    for (const std::string* d : {&VELDO_DEFINITION_DIRECTORY, &VELDO_SPECTRUM_DIRECTORY, &VELDO_RESULTS_DIRECTORY})
        EXPECT_TRUE(std::filesystem::is_directory(*d)) << *d;
    EXPECT_TRUE(std::filesystem::exists(VELDO_SPECTRUM_DIRECTORY + "/AM1_5G 1 sun.spe"));
}

TEST(VersionText, DateAndTimeWithLeadingZeros) {
    // The first two numbers appear in swapped order: 7, 5 is printed as 05-07, and 11, 12 below as
    // 12-11.
    const std::string text = MakeVersionText("veldo", 7, 5, 2019, 14, 7, 9);
    EXPECT_EQ(text, "VELDO 3.3.07 ORBU-Rivak: Version veldo, dated 05-07-2019, 14:07:09");
    EXPECT_EQ(MakeVersionText("veldo", 11, 12, 2018, 9, 5, 7),
              "VELDO 3.3.07 ORBU-Rivak: Version veldo, dated 12-11-2018, 09:05:07");
}

TEST(VersionText, NamesTheProgramFileWithoutItsDirectory) {
    const auto dir = std::filesystem::temp_directory_path() / "veldo_version_text";
    std::filesystem::create_directories(dir);
    const auto file = dir / "veldo-test-program";
    {
        // An empty file is enough, as only its name and date enter the text.
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    ui::SetProjectDirForTests(dir.string());
    // Bare name, full path and a path through another directory must all give the bare name and a
    // date.
    for (const std::string& started :
         {std::string("veldo-test-program"), file.string(), std::string("some/other/dir/veldo-test-program")}) {
        FormVersionText(started);
        const std::string head = "VELDO 3.3.07 ORBU-Rivak: Version veldo-test-program, dated ";
        ASSERT_EQ(VERSION.rfind(head, 0), 0u) << VERSION;
        // The file's date varies from run to run, so only its length is checked: 10 characters of
        // date, 2 for the comma and space, 8 of time.
        EXPECT_EQ(VERSION.size(), head.size() + 20) << VERSION;
    }
    // A program file that cannot be found has no date.
    FormVersionText("/nowhere/no-such-program");
    EXPECT_EQ(VERSION, "VELDO 3.3.07 ORBU-Rivak: Version no-such-program, dated unknown");
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    std::filesystem::remove_all(dir);
}

TEST(VersionText, EngineAndSystemTextsAreFormed) {
    FormEngineVersionTexts();
    EXPECT_FALSE(RTE_VERSION_TEXT.empty());
    EXPECT_FALSE(WINDOWS_VERSION_TEXT.empty());
}

// The program itself, headless: loads its panels and ends cleanly, and a clean start leaves no
// error log in the program's directory.
TEST(Program, HeadlessRunLoadsPanelsAndExits) {
    const std::string program = std::string(VELDO_TEST_BIN_DIR) + "/veldo";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "program not built";
    const std::filesystem::path log = std::filesystem::path(VELDO_TEST_BIN_DIR) / VELDO_ERROR_LOG_FILE;
    // With an old log gone, one found after the run can only come from this run.
    std::filesystem::remove(log);
    // Error output is merged into the pipe so that it appears in the failure messages.
    std::FILE* p = ::popen((program + " --headless 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // The output is read to its end first; closing earlier could break the pipe while the program
    // still writes. Status 0 means a normal exit with code 0.
    const int status = ::pclose(p);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("VELDO 3.3.07 ORBU-Rivak: Version veldo, dated "), std::string::npos) << out;
    EXPECT_NE(out.find("54 panels loaded"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(log)) << out;
}

}  // namespace
