/*
 * Carries the UI model onto a Qt desktop. OpenDesktop() creates the application and installs
 * QtBackend; from then on the model's notices create, refresh, show and discard one PanelWindow
 * per panel, kept in a map by panel number, while the program's event loops, dialogs, pictures,
 * printing and text window run through the same object. Windows need a living QApplication, so the
 * backend comes after it and goes before it, as CloseDesktop() does. Nested loops share one quit
 * flag and code, and a counter lets dialogs that refuse to be cancelled be abandoned.
 */
#include "ui/qt/qtbackend.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>

#include "ui/headless.h"
#include "ui/qt/graphview.h"
#include "ui/qt/panelwindow.h"
#include "ui/qt/text.h"

namespace ui::qt {

namespace {

// Set only when EnsureApplication() made the application itself; one created elsewhere is never
// deleted here.
QApplication* g_app = nullptr;  // one per process, alive until the process ends

// A variable set to an empty string counts as not set.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// "*.def;*.definition" -> "Files (*.def *.definition)"
QStringList NameFilters(const FileDialog& d) {
    QStringList filters;
    QString types = FromCp1252(d.typeList).trimmed();
    if (!types.isEmpty()) {
        QStringList parts = types.split(';', Qt::SkipEmptyParts);
        for (QString& p : parts) p = p.trimmed();
        filters << QStringLiteral("Files (%1)").arg(parts.join(' '));
    }
    const QString spec = FromCp1252(d.defaultSpec).trimmed();
    // A default spec with a wildcard becomes the first filter, the one the dialog starts with,
    // unless the type list already has it: "*.def" with the types "*.def;*.txt" adds nothing.
    if (spec.contains('*') && (filters.isEmpty() || !types.contains(spec)))
        filters.prepend(QStringLiteral("Files (%1)").arg(spec));
    if (!d.restrictExtension) filters << QStringLiteral("All files (*)");
    return filters;
}

void SetUpDialog(QFileDialog& dlg, const FileDialog& d) {
    // A native dialog need not honour the read-only option or the directory lock set up below.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setWindowTitle(FromCp1252(d.title));
    if (!d.directory.empty()) dlg.setDirectory(FromCp1252(d.directory));
    dlg.setNameFilters(NameFilters(d));
    const QString spec = FromCp1252(d.defaultSpec).trimmed();
    // A spec without a wildcard is a file name to preselect; one with a wildcard has already
    // become a filter.
    if (!spec.isEmpty() && !spec.contains('*')) dlg.selectFile(spec);
    // "*.def" gives the suffix "def", so a typed "plan" comes back as "plan.def".
    if (d.restrictExtension && spec.startsWith(QLatin1String("*."))) dlg.setDefaultSuffix(spec.mid(2));
    // Read-only takes away creating, renaming and deleting in the dialog; a save dialog keeps them
    // whatever allowMakeDirectory says.
    dlg.setOption(QFileDialog::ReadOnly, !d.allowMakeDirectory && d.mode != FILE_SAVE);
    if (d.restrictDirectory && !d.directory.empty()) {
        const QString home = FromCp1252(d.directory);
        // Qt's dialog cannot be locked to one directory, so each step out of it is answered by
        // going back. QFileInfo compares the places meant, not the spelling of the paths.
        QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&dlg, home](const QString& dir) {
            if (QFileInfo(dir) != QFileInfo(home)) dlg.setDirectory(home);
        });
    }
    if (d.mode == FILE_SAVE) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile accepts a name that does not exist yet, which fileSelect() then reports as
        // FILE_NEW.
        dlg.setFileMode(QFileDialog::AnyFile);
    } else if (d.mode == FILE_SELECT) {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::AnyFile);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
}

// A picture of a panel as it would look on the screen, laid out even when the window is hidden.
QPixmap Grab(PanelWindow* w) {
    w->prepareForPicture();
    return w->grab();
}

}  // namespace

// Looks at the environment only; whether a display really opens is found out by OpenDesktop().
bool DesktopAvailable() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

// QApplication keeps references to argc and argv, so both must live as long as the application
// does. A second call does nothing.
void EnsureApplication(int& argc, char** argv) {
    if (QApplication::instance() != nullptr) return;
    g_app = new QApplication(argc, argv);
    // Qt takes the desktop's locale; numbers are read and written in the "C" locale everywhere.
    std::setlocale(LC_NUMERIC, "C");
}

namespace {

// Qt's messages while the window system is being opened; shown only when it opened.
std::vector<std::pair<QtMsgType, QString>>* g_startMessages = nullptr;

// Collects messages for OpenDesktop() to replay or drop. A fatal one is printed at once, since the
// list would be lost with the process.
void KeepStartMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));  // Qt ends the program next
    if (g_startMessages != nullptr) g_startMessages->emplace_back(type, text);
}

// The window systems to try, in order, ending with the offscreen one that always opens.
QByteArray PlatformsToTry() {
    // Qt tries the names in turn. With both display variables set the list is
    // "wayland;xcb;offscreen"; a user's own "xcb" becomes "xcb;offscreen". Without the last entry
    // Qt would end the program when no display opens.
    QByteArray list = qgetenv("QT_QPA_PLATFORM");
    if (list.isEmpty()) {
        if (EnvSet("WAYLAND_DISPLAY")) list += "wayland;";
        if (EnvSet("DISPLAY")) list += "xcb;";
    } else {
        list += ';';
    }
    return list + "offscreen";
}

}  // namespace

// Returns true with a QtBackend installed, or false with no application left, so that the caller
// can go on without windows. An application that already exists is used as it is.
bool OpenDesktop(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) {
        const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
        // When the user asked for the offscreen platform, ending up on it is a success and not a
        // sign that no display opened.
        const bool offscreenAsked = asked.split(';').contains("offscreen");
        if (!offscreenAsked) qputenv("QT_QPA_PLATFORM", PlatformsToTry());
        std::vector<std::pair<QtMsgType, QString>> messages;
        // The list lives on this stack frame, so the old handler is put back and the pointer
        // cleared before the function can return.
        g_startMessages = &messages;
        const QtMessageHandler previous = qInstallMessageHandler(&KeepStartMessage);
        EnsureApplication(argc, argv);
        qInstallMessageHandler(previous);
        g_startMessages = nullptr;
        // Programs started later inherit the environment, so the user's own setting is restored. A
        // null array means the variable was unset, an empty one that it was set to nothing; the
        // two are put back differently.
        if (asked.isNull())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", asked);
        // Landing on the fallback means that each real window system failed. The collected
        // messages are dropped in favour of the single line below.
        if (!offscreenAsked && QGuiApplication::platformName() == QLatin1String("offscreen")) {
            delete g_app;
            g_app = nullptr;
            std::fprintf(stderr,
                         "No display could be opened (DISPLAY=%s, WAYLAND_DISPLAY=%s): running without windows\n",
                         EnvSet("DISPLAY") ? std::getenv("DISPLAY") : "",
                         EnvSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "");
            return false;
        }
        const QMessageLogContext context;
        // The earlier handler is back in place by now, so the kept messages take the path they
        // would have taken without the detour.
        for (const auto& [type, text] : messages) qt_message_output(type, context, text);
    }
    InstallBackend(std::make_unique<QtBackend>());
    return true;
}

void CloseDesktop() {
    // The backend is replaced while the application still exists, because its windows cannot be
    // destroyed normally without one.
    if (Desktop() != nullptr) InstallBackend(std::make_unique<HeadlessBackend>());
    if (g_app == nullptr) return;
    // panelDiscarded() leaves windows to deleteLater(); they have to be gone before the
    // application is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // windows discarded earlier
    delete g_app;
    g_app = nullptr;
}

// Null while another backend, such as the headless one, is installed.
QtBackend* Desktop() { return dynamic_cast<QtBackend*>(&CurrentBackend()); }

// Start-up measurement: the first window to be drawn on the screen says how much process time
// the program had used by then, and the event loop is left (nothing is asked or saved).
class FirstWindowWatch : public QObject {
public:
    explicit FirstWindowWatch(QtBackend& backend) : backend_(backend) {}

    // Returns false on each path, so events are only observed and still reach their targets.
    // isWindowType() is what permits the cast to QWindow. Qt also sends Expose when a window is
    // covered or hidden, hence the isExposed() test.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (done_ || event->type() != QEvent::Expose || !object->isWindowType()) return false;
        if (!static_cast<QWindow*>(object)->isExposed()) return false;
        done_ = true;
        // A window is drawn while its exposure is handled: the time is taken once that is over.
        const QByteArray title = static_cast<QWindow*>(object)->title().toUtf8();
        // A zero timer fires when control is back in the event loop. The title is copied because
        // the window may be gone by then, and the watch as context object cancels the call if it
        // is destroyed first.
        QTimer::singleShot(0, this, [this, title] {
            QCoreApplication::instance()->removeEventFilter(this);
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            // Seconds and microseconds are joined into one number: 1 s and 250000 us give 1.25.
            // This is processor time, so time spent waiting does not count.
            const double user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6;
            const double system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
            std::fprintf(stderr,
                         "first window drawn after %.3f s of process time (user %.3f s, system %.3f s): \"%s\"\n",
                         user + system, user, system, title.constData());
            std::fflush(stderr);
            backend_.leaveLoopForMeasurement();
        });
        return false;
    }

private:
    QtBackend& backend_;
    bool done_ = false;
};

// The watch is a filter on the application object, so the application must exist before the
// backend is made; otherwise no measurement takes place.
QtBackend::QtBackend() {
    if (EnvSet(QUIT_AT_FIRST_WINDOW_VARIABLE) && QCoreApplication::instance() != nullptr) {
        firstWindowWatch_ = std::make_unique<FirstWindowWatch>(*this);
        QCoreApplication::instance()->installEventFilter(firstWindowWatch_.get());
    }
}

// runLoop() overwrites quit_ when it starts, so a quit asked for before the loop runs would be
// lost; leaveAtLoop_ carries it over.
void QtBackend::leaveLoopForMeasurement() {
    if (loopDepth_ > 0)
        quitLoop(0);
    else
        leaveAtLoop_ = true;  // the window came up before the program's event loop began
}

QtBackend::~QtBackend() {
    // Without the QApplication (the process is ending) the widgets can no longer be touched.
    if (QCoreApplication::instance() == nullptr) {
        // The windows are let go without being deleted, as a widget's destructor needs the
        // application; the memory returns with the process.
        for (auto& [panel, w] : windows_) (void)w.release();
        (void)textWindow_.release();
        return;
    }
    for (auto& [panel, w] : windows_) w->hide();
}

PanelWindow* QtBackend::window(int panel) const {
    auto it = windows_.find(panel);
    return it == windows_.end() ? nullptr : it->second.get();
}

// Gives the panel's window, made on first use, or null when the model has no such panel. The map
// owns the window; callers must not keep the pointer past panelDiscarded().
PanelWindow* QtBackend::ensureWindow(int panel) {
    if (PanelWindow* w = window(panel)) return w;
    if (!PanelExists(panel)) return nullptr;
    auto w = std::make_unique<PanelWindow>(panel);
    PanelWindow* raw = w.get();
    windows_[panel] = std::move(w);
    return raw;
}

void QtBackend::panelLoaded(int panel) { ensureWindow(panel); }

void QtBackend::panelDiscarded(int panel) {
    auto it = windows_.find(panel);
    if (it == windows_.end()) return;
    // A callback of this window may be running: let Qt delete it when control returns to the loop.
    PanelWindow* w = it->second.release();
    // Out of the map at once, so later notices for this number no longer reach the dying window,
    // and a new panel with the same number gets a window of its own.
    windows_.erase(it);
    w->hide();
    w->deleteLater();
}

namespace {

// Asks the model and not the widget: a covered copy counts as visible in the model while its
// window is hidden. A failed query or a value that is not an integer counts as not shown.
bool ShownInModel(int panel) {
    Value v;
    if (GetPanelAttribute(panel, PATTR_VISIBLE, v) != UI_OK) return false;
    const int* on = std::get_if<int>(&v);
    return on != nullptr && *on != 0;
}

// A copy of a panel lies under its original: the editor keeps a dimmed copy of its panel for
// every open item, at the panel's own place, where the panel itself covers it. On the desktop each
// panel is a window of its own, so a copy is shown only while its original is not.
bool CoveredCopy(int panel) {
    const int original = PanelCopiedFrom(panel);
    return original > 0 && ShownInModel(original);
}

}  // namespace

// Brings the copies of a panel in line after the panel itself was shown or hidden. Say panel 7 is
// a copy of panel 3 and visible in the model: showing 3 hides the window of 7, hiding 3 brings it
// back. Copies hidden in the model are left alone. The answer comes from the model, so its visible
// attribute must be up to date before the notice is sent.
void QtBackend::followOriginal(int original) {
    for (auto& [panel, w] : windows_) {
        if (PanelCopiedFrom(panel) != original || !ShownInModel(panel)) continue;
        if (CoveredCopy(panel))
            w->hide();
        else if (!w->isVisible())
            w->showAs(false);
    }
}

void QtBackend::panelShown(int panel, bool popup) {
    PanelWindow* w = ensureWindow(panel);
    if (w == nullptr) return;
    // A copy shown as a popup appears even over its original.
    if (!popup && CoveredCopy(panel)) {
        w->hide();
        return;
    }
    w->showAs(popup);
    followOriginal(panel);
}

void QtBackend::panelHidden(int panel) {
    if (PanelWindow* w = window(panel)) w->hide();
    followOriginal(panel);
}

void QtBackend::panelChanged(int panel) {
    if (PanelWindow* w = window(panel)) w->syncPanel();
}

void QtBackend::controlChanged(int panel, int control) {
    if (PanelWindow* w = window(panel)) w->syncControl(control);
}

// The window is rebuilt as a whole, so the control number is not needed.
void QtBackend::controlAdded(int panel, int control) {
    (void)control;
    if (PanelWindow* w = window(panel)) w->rebuild();
}

void QtBackend::controlRemoved(int panel, int control) {
    (void)control;
    if (PanelWindow* w = window(panel)) w->rebuild();
}

void QtBackend::graphChanged(int panel, int graph) {
    if (PanelWindow* w = window(panel)) w->syncGraph(graph);
}

// Runs until quitLoop() is called and returns its code. Loops can nest: quit_ is cleared on the
// way out, so ending an inner loop leaves the outer one running. It is also set anew on entry, so
// a quitLoop() from before the loop has no effect, except through leaveAtLoop_.
int QtBackend::runLoop() {
    quit_ = leaveAtLoop_;
    leaveAtLoop_ = false;
    ++loopDepth_;
    while (!quit_) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    --loopDepth_;
    quit_ = false;
    return quitCode_;
}

void QtBackend::quitLoop(int code) {
    quitCode_ = code;
    quit_ = true;
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));  // wakes a waiting loop
}

// Lets windows repaint during a long computation; clicks and keys stay queued until a later call
// accepts them.
void QtBackend::processDrawEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void QtBackend::processSystemEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Without waiting, makes one pass over the queue and says whether a user event is pending. With
// waiting, sleeps between events until there is one, and gives false when quitLoop() was called or
// no panel window is visible. Only panel windows count here, not the text window.
bool QtBackend::waitForEvent(bool wait) {
    if (!wait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return UserEventPending();
    }
    while (!UserEventPending()) {
        if (quit_) return false;
        // Nothing on the screen can ever give an event.
        bool anyShown = false;
        for (const auto& [panel, w] : windows_) anyShown = anyShown || w->isVisible();
        if (!anyShown) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Asks the window system for the key's present state, where keyboardModifiers() would give the
// state at the last event handled.
bool QtBackend::shiftDown() { return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0; }

int QtBackend::message(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Information, FromCp1252(title), FromCp1252(text), QMessageBox::Ok);
    box.exec();
    return UI_OK;
}

// Return answers Yes. Any other way out, Escape included, gives 0.
int QtBackend::confirm(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Question, FromCp1252(title), FromCp1252(text), QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? 1 : 0;
}

// Fills path only when a file was chosen. Where cancelling is not allowed the dialog comes up
// again after each cancel; abandonDialogs() raises abandoned_, and the difference from the value
// noted here is the one other way out.
int QtBackend::fileSelect(const FileDialog& dialog, std::string& path) {
    QFileDialog dlg;
    SetUpDialog(dlg, dialog);
    const int abandoned = abandoned_;
    for (;;) {
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) break;
        if (dialog.allowCancel || abandoned_ != abandoned) return FILE_NONE;
    }
    const QString chosen = QFileInfo(dlg.selectedFiles().front()).absoluteFilePath();
    path = ToCp1252(chosen);
    return QFileInfo::exists(chosen) ? FILE_EXISTING : FILE_NEW;
}

int QtBackend::multiFileSelect(const FileDialog& dialog, std::vector<std::string>& paths) {
    QFileDialog dlg;
    SetUpDialog(dlg, dialog);
    // These two settings replace those SetUpDialog() made from the mode: here existing files are
    // picked, several at once.
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    paths.clear();
    const int abandoned = abandoned_;
    for (;;) {
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) break;
        if (dialog.allowCancel || abandoned_ != abandoned) return FILE_NONE;
    }
    for (const QString& f : dlg.selectedFiles()) paths.push_back(ToCp1252(QFileInfo(f).absoluteFilePath()));
    return static_cast<int>(paths.size());
}

int QtBackend::screenSize(int& width, int& height) {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen the base class answers.
    if (s == nullptr) return Backend::screenSize(width, height);
    width = s->geometry().width();
    height = s->geometry().height();
    return UI_OK;
}

// A control number above 0 pictures that control alone, any other value the whole panel. The
// window is made if need be, so a panel never shown can be saved too.
int QtBackend::savePanelImage(int panel, int control, const std::string& path, int format, int quality) {
    PanelWindow* w = ensureWindow(panel);
    if (w == nullptr) return UI_ERR_BAD_PANEL;
    QPixmap picture;
    if (control > 0) {
        if (w->controlWidget(control) == nullptr) return UI_ERR_BAD_CONTROL;
        picture = w->controlPicture(control);
    } else {
        picture = Grab(w);
    }
    if (picture.isNull()) return UI_ERR_IO;
    const char* kind = format == IMAGE_JPEG  ? "JPG"
                       : format == IMAGE_BMP ? "BMP"
                       : format == IMAGE_PNG ? "PNG"
                                             : nullptr;
    if (kind == nullptr) return UI_ERR_BAD_VALUE;
    // Quality counts for JPEG only and is held to 0..100, so 130 becomes 100; -1 leaves the choice
    // to Qt.
    const int q = format == IMAGE_JPEG ? std::clamp(quality, 0, 100) : -1;
    return picture.save(FromCp1252(path), kind, q) ? UI_OK : UI_ERR_IO;
}

int QtBackend::printPanel(int panel, const std::string& pdfPath) {
    PanelWindow* w = ensureWindow(panel);
    if (w == nullptr) return UI_ERR_BAD_PANEL;
    const QPixmap picture = Grab(w);
    QPrinter printer(QPrinter::HighResolution);
    // A given path always means PDF. Without one the default printer is used, and a PDF in the
    // current directory stands in when there is none.
    if (!pdfPath.empty() || QPrinterInfo::defaultPrinter().isNull()) {
        std::string file = pdfPath;
        if (file.empty()) {
            std::string name = GetPanelTitle(panel);
            // The title must serve as a single file name: "Run 1/2" becomes "Run_1_2.pdf".
            for (char& c : name)
                if (c == '/' || c == '\\' || c == ' ') c = '_';
            file = (std::filesystem::current_path() / ((name.empty() ? std::string("panel") : name) + ".pdf")).string();
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(FromCp1252(file));
    }
    // The orientation has to be set before the painter begins, as the page size is read from the
    // painter's viewport.
    printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) return UI_ERR_IO;
    const QRect page = painter.viewport();
    // The largest size that fits the page without distortion: a picture of 800 x 400 on a page of
    // 6000 x 4000 is drawn at 6000 x 3000, from the top left corner.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), picture);
    return painter.end() ? UI_OK : UI_ERR_IO;
}

void QtBackend::ensureTextWindow() {
    if (textWindow_) return;
    textWindow_ = std::make_unique<QPlainTextEdit>();
    textWindow_->setReadOnly(true);
    textWindow_->setWindowTitle(QStringLiteral("Standard Input/Output"));
    textWindow_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A table row stays one line; a wide one scrolls sideways.
    textWindow_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textWindow_->resize(640, 400);
}

void QtBackend::textWindowChanged() {
    ensureTextWindow();
    const std::string contents = TextWindowContents();
    // textShown_ is the length of the text on display, counted in the model's bytes with line
    // ends. After textWindowWrite() has added a line the two lengths agree, and the text is not
    // set again.
    if (contents.size() != textShown_) {  // cleared or rewritten: show it anew
        std::string shown = contents;
        if (!shown.empty() && shown.back() == '\n') shown.pop_back();  // each line ends with one
        textWindow_->setPlainText(FromCp1252(shown));
        textWindow_->moveCursor(QTextCursor::End);
        textShown_ = contents.size();
    }
    if (!contents.empty()) textWindow_->show();
}

void QtBackend::textWindowWrite(const std::string& line) {
    ensureTextWindow();
    textWindow_->appendPlainText(FromCp1252(line));
    // The line end counts too: "abc" adds 4, just as it does in the model's contents.
    textShown_ += line.size() + 1;
    textWindow_->show();
}

std::vector<std::string> QtBackend::abandonDialogs() {
    // Raised before any dialog is closed, because the loops in fileSelect() and multiFileSelect()
    // compare it as soon as exec() returns and would otherwise open the dialog again.
    ++abandoned_;
    std::vector<std::string> titles;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal()) continue;
        titles.push_back(ToCp1252(w->windowTitle()));
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->hide();
    }
    // Ends the running event loop as well, with the exit code it already had.
    quitLoop(quitCode_);
    return titles;
}

void QtBackend::beep() { QApplication::beep(); }

// This and the lookups below never create a window: they give null for a panel that has none.
QWidget* QtBackend::panelWidget(int panel) const { return window(panel); }

QWidget* QtBackend::controlWidget(int panel, int control) const {
    PanelWindow* w = window(panel);
    return w == nullptr ? nullptr : w->controlWidget(control);
}

QCustomPlot* QtBackend::graphWidget(int panel, int control) const {
    PanelWindow* w = window(panel);
    return w == nullptr ? nullptr : w->graph(control);
}

QPlainTextEdit* QtBackend::textWindow() const { return textWindow_.get(); }

}  // namespace ui::qt
