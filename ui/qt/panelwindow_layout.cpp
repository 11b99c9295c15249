// The panel window's layout: controls in sections of grid rows, graph grids with their strips,
// rows of buttons, and columns side by side where the sections are taller than the screen.
#include "ui/qt/panelwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/qt/graphview.h"
#include "ui/qt/panelwindow_internal.h"
#include "ui/qt/text.h"

namespace ui::qt {

using namespace window_detail;

namespace {

// The widest the column of text boxes and switches beside a panel's graph grid becomes.
constexpr int kSideColumnWidth = 380;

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

}  // namespace

void PanelWindow::rebuild() {
    if (!built_) return;  // built when first needed, from the model as it is then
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
    // A dimmed panel's new contents are dimmed too.
    Value dimmed;
    if (GetPanelAttribute(panel_, PATTR_DIMMED, dimmed) == UI_OK)
        if (const int* on = std::get_if<int>(&dimmed)) content->setEnabled(*on == 0);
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
                if (Grows(kind) && w->maximumHeight() == QWIDGETSIZE_MAX) {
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

}  // namespace ui::qt
