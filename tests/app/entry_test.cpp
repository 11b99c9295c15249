// The program started where a display is announced but cannot be opened: it says so in one line
// and runs headless, ending with status 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Starts the built program through a shell, once for each display setting that leads nowhere, and
// checks its exit status, standard output and error text. Each parameter gives a name, used for
// the test and its temporary file, and one environment assignment placed in front of the command.
// Standard output comes back through a pipe, while errors go to a file that is read after the
// child has ended.
struct Unreachable {
    const char* name;
    const char* environment;  // prefixed to the command
};

class ProgramWithoutDisplay : public ::testing::TestWithParam<Unreachable> {};

// A file that cannot be opened gives an empty string, which the caller's check for exactly one
// line then rejects.
std::string ReadAll(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[512];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

TEST_P(ProgramWithoutDisplay, SaysSoInOneLineAndRunsHeadless) {
    const std::string program = std::string(VELDO_TEST_BIN_DIR) + "/veldo";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "program not built";
    const std::string err = (std::filesystem::temp_directory_path() / ("veldo_entry_" + std::string(GetParam().name) +
                                                                       "_" + std::to_string(::getpid()) + ".err"))
                                .string();
    // The inherited display variables are removed first, so the assignment under test alone names
    // a display, even when the tests run on a desktop.
    const std::string command = std::string("env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY ") +
                                GetParam().environment + " " + program + " 2>" + err;
    std::FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // Waits for the child to end, so the error file is complete before it is read and removed.
    const int status = ::pclose(p);
    const std::string errors = ReadAll(err);
    std::filesystem::remove(err);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NE(out.find("54 panels loaded"), std::string::npos) << out;
    std::vector<std::string> lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Fatal, because the next check indexes lines[0].
    ASSERT_EQ(lines.size(), 1u) << errors;
    EXPECT_NE(lines[0].find("No display could be opened"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramWithoutDisplay,
                         ::testing::Values(Unreachable{"X11ServerNotThere", "DISPLAY=:98765"},
                                           Unreachable{"WaylandWithoutPlugin", "WAYLAND_DISPLAY=veldo-none-0"}),
                         [](const ::testing::TestParamInfo<Unreachable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
