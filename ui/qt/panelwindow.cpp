#include "ui/qt/panelwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/appearance.h"
#include "ui/control_hints.h"
#include "ui/qt/graphview.h"
#include "ui/qt/text.h"

namespace ui::qt {

namespace {

const char* const kControlProperty = "veldoControl";
// The widest the column of text boxes and switches beside a panel's graph grid becomes.
constexpr int kSideColumnWidth = 380;

QColor ToColor(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

int AttrInt(int panel, int control, int attr, int fallback) {
    int v = fallback;
    return GetCtrlAttributeInt(panel, control, attr, v) < 0 ? fallback : v;
}

std::string AttrText(int panel, int control, int attr) {
    std::string v;
    return GetCtrlAttributeString(panel, control, attr, v) < 0 ? std::string() : v;
}

// A label of the resource: "__" marks the next letter as the keyboard shortcut.
QString ButtonText(const std::string& label) {
    QString text = FromCp1252(label);
    text.replace(QLatin1String("&"), QLatin1String("&&"));
    text.replace(QLatin1String("__"), QLatin1String("&"));
    return text;
}

QString PlainLabel(const std::string& label) {
    QString text = FromCp1252(label);
    text.remove(QLatin1String("__"));
    return text;
}

QString FormatNumber(const Value& v, int format, int precision) {
    precision = std::clamp(precision, 0, 15);
    if (const int* i = std::get_if<int>(&v)) {
        if (format == FORMAT_HEX) return QString::number(static_cast<unsigned>(*i), 16).toUpper();
        return QString::number(*i);
    }
    double d = 0.0;
    if (const double* p = std::get_if<double>(&v)) d = *p;
    if (!std::isfinite(d))
        return std::isnan(d) ? QStringLiteral("NaN") : (d > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf"));
    switch (format) {
        case FORMAT_SCIENTIFIC: return QString::number(d, 'e', precision);
        case FORMAT_ENGINEERING: {
            if (d == 0.0) return QString::number(0.0, 'f', precision) + QStringLiteral("e+00");
            int e = static_cast<int>(std::floor(std::log10(std::fabs(d))));
            e = e >= 0 ? e / 3 * 3 : -((-e + 2) / 3 * 3);
            const double m = d / std::pow(10.0, e);
            return QString::number(m, 'f', precision) + QString::asprintf("e%+03d", e);
        }
        case FORMAT_HEX: return QString::number(static_cast<long long>(std::llround(d)), 16).toUpper();
        default: return QString::number(d, 'f', precision);
    }
}

QString CellText(const Value& v) {
    if (const int* i = std::get_if<int>(&v)) return QString::number(*i);
    if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 8);
    return FromCp1252(std::get<std::string>(v));
}

// A text field at least as wide as the text it shows, so that nothing of it is cut (up to a
// bound: a longer text scrolls within the field).
void WidenForText(QLineEdit* e) {
    constexpr int kWidestField = 900;
    const QFontMetrics fm(e->font());
    const QMargins m = e->textMargins() + e->contentsMargins();
    const int need =
        fm.horizontalAdvance(e->text()) + m.left() + m.right() + 2 * fm.horizontalAdvance(QLatin1Char('x')) + 4;
    const int wanted = std::min(need, kWidestField);
    if (wanted > e->minimumWidth()) e->setMinimumWidth(wanted);
}

// The screen's area for windows.
QRect AvailableArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// What a row of buttons counts for the room between two buttons.
constexpr int kButtonGap = 8;

// Command buttons in rows under one another, each row at most `widest` pixels wide (a button
// wider than that has a row of its own).
class ButtonRows {
public:
    ButtonRows(QVBoxLayout* column, int widest) : column_(column), widest_(widest) {}
    void add(QWidget* button) {
        const int width = button->sizeHint().width();
        if (row_ != nullptr && used_ + width > widest_) end();
        if (row_ == nullptr) {
            row_ = new QHBoxLayout;
            column_->addLayout(row_);
            used_ = 0;
        }
        row_->addWidget(button);
        used_ += width + kButtonGap;
    }
    void end() {
        if (row_ != nullptr) row_->addStretch(1);
        row_ = nullptr;
    }

private:
    QVBoxLayout* column_;
    int widest_;
    QHBoxLayout* row_ = nullptr;
    int used_ = 0;
};

// The width of the items laid out row by row in `columns` columns: the widest of each column.
int StripWidth(const std::vector<std::pair<QLayout*, int>>& items, int columns) {
    std::vector<int> widest(static_cast<size_t>(columns), 0);
    for (size_t i = 0; i < items.size(); ++i) widest[i % columns] = std::max(widest[i % columns], items[i].second);
    int sum = 0;
    for (int w : widest) sum += w + kButtonGap;
    return sum - kButtonGap;
}

bool IsField(ControlKind k) {
    return k == ControlKind::Numeric || k == ControlKind::String || k == ControlKind::Ring ||
           k == ControlKind::Toggle || k == ControlKind::TextMessage;
}

bool Grows(ControlKind k) {
    return k == ControlKind::Graph || k == ControlKind::ListBox || k == ControlKind::Tree || k == ControlKind::Table ||
           k == ControlKind::TextBox || k == ControlKind::Canvas;
}

// The virtual key code of a key press, 0 for keys that carry none (modifiers alone).
int KeyCode(const QKeyEvent& e) {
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
        if ((mods & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
            return KEY_MENU_CTRL + ('A' + (e.key() - Qt::Key_A));
        const std::string text = ToCp1252(e.text());
        if (text.size() != 1) return 0;
        return static_cast<unsigned char>(text[0]);
    }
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

PanelWindow::PanelWindow(int panel) : QWidget(nullptr, Qt::Window), panel_(panel) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll_);
    rebuild();
    syncPanel();
}

void PanelWindow::watch(QWidget* w, int control) {
    w->setProperty(kControlProperty, control);
    w->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        area->viewport()->setProperty(kControlProperty, control);
        area->viewport()->installEventFilter(this);
    }
}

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
            connect(edit, &QLineEdit::editingFinished, this, [this, control, edit] {
                if (syncing_ || !edit->isModified()) return;
                edit->setModified(false);
                userCommitText(control);
            });
            w = edit;
            break;
        }
        case ControlKind::TextMessage: {
            auto* label = new QLabel;
            label->setWordWrap(true);
            label->setTextFormat(Qt::PlainText);
            w = label;
            break;
        }
        case ControlKind::TextBox: {
            auto* box = new QPlainTextEdit;
            box->setMinimumHeight(60);
            // The model keeps the text and the cursor (as a selection) of the box: the program
            // reads the line under the cursor and may place the cursor itself.
            const auto copyCursor = [this, control, box] {
                const QTextCursor c = box->textCursor();
                SetTextBoxSelection(panel_, control, c.selectionStart(), c.selectionEnd() - c.selectionStart());
            };
            connect(box, &QPlainTextEdit::textChanged, this, [this, control, box, copyCursor] {
                if (syncing_) return;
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
            connect(combo, &QComboBox::activated, this, [this, control](int index) { userIndex(control, index); });
            w = combo;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new QListWidget;
            list->setMinimumHeight(80);
            connect(list, &QListWidget::currentRowChanged, this, [this, control](int row) {
                if (!syncing_ && row >= 0) userIndex(control, row);
            });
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
            connect(table, &QTableWidget::cellChanged, this, [this, control, table](int row, int column) {
                if (syncing_) return;
                Value old;
                GetTableCellVal(panel_, control, row + 1, column + 1, old);
                const std::string text = ToCp1252(table->item(row, column)->text());
                Value v = text;
                if (!std::holds_alternative<std::string>(old)) {
                    char* end = nullptr;
                    errno = 0;
                    const double d = std::strtod(text.c_str(), &end);
                    if (end == text.c_str() || *end != '\0' || errno == ERANGE) {
                        QApplication::beep();
                        syncControl(control);
                        return;
                    }
                    v = std::holds_alternative<int>(old) ? Value(static_cast<int>(std::lround(d))) : Value(d);
                }
                syncing_ = true;
                SetTableCellVal(panel_, control, row + 1, column + 1, v);
                syncing_ = false;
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
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, control] { deliver(control, EVENT_COMMIT); });
            w = button;
            break;
        }
        case ControlKind::Toggle: {
            auto* check = new QCheckBox;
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
        case ControlKind::Timer: w = new QWidget; break;
    }
    if (const std::string hint = AttrText(p, control, ATTR_TOOLTIP_TEXT); !hint.empty())
        w->setToolTip(FromCp1252(hint));
    view.widget = w;
    watch(w, control);
    return w;
}

void PanelWindow::rebuild() {
    if (content_ != nullptr) {
        // A callback of one of these widgets may be running: delete them once it has returned.
        QWidget* old = scroll_->takeWidget();
        old->hide();
        old->deleteLater();
    }
    views_.clear();
    buildContents(maxPairs_);
}

void PanelWindow::fitToScreen() {
    // The texts may have changed size since the contents were built: the contents are laid out
    // anew for them, with fewer label-field pairs side by side while they are too wide.
    const auto tooWide = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return !grid_ && contentsNeed().width() > AvailableArea().width();
    };
    if (fontsChanged_ || tooWide()) rebuild();
    while (maxPairs_ > 1 && tooWide()) {
        --maxPairs_;
        rebuild();
    }
}

void PanelWindow::buildContents(int maxPairs) {
    building_ = true;
    fontsChanged_ = false;
    auto* content = new QWidget;
    content_ = content;
    const int widest = AvailableArea().width() - 60;  // a row of buttons wraps beyond this

    // A panel whose resource places controls in a grid of graphs: the grid, with each graph's own
    // controls in a strip under it; the other controls beside it; the buttons in one row below.
    std::map<std::pair<int, int>, std::vector<int>> cells;
    std::vector<int> flowing, buttons;
    for (int control : PanelControls(panel_)) {
        const int row = AttrInt(panel_, control, ATTR_LAYOUT_ROW, -1);
        const int col = AttrInt(panel_, control, ATTR_LAYOUT_COLUMN, -1);
        if (row >= 0 && col >= 0)
            cells[{row, col}].push_back(control);
        else
            flowing.push_back(control);
    }
    grid_ = !cells.empty();
    QVBoxLayout* flowColumn = nullptr;
    std::vector<QWidget*> sections;
    if (cells.empty()) {
        flowColumn = new QVBoxLayout(content);
        addSections(flowColumn, flowing, maxPairs, widest, &sections);
        flowColumn->addStretch(0);
    } else {
        std::vector<int> side;
        for (int control : flowing)
            (GetControlKind(panel_, control) == ControlKind::Command ? buttons : side).push_back(control);
        auto* outer = new QVBoxLayout(content);
        auto* top = new QHBoxLayout;
        outer->addLayout(top, 1);
        auto* grid = new QGridLayout;
        top->addLayout(grid, 1);
        std::map<int, int> columnWeight;
        for (const auto& [place, controls] : cells) {
            auto* cell = new QVBoxLayout;
            // The strip under the graph: its controls in rows of three (two when there are many),
            // fewer where the rows would be wider than the resource makes the graph.
            QGridLayout* strip = nullptr;
            std::vector<std::pair<QLayout*, int>> items;  // a strip control with its label, and its width
            bool hasGraph = false;
            int graphWidth = 0;
            for (int control : controls) {
                View view;
                QWidget* w = makeWidget(control, view);
                if (view.kind == ControlKind::Graph) {
                    auto* label = new QLabel;
                    view.label = label;
                    cell->addWidget(label);
                    cell->addWidget(w, 1);
                    hasGraph = true;
                    const int width = AttrInt(panel_, control, ATTR_WIDTH, 0);
                    graphWidth = std::max(graphWidth, width);
                    columnWeight[place.second] = std::max(columnWeight[place.second], std::max(width, 1));
                    views_[control] = view;
                } else {
                    if (strip == nullptr) {
                        strip = new QGridLayout;
                        strip->setContentsMargins(0, 0, 0, 0);
                        cell->addLayout(strip);
                    }
                    auto* item = new QHBoxLayout;
                    if (view.kind != ControlKind::Toggle && view.kind != ControlKind::Command &&
                        view.kind != ControlKind::TextMessage) {
                        auto* label = new QLabel;
                        label->setBuddy(w);
                        view.label = label;
                        item->addWidget(label);
                    }
                    item->addWidget(w);
                    item->addStretch(1);
                    views_[control] = view;
                    syncControl(control);  // its texts and fonts, for its width
                    const int width = (view.label != nullptr ? view.label->sizeHint().width() + kButtonGap : 0) +
                                      w->sizeHint().width();
                    items.emplace_back(item, width);
                }
            }
            int stripColumns = items.size() > 6 ? 2 : 3;
            while (stripColumns > 1 && graphWidth > 0 && StripWidth(items, stripColumns) > graphWidth) --stripColumns;
            for (size_t i = 0; i < items.size(); ++i)
                strip->addLayout(items[i].first, static_cast<int>(i) / stripColumns,
                                 static_cast<int>(i) % stripColumns);
            grid->addLayout(cell, place.first, place.second);
            if (hasGraph) grid->setRowStretch(place.first, 1);
        }
        for (const auto& [col, weight] : columnWeight) grid->setColumnStretch(col, weight);
        if (!side.empty()) {
            auto* sideColumn = new QVBoxLayout;
            addSections(sideColumn, side, 1, kSideColumnWidth);
            auto* sideHolder = new QWidget;
            sideHolder->setLayout(sideColumn);
            sideColumn->setContentsMargins(0, 0, 0, 0);
            sideHolder->setMaximumWidth(kSideColumnWidth);
            top->addWidget(sideHolder, 0);
        }
        if (!buttons.empty()) {
            ButtonRows rows(outer, widest);
            for (int control : buttons) {
                View view;
                QWidget* w = makeWidget(control, view);
                views_[control] = view;
                syncControl(control);  // its text and font, for its width
                rows.add(w);
            }
            rows.end();
        }
    }
    scroll_->setWidget(content);
    baseFontSize_ = 0;
    for (const auto& [control, view] : views_) syncControl(control);
    if (flowColumn != nullptr) arrangeColumns(flowColumn, sections);
    building_ = false;
}

void PanelWindow::arrangeColumns(QVBoxLayout* column, const std::vector<QWidget*>& sections) {
    constexpr int kMostColumns = 4;
    // Room left on the screen for the window's frame and title bar.
    constexpr int kFrameAllowance = 48;
    // A closing row of buttons without a group stays under the columns, across the whole width.
    std::vector<QWidget*> stacked = sections;
    QWidget* footer = nullptr;
    if (!stacked.empty() && qobject_cast<QGroupBox*>(stacked.back()) == nullptr) {
        const auto inside = stacked.back()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const bool buttonsOnly = std::all_of(inside.begin(), inside.end(), [](const QWidget* w) {
            return qobject_cast<const QPushButton*>(w) != nullptr;
        });
        if (buttonsOnly) {
            footer = stacked.back();
            stacked.pop_back();
        }
    }
    if (stacked.size() < 2) return;
    // A section with a text box, list or graph may shrink to its least height; the others keep theirs.
    std::map<QWidget*, int> stretch;
    for (QWidget* s : sections) stretch[s] = column->stretch(column->indexOf(s));
    const int spacing = std::max(column->spacing(), 0);
    // Where a text wraps, the scroll area gives the contents the height their texts need at its
    // width, and that is the sections' full heights: none can then be counted at its least.
    const bool wraps = column->hasHeightForWidth();
    std::vector<int> heights;
    int total = 0, tallest = 0;
    for (QWidget* s : stacked) {
        s->ensurePolished();  // the fonts the sections are drawn with
        heights.push_back((stretch[s] > 0 && !wraps ? s->minimumSizeHint().height() : s->sizeHint().height()) +
                          spacing);
        total += heights.back();
        tallest = std::max(tallest, heights.back());
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QMargins m = column->contentsMargins();
    const int budget = avail.height() - kFrameAllowance - m.top() - m.bottom() -
                       (footer != nullptr ? footer->sizeHint().height() + spacing : 0);
    if (total <= budget) return;
    // The columns (runs of sections in their order) no higher than `limit`, filled from the left.
    auto split = [&](int limit) {
        std::vector<std::vector<QWidget*>> runs(1);
        int used = 0;
        for (std::size_t i = 0; i < stacked.size(); ++i) {
            if (!runs.back().empty() && used + heights[i] > limit) {
                runs.emplace_back();
                used = 0;
            }
            runs.back().push_back(stacked[i]);
            used += heights[i];
        }
        return runs;
    };
    // The lowest columns for a given number of them.
    auto lowest = [&](int count) {
        int lo = tallest, hi = total;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (static_cast<int>(split(mid).size()) <= count)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    auto widthOf = [&](const std::vector<std::vector<QWidget*>>& runs) {
        int width = m.left() + m.right() + spacing * (static_cast<int>(runs.size()) - 1);
        for (const auto& run : runs) {
            int widest = 0;
            for (QWidget* s : run) widest = std::max(widest, s->minimumSizeHint().width());
            width += widest;
        }
        return width;
    };
    // The fewest columns that fit the screen's height, as long as they fit its width; else the
    // most that fit its width (the window then scrolls up and down only).
    const int room = avail.width() - scroll_->verticalScrollBar()->sizeHint().width() - 8;
    std::vector<std::vector<QWidget*>> chosen;
    for (int count = 2; count <= kMostColumns; ++count) {
        auto runs = split(lowest(count));
        if (widthOf(runs) > room) break;
        const bool fits = lowest(count) <= budget;
        chosen = std::move(runs);
        if (fits) break;
    }
    if (chosen.size() < 2) return;
    for (QWidget* s : sections) column->removeWidget(s);
    while (QLayoutItem* item = column->takeAt(0)) delete item;
    auto* row = new QHBoxLayout;
    for (const auto& run : chosen) {
        auto* part = new QVBoxLayout;
        bool grows = false;
        for (QWidget* s : run) {
            part->addWidget(s, stretch[s]);
            grows = grows || stretch[s] > 0;
        }
        if (!grows) part->addStretch(1);
        row->addLayout(part, 1);
    }
    column->addLayout(row, 1);
    if (footer != nullptr) column->addWidget(footer);
}

void PanelWindow::addSections(QVBoxLayout* column, const std::vector<int>& controls, int maxPairs, int widest,
                              std::vector<QWidget*>* made) {
    // Sections: runs of ungrouped controls, and each named group gathered where it first appears.
    struct Section {
        std::string group;
        std::vector<int> controls;
    };
    std::vector<Section> sections;
    for (int control : controls) {
        const std::string group = AttrText(panel_, control, ATTR_LAYOUT_GROUP);
        Section* target = nullptr;
        if (group.empty()) {
            if (!sections.empty() && sections.back().group.empty()) target = &sections.back();
        } else {
            for (auto& s : sections)
                if (s.group == group) target = &s;
        }
        if (target == nullptr) {
            sections.push_back({group, {}});
            target = &sections.back();
        }
        target->controls.push_back(control);
    }

    for (const Section& section : sections) {
        QWidget* holder;
        if (section.group.empty()) {
            holder = new QWidget;
        } else {
            holder = new QGroupBox(FromCp1252(section.group));
        }
        auto* grid = new QGridLayout(holder);
        if (section.group.empty()) grid->setContentsMargins(0, 0, 0, 0);
        size_t fields = 0;
        for (int c : section.controls)
            if (IsField(GetControlKind(panel_, c))) ++fields;
        const int pairs = std::min(maxPairs, fields > 36 ? 3 : fields > 12 ? 2 : 1);
        // Label and field columns keep their natural widths; the last column takes what is left,
        // and wide controls (graphs, lists, text boxes) span them all.
        const int span = 2 * pairs + 1;
        grid->setColumnStretch(span - 1, 1);

        int row = 0;
        int fieldIndex = 0;              // position in the current run of fields
        QHBoxLayout* buttons = nullptr;  // the current row of command buttons
        int buttonsWidth = 0;
        bool grows = false;
        auto endFields = [&] {
            if (fieldIndex > 0) row += (fieldIndex + pairs - 1) / pairs;
            fieldIndex = 0;
        };
        for (int control : section.controls) {
            View view;
            QWidget* w = makeWidget(control, view);
            const ControlKind kind = view.kind;
            if (kind == ControlKind::Command) {
                endFields();
                views_[control] = view;
                syncControl(control);  // its text and font, for its width
                const int width = w->sizeHint().width();
                if (buttons != nullptr && buttonsWidth + width > widest) {
                    buttons->addStretch(1);
                    buttons = nullptr;
                }
                if (buttons == nullptr) {
                    buttons = new QHBoxLayout;
                    grid->addLayout(buttons, row++, 0, 1, span);
                    buttonsWidth = 0;
                }
                buttons->addWidget(w);
                buttonsWidth += width + kButtonGap;
            } else if (IsField(kind)) {
                if (buttons != nullptr) buttons->addStretch(1);
                buttons = nullptr;
                const int r = row + fieldIndex / pairs;
                const int col = (fieldIndex % pairs) * 2;
                if (kind == ControlKind::TextMessage || kind == ControlKind::Toggle) {
                    grid->addWidget(w, r, col, 1, 2);
                } else {
                    auto* label = new QLabel;
                    label->setBuddy(w);
                    view.label = label;
                    grid->addWidget(label, r, col, Qt::AlignRight | Qt::AlignVCenter);
                    grid->addWidget(w, r, col + 1);
                }
                ++fieldIndex;
            } else {
                if (buttons != nullptr) buttons->addStretch(1);
                buttons = nullptr;
                endFields();
                if (kind != ControlKind::Decoration && kind != ControlKind::Splitter && kind != ControlKind::Timer) {
                    auto* label = new QLabel;
                    view.label = label;
                    grid->addWidget(label, row++, 0, 1, span);
                }
                grid->addWidget(w, row, 0, 1, span);
                if (Grows(kind)) {
                    grid->setRowStretch(row, 1);
                    grows = true;
                }
                ++row;
            }
            views_[control] = view;
        }
        if (buttons != nullptr) buttons->addStretch(1);
        endFields();
        column->addWidget(holder, grows ? 1 : 0);
        if (made != nullptr) made->push_back(holder);
    }
}

void PanelWindow::syncControl(int control) {
    auto it = views_.find(control);
    if (it == views_.end() || it->second.widget == nullptr) return;
    // A widget synced before it is laid out (for its size) belongs to the contents already: shown
    // without a parent it would open as a window of its own.
    for (QWidget* part : {static_cast<QWidget*>(it->second.label.data()), it->second.widget.data()})
        if (part != nullptr && part->parentWidget() == nullptr && content_ != nullptr) part->setParent(content_);
    const bool was = syncing_;
    syncing_ = true;
    syncAttributes(control, it->second);
    syncValue(control, it->second);
    syncing_ = was;
}

void PanelWindow::syncGraph(int control) {
    if (GraphView* g = graph(control)) g->rebuild();
}

void PanelWindow::syncAttributes(int control, const View& view) {
    QWidget* w = view.widget;
    const int p = panel_;
    const std::string labelText = AttrText(p, control, ATTR_LABEL_TEXT);
    if (view.label != nullptr) {
        view.label->setText(PlainLabel(labelText));
        view.label->setVisible(!labelText.empty() && AttrInt(p, control, ATTR_VISIBLE, 1) != 0);
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(ButtonText(labelText));
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        QString text = PlainLabel(labelText);
        // A check box says what it is about; its state texts only when the resource gives it
        // texts of its own (a two-position switch), not the model's plain "On" and "Off".
        const std::string on = AttrText(p, control, ATTR_ON_TEXT), off = AttrText(p, control, ATTR_OFF_TEXT);
        const bool ownTexts = !(on.empty() && off.empty()) && !(on == "On" && off == "Off");
        if (ownTexts) {
            int v = 0;
            GetCtrlVal(p, control, v);
            const QString state = FromCp1252(v != 0 ? on : off);
            text = text.isEmpty() ? state : text + QStringLiteral(": ") + state;
        }
        c->setText(text);
    }
    const bool visible = AttrInt(p, control, ATTR_VISIBLE, 1) != 0 && view.kind != ControlKind::Timer;
    w->setVisible(visible);
    const bool dimmed = AttrInt(p, control, ATTR_DIMMED, 0) != 0;
    w->setEnabled(!dimmed);
    if (view.label != nullptr) view.label->setEnabled(!dimmed);

    const bool indicator = AttrInt(p, control, ATTR_CTRL_MODE, CTRL_NORMAL) == CTRL_INDICATOR;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setReadOnly(indicator);
        e->setFrame(!indicator);
        const int maxLen = AttrInt(p, control, ATTR_MAX_ENTRY_LENGTH, 0);
        e->setMaxLength(maxLen > 0 ? maxLen : 32767);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        t->setReadOnly(indicator);
    } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr ||
               qobject_cast<QAbstractItemView*>(w) != nullptr) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents, indicator);
        w->setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
    }

    QPalette pal = QApplication::palette(w);
    const int fg = AttrInt(p, control, ATTR_TEXT_COLOR, -1);
    if (fg >= 0 && fg < TRANSPARENT_COLOR) {
        const QColor c = ToColor(fg);
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
        pal.setColor(QPalette::ButtonText, c);
    }
    const int bg = AttrInt(p, control, ATTR_TEXT_BGCOLOR, -1);
    const bool ownBackground = view.kind == ControlKind::TextMessage || view.kind == ControlKind::TextBox ||
                               view.kind == ControlKind::String || view.kind == ControlKind::Numeric;
    if (ownBackground && bg >= 0 && bg < TRANSPARENT_COLOR && bg != 0xFFFFFF) {
        pal.setColor(QPalette::Base, ToColor(bg));
        pal.setColor(QPalette::Window, ToColor(bg));
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
    if (view.label != nullptr) {
        const int lc = AttrInt(p, control, ATTR_LABEL_COLOR, -1);
        QPalette lp = QApplication::palette(view.label);
        if (lc >= 0 && lc < TRANSPARENT_COLOR) lp.setColor(QPalette::WindowText, ToColor(lc));
        view.label->setPalette(lp);
    }

    applyFont(control, view);
}

void PanelWindow::applyFont(int control, const View& view) {
    if (view.widget == nullptr || view.kind == ControlKind::Graph) return;
    // Only what the model sets is fixed; the rest follows the panel's font. Sizes scale with the
    // window when the panel scales its contents. A size given with a font family (the program's
    // dialog font) is a pixel size; a size without one is a point size.
    const auto fontOf = [&](int familyAttr, int sizeAttr, bool bold) {
        QFont f;
        const std::string family = AttrText(panel_, control, familyAttr);
        const int size = AttrInt(panel_, control, sizeAttr, 0);
        if (!family.empty()) {
            f.setFamily(FromCp1252(family));
            if (size > 0 && size < 200) f.setPixelSize(std::max(1, static_cast<int>(std::lround(size * fontScale_))));
        } else if (size > 0 && size < 200) {
            f.setPointSizeF(size * fontScale_);
        }
        if (bold) f.setBold(true);
        return f;
    };
    // A button or a check box shows its label in the widget itself.
    const bool ownLabel =
        view.label == nullptr && (view.kind == ControlKind::Command || view.kind == ControlKind::Toggle);
    const bool labelFont = !AttrText(panel_, control, ATTR_LABEL_FONT).empty();
    const bool bold = AttrInt(panel_, control, ATTR_TEXT_BOLD, 0) != 0;
    // A font that changes after the contents were laid out changes the sizes they were laid out for.
    const auto set = [this](QWidget* w, const QFont& f) {
        if (!building_ && f.resolve(w->font()) != w->font()) fontsChanged_ = true;
        w->setFont(f);
    };
    set(view.widget, ownLabel && labelFont ? fontOf(ATTR_LABEL_FONT, ATTR_LABEL_POINT_SIZE, bold)
                                           : fontOf(ATTR_TEXT_FONT, ATTR_TEXT_POINT_SIZE, bold));
    if (view.label != nullptr && labelFont) set(view.label, fontOf(ATTR_LABEL_FONT, ATTR_LABEL_POINT_SIZE, false));
}

void PanelWindow::syncValue(int control, const View& view) {
    QWidget* w = view.widget;
    const int p = panel_;
    switch (view.kind) {
        case ControlKind::Numeric: {
            Value v;
            GetCtrlVal(p, control, v);
            const QString text = FormatNumber(v, AttrInt(p, control, ATTR_FORMAT, FORMAT_DECIMAL),
                                              AttrInt(p, control, ATTR_PRECISION, 2));
            auto* e = static_cast<QLineEdit*>(w);
            if (e->text() != text) e->setText(text);
            e->setModified(false);
            WidenForText(e);
            break;
        }
        case ControlKind::String: {
            std::string v;
            GetCtrlVal(p, control, v);
            auto* e = static_cast<QLineEdit*>(w);
            const QString text = FromCp1252(v);
            if (e->text() != text) e->setText(text);
            e->setModified(false);
            WidenForText(e);
            break;
        }
        case ControlKind::TextMessage: {
            std::string v;
            GetCtrlVal(p, control, v);
            if (v.empty()) v = AttrText(p, control, ATTR_LABEL_TEXT);
            static_cast<QLabel*>(w)->setText(FromCp1252(v));
            break;
        }
        case ControlKind::TextBox: {
            // The box's own edit or cursor move is being copied into the model: the widget is
            // ahead of the model until the copy is complete.
            if (typing_) break;
            int lines = 0;
            GetNumTextBoxLines(p, control, lines);
            std::string all;
            for (int i = 0; i < lines; ++i) {
                std::string line;
                GetTextBoxLine(p, control, i, line);
                if (i > 0) all.push_back('\n');
                all += line;
            }
            auto* box = static_cast<QPlainTextEdit*>(w);
            const QString text = FromCp1252(all);
            const bool replaced = box->toPlainText() != text;
            if (replaced) {
                box->setPlainText(text);
                box->moveCursor(QTextCursor::End);
            }
            // A cursor the program placed is shown; new text without one shows its end, as a log
            // does. The box's own moves are in the model already.
            int start = 0, length = 0;
            GetTextBoxSelection(p, control, start, length);
            const QTextCursor now = box->textCursor();
            const bool differs = now.selectionStart() != start || now.selectionEnd() - now.selectionStart() != length;
            if (differs && (!replaced || start > 0 || length > 0)) {
                QTextCursor c(box->document());
                c.setPosition(std::min(start, static_cast<int>(text.size())));
                c.setPosition(std::min(start + length, static_cast<int>(text.size())), QTextCursor::KeepAnchor);
                box->setTextCursor(c);
            }
            break;
        }
        case ControlKind::Ring: {
            auto* combo = static_cast<QComboBox*>(w);
            combo->clear();
            int count = 0, current = -1;
            GetNumListItems(p, control, count);
            GetCtrlIndex(p, control, current);
            for (int i = 0; i < count; ++i) {
                std::string label;
                GetLabelFromIndex(p, control, i, label);
                combo->addItem(FromCp1252(ParseListLabel(label).text));
            }
            combo->setCurrentIndex(current);
            break;
        }
        case ControlKind::ListBox: {
            auto* list = static_cast<QListWidget*>(w);
            list->clear();
            int count = 0, current = -1;
            GetNumListItems(p, control, count);
            GetCtrlIndex(p, control, current);
            const bool checks = AttrInt(p, control, ATTR_CHECK_MODE, 0) != 0;
            for (int i = 0; i < count; ++i) {
                std::string label;
                GetLabelFromIndex(p, control, i, label);
                const ListLabel parsed = ParseListLabel(label);
                auto* item = new QListWidgetItem(FromCp1252(parsed.text), list);
                if (parsed.textColor >= 0) item->setForeground(ToColor(parsed.textColor));
                if (parsed.background >= 0) {
                    QPixmap swatch(12, 12);
                    swatch.fill(ToColor(parsed.background));
                    item->setIcon(QIcon(swatch));
                }
                if (parsed.separator) {
                    QFont f = item->font();
                    f.setUnderline(true);
                    item->setFont(f);
                }
                if (checks) {
                    int checked = 0;
                    IsListItemChecked(p, control, i, checked);
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(checked != 0 ? Qt::Checked : Qt::Unchecked);
                }
            }
            list->setCurrentRow(current);
            break;
        }
        case ControlKind::Tree: {
            auto* tree = static_cast<QTreeWidget*>(w);
            tree->clear();
            int count = 0, active = -1;
            GetNumListItems(p, control, count);
            GetTreeActiveItem(p, control, active);
            const bool checks = AttrInt(p, control, ATTR_CHECK_MODE, 0) != 0;
            std::vector<QTreeWidgetItem*> items(static_cast<size_t>(std::max(count, 0)), nullptr);
            for (int i = 0; i < count; ++i) {
                int parent = -1;
                GetTreeItemParent(p, control, i, parent);
                std::string label;
                GetLabelFromIndex(p, control, i, label);
                const ListLabel parsed = ParseListLabel(label);
                QTreeWidgetItem* item;
                if (parent >= 0 && parent < i && items[static_cast<size_t>(parent)] != nullptr)
                    item = new QTreeWidgetItem(items[static_cast<size_t>(parent)]);
                else
                    item = new QTreeWidgetItem(tree);
                item->setText(0, FromCp1252(parsed.text));
                item->setData(0, Qt::UserRole, i);
                int labelColor = parsed.textColor;
                if (labelColor < 0) GetTreeItemLabelColor(p, control, i, labelColor);
                if (labelColor >= 0) item->setForeground(0, ToColor(labelColor));
                if (checks) {
                    int checked = 0;
                    IsListItemChecked(p, control, i, checked);
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(0, checked != 0 ? Qt::Checked : Qt::Unchecked);
                }
                items[static_cast<size_t>(i)] = item;
            }
            tree->expandAll();
            if (active >= 0 && active < count) tree->setCurrentItem(items[static_cast<size_t>(active)]);
            break;
        }
        case ControlKind::Table: {
            auto* table = static_cast<QTableWidget*>(w);
            int rows = 0, columns = 0;
            GetNumTableRows(p, control, rows);
            GetNumTableColumns(p, control, columns);
            table->setRowCount(rows);
            table->setColumnCount(columns);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    Value v;
                    GetTableCellVal(p, control, r + 1, c + 1, v);
                    auto* item = table->item(r, c);
                    if (item == nullptr) {
                        item = new QTableWidgetItem;
                        table->setItem(r, c, item);
                    }
                    item->setText(CellText(v));
                }
            break;
        }
        case ControlKind::Graph: static_cast<GraphView*>(w)->rebuild(); break;
        case ControlKind::Toggle: {
            int v = 0;
            GetCtrlVal(p, control, v);
            static_cast<QCheckBox*>(w)->setChecked(v != 0);
            break;
        }
        default: break;
    }
}

void PanelWindow::syncPanel() {
    std::string title = GetPanelTitle(panel_);
    setWindowTitle(FromCp1252(title));
    Value v;
    if (GetPanelAttribute(panel_, PATTR_DIMMED, v) == UI_OK) {
        int dimmed = 0;
        if (const int* i = std::get_if<int>(&v)) dimmed = *i;
        if (content_ != nullptr) content_->setEnabled(dimmed == 0);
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
    const QRect avail = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    placing_ = true;
    const bool first = !placed_;
    if (first) {
        // First showing: the size the recorded panel sizes gave, or else the model's size grown to
        // what the contents need; within the screen.
        sizeFromFile_ = attr(PATTR_SIZE_FROM_FILE, 0) == 1;
        const QSize need = sizeFromFile_ ? QSize(0, 0) : contentsNeed();
        const int w = std::min(std::max(width, need.width()), avail.width());
        const int h = std::min(std::max(height, need.height()), avail.height());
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
    return contents + QSize(scroll_->verticalScrollBar()->sizeHint().width() + 4, 4);
}

void PanelWindow::growToContents() {
    // The widgets' sizes are only known for certain once the window is on the screen: a window
    // opens wide and high enough for its contents, within the screen's available area.
    if (sizeFromFile_) return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize need = contentsNeed();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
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
    if (centreLeft_ || centreTop_) {
        move(centreLeft_ ? avail.x() + (avail.width() - w) / 2 : x(),
             centreTop_ ? avail.y() + (avail.height() - h) / 2 : y());
        appliedLeft_ = x();
        appliedTop_ = y();
        SetPanelAttribute(panel_, PATTR_LEFT, appliedLeft_);
        SetPanelAttribute(panel_, PATTR_TOP, appliedTop_);
    }
    placing_ = false;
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
    auto it = views_.find(control);
    return it == views_.end() ? nullptr : it->second.widget.data();
}

QPixmap PanelWindow::controlPicture(int control) {
    auto it = views_.find(control);
    if (it == views_.end() || it->second.widget == nullptr || content_ == nullptr) return QPixmap();
    prepareForPicture();
    QWidget* w = it->second.widget;
    QRect area(w->mapTo(content_.data(), QPoint(0, 0)), w->size());
    if (QLabel* label = it->second.label; label != nullptr && !label->isHidden())
        area = area.united(QRect(label->mapTo(content_.data(), QPoint(0, 0)), label->size()));
    return content_->grab(area);
}

GraphView* PanelWindow::graph(int control) const { return qobject_cast<GraphView*>(controlWidget(control)); }

int PanelWindow::deliver(int control, int event, int data1, int data2) {
    if (!PanelExists(panel_) || (control != 0 && !ControlExists(panel_, control))) return 0;
    return DeliverUserEvent(panel_, control, event, data1, data2);
}

void PanelWindow::userValue(int control, const Value& value) {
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
    const std::string text = ToCp1252(edit->text().trimmed());
    if (GetControlKind(panel_, control) == ControlKind::String) {
        userValue(control, text);
        return;
    }
    const int format = AttrInt(panel_, control, ATTR_FORMAT, FORMAT_DECIMAL);
    char* end = nullptr;
    errno = 0;
    double d = 0.0;
    if (format == FORMAT_HEX)
        d = static_cast<double>(std::strtoll(text.c_str(), &end, 16));
    else
        d = std::strtod(text.c_str(), &end);  // the program runs in the "C" numeric locale
    if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(d)) {
        QApplication::beep();
        syncControl(control);
        return;
    }
    const int type = AttrInt(panel_, control, ATTR_DATA_TYPE, static_cast<int>(DataType::Double));
    if (type == static_cast<int>(DataType::Int)) {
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
    deliver(0, EVENT_CLOSE);
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scaleFonts();
    if (placing_ || !placed_ || !isVisible()) return;
    appliedWidth_ = width();
    appliedHeight_ = height();
    placing_ = true;  // the model follows the window here, not the other way round
    SetPanelAttribute(panel_, PATTR_WIDTH, width());
    SetPanelAttribute(panel_, PATTR_HEIGHT, height());
    placing_ = false;
    deliver(0, EVENT_PANEL_SIZE);
}

void PanelWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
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
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = static_cast<QWidget*>(watched)->mapTo(this, me->position().toPoint());
            if (me->button() == Qt::LeftButton) return deliver(control, EVENT_LEFT_CLICK, pos.y(), pos.x()) != 0;
            if (me->button() == Qt::RightButton) return deliver(control, EVENT_RIGHT_CLICK, pos.y(), pos.x()) != 0;
            break;
        }
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton) break;
            const QPoint pos = static_cast<QWidget*>(watched)->mapTo(this, me->position().toPoint());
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
