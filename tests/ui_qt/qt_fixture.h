// Shared set-up of the desktop back end's tests: one QApplication per test process, the Qt back
// end installed, a small panel resource written to a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ui/headless.h"
#include "ui/qt/qtbackend.h"
#include "ui/ui.h"

namespace qttest {

inline void StartApplication() {
    static int argc = 1;
    static char name[] = "ui_qt_tests";
    static char* argv[] = {name, nullptr};
    ui::qt::EnsureApplication(argc, argv);
}

inline ui::qt::QtBackend& InstallQt() {
    StartApplication();
    ui::InstallBackend(std::make_unique<ui::qt::QtBackend>());
    ui::qt::QtBackend* qt = ui::qt::Desktop();
    EXPECT_NE(qt, nullptr);
    return *qt;
}

inline void InstallHeadless() { ui::InstallBackend(std::make_unique<ui::HeadlessBackend>()); }

class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("veldo_ui_qt_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out << text;
        return file(name);
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

// Writes the resource into the directory, installs the Qt back end (into `qt`), loads the
// resource's first panel and shows it. Returns the panel handle (not above 0 when loading failed;
// the panel is then not shown).
inline int ShowResourcePanel(const TempDir& dir, const std::string& resource, ui::qt::QtBackend*& qt) {
    const std::string res = dir.write("gui.json", resource);
    qt = &InstallQt();
    ui::LoadResourceFile(res);
    const int panel = ui::LoadPanel(0, res, 1);
    if (panel > 0) ui::DisplayPanel(panel);
    return panel;
}

}  // namespace qttest
