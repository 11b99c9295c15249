// The panel window's event routing: the user's edits, choices, marks and cursor moves written to
// the model and delivered to the program as events; clicks, keys and closing passed on.
#include "ui/qt/panelwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/qt/panelwindow_internal.h"
#include "ui/qt/text.h"

namespace ui::qt {

using namespace window_detail;

namespace {

// The virtual key code of a key press, 0 for keys that carry none (modifiers alone).
int KeyCode(const QKeyEvent& e) {
    // Named keys take their code from the table and gain the modifiers at the end; Ctrl with a
    // letter and plain characters return earlier with codes of their own.
    const auto mods = e.modifiers();
    int code = 0;
    switch (e.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: code = KEY_ENTER; break;
        case Qt::Key_Escape: code = KEY_ESC; break;
        case Qt::Key_Up: code = KEY_UP; break;
        case Qt::Key_Down: code = KEY_DOWN; break;
        case Qt::Key_Left: code = KEY_LEFT; break;
        case Qt::Key_Right: code = KEY_RIGHT; break;
        case Qt::Key_F1: code = KEY_F1; break;
        case Qt::Key_F2: code = KEY_F2; break;
        case Qt::Key_F3: code = KEY_F3; break;
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta: return 0;
        default: break;
    }
    if (code == 0) {
        // Tested before the text, because with Ctrl held a letter's text is a control character.
        // Ctrl+C gives KEY_MENU_CTRL + 'C', with or without Shift.
        if ((mods & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
            return KEY_MENU_CTRL + ('A' + (e.key() - Qt::Key_A));
        const std::string text = ToCp1252(e.text());
        // Keys that yield no text, or more than one byte, count as carrying no code.
        if (text.size() != 1) return 0;
        // The cast keeps bytes above 127 positive: é is 0xE9 and gives 233, not -23.
        return static_cast<unsigned char>(text[0]);
    }
    // Only named keys get here; for a character, Shift already shows in the character itself.
    if (mods & Qt::ShiftModifier) code += KEY_SHIFT;
    if (mods & Qt::ControlModifier) code += KEY_MENU_CTRL;
    return code;
}

// Tells the model where the back end laid each control of `window` out: left, top, width and
// height in the window's pixels. Only changed values are written.
void ReportControlGeometry(QWidget* window, int panel) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QVariant prop = w->property(kControlProperty);
        if (!prop.isValid() || !w->isVisible()) continue;
        const int control = prop.toInt();
        // A widget's own position is relative to its parent, which may be a group box or the
        // scrolled contents, so it is mapped to the window.
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        const std::pair<int, int> values[] = {
            {ATTR_LEFT, at.x()}, {ATTR_TOP, at.y()}, {ATTR_WIDTH, w->width()}, {ATTR_HEIGHT, w->height()}};
        for (const auto& [attr, value] : values) {
            int old = 0;
            if (GetCtrlAttributeInt(panel, control, attr, old) == UI_OK && old != value)
                SetCtrlAttribute(panel, control, attr, value);
        }
    }
}

}  // namespace

int PanelWindow::deliver(int control, int event, int data1, int data2) {
    // Control 0 stands for the panel itself. The check is made anew for each event, since the
    // program's handler of one event may discard the panel or control before the next is sent.
    if (!PanelExists(panel_) || (control != 0 && !ControlExists(panel_, control))) return 0;
    return DeliverUserEvent(panel_, control, event, data1, data2);
}

void PanelWindow::userValue(int control, const Value& value) {
    // The flag is up only while the model is written; it is lowered before the events, whose
    // handlers may change controls themselves.
    syncing_ = true;
    SetCtrlVal(panel_, control, value);
    syncing_ = false;
    syncControl(control);
    deliver(control, EVENT_VAL_CHANGED);
    deliver(control, EVENT_COMMIT);
}

void PanelWindow::userCommitText(int control) {
    auto* edit = qobject_cast<QLineEdit*>(controlWidget(control));
    if (edit == nullptr) return;
    // Spaces at both ends are dropped for strings too: "  ab " is stored as "ab".
    const std::string text = ToCp1252(edit->text().trimmed());
    if (GetControlKind(panel_, control) == ControlKind::String) {
        userValue(control, text);
        return;
    }
    const int format = AttrInt(panel_, control, ATTR_FORMAT, FORMAT_DECIMAL);
    char* end = nullptr;
    // strtod and strtoll set errno on a range error but do not clear it on success, so an old
    // ERANGE would refuse a good number.
    errno = 0;
    double d = 0.0;
    if (format == FORMAT_HEX)
        d = static_cast<double>(std::strtoll(text.c_str(), &end, 16));
    else
        d = std::strtod(text.c_str(), &end);  // the program runs in the "C" numeric locale
    // Refuses empty text, text with no number, trailing characters ("12abc" stops at 'a'),
    // overflow ("1e999") and "inf" or "nan", which strtod accepts. The model is not written and no
    // event goes out; syncControl puts the model's value back in the box.
    if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(d)) {
        QApplication::beep();
        syncControl(control);
        return;
    }
    const int type = AttrInt(panel_, control, ATTR_DATA_TYPE, static_cast<int>(DataType::Double));
    if (type == static_cast<int>(DataType::Int)) {
        // Checked before rounding, so that the cast to int cannot overflow. Halves round away from
        // zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (d > 2147483647.0 || d < -2147483648.0) {
            QApplication::beep();
            syncControl(control);
            return;
        }
        userValue(control, static_cast<int>(std::lround(d)));
    } else {
        userValue(control, d);
    }
}

void PanelWindow::userIndex(int control, int index) {
    // Setting a widget's index from the model can signal just as a user's choice does; without
    // this the change would be written back and reported to the program.
    if (syncing_) return;
    syncing_ = true;
    if (GetControlKind(panel_, control) == ControlKind::Tree)
        SetTreeActiveItem(panel_, control, index);
    else
        SetCtrlIndex(panel_, control, index);
    syncing_ = false;
    deliver(control, EVENT_VAL_CHANGED);
    deliver(control, EVENT_COMMIT);
}

void PanelWindow::userCheck(int control, int index, bool checked) {
    syncing_ = true;
    CheckListItem(panel_, control, index, checked ? 1 : 0);
    syncing_ = false;
    deliver(control, EVENT_MARK_STATE_CHANGE, checked ? 1 : 0, index);
}

void PanelWindow::userCursor(int control, int plot, int index) {
    // The cursor and the geometry are written and the graph synced before the commit goes out, so
    // its handler finds them up to date.
    syncing_ = true;
    SetGraphCursorIndex(panel_, control, 1, plot, index);
    ReportControlGeometry(this, panel_);  // the cursor's callback places a window beside the graph
    syncing_ = false;
    syncGraph(control);
    deliver(control, EVENT_COMMIT);
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The program decides: its panel callback hides or discards the panel.
    event->ignore();
    // As the event is ignored, Qt leaves the window open, and it stays so unless the handler acts.
    deliver(0, EVENT_CLOSE);
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scaleFonts();
    // Fonts are scaled for every resize, but only one made while the window is shown, and not by
    // the model, is written back and reported.
    if (placing_ || !placed_ || !isVisible()) return;
    appliedWidth_ = width();
    appliedHeight_ = height();
    placing_ = true;  // the model follows the window here, not the other way round
    SetPanelAttribute(panel_, PATTR_WIDTH, width());
    SetPanelAttribute(panel_, PATTR_HEIGHT, height());
    placing_ = false;
    // Sent once both width and height are in the model, so the handler never reads a new width
    // with an old height.
    deliver(0, EVENT_PANEL_SIZE);
}

void PanelWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The same guard as for resizing; a move is written to the model but sends no event.
    if (placing_ || !placed_ || !isVisible()) return;
    appliedLeft_ = x();
    appliedTop_ = y();
    placing_ = true;
    SetPanelAttribute(panel_, PATTR_LEFT, x());
    SetPanelAttribute(panel_, PATTR_TOP, y());
    placing_ = false;
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event) {
    const QVariant prop = watched->property(kControlProperty);
    if (!prop.isValid()) return QWidget::eventFilter(watched, event);
    const int control = prop.toInt();
    // A dimmed control (or one on a dimmed panel) gives the program no events: a click on it
    // changes nothing.
    if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && !widget->isEnabled()) {
        // Returning true keeps mouse buttons and keys from the widget; other events, such as
        // painting, go on as usual.
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease: return true;
            default: break;
        }
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Positions are given in the window's pixels, y before x: a click at (5, 3) in a
            // widget at (100, 40) is delivered as 43, 105.
            const QPoint pos = static_cast<QWidget*>(watched)->mapTo(this, me->position().toPoint());
            // A nonzero answer from the program swallows the event, so the widget never sees the
            // click; with 0 the widget handles it as usual.
            if (me->button() == Qt::LeftButton) return deliver(control, EVENT_LEFT_CLICK, pos.y(), pos.x()) != 0;
            if (me->button() == Qt::RightButton) return deliver(control, EVENT_RIGHT_CLICK, pos.y(), pos.x()) != 0;
            break;
        }
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton) break;
            const QPoint pos = static_cast<QWidget*>(watched)->mapTo(this, me->position().toPoint());
            // Qt sends the second press of a double click as this event instead of a press, so the
            // program gets one left click and then the double click.
            return deliver(control, EVENT_LEFT_DOUBLE_CLICK, pos.y(), pos.x()) != 0;
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            const int code = KeyCode(*ke);
            if (code == 0) break;
            return deliver(control, EVENT_KEYPRESS, code, 0) != 0;
        }
        case QEvent::FocusOut: {
            auto* box = qobject_cast<QPlainTextEdit*>(watched);
            if (box != nullptr && box->property("veldoEdited").toBool()) {
                // Cleared before the commit, so that a handler that moves the focus again does not
                // cause a second one; leaving an unedited box commits nothing.
                box->setProperty("veldoEdited", false);
                deliver(control, EVENT_COMMIT);
            }
            break;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui::qt
