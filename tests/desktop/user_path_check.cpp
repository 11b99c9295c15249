// A new user's path through the program's windows at a real X server: the shipped example cell,
// an illuminated I-V sweep started from the action panel, then the I-V and energy-band panels;
// afterwards a dark single shot at 0 V, and the quit question. Clicks and typing go to the widgets
// as a user's do. Every wait has a deadline; a watchdog ends the run when one is passed.
// Usage: user_path_check <program directory> <directory for screenshots and files> [--fits]
// With --fits it opens every panel in turn and checks that it fits the screen instead; with --rows
// it adds rows to the batch panel and the curve-fitting set-up while they are open.
#include <qcustomplot.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QLabel>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "control/calculate.h"
#include "batch/batch_layout.h"
#include "editor/control_maps.h"
#include "fitting/curve_fitter_panel.h"
#include "fitting/master_slave.h"
#include "fitting/run.h"
#include "editor/cell_edit.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/edit_buffers.h"
#include "model/ids_actiepanel.h"
#include "model/ids_addcommentpanel.h"
#include "model/ids_batchpanel.h"
#include "model/curve_fitter.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_curvefittingpanel.h"
#include "model/ids_curvefittingselectmeasurementtypepanel.h"
#include "model/ids_curveinfo.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_layerdefpanel.h"
#include "model/ids_legendpanel.h"
#include "model/ids_materialsavepanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/qt/qtbackend.h"
#include "ui/ui.h"

namespace {

int failures = 0;
std::string outDir;

void Fail(const std::string& why) {
    std::fprintf(stderr, "FAILED: %s\n", why.c_str());
    ++failures;
}
// A line on standard error at each stage, with the seconds since the start.
void Stage(const char* what) {
    static const auto start = std::chrono::steady_clock::now();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%6.1f s: %s\n", t, what);
}
void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

// Ends the run when the whole path takes longer than it may.
void StartWatchdog(int seconds) {
    std::thread([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::fprintf(stderr, "FAILED: the user path did not end within %d s\n", seconds);
        std::fflush(nullptr);
        std::_Exit(3);
    }).detach();
}

ui::qt::QtBackend* Qt() { return ui::qt::Desktop(); }

QWidget* Widget(int panel, int control) {
    QWidget* w = Qt()->controlWidget(panel, control);
    if (w == nullptr) Fail("no widget for control " + std::to_string(control) + " of " + ui::GetPanelTitle(panel));
    return w;
}

// Waits until `done` holds, handling events, for at most `ms`.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

bool Exposed(int panel) {
    QWidget* w = Qt()->panelWidget(panel);
    return w != nullptr && w->isVisible() && w->windowHandle() != nullptr && w->windowHandle()->isExposed();
}

void Screenshot(int panel, const std::string& name) {
    const std::string path = outDir + "/" + name;
    QWidget* w = Qt()->panelWidget(panel);
    if (w != nullptr && w->isVisible()) {
        Check(w->grab().save(QString::fromStdString(path), "PNG"), "screenshot " + path);
    } else {
        Check(ui::SavePanelImage(panel, path, ui::IMAGE_PNG) == ui::UI_OK, "picture " + path);
    }
}

void Click(int panel, int control) {
    QWidget* w = Widget(panel, control);
    if (w == nullptr) return;
    Check(w->isEnabled(), "control " + std::to_string(control) + " of " + ui::GetPanelTitle(panel) + " is dimmed");
    // A check box takes a click on its box, at its left end; a button anywhere.
    const QPoint at = qobject_cast<QCheckBox*>(w) != nullptr ? QPoint(8, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

void SetTicked(int panel, int control, bool ticked) {
    auto* box = qobject_cast<QAbstractButton*>(Widget(panel, control));
    if (box == nullptr) return Fail("control " + std::to_string(control) + " is no check box");
    if (box->isChecked() != ticked) Click(panel, control);
    int value = -1;
    ui::GetCtrlVal(panel, control, value);
    Check(value == (ticked ? 1 : 0), "control " + std::to_string(control) + " did not take the click");
}

void Type(int panel, int control, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(Widget(panel, control));
    if (edit == nullptr) return Fail("control " + std::to_string(control) + " is no field");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

double Number(int panel, int control) {
    auto* edit = qobject_cast<QLineEdit*>(Widget(panel, control));
    return edit == nullptr ? NAN : edit->text().toDouble();
}

// Answers the modal dialogs that come up while `act` runs: a file dialog gets `fileName`, a
// question `answer`, the program's popup panel `popup` a click on its `popupButton`, the comment
// header of a saved file its accept button; every other message is noted and closed.
std::vector<std::string> AnswerDialogs(const std::function<void()>& act, const std::string& fileName,
                                       QMessageBox::StandardButton answer, int popup = 0, int popupButton = 0) {
    std::vector<std::string> seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // A popup panel of the program: answered by the button given; the comment header of a
        // saved file is taken as proposed.
        for (const auto& [panel, button] :
             {std::pair{popup, popupButton}, std::pair{AddCommentpanelhandle, ADDCOMMENTPANEL_ACCEPT}}) {
            if (panel <= 0 || Qt()->panelWidget(panel) == nullptr || !Qt()->panelWidget(panel)->isVisible()) continue;
            seen.push_back("panel: " + ui::GetPanelTitle(panel));
            QTest::mouseClick(Widget(panel, button), Qt::LeftButton);
            return;
        }
        QWidget* w = QApplication::activeModalWidget();
        if (std::getenv("USER_PATH_TRACE") != nullptr)
            std::fprintf(stderr, "modal: %s %s\n", w ? w->metaObject()->className() : "-",
                         w ? w->windowTitle().toStdString().c_str() : "");
        if (w == nullptr) return;
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            seen.push_back("file: " + dialog->windowTitle().toStdString());
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (field != nullptr) field->setText(QString::fromStdString(fileName));
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            seen.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            QAbstractButton* b = box->button(answer);
            if (b == nullptr) b = box->button(QMessageBox::Ok);
            if (b != nullptr) b->click();
        }
    });
    timer.start(50);
    act();
    timer.stop();
    return seen;
}


std::string TextOf(int panel, int control);

// Takes `act` once `ready` holds, from the event loop (which a running callback of the program
// may be turning): nothing here blocks the program while it comes to that point.
void When(std::function<bool()> ready, std::function<void()> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, ready = std::move(ready), act = std::move(act)] {
        if (!ready()) return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(50);
}

bool ShownWidget(QWidget* w) { return w != nullptr && w->isVisible(); }

// The visible top-level windows of the program with the title `title`.
int WindowsTitled(const QString& title) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) ++n;
    return n;
}

// A dimmed control shows as dimmed (disabled, its text greyed) and a click on it changes nothing:
// before the first calculation the action panel's way to the I-V panel is dimmed.
void DimmedControlBeforeTheFirstRun() {
    const int a = actiepanelhandle;
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come up");
    int dimmed = 0;
    ui::GetCtrlAttributeInt(a, 62, ui::ATTR_DIMMED, dimmed);
    Check(dimmed == 1, "the I-V panel control is not dimmed before the first calculation");
    auto* button = qobject_cast<QPushButton*>(Widget(a, 62));
    if (button == nullptr) return Fail("the I-V panel control is no button");
    Check(!button->isEnabled(), "the dimmed I-V panel control is shown usable");
    const QPalette pal = button->palette();
    Check(pal.color(QPalette::Disabled, QPalette::ButtonText) != pal.color(QPalette::Active, QPalette::ButtonText),
          "the dimmed I-V panel control's text is drawn as an usable one's");
    // The button as drawn differs from the same button enabled.
    const QImage asDimmed = button->grab().toImage();
    button->setEnabled(true);
    const QImage asUsable = button->grab().toImage();
    button->setEnabled(false);
    Check(asDimmed != asUsable, "the dimmed I-V panel control looks like an usable one");
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    WaitUntil([] { return false; }, 200);
    Check(!ShownWidget(Qt()->panelWidget(ivpanelhandle)), "a click on the dimmed I-V panel control opened it");
    Check(Exposed(a), "a click on the dimmed I-V panel control hid the action panel");
    // The continue and stop controls: dimmed while nothing runs.
    for (int c : {ACTIEPANEL_CONTINUE, ACTIEPANEL_AFTER_SET_PROBLEM}) {
        QWidget* w = Widget(a, c);
        Check(w != nullptr && !w->isEnabled(), "control " + std::to_string(c) + " is usable while nothing runs");
    }
}

void IlluminatedSweep() {
    const int a = actiepanelhandle;
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come up");
    Screenshot(a, "action-panel.png");
    SetTicked(a, ACTIEPANEL_DARK, false);
    SetTicked(a, ACTIEPANEL_IV_ON, true);
    for (int c : {ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON}) SetTicked(a, c, false);
    Type(a, ACTIEPANEL_IV_START, "-0.2");
    Type(a, ACTIEPANEL_IV_STOP, "0.8");
    Type(a, ACTIEPANEL_IV_POINTS, "51");
    double start = 0, stop = 0;
    int points = 0;
    ui::GetCtrlVal(a, ACTIEPANEL_IV_START, start);
    ui::GetCtrlVal(a, ACTIEPANEL_IV_STOP, stop);
    ui::GetCtrlVal(a, ACTIEPANEL_IV_POINTS, points);
    Check(start == -0.2 && stop == 0.8 && points == 51, "the I-V sweep fields did not take what was typed");

    QElapsedTimer t;
    t.start();
    Click(a, ACTIEPANEL_CALCULATE_SINGLE_SHOT);
    Check(WaitUntil([] { return CalculationIsRunning() == 0; }, 120000 - static_cast<int>(t.elapsed())),
          "the calculation did not end");
    Check(t.elapsed() <= 120000, "the calculation took more than 120 s");

    Click(a, 62);  // "I-V panel"
    const int iv = ivpanelhandle;
    Check(WaitUntil([iv] { return Exposed(iv); }, 20000), "the I-V panel did not come up");
    Check(!Qt()->panelWidget(a)->isVisible(), "the action panel is still shown");
    Screenshot(iv, "iv-panel.png");
    Screenshot(ebpanelhandle, "eb-panel.png");

    // The I-V graph as drawn.
    auto* plot = Qt()->graphWidget(iv, IVPANEL_GRAPH);
    if (plot == nullptr) return Fail("no I-V graph");
    // The curves drawn, without the outlines under light-coloured ones.
    std::vector<QCPCurve*> curves;
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (auto* c = qobject_cast<QCPCurve*>(plot->plottable(i));
            c != nullptr && c->visible() && !c->property("veldoOutline").toBool())
            curves.push_back(c);
    Check(curves.size() == 1, "the I-V graph holds " + std::to_string(curves.size()) + " curves");
    if (curves.empty()) return;
    const auto data = curves.front()->data();
    Check(data->size() == 51, "the I-V curve has " + std::to_string(data->size()) + " points");
    if (data->isEmpty()) return;
    double x0 = 1e300, x1 = -1e300, jmin = 1e300, jmax = -1e300;
    for (auto p = data->constBegin(); p != data->constEnd(); ++p) {
        x0 = std::min(x0, p->key);
        x1 = std::max(x1, p->key);
        jmin = std::min(jmin, p->value);
        jmax = std::max(jmax, p->value);
    }
    Check(std::fabs(x0 + 0.2) < 1e-9 && std::fabs(x1 - 0.8) < 1e-9,
          "the I-V curve runs from " + std::to_string(x0) + " to " + std::to_string(x1) + " V");
    const QCPRange xr = plot->xAxis->range(), yr = plot->yAxis->range();
    Check(xr.lower <= -0.2 + 1e-9 && xr.upper >= 0.8 - 1e-9, "the voltage axis does not cover the sweep");
    const double span = jmax - jmin;
    Check(yr.lower <= jmin + 0.05 * span && yr.upper >= jmax - 0.05 * span,
          "the current axis does not cover the curve's J");
    Check(yr.upper - yr.lower <= 2.0 * span, "the current axis is far wider than the curve");

    // The save button writes what the fields show.
    const std::string file = outDir + "/user-path.iv";
    std::remove(file.c_str());
    AnswerDialogs([iv] { Click(iv, 58); }, file, QMessageBox::Yes);
    std::ifstream in(file);
    std::string line;
    double voc = NAN, jsc = NAN;
    while (std::getline(in, line)) {
        if (line.rfind("Voc =", 0) == 0) voc = std::strtod(line.c_str() + 5, nullptr);
        if (line.rfind("Jsc =", 0) == 0) jsc = std::strtod(line.c_str() + 5, nullptr);
    }
    Check(!std::isnan(voc) && !std::isnan(jsc), "the saved file " + file + " holds no Voc and Jsc");
    Check(std::fabs(Number(iv, IVPANEL_VOC) - voc) <= 5e-5 * std::max(1.0, std::fabs(voc)),
          "Voc field " + std::to_string(Number(iv, IVPANEL_VOC)) + " against the file's " + std::to_string(voc));
    Check(std::fabs(Number(iv, IVPANEL_JSC) - std::fabs(jsc)) <= 5e-6 * std::max(1.0, std::fabs(jsc)) ||
              std::fabs(Number(iv, IVPANEL_JSC) - jsc) <= 5e-6 * std::max(1.0, std::fabs(jsc)),
          "Jsc field " + std::to_string(Number(iv, IVPANEL_JSC)) + " against the file's " + std::to_string(jsc));

    // The band diagram of the same run: the whole cell, and the band gap of each layer.
    const int eb = ebpanelhandle;
    const ui::PlotInfo* ec = ui::GetPlotInfo(eb, EBPANEL_BANDS, EBplots.EC_plothandle);
    const ui::PlotInfo* ev = ui::GetPlotInfo(eb, EBPANEL_BANDS, EBplots.EV_plothandle);
    if (ec == nullptr || ev == nullptr || ec->x.empty() || ec->y.size() != ev->y.size())
        return Fail("the band diagram holds no band edges");
    Check(std::fabs(ec->x.front()) < 1e-9 && std::fabs(ec->x.back() - 2.75) < 1e-9,
          "the band diagram spans " + std::to_string(ec->x.front()) + " to " + std::to_string(ec->x.back()) + " um");
    const double bounds[] = {0.0, 2.5, 2.55, 2.75}, gaps[] = {1.20, 2.40, 3.30};
    for (std::size_t i = 0; i < ec->x.size(); ++i) {
        const double x = ec->x[i], gap = ec->y[i] - ev->y[i];
        bool fits = false;
        for (int l = 0; l < 3; ++l)
            if (x >= bounds[l] - 1e-9 && x <= bounds[l + 1] + 1e-9) fits = fits || std::fabs(gap - gaps[l]) <= 1e-6;
        if (!fits) {
            Fail("EC - EV = " + std::to_string(gap) + " eV at x = " + std::to_string(x) + " um");
            break;
        }
    }
}

std::string TextOf(int panel, int control) {
    std::string text;
    ui::GetCtrlVal(panel, control, text);
    return text;
}

// Curve information on: a click on the I-V curve's point at 0.1 V names graph, run and point in a
// window beside the graph. Then the legend of the I-V panel: unticking the curve hides it.
void CurveInformationAndLegend() {
    const int iv = ivpanelhandle;
    SetTicked(iv, 7, true);  // "curve info"
    Check(CurveInformation == 1, "the curve-information toggle did not switch it on");
    auto* plot = Qt()->graphWidget(iv, IVPANEL_GRAPH);
    const SimulationRecord* rec = pointer_naar_huidige;
    if (plot == nullptr || rec == nullptr) return Fail("no I-V curve to click");
    int index = -1;
    for (std::size_t i = 0; i < rec->iv_as.size(); ++i)
        if (std::fabs(rec->iv_as[i] - 0.1) < 1e-9) index = static_cast<int>(i);
    if (index < 0) return Fail("the sweep has no point at 0.1 V");
    const QPoint at(
        static_cast<int>(std::lround(plot->xAxis->coordToPixel(0.1))),
        static_cast<int>(std::lround(plot->yAxis->coordToPixel(rec->ivcurrent[static_cast<std::size_t>(index)]))));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at);
    const int info = curveinfohandle;
    Check(WaitUntil([info] { return Exposed(info); }, 20000), "the curve-information window did not come up");
    Check(TextOf(info, CURVEINFO_GRAPH) == "J-V curve: J(V)\n(lin-lin plot)",
          "curve information names the graph " + TextOf(info, CURVEINFO_GRAPH));
    const std::string curve = TextOf(info, CURVEINFO_CURVE);
    Check(curve.rfind("Single shot simulation # 1\n" + rec->starttime + "\nDefinition file: example.def", 0) == 0,
          "curve information names the curve " + curve);
    const std::string point = TextOf(info, CURVEINFO_POINT);
    Check(point.find("\n   1.0000e-01 V (Volt)\n") != std::string::npos, "curve information gives the point " + point);
    QWidget* window = Qt()->panelWidget(info);
    WaitUntil([] { return false; }, 300);  // the window manager places the window
    const QRect frame = window->frameGeometry();
    const QRect screen = window->screen()->geometry();
    Check(screen.contains(frame.topLeft()) && screen.contains(frame.bottomRight()),
          "the curve-information window lies beyond the screen");
    Check(!frame.contains(plot->mapToGlobal(at)), "the curve-information window covers the clicked point");
    Screenshot(info, "curve-info.png");

    // The legend: its one item carries the curve's colour; unticked, the curve goes.
    const int legend = legendpanelhandle;
    bool listed = false;
    QTimer::singleShot(50, [legend, rec, &listed] {
        if (!WaitUntil([legend] { return Exposed(legend); }, 20000)) {
            Fail("the legend did not come up");
            return;
        }
        int items = 0;
        ui::GetNumListItems(legend, LEGENDPANEL_LIST, items);
        std::string label;
        ui::GetLabelFromIndex(legend, LEGENDPANEL_LIST, 0, label);
        const ui::PlotInfo* p = ui::GetPlotInfo(ivpanelhandle, IVPANEL_GRAPH, rec->ivplothandle);
        std::string swatch;
        ui::Fmt(swatch, "%s<\033bg%x[w6]   ", p != nullptr ? p->color : -1);
        listed = items == 1 && label.rfind(swatch, 0) == 0 &&
                 label.find(": Single shot simulation # 1") != std::string::npos;
        Screenshot(legend, "legend.png");
        auto* list = qobject_cast<QListWidget*>(Widget(legend, LEGENDPANEL_LIST));
        // The row as shown: the curve's name, and before it a swatch in the curve's colour.
        if (list != nullptr && list->count() == 1 && p != nullptr) {
            const QListWidgetItem* row = list->item(0);
            Check(row->text().startsWith(QStringLiteral("Single shot simulation # 1")),
                  "the legend's row reads " + row->text().toStdString());
            const QImage swatch = row->icon().pixmap(28, 14).toImage();
            const QColor mid = swatch.isNull() ? QColor() : swatch.pixelColor(swatch.width() / 2, swatch.height() / 2);
            Check(mid.isValid() && mid.rgb() == QColor((p->color >> 16) & 0xFF, (p->color >> 8) & 0xFF, p->color & 0xFF).rgb(),
                  "the legend's row has no swatch in the curve's colour");
        }
        if (list != nullptr && list->count() == 1) list->item(0)->setCheckState(Qt::Unchecked);
        Click(legend, LEGENDPANEL_CLOSE);
    });
    // The result panel's own "legend" button.
    QPushButton* legendButton = nullptr;
    for (QPushButton* b : Qt()->panelWidget(iv)->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("legend")) legendButton = b;
    if (legendButton == nullptr) return Fail("the I-V panel has no legend button");
    QTest::mouseClick(legendButton, Qt::LeftButton);
    Check(listed, "the legend does not list the I-V curve with its colour");
    Check(WaitUntil([legend] { return !Qt()->panelWidget(legend)->isVisible(); }, 20000), "the legend did not close");
    auto drawn = [plot] {
        int n = 0;
        for (int i = 0; i < plot->plottableCount(); ++i)
            if (auto* c = qobject_cast<QCPCurve*>(plot->plottable(i)); c != nullptr && c->visible()) ++n;
        return n;
    };
    Check(WaitUntil([drawn] { return drawn() == 0; }, 5000), "the unticked curve is still drawn");
    WaitUntil([] { return false; }, 300);  // the graph's queued redraw
    Screenshot(iv, "iv-panel-legend.png");
    SetTicked(iv, 7, false);
    Check(WaitUntil([info] { return !Qt()->panelWidget(info)->isVisible(); }, 20000),
          "switching curve information off left its window up");
}

void DarkEquilibrium() {
    const int a = actiepanelhandle;
    Click(ivpanelhandle, 64);  // back to the action panel
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come back");
    SetTicked(a, ACTIEPANEL_DARK, true);
    SetTicked(a, ACTIEPANEL_IV_ON, false);
    Type(a, ACTIEPANEL_VOLTAGE, "0");
    Click(a, ACTIEPANEL_CALCULATE_SINGLE_SHOT);
    Check(WaitUntil([] { return CalculationIsRunning() == 0; }, 120000), "the dark calculation did not end");
    const ui::PlotInfo* fn = ui::GetPlotInfo(ebpanelhandle, EBPANEL_BANDS, EBplots.EFn_plothandle);
    const ui::PlotInfo* fp = ui::GetPlotInfo(ebpanelhandle, EBPANEL_BANDS, EBplots.EFp_plothandle);
    if (fn == nullptr || fp == nullptr || fn->y.empty() || fn->y.size() != fp->y.size())
        return Fail("the band diagram holds no quasi-Fermi levels");
    double worst = 0.0;
    for (std::size_t i = 0; i < fn->y.size(); ++i) worst = std::max(worst, std::fabs(fn->y[i] - fp->y[i]));
    Check(worst <= 1e-9, "EFn and EFp differ by " + std::to_string(worst) + " eV in the dark at 0 V");
}

// The generation-recombination panel of the dark state at 0 V: its text box, its cell picture, and
// every level of the example in detailed balance (net generation zero against the thermal one).
void GenerationPanel() {
    const int g = generationpanelhandle;
    Click(ebpanelhandle, EBPANEL_WORKPOINT_RESULT_43);  // "generation-recombination"
    Check(WaitUntil([g] { return Exposed(g); }, 20000), "the generation-recombination panel did not come up");
    Screenshot(g, "generation-panel.png");
    std::vector<std::string> text;
    int lines = 0;
    ui::GetNumTextBoxLines(g, GENERATIONPANEL_TEXT, lines);
    for (int i = 0; i < lines; ++i) {
        std::string line;
        ui::GetTextBoxLine(g, GENERATIONPANEL_TEXT, i, line);
        text.push_back(line);
    }
    Check(text.size() == 7, "the generation text box holds " + std::to_string(text.size()) + " lines");
    if (text.size() == 7) {
        Check(text[3] == "Actual voltage: 0.000000 V", "the voltage line reads " + text[3]);
        const double P = Number(actiepanelhandle, ACTIEPANEL_P_INCIDENT);
        const std::string power = P <= 0.001 ? ui::Format("at %f[p2e2] W/m2 incoming power", P)
                                             : ui::Format("at %f[p3] W/m2 incoming power", P);
        Check(text[6] == power, "the power line reads " + text[6] + " instead of " + power);
    }
    Check(ui::GetGraphPlots(g, GENERATIONPANEL_PICTURE).size() >= 5, "the cell picture is empty");
    // The example's one defect level, ticked when the panel opened.
    const int nodes = currentCalcVars.mesh.pointsInLayer[0];
    Check(nodes > 2, "the absorber has no nodes");
    double worst = 0.0;
    for (int k = 0; k < nodes; ++k) {
        const double gnth = Genplots.Gnth[k][0][0][0], gpth = Genplots.Gpth[k][0][0][0];
        if (!(gnth > 0.0) || !(gpth > 0.0)) {
            Fail("no thermal emission at node " + std::to_string(k));
            break;
        }
        worst = std::max(
            {worst, std::fabs(Genplots.netGn[k][0][0][0]) / gnth, std::fabs(Genplots.netGp[k][0][0][0]) / gpth});
    }
    Check(worst <= 1e-6, "net generation of the level is " + std::to_string(worst) + " of the thermal one in the dark");
    Click(g, 45);  // back to the action panel
    Check(WaitUntil([] { return Exposed(actiepanelhandle); }, 20000), "the action panel did not come back");
}


// A run with Pause on, un-paused at its first pause by clearing Pause: it goes on by itself to its
// end. The control that stops a run says so.
void PausedRunGoesOn() {
    const int a = actiepanelhandle;
    if (!Qt()->panelWidget(a)->isVisible()) ui::DisplayPanel(a);
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come up for the paused run");
    SetTicked(a, ACTIEPANEL_DARK, true);
    SetTicked(a, ACTIEPANEL_IV_ON, true);
    Type(a, ACTIEPANEL_IV_START, "0");
    Type(a, ACTIEPANEL_IV_STOP, "0.2");
    Type(a, ACTIEPANEL_IV_POINTS, "5");
    SetTicked(a, ACTIEPANEL_PAUSE, true);
    bool paused = false, stopSays = false;
    // The run calls back into the event loop while it calculates: the pause is watched for without
    // blocking it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [a, &paused, &stopSays, &watch] {
        if (std::getenv("VELDO_DEBUG_PATH") != nullptr) {
            QWidget* m = QApplication::activeModalWidget();
            std::fprintf(stderr, "watch: running %d continue %d status %s modal %s\n", CalculationIsRunning(),
                         Widget(a, ACTIEPANEL_CONTINUE)->isEnabled() ? 1 : 0, TextOf(a, ACTIEPANEL_STATUS).c_str(),
                         m != nullptr ? m->windowTitle().toStdString().c_str() : "-");
        }
        if (!Widget(a, ACTIEPANEL_CONTINUE)->isEnabled() || CalculationIsRunning() == 0) return;
        watch.stop();
        paused = true;
        auto* stop = qobject_cast<QPushButton*>(Widget(a, ACTIEPANEL_AFTER_SET_PROBLEM));
        stopSays = stop != nullptr && stop->isEnabled() && stop->text().contains(QStringLiteral("stop"));
        if (!Qt()->panelWidget(a)->isVisible()) ui::DisplayPanel(a);  // the user goes to the action panel
        WaitUntil([a] { return Exposed(a); }, 5000);
        Screenshot(a, "action-panel-paused.png");
        SetTicked(a, ACTIEPANEL_PAUSE, false);
    });
    watch.start(50);
    Click(a, ACTIEPANEL_CALCULATE_SINGLE_SHOT);
    watch.stop();
    Check(WaitUntil([] { return CalculationIsRunning() == 0; }, 120000), "the paused run did not end");
    Check(paused, "the run with Pause on did not pause");
    Check(stopSays, "the control that stops a paused run does not say stop");
    const SimulationRecord* rec = pointer_naar_huidige;
    Check(rec != nullptr && rec->ivcurrent.size() == 5,
          "the un-paused run has " + std::to_string(rec != nullptr ? rec->ivcurrent.size() : 0) + " of its 5 points");
    Check(pausestatus == 0, "the run still pauses after Pause was cleared");
    Check(TextOf(a, ACTIEPANEL_STATUS) == "OK", "the status after the un-paused run reads " + TextOf(a, ACTIEPANEL_STATUS));
    Check(!Widget(a, ACTIEPANEL_CONTINUE)->isEnabled(), "continue is still usable after the run");
    SetTicked(a, ACTIEPANEL_IV_ON, false);
}

// Set problem, a click on the absorber: one layer window opens, its defect row filled from the
// first showing (the example's absorber has one defect: "Edit Defect 1", "Add a Defect 2", the
// rest dimmed, one remove control, the defect's summary).
void LayerPanelOnFirstOpen() {
    const int a = actiepanelhandle, cell = cellpanelhandle, layer = layerdefpanelhandle;
    if (!Qt()->panelWidget(a)->isVisible()) ui::DisplayPanel(a);
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come up for set problem");
    bool cellShown = false, layerShown = false, cellClosed = false;
    int windowsBefore = -1, windowsAfter = -1;
    When([cell] { return Exposed(cell); }, [&] {
        cellShown = true;
        windowsBefore = WindowsTitled(Qt()->panelWidget(layer)->windowTitle());
        When([layer] { return Exposed(layer); }, [&] {
            layerShown = true;
            WaitUntil([] { return false; }, 300);  // every window that the click opens is up
            windowsAfter = WindowsTitled(Qt()->panelWidget(layer)->windowTitle());
            Screenshot(layer, "layer-panel.png");
            const auto text = [layer](int c) {
                auto* b = qobject_cast<QAbstractButton*>(Widget(layer, c));
                return b != nullptr ? b->text().replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('&'))
                                    : QString();
            };
            const auto usable = [layer](int c) { return Widget(layer, c)->isEnabled(); };
            const auto shown = [layer](int c) { return Widget(layer, c)->isVisible(); };
            Check(text(LAYERDEFPANEL_DEFECT_1) == QStringLiteral("Edit Defect 1") && usable(LAYERDEFPANEL_DEFECT_1),
                  "the first defect button reads " + text(LAYERDEFPANEL_DEFECT_1).toStdString());
            Check(text(LAYERDEFPANEL_DEFECT_1 + 1) == QStringLiteral("Add a Defect 2") &&
                      usable(LAYERDEFPANEL_DEFECT_1 + 1),
                  "the second defect button reads " + text(LAYERDEFPANEL_DEFECT_1 + 1).toStdString());
            Check(shown(LAYERDEFPANEL_REMOVE_DEFECT_1), "the first defect has no remove control");
            for (int d = 2; d < 7; ++d) {
                Check(!usable(LAYERDEFPANEL_DEFECT_1 + d), "defect button " + std::to_string(d + 1) + " is usable");
                Check(!shown(LAYERDEFPANEL_REMOVE_DEFECT_1 + d - 1), "remove control " + std::to_string(d) + " is shown");
            }
            const std::string summary = TextOf(layer, LAYERDEFPANEL_SUMMARY_TEXT_1);
            Check(shown(LAYERDEFPANEL_SUMMARY_TEXT_1) && summary.find("none") == std::string::npos && summary.size() > 10,
                  "the defect summary reads \"" + summary + "\"");
            When([cell, layer] { return Exposed(cell) && !Qt()->panelWidget(layer)->isVisible(); }, [&] {
                cellClosed = true;
                auto* cancelCell = qobject_cast<QAbstractButton*>(Widget(cell, CELLPANEL_CANCEL));
                if (cancelCell != nullptr) cancelCell->click();
            });
            auto* cancel = qobject_cast<QAbstractButton*>(Widget(layer, LAYERDEFPANEL_CANCEL));
            if (cancel != nullptr) cancel->click();
        });
        Click(cell, layercontrol(0));
    });
    Click(a, ACTIEPANEL_SET_PROBLEM);
    Check(cellShown, "set problem did not show the cell panel");
    Check(layerShown, "a click on the absorber did not open its layer panel");
    Check(cellClosed, "cancel on the layer panel did not lead back to the cell panel");
    Check(windowsAfter == windowsBefore + 1, "a click on the absorber opened " +
                                                 std::to_string(windowsAfter - windowsBefore) + " layer windows");
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come back after set problem");
}

// The batch panel from the action panel's batch-settings control: a single-shot batch set there,
// saved, the panel's batch dropped, the file loaded again, and the batch run.
void BatchPanel() {
    const int a = actiepanelhandle;
    const int b = batchpanelhandle;
    if (!Qt()->panelWidget(a)->isVisible()) ui::DisplayPanel(a);
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel is not up for the batch");
    Click(a, ACTIEPANEL_BATCH_SETTINGS);
    Check(WaitUntil([b] { return Exposed(b); }, 20000), "the batch-settings control did not open the batch panel");
    Check(!Qt()->panelWidget(a)->isVisible(), "the action panel is still shown beside the batch panel");
    Click(b, 142);  // "single shot": one temperature row
    Check(theBatch.nbp == 1 && theBatch.bp[0].BP1 == 10, "the single-shot control set no temperature row");
    Screenshot(b, "batch-panel.png");
    const std::string file = outDir + "/user-path.sbf";
    std::remove(file.c_str());
    // "save settings": the file, then the comment header accepted as proposed.
    AnswerDialogs([b] { Click(b, 141); }, file, QMessageBox::Yes);
    std::ifstream saved(file);
    Check(saved.good(), "the batch settings were not saved in " + file);
    InitialiseBatch(&theBatch);
    Stage("batch settings saved");
    AnswerDialogs([b] { Click(b, 140); }, file, QMessageBox::Yes);  // "load settings"
    Stage("batch settings loaded");
    Check(theBatch.nbp == 1 && theBatch.bp[0].BP1 == 10 && theBatch.bp[0].numberofsteps == 1,
          "the batch settings loaded from " + file + " are not the saved ones");
    Click(b, BATCHPANEL_CLOSE);
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "closing the batch panel did not bring the action panel back");
    Stage("batch run");
    const int before = BatchSimulationNumber;
    Click(a, ACTIEPANEL_CALCULATE_BATCH);
    Check(WaitUntil([] { return CalculationIsRunning() == 0; }, 120000), "the batch did not end");
    Check(BatchSimulationNumber == before + 1, "the loaded batch did not run");
    if (!Qt()->panelWidget(a)->isVisible()) ui::DisplayPanel(a);
}

// The layer panel's material controls: the absorber saved as a material file and loaded back
// after its band gap was changed.
void MaterialFile() {
    const int l = layerdefpanelhandle;
    current_layer = zonnecel.layer[0];
    prepare_layerdef_panel(&current_layer, 0);
    ui::DisplayPanel(l);
    Check(WaitUntil([l] { return Exposed(l); }, 20000), "the layer panel did not come up");
    const double gap = current_layer.material.Eg.pureA;
    const std::string file = outDir + "/user-path.material";
    std::remove(file.c_str());
    AnswerDialogs([l] { Click(l, 183); }, file, QMessageBox::Yes, materialsavepanelhandle, MATERIALSAVEPANEL_OK);
    std::ifstream saved(file);
    Check(saved.good(), "the material was not saved in " + file);
    current_layer.material.Eg.pureA = gap + 0.5;
    ui::SetCtrlVal(l, LAYERDEFPANEL_EG_A, gap + 0.5);
    AnswerDialogs([l] { Click(l, 182); }, file, QMessageBox::Yes, materialsavepanelhandle, MATERIALSAVEPANEL_OK);
    Check(std::fabs(current_layer.material.Eg.pureA - gap) <= 1e-12,
          "the loaded material gives a band gap of " + std::to_string(current_layer.material.Eg.pureA) + " eV, not " +
              std::to_string(gap));
    Screenshot(l, "layer-panel-material.png");
    ui::HidePanel(l);
}

void QuitQuestion() {
    const int a = actiepanelhandle;
    if (!Qt()->panelWidget(a)->isVisible()) Click(ebpanelhandle, 54);  // the calculation showed the bands
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come back for quitting");
    std::vector<std::string> seen = AnswerDialogs([a] { Click(a, ACTIEPANEL_QUIT); }, "", QMessageBox::No);
    Check(seen.size() == 1 && seen[0].find("Do you really want to quit VELDO 3.3.07 ?") != std::string::npos,
          "the quit question did not come as asked");
    Check(Qt()->panelWidget(a)->isVisible(),
          "answering no closed the action panel (seen: " + std::to_string(seen.size()) + ")");
}


// Chooses the item `text` of the ring `control` as a user does: the list opened, the item taken.
void Choose(int panel, int control, const QString& text) {
    auto* combo = qobject_cast<QComboBox*>(Widget(panel, control));
    if (combo == nullptr) return Fail("control " + std::to_string(control) + " is no ring");
    const int index = combo->findText(text);
    if (index < 0) return Fail("the ring " + std::to_string(control) + " offers no \"" + text.toStdString() + "\"");
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void Sweep(const char* start, const char* stop, const char* points) {
    const int a = actiepanelhandle;
    Type(a, ACTIEPANEL_IV_START, start);
    Type(a, ACTIEPANEL_IV_STOP, stop);
    Type(a, ACTIEPANEL_IV_POINTS, points);
}

// A curve fit at the desktop: an illuminated I-V curve of the example cell made at Rs = 2 Ohm cm2
// (its absorber doped at 5e15 /cm3) and saved from the I-V panel is the measurement; two batch
// rows, over Rs and over the absorber's shallow acceptor density, are the fit's parameters, their
// ranges typed in the rows; the curve-fitting set-up starts them at twice and a third of their
// values, and the measurement is chosen as a user does (its type, then its file). The fit started
// from the action panel finds both within 2 %; the results panel shows the best trial's values
// on its graph, and the file it saves holds them.
constexpr double kRs = 2.0, kNa = 5e15;

// The best trial of a saved curve-fitting results file: its parameters, the trial with the
// lowest total chi-square.
std::vector<double> BestTrialOfResultsFile(const std::string& path, int parameters) {
    std::ifstream in(path);
    std::string line;
    std::vector<std::vector<double>> trials;
    std::vector<double> chi;
    int table = 0;  // 1: the parameters' evolution, 2: the chi-square's
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("evolution of the parameters", 0) == 0) table = 1;
        if (line.rfind("evolution of Chi Square", 0) == 0) table = 2;
        if (line.empty() || line.rfind("iteration", 0) == 0 || line.rfind("evolution", 0) == 0) continue;
        std::istringstream fields(line);
        std::vector<double> v;
        for (double x; fields >> x;) v.push_back(x);
        if (table == 1 && static_cast<int>(v.size()) == parameters + 1) trials.emplace_back(v.begin() + 1, v.end());
        if (table == 2 && v.size() >= 2) chi.push_back(v.back());
    }
    if (trials.empty() || trials.size() != chi.size()) return {};
    return trials[static_cast<std::size_t>(std::min_element(chi.begin(), chi.end()) - chi.begin())];
}

// The graph's curves as drawn, without the outlines under light-coloured ones: does one hold the
// point (x, y)?
bool GraphShows(QCustomPlot* plot, double x, double y) {
    for (int i = 0; i < plot->plottableCount(); ++i) {
        auto* c = qobject_cast<QCPCurve*>(plot->plottable(i));
        if (c == nullptr || !c->visible() || c->property("veldoOutline").toBool()) continue;
        for (auto p = c->data()->constBegin(); p != c->data()->constEnd(); ++p)
            if (std::fabs(p->key - x) < 1e-9 && std::fabs(p->value - y) <= 1e-6 * std::fabs(y)) return true;
    }
    return false;
}

// A ring shows its chosen item whole.
void RingShowsItsText(int panel, int control) {
    auto* combo = qobject_cast<QComboBox*>(Widget(panel, control));
    if (combo == nullptr) return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const int need = combo->fontMetrics().horizontalAdvance(combo->currentText());
    Check(need <= text.width() + 1, "the ring of " + ui::GetPanelTitle(panel) + " cuts \"" +
                                        combo->currentText().toStdString() + "\" (" + std::to_string(need) +
                                        " px in " + std::to_string(text.width()) + ")");
}

void CurveFitAtTheDesktop() {
    const int a = actiepanelhandle;
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come up");
    SetTicked(a, ACTIEPANEL_DARK, false);
    SetTicked(a, ACTIEPANEL_IV_ON, true);
    for (int c : {ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON}) SetTicked(a, c, false);
    SetTicked(a, ACTIEPANEL_RS_ON, true);
    Type(a, ACTIEPANEL_RS, "2");
    Sweep("0", "0.7", "8");
    Stage("the measured curve");
    Click(a, ACTIEPANEL_CALCULATE_SINGLE_SHOT);
    if (!WaitUntil([] { return CalculationIsRunning() == 0; }, 60000)) return Fail("the calculation did not end");
    Click(a, 62);  // "I-V panel"
    const int iv = ivpanelhandle;
    Check(WaitUntil([iv] { return Exposed(iv); }, 20000), "the I-V panel did not come up");
    const std::string measured = outDir + "/fit-measured.iv";
    std::remove(measured.c_str());
    AnswerDialogs([iv] { Click(iv, 58); }, measured, QMessageBox::Yes);
    Check(std::ifstream(measured).good(), "the I-V curve was not saved in " + measured);
    ui::HidePanel(iv);
    ui::DisplayPanel(a);
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come back");

    // The parameters: a batch row over Rs, a second over the absorber's acceptor density.
    Stage("the batch rows");
    const int b = batchpanelhandle;
    Click(a, ACTIEPANEL_BATCH_SETTINGS);
    Check(WaitUntil([b] { return Exposed(b); }, 20000), "the batch panel did not come up");
    Click(b, 142);  // "single shot": one row
    Choose(b, batchControls[0][BATCHCOL_RING1], "Rs [Ohm.cm2]");
    Check(theBatch.nbp == 1 && theBatch.bp[0].BP1 == 19, "the batch row is not over Rs");
    // The rows' ranges are the fit's ranges.
    Type(b, batchControls[0][BATCHCOL_START], "0.5");
    Type(b, batchControls[0][BATCHCOL_STOP], "8");
    Click(b, batchControls[1][BATCHCOL_BUTTON]);  // "Add"
    Check(theBatch.nbp == 2, "the add control of the second row made no row");
    Choose(b, batchControls[1][BATCHCOL_RING1], "absorber (L1)");
    Choose(b, batchControls[1][BATCHCOL_RING2], QString::fromUtf8("shallow acceptor density[1/cm\u00B3]"));
    Check(theBatch.bp[1].BP1 == 0 && theBatch.bp[1].BP2 == 14,
          "the second batch row is not over the absorber's acceptor density");
    Type(b, batchControls[1][BATCHCOL_START], "1e15");
    Type(b, batchControls[1][BATCHCOL_STOP], "2e16");
    SetTicked(b, batchControls[1][BATCHCOL_LOG], true);
    // The trials are not drawn one by one.
    SetTicked(b, BATCHPANEL_DISPLAY_SUPPRESSED, true);
    Screenshot(b, "fit-batch-rows.png");
    Click(b, BATCHPANEL_CLOSE);
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "closing the batch panel did not bring the action panel back");

    // The set-up: Rs from 4 Ohm cm2 within 0.5 to 8, the doping from a third of its value within
    // 1e15 to 2e16; the saved curve as the measurement.
    Stage("the set-up");
    const int f = curvefittingpanelhandle;
    Click(a, 140);  // "curve fitting set-up"
    if (!WaitUntil([f] { return Exposed(f); }, 20000)) return Fail("the curve-fitting set-up did not come up");
    CurveFitter& cf = theCurveFitter;
    if (cf.nparameters != 2)
        return Fail("the set-up offers " + std::to_string(cf.nparameters) + " parameters, not the batch rows' two");
    const double ranges[2][2] = {{0.5, 8.0}, {1e15, 2e16}};
    const char* starts[2] = {"4", "1.6666667e15"};
    for (int p = 0; p < 2; ++p) {
        const auto& par = CurveFitParameterControls[static_cast<std::size_t>(p)];
        const double lo = Number(f, par[CFPAR_MIN]), hi = Number(f, par[CFPAR_MAX]);
        Check(std::fabs(lo - ranges[p][0]) <= 1e-6 * ranges[p][0] && std::fabs(hi - ranges[p][1]) <= 1e-6 * ranges[p][1],
              "the set-up shows parameter " + std::to_string(p + 1) + "'s range as " + std::to_string(lo) + " to " +
                  std::to_string(hi));
        SetTicked(f, par[CFPAR_ACTUAL], false);
        Type(f, par[CFPAR_START], starts[p]);
    }
    // Room for more trials than the set-up's 25, which two parameters may need.
    Type(f, CURVEFITTINGPANEL_MAXSTEPS, "60");
    const auto& meas = CurveFitMeasurementControls[0];
    Click(f, meas[CFMEAS_BUTTON]);  // "add"
    Check(cf.nmeasurements == 1, "the add control made no measurement row");
    const int typePopup = curvefittingselectmeasurementtypepanelhandle;
    QTimer typeTimer;
    QObject::connect(&typeTimer, &QTimer::timeout, [&] {
        if (!Exposed(typePopup)) return;
        typeTimer.stop();
        auto* ring = qobject_cast<QComboBox*>(Widget(typePopup, CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_TYPE));
        if (ring != nullptr) Choose(typePopup, CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_TYPE, "I(V) illuminated");
        // A popup for one ring is about as large as the ring and its buttons.
        QWidget* popup = Qt()->panelWidget(typePopup);
        Check(popup->width() <= 480 && popup->height() <= 200,
              "the measurement-type popup is " + std::to_string(popup->width()) + "x" + std::to_string(popup->height()));
        Screenshot(typePopup, "fit-measurement-type.png");
        Click(typePopup, CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_ACCEPT);
    });
    typeTimer.start(50);
    AnswerDialogs([f, &meas] { Click(f, meas[CFMEAS_SELECT]); }, measured, QMessageBox::Yes);
    typeTimer.stop();
    Check(cf.measurement[0].file == measured, "the measurement row took the file \"" + cf.measurement[0].file + "\"");
    Check(cf.measurement[0].type == 2 && cf.measurement[0].illumination == 1,
          "the measurement row is not an illuminated I-V curve");
    Check(cf.measurement[0].npoints == 8, "the measurement holds " + std::to_string(cf.measurement[0].npoints) + " points");
    // The row shows the file's name, its whole path in the tool tip.
    if (auto* label = qobject_cast<QLabel*>(Widget(f, meas[CFMEAS_FILE])); label != nullptr)
        Check(label->text() == "fit-measured.iv" && label->toolTip() == QString::fromStdString(measured),
              "the measurement row shows \"" + label->text().toStdString() + "\"");
    Screenshot(f, "fit-setup.png");
    Click(f, CURVEFITTINGPANEL_CLOSE);
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "closing the set-up did not bring the action panel back");

    // The trials' curves at the measured curve's voltages.
    Stage("the fit");
    bool ended = false;
    const std::vector<std::string> seen = AnswerDialogs(
        [a, &ended] {
            Click(a, ACTIEPANEL_CALCULATE_CURVEFIT);
            ended = WaitUntil([] { return CalculationIsRunning() == 0; }, 150000);
        },
        "", QMessageBox::Ok);
    for (const std::string& m : seen) Fail("the fit asked: " + m);
    if (!ended) return Fail("the fit did not end");
    if (std::getenv("USER_PATH_TRACE") != nullptr)
        for (int i = 0; i <= cf.running.iteration; ++i)
            std::fprintf(stderr, "trial %d: Rs %g NA %g chi2 %g (%.2f s calculation, %.2f s own)\n", i,
                         cf.running.parameter[0][static_cast<std::size_t>(i)],
                         cf.running.parameter[1][static_cast<std::size_t>(i)],
                         cf.running.ChiSqTotal[static_cast<std::size_t>(i)],
                         static_cast<std::size_t>(i) < lastFitRunTimes.calculation.size() ? lastFitRunTimes.calculation[static_cast<std::size_t>(i)] : -1.0,
                         static_cast<std::size_t>(i) < lastFitRunTimes.own.size() ? lastFitRunTimes.own[static_cast<std::size_t>(i)] : -1.0);
    const int best = BestCurveFitIteration(cf);
    if (best < 0) return Fail("the fit has no best trial");
    const double rs = cf.running.parameter[0][static_cast<std::size_t>(best)];
    const double na = cf.running.parameter[1][static_cast<std::size_t>(best)];
    std::fprintf(stderr, "best of %d trials: Rs = %.5g Ohm cm2, NA = %.5g /cm3\n", cf.running.iteration + 1, rs, na);
    Check(std::fabs(rs - kRs) <= 0.02 * kRs, "the fit found Rs = " + std::to_string(rs) + " Ohm cm2, not 2");
    Check(std::fabs(na - kNa) <= 0.02 * kNa, "the fit found NA = " + std::to_string(na) + " /cm3, not 5e15");
    Stage("the results");
    if (!Qt()->panelWidget(a)->isVisible()) ui::DisplayPanel(a);
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come back after the fit");
    Click(a, ACTIEPANEL_FITRESULTS);
    const int r = curvefitplotpanelhandle;
    Check(WaitUntil([r] { return Exposed(r); }, 20000), "the curve-fitting results did not come up");
    // The results graph as drawn: each parameter against the trial, chosen in the y-axis ring; the
    // best trial's point at the value found.
    auto* plot = Qt()->graphWidget(r, CURVEFITPLOTPANEL_GRAPH);
    if (plot == nullptr) return Fail("no curve-fitting results graph");
    Check(plot->xAxis->visible() && plot->yAxis->visible(), "the results graph shows no axes");
    const double found[2] = {rs, na};
    for (int p = 0; p < 2; ++p) {
        auto* ring = qobject_cast<QComboBox*>(Widget(r, CURVEFITPLOTPANEL_ORDINATE));
        const int index = ring == nullptr ? -1 : ring->findText(QStringLiteral("parameter %1: ").arg(p + 1), Qt::MatchStartsWith);
        if (index < 0) {
            Fail("the y-axis ring offers no parameter " + std::to_string(p + 1));
            continue;
        }
        Choose(r, CURVEFITPLOTPANEL_ORDINATE, ring->itemText(index));
        WaitUntil([] { return false; }, 100);
        RingShowsItsText(r, CURVEFITPLOTPANEL_ORDINATE);
        Check(GraphShows(plot, best, found[p]), "the results graph does not show the best trial's parameter " +
                                                    std::to_string(p + 1));
        Screenshot(r, "fit-results-" + std::to_string(p + 1) + ".png");
    }
    // The return button's text as large as the panel's other buttons'.
    if (auto* back = qobject_cast<QPushButton*>(Widget(r, CURVEFITPLOTPANEL_RETURN)))
        if (auto* save = qobject_cast<QPushButton*>(Widget(r, CURVEFITPLOTPANEL_SAVE)))
            Check(QFontInfo(back->font()).pixelSize() == QFontInfo(save->font()).pixelSize(),
                  "the results panel's return button has a font of " + std::to_string(QFontInfo(back->font()).pixelSize()) +
                      " px, its save button " + std::to_string(QFontInfo(save->font()).pixelSize()));
    // The results saved from the panel: the best trial's parameters.
    const std::string results = outDir + "/fit-results.xls";
    std::remove(results.c_str());
    AnswerDialogs([r] { Click(r, CURVEFITPLOTPANEL_SAVE); }, results, QMessageBox::Yes);
    const std::vector<double> saved = BestTrialOfResultsFile(results, 2);
    if (saved.size() != 2) return Fail("the saved results " + results + " hold no trials of two parameters");
    Check(std::fabs(saved[0] - kRs) <= 0.02 * kRs && std::fabs(saved[1] - kNa) <= 0.02 * kNa,
          "the saved results' best trial is Rs = " + std::to_string(saved[0]) + ", NA = " + std::to_string(saved[1]));
}

// Every panel at the screen the check runs on: its window, with room for a window manager's title
// bar and borders, lies within the screen's available area; every command button is in view (not
// scrolled away, not beyond the window); no text of a label, button or check box is cut.
constexpr int kTitleBar = 32, kBorder = 4;

bool NamedByAButtonBeside(QWidget* window, QWidget* box) {
    const QRect r(box->mapTo(window, QPoint(0, 0)), box->size());
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        const QRect n(b->mapTo(window, QPoint(0, 0)), b->size());
        if (n.left() >= r.right() && n.left() - r.right() <= 24 && std::abs(n.center().y() - r.center().y()) <= 6)
            return true;
    }
    return false;
}

// The texts beside a panel's graphs (status lines, a script's message) set long, as a run sets
// them: the graphs keep their sizes, the window its place within the screen, every button stays in
// view, and each text is shown whole or cut short with its whole text as the tool tip.
void TextsBesideTheGraphs(int panel, const QRect& room) {
    QWidget* window = Qt()->panelWidget(panel);
    const std::string title = ui::GetPanelTitle(panel);
    std::vector<std::pair<QCustomPlot*, QSize>> graphs;
    for (QCustomPlot* g : window->findChildren<QCustomPlot*>())
        if (g->isVisible()) graphs.emplace_back(g, g->size());
    if (graphs.empty()) return;
    std::vector<std::pair<int, std::string>> texts;  // the controls with their texts before
    for (int control : ui::PanelControls(panel)) {
        int row = -1;
        ui::GetCtrlAttributeInt(panel, control, ui::ATTR_LAYOUT_ROW, row);
        std::string before;
        if (ui::GetControlKind(panel, control) == ui::ControlKind::TextMessage && row < 0 &&
            ui::GetCtrlVal(panel, control, before) == ui::UI_OK)
            texts.emplace_back(control, before);
    }
    if (texts.empty()) return;
    const QRect placed = window->geometry();
    const std::string longText =
        "Curve fitting: parameterset 12/60 ; measurement # 1/1\ncurve fitting parameter value(s):\n"
        "    1.98e+00;     5.04e+15; \nthe calculation of point 7 of 10 at 0.4500 V did not converge within "
        "the steps allowed; /a/directory/with/a/rather/long/name/that/has/no/blank/in/it/results.iv";
    for (const auto& [control, before] : texts) ui::SetCtrlVal(panel, control, longText);
    WaitUntil([] { return false; }, 200);
    for (const auto& [g, size] : graphs)
        if (g->size() != size)
            Fail("panel \"" + title + "\": a long text beside the graphs made a graph " + std::to_string(g->width()) +
                 "x" + std::to_string(g->height()) + " from " + std::to_string(size.width()) + "x" +
                 std::to_string(size.height()));
    if (window->geometry() != placed || !room.contains(window->geometry()))
        Fail("panel \"" + title + "\": a long text beside the graphs moved or resized the window");
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisible() && b->window() == window && b->visibleRegion().boundingRect() != b->rect())
            Fail("panel \"" + title + "\": with long texts beside the graphs the button \"" + b->text().toStdString() +
                 "\" is out of view");
    const QString whole = QString::fromStdString(longText);
    const auto blanksOut = [](QString t) { return t.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified().remove(QLatin1Char(' ')); };
    for (const auto& [control, before] : texts) {
        auto* label = qobject_cast<QLabel*>(Qt()->controlWidget(panel, control));
        if (label == nullptr || !label->isVisible()) continue;
        const QFontMetrics fm(label->font());
        const QRect r = label->contentsRect();
        const QSize need = fm.size(0, label->text());
        if (need.width() > r.width() + 1 || need.height() > r.height() + 1)
            Fail("panel \"" + title + "\": the long text of control " + std::to_string(control) + " is cut (" +
                 std::to_string(need.width()) + "x" + std::to_string(need.height()) + " px in " +
                 std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")");
        if (blanksOut(label->text()) != blanksOut(whole) && label->toolTip() != whole)
            Fail("panel \"" + title + "\": the long text of control " + std::to_string(control) +
                 " is shown cut short without its whole text as the tool tip");
    }
    if (std::getenv("USER_PATH_SHOTS") != nullptr)
        Screenshot(panel, "long-texts-" + std::to_string(ui::PanelResourceNumber(panel)) + ".png");
    for (const auto& [control, before] : texts) ui::SetCtrlVal(panel, control, before);
    WaitUntil([] { return false; }, 100);
    for (const auto& [g, size] : graphs)
        if (g->size() != size)
            Fail("panel \"" + title + "\": the graphs did not come back to their sizes after the long texts");
}

void PanelsFit() {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect room = avail.adjusted(kBorder, kTitleBar, -kBorder, -kBorder);
    std::fprintf(stderr, "screen area %dx%d\n", avail.width(), avail.height());
    for (int panel : ui::TopLevelPanels()) {
        const std::string title = ui::GetPanelTitle(panel);
        ui::DisplayPanel(panel);
        if (!WaitUntil([panel] { return Exposed(panel); }, 10000)) {
            Fail("panel \"" + title + "\" did not come up");
            ui::HidePanel(panel);
            continue;
        }
        WaitUntil([] { return false; }, 100);
        QWidget* window = Qt()->panelWidget(panel);
        const int failed = failures;
        const QRect g = window->geometry();
        if (!room.contains(g))
            Fail("panel \"" + title + "\" at " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " size " +
                 std::to_string(g.width()) + "x" + std::to_string(g.height()) + " with its frame lies beyond the screen");
        auto* scroll = window->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        if (scroll != nullptr && scroll->horizontalScrollBar()->maximum() > 0)
            Fail("panel \"" + title + "\": the contents are wider than the window");
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (!b->isVisible() || b->window() != window) continue;
            if (b->visibleRegion().boundingRect() != b->rect())
                Fail("panel \"" + title + "\": the button \"" + b->text().toStdString() + "\" is out of view");
            if (b->sizeHint().width() > b->width() + 1)
                Fail("panel \"" + title + "\": the button \"" + b->text().toStdString() + "\" cuts its text");
        }
        for (QCheckBox* c : window->findChildren<QCheckBox*>()) {
            if (!c->isVisible()) continue;
            if (c->sizeHint().width() > c->width() + 1)
                Fail("panel \"" + title + "\": the check box \"" + c->text().toStdString() + "\" cuts its text");
            // A check box without a text is named by the button right beside it.
            if (c->text().isEmpty() && !NamedByAButtonBeside(window, c))
                Fail("panel \"" + title + "\": a check box has no text and no button beside it that names it");
        }
        for (QComboBox* r : window->findChildren<QComboBox*>()) {
            if (!r->isVisible() || r->currentText().isEmpty()) continue;
            QStyleOptionComboBox option;
            option.initFrom(r);
            const QRect field = r->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, r);
            if (r->fontMetrics().horizontalAdvance(r->currentText()) > field.width() + 1)
                Fail("panel \"" + title + "\": the ring showing \"" + r->currentText().toStdString() + "\" cuts it");
        }
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->text().isEmpty() || l->pixmap().isNull() == false) continue;
            const QFontMetrics fm(l->font());
            const QRect r = l->contentsRect();
            const bool cut = l->wordWrap() ? l->heightForWidth(r.width()) > r.height() + 1
                                           : fm.size(0, l->text()).width() > r.width() + 1 ||
                                                 fm.size(0, l->text()).height() > r.height() + 1;
            if (cut) Fail("panel \"" + title + "\": the label \"" + l->text().toStdString() + "\" is cut");
        }
        TextsBesideTheGraphs(panel, room);
        if (failures != failed) Screenshot(panel, "unfit-" + std::to_string(ui::PanelResourceNumber(panel)) + ".png");
        else if (std::getenv("USER_PATH_SHOTS") != nullptr)
            Screenshot(panel, "panel-" + std::to_string(ui::PanelResourceNumber(panel)) + ".png");
        ui::HidePanel(panel);
    }
}

// Rows added to a panel that is already on the screen (the batch rows, the curve-fitting set-up's
// parameters and measurements): the window grows within the screen's available area or its
// contents scroll; no two controls overlap; no group is shown as an empty frame; the closing
// buttons stay in view, every button within the available area.
void RowsFit(int panel, const std::vector<int>& closing, const std::string& when) {
    Stage(when.c_str());
    WaitUntil([] { return false; }, 150);  // the window manager places a grown window
    QWidget* window = Qt()->panelWidget(panel);
    const std::string title = ui::GetPanelTitle(panel) + " " + when;
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect room = avail.adjusted(kBorder, kTitleBar, -kBorder, -kBorder);
    const int failed = failures;
    if (!room.contains(window->geometry()))
        Fail("panel \"" + title + "\" at " + std::to_string(window->x()) + "," + std::to_string(window->y()) + " size " +
             std::to_string(window->width()) + "x" + std::to_string(window->height()) + " lies beyond the screen");
    auto* scroll = window->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    if (scroll != nullptr && scroll->horizontalScrollBar()->maximum() > 0)
        Fail("panel \"" + title + "\": the contents are wider than the window");
    // The controls and their captions as laid out, in the window's coordinates.
    std::vector<std::pair<QWidget*, std::string>> shown;
    for (int control : ui::PanelControls(panel)) {
        QWidget* w = Qt()->controlWidget(panel, control);
        if (w != nullptr && w->isVisible()) shown.emplace_back(w, "control " + std::to_string(control));
    }
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible() && l->buddy() != nullptr && !l->text().isEmpty())
            shown.emplace_back(l, "caption \"" + l->text().toStdString() + "\"");
    // Where a control lies in the window as seen: within the scrolling area's view, if in it.
    const QRect view = scroll != nullptr ? QRect(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size())
                                         : window->rect();
    const auto place = [window, scroll, view](QWidget* w) {
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        return scroll != nullptr && scroll->widget() != nullptr && scroll->widget()->isAncestorOf(w) ? r.intersected(view) : r;
    };
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            QWidget *a = shown[i].first, *b = shown[j].first;
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRect both = place(a).intersected(place(b));
            if (both.width() > 1 && both.height() > 1)
                Fail("panel \"" + title + "\": " + shown[i].second + " and " + shown[j].second + " overlap (" +
                     std::to_string(both.width()) + "x" + std::to_string(both.height()) + " px)");
        }
    // A control squeezed below its least size is cut.
    for (const auto& [w, name] : shown)
        if (w->height() < std::min(w->minimumSizeHint().height(), w->sizeHint().height()) - 1)
            Fail("panel \"" + title + "\": " + name + " is squeezed to " + std::to_string(w->height()) + " px high");
    for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
        if (!g->isVisible()) continue;
        const auto inside = g->findChildren<QWidget*>();
        if (std::none_of(inside.begin(), inside.end(), [](QWidget* w) { return w->isVisible(); }))
            Fail("panel \"" + title + "\": the group \"" + g->title().toStdString() + "\" is an empty frame");
    }
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->window() != window) continue;
        if (!avail.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())) &&
            b->visibleRegion().boundingRect() == b->rect())
            Fail("panel \"" + title + "\": the button \"" + b->text().toStdString() + "\" lies beyond the screen");
        // A button scrolled away is reached by scrolling; a closing button is always in view.
        const bool inView = b->visibleRegion().boundingRect() == b->rect();
        const bool scrolls = scroll != nullptr && scroll->verticalScrollBar()->maximum() > 0;
        if (!inView && !scrolls)
            Fail("panel \"" + title + "\": the button \"" + b->text().toStdString() + "\" is out of view");
    }
    for (int control : closing) {
        QWidget* w = Qt()->controlWidget(panel, control);
        if (w == nullptr || !w->isVisible() || w->visibleRegion().boundingRect() != w->rect())
            Fail("panel \"" + title + "\": the closing control " + std::to_string(control) + " is out of view");
    }
    if (failures != failed || std::getenv("USER_PATH_SHOTS") != nullptr) {
        std::string name = when;
        std::replace(name.begin(), name.end(), ' ', '-');
        Screenshot(panel, "rows-" + std::to_string(ui::PanelResourceNumber(panel)) + "-" + name + ".png");
    }
}

void RowsAddedToOpenPanels() {
    const int a = actiepanelhandle, b = batchpanelhandle, f = curvefittingpanelhandle;
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "the action panel did not come up");
    Click(a, ACTIEPANEL_BATCH_SETTINGS);
    if (!WaitUntil([b] { return Exposed(b); }, 20000)) return Fail("the batch panel did not come up");
    const std::vector<int> batchClosing = {140, 141, 142, BATCHPANEL_CLOSE};  // load, save, single shot, close
    RowsFit(b, batchClosing, "as opened");
    Click(b, 142);  // "single shot": one row
    RowsFit(b, batchClosing, "with 1 row");
    for (int row = 1; row < MAX_NUM_BATCHPARAMETERS; ++row) {
        Click(b, batchControls[row][BATCHCOL_BUTTON]);  // "Add"
        Check(theBatch.nbp == row + 1, "the add control of batch row " + std::to_string(row + 1) + " made no row");
        if (row == 1 || row == 3 || row + 1 == MAX_NUM_BATCHPARAMETERS)
            RowsFit(b, batchClosing, "with " + std::to_string(row + 1) + " rows");
    }
    // A row removed again: its frame goes with it.
    Click(b, batchControls[MAX_NUM_BATCHPARAMETERS - 1][BATCHCOL_BUTTON]);  // "Remove"
    Check(theBatch.nbp == MAX_NUM_BATCHPARAMETERS - 1, "the remove control left " + std::to_string(theBatch.nbp) + " rows");
    RowsFit(b, batchClosing, "with a row removed");
    Click(b, BATCHPANEL_CLOSE);
    Check(WaitUntil([a] { return Exposed(a); }, 20000), "closing the batch panel did not bring the action panel back");

    // The set-up: a parameter for each batch row, measurement rows added while it is open.
    Click(a, 140);  // "curve fitting set-up"
    if (!WaitUntil([f] { return Exposed(f); }, 20000)) return Fail("the curve-fitting set-up did not come up");
    const std::vector<int> fitClosing = {CURVEFITTINGPANEL_SAVE_SETTINGS, CURVEFITTINGPANEL_LOAD_SETTINGS,
                                         CURVEFITTINGPANEL_CLOSE};
    RowsFit(f, fitClosing, "as opened");
    for (int m = 0; m < 3; ++m) {
        Click(f, CurveFitMeasurementControls[static_cast<std::size_t>(m)][CFMEAS_BUTTON]);  // "Add"
        Check(theCurveFitter.nmeasurements == m + 1, "the add control of measurement " + std::to_string(m + 1) +
                                                        " made no measurement row");
    }
    RowsFit(f, fitClosing, "with 3 measurements");
    Click(f, CURVEFITTINGPANEL_CLOSE);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: user_path_check <program directory> <output directory>\n");
        return 2;
    }
    const std::string programDir = argv[1];
    outDir = argv[2];
    std::filesystem::create_directories(outDir);
    StartWatchdog(240);
    int qtArgc = 1;
    if (!ui::qt::OpenDesktop(qtArgc, argv)) {
        std::fprintf(stderr, "FAILED: no display could be opened\n");
        return 1;
    }
    ui::SetProjectDirForTests(programDir);
    SetVELDODirectories(programDir);
    ui::SetDir(programDir);
    SetDefaultValues();
    Initialise();
    char name[] = "veldo";
    char def[] = "example.def";
    char* args[] = {name, def, nullptr};
    Check(ProcessCommandLine(2, args) == 0, "the example definition did not load");
    if (argc > 3 && std::string(argv[3]) == "--fits") {
        PanelsFit();
        Terminate();
        ui::qt::CloseDesktop();
        std::printf("%s\n", failures == 0 ? "every panel fits" : "panels do not fit");
        return failures == 0 ? 0 : 1;
    }
    ui::DisplayPanel(actiepanelhandle);
    if (argc > 3 && std::string(argv[3]) == "--rows") {
        RowsAddedToOpenPanels();
        Terminate();
        ui::qt::CloseDesktop();
        std::printf("%s\n", failures == 0 ? "rows added fit" : "rows added do not fit");
        return failures == 0 ? 0 : 1;
    }
    if (argc > 3 && std::string(argv[3]) == "--fit") {
        CurveFitAtTheDesktop();
        Terminate();
        ui::qt::CloseDesktop();
        std::printf("%s\n", failures == 0 ? "the fit went through" : "the fit failed");
        return failures == 0 ? 0 : 1;
    }

    const std::pair<const char*, void (*)()> steps[] = {
        {"a dimmed control", DimmedControlBeforeTheFirstRun},
        {"an illuminated sweep", IlluminatedSweep},
        {"curve information and legend", CurveInformationAndLegend},
        {"the dark equilibrium", DarkEquilibrium},
        {"the generation panel", GenerationPanel},
        {"a paused run un-paused", PausedRunGoesOn},
        {"the layer panel on first opening", LayerPanelOnFirstOpen},
        {"the batch panel", BatchPanel},
        {"a material file", MaterialFile},
        {"the quit question", QuitQuestion},
    };
    for (const auto& [what, step] : steps) {
        Stage(what);
        step();
    }

    // Yes ends the program's event loop with status 0.
    QTimer::singleShot(100, [] {
        const std::vector<std::string> seen =
            AnswerDialogs([] { Click(actiepanelhandle, ACTIEPANEL_QUIT); }, "", QMessageBox::Yes);
        Check(seen.size() == 1, "the quit question did not come a second time");
    });
    const int status = ui::RunUserInterface();
    Check(status == 0, "the event loop ended with " + std::to_string(status) + " after yes to quitting");

    Terminate();
    ui::qt::CloseDesktop();
    std::printf("%s\n", failures == 0 ? "the user path went through" : "the user path failed");
    return failures == 0 ? 0 : 1;
}
