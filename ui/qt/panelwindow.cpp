// The panel window itself: built from the model, placed and sized as the model says, its fonts
// scaled with its size, shown as a window or a popup, and pictures of its controls.
#include "ui/qt/panelwindow.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>

#include "ui/appearance.h"
#include "ui/qt/graphview.h"
#include "ui/qt/panelwindow_internal.h"
#include "ui/qt/text.h"

namespace ui::qt {

using namespace window_detail;

namespace {

// Whether a panel is a form: fields and buttons, at least one field, and no control that takes
// what room it is given (a graph, list, tree, table, text box, picture or canvas).
bool IsForm(int panel) {
    bool fields = false;
    for (int control : PanelControls(panel)) {
        switch (GetControlKind(panel, control)) {
            case ControlKind::Graph:
            case ControlKind::ListBox:
            case ControlKind::Tree:
            case ControlKind::Table:
            case ControlKind::TextBox:
            case ControlKind::Picture:
            case ControlKind::Canvas: return false;
            case ControlKind::Command:
            case ControlKind::Decoration:
            case ControlKind::Splitter:
            case ControlKind::Timer: break;
            default: fields = true; break;
        }
    }
    return fields;
}

}  // namespace

PanelWindow::PanelWindow(int panel) : QWidget(nullptr, Qt::Window), panel_(panel) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll_, 1);
    footerColumn_ = new QVBoxLayout;
    footerColumn_->setContentsMargins(9, 0, 9, 6);
    outer->addLayout(footerColumn_);
    syncPanel();
}

void PanelWindow::ensureBuilt() {
    if (built_) return;
    built_ = true;
    rebuild();
}

void PanelWindow::syncPanel() {
    std::string title = GetPanelTitle(panel_);
    setWindowTitle(FromCp1252(title));
    Value v;
    if (GetPanelAttribute(panel_, PATTR_DIMMED, v) == UI_OK) {
        int dimmed = 0;
        if (const int* i = std::get_if<int>(&v)) dimmed = *i;
        if (content_ != nullptr) content_->setEnabled(dimmed == 0);
        if (footer_ != nullptr) footer_->setEnabled(dimmed == 0);
    }
    if (GetPanelAttribute(panel_, PATTR_BACKCOLOR, v) == UI_OK) {
        if (const int* c = std::get_if<int>(&v); c != nullptr && *c >= 0 && *c < TRANSPARENT_COLOR) {
            QPalette pal = palette();
            pal.setColor(QPalette::Window, ToColor(*c));
            setPalette(pal);
        }
    }
    if (placed_ && !placing_) applyGeometry();
}

void PanelWindow::applyGeometry() {
    auto attr = [this](int a, int fallback) {
        Value v;
        if (GetPanelAttribute(panel_, a, v) != UI_OK) return fallback;
        if (const int* i = std::get_if<int>(&v)) return *i;
        if (const double* d = std::get_if<double>(&v)) return static_cast<int>(*d);
        return fallback;
    };
    const int width = attr(PATTR_WIDTH, 600), height = attr(PATTR_HEIGHT, 400);
    const int left = attr(PATTR_LEFT, AUTO_CENTER), top = attr(PATTR_TOP, AUTO_CENTER);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = WindowRoom(screen);
    placing_ = true;
    const bool first = !placed_;
    if (first) {
        // First showing: the size the recorded panel sizes gave, or else the model's size grown to
        // what the contents need; within the screen.
        sizeFromFile_ = attr(PATTR_SIZE_FROM_FILE, 0) == 1;
        const QSize need = sizeFromFile_ ? QSize(0, 0) : contentsNeed();
        // A form of fields and buttons (a popup that asks for one choice) is as large as its
        // contents; a panel with graphs, lists or text boxes, or of buttons only, takes the
        // model's size, which gives those their room.
        const bool form = !sizeFromFile_ && need.isValid() && IsForm(panel_);
        const int w = std::min(form ? need.width() : std::max(width, need.width()), avail.width());
        const int h = std::min(form ? need.height() : std::max(height, need.height()), avail.height());
        resize(w, h);
        naturalSize_ = QSize(w, h);
        placed_ = true;
        // The model learns the size the window really has.
        SetPanelAttribute(panel_, PATTR_WIDTH, w);
        SetPanelAttribute(panel_, PATTR_HEIGHT, h);
        appliedWidth_ = w;
        appliedHeight_ = h;
    } else if (width != appliedWidth_ || height != appliedHeight_) {
        resize(std::max(width, 50), std::max(height, 50));
        appliedWidth_ = width;
        appliedHeight_ = height;
    }
    if (first || left != appliedLeft_ || top != appliedTop_) {
        // A place the model gives is kept within the screen (a window recorded on a larger screen
        // may lie partly beyond this one's edge), as a window manager keeps a new window.
        const int x = left == AUTO_CENTER
                          ? avail.x() + (avail.width() - this->width()) / 2
                          : std::max(avail.x(), std::min(left, avail.x() + avail.width() - this->width()));
        const int y = top == AUTO_CENTER
                          ? avail.y() + (avail.height() - this->height()) / 2
                          : std::max(avail.y(), std::min(top, avail.y() + avail.height() - this->height()));
        move(x, y);
        centreLeft_ = left == AUTO_CENTER;
        centreTop_ = top == AUTO_CENTER;
        // The model learns the place the window really has (code that puts a window beside a
        // control of this one reads it).
        appliedLeft_ = x;
        appliedTop_ = y;
        if (x != left) SetPanelAttribute(panel_, PATTR_LEFT, x);
        if (y != top) SetPanelAttribute(panel_, PATTR_TOP, y);
    }
    placing_ = false;
}

QSize PanelWindow::contentsNeed() const {
    if (content_ == nullptr) return QSize();
    if (content_->layout() != nullptr) content_->layout()->activate();
    // A panel with a graph grid opens at the size its resource gives, unless its contents need
    // more; graphs and lists would take any room their size hints ask for.
    const QSize contents =
        grid_ ? content_->minimumSizeHint() : content_->sizeHint().expandedTo(content_->minimumSizeHint());
    QSize need = contents + QSize(scroll_->verticalScrollBar()->sizeHint().width() + 4, 4);
    if (footer_ != nullptr) {
        // The closing buttons at the width the window will have (they wrap where it is narrower).
        const QRect room = WindowRoom(QGuiApplication::primaryScreen());
        const QMargins m = footerColumn_->contentsMargins();
        const int width = std::max(need.width(), footer_->minimumSizeHint().width() + m.left() + m.right());
        const int spacing = std::max(layout()->spacing(), 0);
        const int flowWidth = std::min(width, room.width()) - m.left() - m.right();
        need = QSize(width, need.height() + spacing + footer_->heightForWidth(flowWidth) + m.top() + m.bottom());
    }
    return need;
}

void PanelWindow::growToContents() {
    // The widgets' sizes are only known for certain once the window is on the screen: a window
    // opens wide and high enough for its contents, within the screen's available area.
    if (sizeFromFile_) return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize need = contentsNeed();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = WindowRoom(screen);
    const int w = std::min(std::max(width(), need.width()), avail.width());
    const int h = std::min(std::max(height(), need.height()), avail.height());
    if (w == width() && h == height()) return;
    placing_ = true;
    // The contents' own size: the texts keep their sizes (a window that scales its contents
    // would otherwise enlarge them with this growth).
    naturalSize_ = QSize(w, h);
    resize(w, h);
    SetPanelAttribute(panel_, PATTR_WIDTH, w);
    SetPanelAttribute(panel_, PATTR_HEIGHT, h);
    appliedWidth_ = w;
    appliedHeight_ = h;
    // A centred window stays centred; any other keeps its place as far as the screen lets it.
    const int left = centreLeft_ ? avail.x() + (avail.width() - w) / 2
                                 : std::clamp(x(), avail.x(), avail.x() + avail.width() - w);
    const int top = centreTop_ ? avail.y() + (avail.height() - h) / 2
                               : std::clamp(y(), avail.y(), avail.y() + avail.height() - h);
    if (left != x() || top != y()) {
        move(left, top);
        appliedLeft_ = x();
        appliedTop_ = y();
        SetPanelAttribute(panel_, PATTR_LEFT, appliedLeft_);
        SetPanelAttribute(panel_, PATTR_TOP, appliedTop_);
    }
    placing_ = false;
}

void PanelWindow::growLater() {
    if (growPending_) return;
    growPending_ = true;
    QTimer::singleShot(0, this, [this] {
        growPending_ = false;
        if (!isVisible()) return;
        // Contents that have grown taller than the screen are laid out anew for what they now
        // show: their groups in columns side by side where the screen is wide enough.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!grid_ && !sizeFromFile_ && shownGroups() != arrangedGroups_ &&
            contentsNeed().height() > WindowRoom(QGuiApplication::primaryScreen()).height())
            rebuild();
        growToContents();
    });
}

void PanelWindow::scaleFonts() {
    Value v;
    int on = 0;
    if (GetPanelAttribute(panel_, PATTR_SCALE_CONTENTS_ON_RESIZE, v) == UI_OK)
        if (const int* i = std::get_if<int>(&v)) on = *i;
    if (!naturalSize_.isValid() || content_ == nullptr) return;
    const double factor =
        on == 0 ? 1.0
                : std::clamp(std::min(double(width()) / naturalSize_.width(), double(height()) / naturalSize_.height()),
                             0.75, 1.6);
    if (std::fabs(factor - fontScale_) < 0.03) return;
    fontScale_ = factor;
    if (baseFontSize_ <= 0) baseFontSize_ = QApplication::font().pointSize() > 0 ? QApplication::font().pointSize() : 9;
    QFont f = content_->font();
    f.setPointSizeF(baseFontSize_ * factor);
    content_->setFont(f);
    for (const auto& [control, view] : views_) applyFont(control, view);
}

void PanelWindow::showAs(bool popup) {
    const bool wasPopup = windowModality() == Qt::ApplicationModal;
    if (wasPopup != popup && isVisible()) hide();
    setWindowModality(popup ? Qt::ApplicationModal : Qt::NonModal);
    setWindowFlag(Qt::Dialog, popup);
    ensureBuilt();
    const bool first = !placed_;
    if (first) applyGeometry();
    show();
    if (first) {
        fitToScreen();
        growToContents();
    }
    raise();
    activateWindow();
}

void PanelWindow::prepareForPicture() {
    ensureBuilt();
    ensurePolished();
    if (!placed_) {
        fitToScreen();
        applyGeometry();
    }
    QCoreApplication::sendPostedEvents();  // pending layout and resize work, not deletions
    if (layout() != nullptr) layout()->activate();
    if (content_ != nullptr && content_->layout() != nullptr) content_->layout()->activate();
    for (GraphView* g : findChildren<GraphView*>()) g->replot(QCustomPlot::rpImmediateRefresh);
}

QWidget* PanelWindow::controlWidget(int control) const {
    const_cast<PanelWindow*>(this)->ensureBuilt();
    auto it = views_.find(control);
    return it == views_.end() ? nullptr : it->second.widget.data();
}

QPixmap PanelWindow::controlPicture(int control) {
    ensureBuilt();
    auto it = views_.find(control);
    if (it == views_.end() || it->second.widget == nullptr || content_ == nullptr) return QPixmap();
    prepareForPicture();
    QWidget* w = it->second.widget;
    // A control of the contents is pictured from them (also where they are scrolled away); a
    // closing button from the window.
    QWidget* from = content_->isAncestorOf(w) ? static_cast<QWidget*>(content_.data()) : this;
    QRect area(w->mapTo(from, QPoint(0, 0)), w->size());
    if (QLabel* label = it->second.label; label != nullptr && !label->isHidden() && from->isAncestorOf(label))
        area = area.united(QRect(label->mapTo(from, QPoint(0, 0)), label->size()));
    return from->grab(area);
}

GraphView* PanelWindow::graph(int control) const { return qobject_cast<GraphView*>(controlWidget(control)); }

}  // namespace ui::qt
