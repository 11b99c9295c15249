// Switching the process to a German (decimal comma) locale, building one with localedef in a
// temporary directory when the machine has none installed; and a fixture that does so for a
// test's lifetime.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// Returns true when the process now has a decimal-comma locale; `dir` receives the directory of
// a locale built for it (empty when none was built).
inline bool SwitchToCommaLocale(std::filesystem::path& dir) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) return true;
    }
    dir = std::filesystem::temp_directory_path() / ("veldo_locale_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
        ::setenv("LOCPATH", dir.c_str(), 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
    }
    return false;
}

// Back to the "C" locale; removes a locale that SwitchToCommaLocale built.
inline void RestoreCLocale(std::filesystem::path& dir) {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    if (!dir.empty()) std::filesystem::remove_all(dir);
    dir.clear();
}

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SwitchToCommaLocale(dir_)) GTEST_SKIP() << "no decimal-comma locale available";
    }
    void TearDown() override { RestoreCLocale(dir_); }
    std::filesystem::path dir_;
};

}  // namespace testsupport
