// The panel window's widget factory: one widget for each control kind, wired to feed the user's
// actions back to the model.
#include "ui/qt/panelwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/control_hints.h"
#include "ui/qt/graphview.h"
#include "ui/qt/panelwindow_internal.h"
#include "ui/qt/side_text.h"
#include "ui/qt/text.h"

namespace ui::qt {

using namespace window_detail;

// Ties a widget to its control number and routes its events through this window's event filter. A
// scroll area (the text box, list, tree and table kinds) receives mouse events on its viewport, a
// separate child widget, so the viewport gets the same tag and filter; without that, clicks inside
// such a control would go unseen by the filter.
void PanelWindow::watch(QWidget* w, int control) {
    w->setProperty(kControlProperty, control);
    w->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        area->viewport()->setProperty(kControlProperty, control);
        area->viewport()->installEventFilter(this);
    }
}

// Builds the widget for one control without a parent, records kind and widget in the view, and
// leaves placing it to the caller. The handlers take the window as their context object, so Qt
// drops the connections with either end. Signals that also fire when code changes a widget are
// checked against syncing_, which keeps a refresh from the model from being taken for a user
// action; those that only a user can raise, such as clicked, need no check.
QWidget* PanelWindow::makeWidget(int control, View& view) {
    const ControlKind kind = GetControlKind(panel_, control);
    view.kind = kind;
    const int p = panel_;
    QWidget* w = nullptr;
    switch (kind) {
        case ControlKind::Numeric:
        case ControlKind::String: {
            auto* edit = new QLineEdit;
            edit->setMinimumWidth(kind == ControlKind::String ? 200 : 110);
            // editingFinished comes on Return and again when the focus leaves. Only typing sets
            // the modified flag, and it is cleared before the commit, so a focus change caused by
            // the commit itself (a dialog opening, say) does not commit the same text twice.
            connect(edit, &QLineEdit::editingFinished, this, [this, control, edit] {
                if (syncing_ || !edit->isModified()) return;
                edit->setModified(false);
                userCommitText(control);
            });
            w = edit;
            break;
        }
        case ControlKind::TextMessage: {
            if (besideGraphs_) {
                w = new SideText;  // its text never sets the width of the column beside the graphs
                break;
            }
            auto* label = new QLabel;
            label->setWordWrap(true);
            label->setTextFormat(Qt::PlainText);
            w = label;
            break;
        }
        case ControlKind::TextBox: {
            auto* box = new QPlainTextEdit;
            box->setMinimumHeight(60);
            if (AttrInt(p, control, ATTR_CTRL_MODE, CTRL_NORMAL) == CTRL_INDICATOR) {
                // A box that only shows a short text (a file name, the status) takes two lines.
                const int two = 2 * box->fontMetrics().lineSpacing() + 14;
                // Equal limits fix the height and replace the minimum of 60: a line spacing of 17
                // gives 2 * 17 + 14 = 48 pixels.
                box->setMinimumHeight(two);
                box->setMaximumHeight(two);
            }
            // The model keeps the text and the cursor (as a selection) of the box: the program
            // reads the line under the cursor and may place the cursor itself.
            const auto copyCursor = [this, control, box] {
                // The model gets a start and a length: a plain cursor at position 5 is passed as 5
                // and 0, and a selection from 5 to 9 as 5 and 4, whichever way it was dragged.
                const QTextCursor c = box->textCursor();
                SetTextBoxSelection(panel_, control, c.selectionStart(), c.selectionEnd() - c.selectionStart());
            };
            connect(box, &QPlainTextEdit::textChanged, this, [this, control, box, copyCursor] {
                if (syncing_) return;
                // While the flag is up, the cursor handlers below do nothing. It comes down again
                // before the event is delivered, so typing done while a callback runs its own
                // event loop still reaches the model.
                syncing_ = typing_ = true;
                ResetTextBox(panel_, control, ToCp1252(box->toPlainText()));
                copyCursor();
                syncing_ = typing_ = false;
                box->setProperty("veldoEdited", true);
                deliver(control, EVENT_VAL_CHANGED);
            });
            connect(box, &QPlainTextEdit::cursorPositionChanged, this, [this, copyCursor] {
                if (syncing_) return;
                syncing_ = typing_ = true;
                copyCursor();
                syncing_ = typing_ = false;
            });
            // Both signals are needed: a plain cursor move changes no selection, and selecting
            // everything with the cursor already at the end changes no position.
            connect(box, &QPlainTextEdit::selectionChanged, this, [this, copyCursor] {
                if (syncing_) return;
                syncing_ = typing_ = true;
                copyCursor();
                syncing_ = typing_ = false;
            });
            w = box;
            break;
        }
        case ControlKind::Ring: {
            auto* combo = new QComboBox;
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // as wide as its longest item
            // activated is raised by a user's choice only, also when the current item is chosen
            // again, so no syncing_ check is needed.
            connect(combo, &QComboBox::activated, this, [this, control](int index) { userIndex(control, index); });
            w = combo;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new QListWidget;
            list->setMinimumHeight(80);
            // The row is -1 when the list has no current item, for instance after it was emptied;
            // that is not a choice of the user.
            connect(list, &QListWidget::currentRowChanged, this, [this, control](int row) {
                if (!syncing_ && row >= 0) userIndex(control, row);
            });
            // Qt raises itemChanged for a new text or colour as well as for a tick, so filling the
            // list must happen with syncing_ set.
            connect(list, &QListWidget::itemChanged, this, [this, control, list](QListWidgetItem* item) {
                if (!syncing_) userCheck(control, list->row(item), item->checkState() == Qt::Checked);
            });
            w = list;
            break;
        }
        case ControlKind::Tree: {
            auto* tree = new QTreeWidget;
            tree->setHeaderHidden(true);
            tree->setMinimumHeight(100);
            // A tree has no flat row number, so each item carries its model index in the user data
            // of column 0. The item is null when the tree loses its current item.
            connect(tree, &QTreeWidget::currentItemChanged, this,
                    [this, control](QTreeWidgetItem* item, QTreeWidgetItem*) {
                        if (!syncing_ && item != nullptr) userIndex(control, item->data(0, Qt::UserRole).toInt());
                    });
            connect(tree, &QTreeWidget::itemChanged, this, [this, control](QTreeWidgetItem* item, int) {
                if (!syncing_)
                    userCheck(control, item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
            });
            w = tree;
            break;
        }
        case ControlKind::Table: {
            auto* table = new QTableWidget;
            table->setMinimumHeight(100);
            // Qt counts cells from 0 and the model from 1: an edit in Qt's cell (0, 2) is stored
            // and reported as row 1, column 3.
            connect(table, &QTableWidget::cellChanged, this, [this, control, table](int row, int column) {
                if (syncing_) return;
                Value old;
                GetTableCellVal(panel_, control, row + 1, column + 1, old);
                const std::string text = ToCp1252(table->item(row, column)->text());
                Value v = text;
                // The type already in the cell decides how the text is read, so an edit never
                // turns a number cell into a string cell.
                if (!std::holds_alternative<std::string>(old)) {
                    char* end = nullptr;
                    errno = 0;
                    const double d = std::strtod(text.c_str(), &end);
                    // The whole text has to be one number in range: an empty text, "12a" and
                    // "1e999" are all refused. The cell is then refreshed from the model, which
                    // still holds the old value. The decimal sign is a point because
                    // EnsureApplication() sets the "C" numeric locale.
                    if (end == text.c_str() || *end != '\0' || errno == ERANGE) {
                        QApplication::beep();
                        syncControl(control);
                        return;
                    }
                    // An integer cell stays an integer: 2.6 is stored as 3.
                    v = std::holds_alternative<int>(old) ? Value(static_cast<int>(std::lround(d))) : Value(d);
                }
                syncing_ = true;
                SetTableCellVal(panel_, control, row + 1, column + 1, v);
                syncing_ = false;
                // Finishing a cell edit is both a change and a commit, so the two events follow
                // each other, after the model holds the new value.
                deliver(control, EVENT_VAL_CHANGED, row + 1, column + 1);
                deliver(control, EVENT_COMMIT, row + 1, column + 1);
            });
            w = table;
            break;
        }
        case ControlKind::Graph: {
            auto* graph = new GraphView(p, control);
            connect(graph, &GraphView::cursorMoved, this,
                    [this, control](int plot, int index) { userCursor(control, plot, index); });
            w = graph;
            break;
        }
        case ControlKind::Command: {
            auto* button = new QPushButton;
            // In a dialog, Return presses an auto-default button; with this off, Return typed in
            // an entry field does not set off a command.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, control] { deliver(control, EVENT_COMMIT); });
            w = button;
            break;
        }
        case ControlKind::Toggle: {
            auto* check = new QCheckBox;
            // clicked is not raised by setChecked(), so setting the box from the model does not
            // come back as a user action.
            connect(check, &QCheckBox::clicked, this, [this, control](bool on) { userValue(control, on ? 1 : 0); });
            w = check;
            break;
        }
        case ControlKind::Picture:
        case ControlKind::Canvas: {
            auto* frame = new QLabel;
            frame->setFrameShape(QFrame::StyledPanel);
            frame->setMinimumSize(80, 60);
            w = frame;
            break;
        }
        case ControlKind::Decoration:
        case ControlKind::Splitter: {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            w = line;
            break;
        }
        // A timer has nothing to show, but it still gets a widget, because the code below needs
        // one for each kind.
        case ControlKind::Timer: w = new QWidget; break;
    }
    if (const std::string hint = AttrText(p, control, ATTR_TOOLTIP_TEXT); !hint.empty())
        w->setToolTip(FromCp1252(hint));
    // Each case above has to set w, as watch() uses it without a null check; a new control kind
    // therefore needs its own case.
    view.widget = w;
    watch(w, control);
    return w;
}

}  // namespace ui::qt
