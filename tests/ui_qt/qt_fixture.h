// Shared set-up of the desktop back end's tests: one QApplication per test process, the Qt back
// end installed, a small panel resource written to a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/headless.h"
#include "ui/qt/qtbackend.h"
#include "ui/ui.h"

namespace qttest {

// Under the offscreen platform the tests' screen is a common desktop's: 1920 by 1080 at 96 dpi
// (the platform's own default is 800 by 600).
inline void StartApplication() {
    static int argc = 1;
    static char name[] = "ui_qt_tests";
    static char platformOption[] = "-platform";
    static std::string platform;
    static char* argv[] = {name, nullptr, nullptr, nullptr};
    if (QApplication::instance() == nullptr && qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const std::filesystem::path config =
            std::filesystem::temp_directory_path() / ("veldo_offscreen_" + std::to_string(::getpid()) + ".json");
        std::ofstream(config) << R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                                 R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        platform = "offscreen:configfile=" + config.string();
        argv[1] = platformOption;
        argv[2] = platform.data();
        argc = 3;
        ui::qt::EnsureApplication(argc, argv);
        std::filesystem::remove(config);
        return;
    }
    ui::qt::EnsureApplication(argc, argv);
}

// Answers dialogs for the tests and makes sure no test waits for ever on one. Every 20 ms while
// the event loop runs it looks at the modal windows on the screen: a scripted answer (Answer) is
// given to the first dialog that comes up after it; a modal window open longer than the deadline
// is closed through the back end (a file popup that may not be cancelled then returns FILE_NONE)
// and the test fails with the window's title. An answer whose dialog never comes up fails the
// test after the deadline too.
class DialogWatch {
public:
    static DialogWatch& instance() {
        static DialogWatch* watch = new DialogWatch;  // lives as long as the QApplication
        return *watch;
    }
    // Forgets answers and windows of an earlier test; the deadline goes back to its default.
    void reset() {
        answers_.clear();
        seen_.clear();
        deadlineMs_ = kDefaultDeadlineMs;
    }
    void setDeadline(int ms) { deadlineMs_ = ms; }
    int deadline() const { return deadlineMs_; }
    void answer(std::function<void(QWidget*)> act) {
        QElapsedTimer since;
        since.start();
        answers_.push_back({std::move(act), since});
    }

    static constexpr int kDefaultDeadlineMs = 10000;

private:
    struct Pending {
        std::function<void(QWidget*)> act;
        QElapsedTimer since;
    };
    struct Seen {
        QPointer<QWidget> widget;
        QElapsedTimer since;
        bool answered = false;
    };

    DialogWatch() {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, qApp, [this] { tick(); });
        timer->start(20);
    }

    void tick() {
        // Windows seen before that are gone or hidden are forgotten.
        std::erase_if(seen_, [](const Seen& s) { return s.widget.isNull() || !s.widget->isVisible(); });
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->isModal()) continue;
            bool known = false;
            for (const Seen& s : seen_) known = known || s.widget == w;
            if (!known) {
                Seen s{w, {}, false};
                s.since.start();
                seen_.push_back(s);
            }
        }
        // The scripted answer goes to the dialog on top, once.
        if (!answers_.empty()) {
            QWidget* top = QApplication::activeModalWidget();
            for (Seen& s : seen_) {
                if (s.widget != top || s.answered) continue;
                s.answered = true;
                Pending next = std::move(answers_.front());
                answers_.pop_front();
                next.act(top);
                return;  // the answer may have closed it; look again on the next tick
            }
            if (answers_.front().since.elapsed() > deadlineMs_) {
                answers_.pop_front();
                ADD_FAILURE() << "no modal dialog came up within " << deadlineMs_ << " ms for a scripted answer";
            }
        }
        std::vector<std::string> late;
        for (const Seen& s : seen_)
            if (s.since.elapsed() > deadlineMs_) late.push_back(s.widget->windowTitle().toStdString());
        if (late.empty()) return;
        for (const std::string& title : late)
            ADD_FAILURE() << "the dialog \"" << title << "\" was still open after " << deadlineMs_
                          << " ms: nobody answered it, so it was closed";
        seen_.clear();
        if (ui::qt::QtBackend* qt = ui::qt::Desktop())
            qt->abandonDialogs();
        else
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal()) w->close();
    }

    std::deque<Pending> answers_;
    std::vector<Seen> seen_;
    int deadlineMs_ = kDefaultDeadlineMs;
};

// Answers the next modal dialog that comes up (see DialogWatch).
inline void Answer(std::function<void(QWidget*)> act) { DialogWatch::instance().answer(std::move(act)); }

inline ui::qt::QtBackend& InstallQt() {
    StartApplication();
    DialogWatch::instance().reset();
    ui::InstallBackend(std::make_unique<ui::qt::QtBackend>());
    ui::qt::QtBackend* qt = ui::qt::Desktop();
    EXPECT_NE(qt, nullptr);
    return *qt;
}

inline void InstallHeadless() { ui::InstallBackend(std::make_unique<ui::HeadlessBackend>()); }

// The controls lie inside the panel's window (inside its scrolled contents when `noScrolling` is
// false, else with no scrolling at all) and show their one-line texts whole.
inline void ExpectShownWhole(ui::qt::QtBackend& qt, int panel, const std::vector<int>& controls, bool noScrolling) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* window = qt.panelWidget(panel);
    ASSERT_NE(nullptr, window);
    QWidget* frame = window;
    if (auto* scroll = window->findChild<QScrollArea*>()) {
        EXPECT_EQ(0, scroll->horizontalScrollBar()->maximum()) << ui::GetPanelTitle(panel);
        if (noScrolling)
            EXPECT_EQ(0, scroll->verticalScrollBar()->maximum()) << ui::GetPanelTitle(panel);
        else if (scroll->widget() != nullptr)
            frame = scroll->widget();
    }
    const QRect inside = frame->rect();
    for (int control : controls) {
        QWidget* w = qt.controlWidget(panel, control);
        if (w == nullptr || !w->isVisible()) continue;
        const QRect r(w->mapTo(frame, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(r)) << ui::GetPanelTitle(panel) << " control " << control;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()))
                << ui::GetPanelTitle(panel) << " control " << control;
        }
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->wordWrap() && !label->text().contains('\n')) {
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << ui::GetPanelTitle(panel) << " control " << control << " " << label->text().toStdString();
            }
        }
    }
}

// The panel fits its window: no scrolling, every shown control inside the window, and no one-line
// text cut short.
inline void ExpectPanelFits(ui::qt::QtBackend& qt, int panel) {
    ExpectShownWhole(qt, panel, ui::PanelControls(panel), true);
}

// The panel's picture saved as a PNG file that reads back.
inline void SavePanelPicture(int panel, const std::filesystem::path& file) {
    ASSERT_EQ(0, ui::SavePanelImage(panel, file.string(), ui::IMAGE_PNG));
    EXPECT_FALSE(QImage(QString::fromStdString(file.string()), "PNG").isNull());
}

// Where the editing panels' pictures go: one folder per platform, so that the same test run at an X
// server and offscreen side by side does not write one file from two processes.
inline std::filesystem::path PanelImagesDir(const std::filesystem::path& binDir) {
    return binDir / (QGuiApplication::platformName() == "xcb" ? "panel-images-x11" : "panel-images");
}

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
