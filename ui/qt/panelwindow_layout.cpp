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
#include "ui/qt/side_text.h"
#include "ui/qt/text.h"

namespace ui::qt {

using namespace window_detail;

namespace {

// The widest the column of text boxes and switches beside a panel's graph grid becomes.
constexpr int kSideColumnWidth = 480;

// The screen's area for a window's own area (a window manager's frame set aside).
QRect AvailableArea() { return WindowRoom(QGuiApplication::primaryScreen()); }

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
// The closing buttons under a window's scrolling contents: left to right in rows as wide as the
// window, so that a narrow window wraps them instead of being held wide by them.
class ButtonFlow : public QLayout {
public:
    explicit ButtonFlow(QWidget* parent) : QLayout(parent) {}
    ~ButtonFlow() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int i) const override {
        return i >= 0 && i < count() ? items_[static_cast<size_t>(i)] : nullptr;
    }
    QLayoutItem* takeAt(int i) override {
        if (i < 0 || i >= count()) return nullptr;
        QLayoutItem* item = items_[static_cast<size_t>(i)];
        items_.erase(items_.begin() + i);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    QSize sizeHint() const override {
        // All in one row.
        const QMargins m = contentsMargins();
        int w = 0, h = 0;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty()) continue;
            w += item->sizeHint().width() + (w > 0 ? kButtonGap : 0);
            h = std::max(h, item->sizeHint().height());
        }
        return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
    }
    QSize minimumSize() const override {
        const QMargins m = contentsMargins();
        QSize least;
        for (QLayoutItem* item : items_) least = least.expandedTo(item->sizeHint());
        return least + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    // Lays the buttons out in `rect` (or only measures); the height they take.
    int place(const QRect& rect, bool apply) const {
        const QRect r = rect.marginsRemoved(contentsMargins());
        int x = r.x(), y = r.y(), rowHeight = 0;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty()) continue;
            const QSize size = item->sizeHint();
            if (x > r.x() && x + size.width() > r.right() + 1) {
                x = r.x();
                y += rowHeight + kButtonGap / 2;
                rowHeight = 0;
            }
            if (apply) item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + kButtonGap;
            rowHeight = std::max(rowHeight, size.height());
        }
        const QMargins m = contentsMargins();
        return y + rowHeight - r.y() + m.top() + m.bottom();
    }
    std::vector<QLayoutItem*> items_;
};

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
    if (footer_ != nullptr) {
        footerColumn_->removeWidget(footer_);
        footer_->hide();
        footer_->deleteLater();
        footer_ = nullptr;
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
    // Cells without a graph make a table among the flowing controls instead: each control at its
    // row and column, the table where its first control comes.
    bool graphs = false;
    for (const auto& [place, controls] : cells)
        for (int control : controls) graphs = graphs || GetControlKind(panel_, control) == ControlKind::Graph;
    std::vector<int> tableAfter;  // the flowing controls that come after the table
    std::map<std::pair<int, int>, std::vector<int>> table;
    if (!graphs && !cells.empty()) {
        table.swap(cells);
        const std::vector<int> all = PanelControls(panel_);
        std::vector<int> before;
        bool seenTable = false;
        for (int control : all) {
            const bool inTable = AttrInt(panel_, control, ATTR_LAYOUT_ROW, -1) >= 0;
            seenTable = seenTable || inTable;
            if (!inTable) (seenTable ? tableAfter : before).push_back(control);
        }
        flowing.swap(before);
    }
    grid_ = !cells.empty();
    QVBoxLayout* flowColumn = nullptr;
    std::vector<QWidget*> sections;
    if (cells.empty()) {
        // The closing buttons (the ungrouped commands the panel ends with) stay in view under the
        // contents, which scroll where they must.
        std::vector<int>& last = table.empty() ? flowing : tableAfter;
        std::vector<int> closing;
        while (!last.empty() && GetControlKind(panel_, last.back()) == ControlKind::Command &&
               AttrText(panel_, last.back(), ATTR_LAYOUT_GROUP).empty()) {
            closing.insert(closing.begin(), last.back());
            last.pop_back();
        }
        if (flowing.empty() && tableAfter.empty() && table.empty()) flowing.swap(closing);
        flowColumn = new QVBoxLayout(content);
        addSections(flowColumn, flowing, maxPairs, widest, &sections);
        if (!table.empty()) {
            auto* holder = new QWidget;
            auto* grid = new QGridLayout(holder);
            grid->setContentsMargins(0, 0, 0, 0);
            for (const auto& [place, controls] : table)
                for (int control : controls) {
                    View view;
                    QWidget* w = makeWidget(control, view);
                    views_[control] = view;
                    grid->addWidget(w, place.first, place.second);
                }
            grid->setColumnStretch(grid->columnCount(), 1);
            flowColumn->addWidget(holder);
            sections.push_back(holder);
            addSections(flowColumn, tableAfter, maxPairs, widest, &sections);
        }
        flowColumn->addStretch(0);
        if (!closing.empty()) buildFooter(closing);
    } else {
        std::vector<int> side;
        for (std::size_t i = 0; i < flowing.size(); ++i) {
            const int control = flowing[i];
            // A button that names the unlabelled check box before it stays beside that box.
            const bool namesBox = i > 0 && GetControlKind(panel_, flowing[i - 1]) == ControlKind::Toggle &&
                                  AttrText(panel_, flowing[i - 1], ATTR_LABEL_TEXT).empty();
            (GetControlKind(panel_, control) == ControlKind::Command && !namesBox ? buttons : side).push_back(control);
        }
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
            besideGraphs_ = true;
            addSections(sideColumn, side, 1, kSideColumnWidth);
            besideGraphs_ = false;
            auto* sideHolder = new QWidget;
            sideHolder->setLayout(sideColumn);
            sideColumn->setContentsMargins(0, 0, 0, 0);
            sideHolder->setMaximumWidth(kSideColumnWidth);
            // The graphs take the room left; the column keeps to the width its controls ask for.
            sideHolder->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            // Texts there that grow by lines take the room of a list or text box beside them;
            // without one they keep to one line (the graphs keep their size either way).
            if (std::none_of(side.begin(), side.end(), [this](int c) { return Grows(GetControlKind(panel_, c)); }))
                for (SideText* text : sideHolder->findChildren<SideText*>()) text->setMostLines(1);
            top->addWidget(sideHolder, 0);
        }
        // The buttons stay in view under the contents, which scroll where they must.
        if (!buttons.empty()) buildFooter(buttons);
    }
    if (footer_ == nullptr && flowColumn != nullptr && !sections.empty() &&
        qobject_cast<QGroupBox*>(sections.back()) == nullptr) {
        // A closing row of buttons without a group stays in view under the contents.
        QWidget* last = sections.back();
        const auto inside = last->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const bool buttonsOnly = !inside.empty() && std::all_of(inside.begin(), inside.end(), [](const QWidget* w) {
            return qobject_cast<const QPushButton*>(w) != nullptr;
        });
        if (buttonsOnly) {
            flowColumn->removeWidget(last);
            sections.pop_back();
            // Its buttons, in their order, flow in rows as wide as the window.
            auto* footer = new QWidget;
            auto* flow = new ButtonFlow(footer);
            flow->setContentsMargins(0, 0, 0, 0);
            for (QWidget* w : inside) flow->addWidget(w);
            last->hide();
            last->deleteLater();
            footer_ = footer;
        }
    }
    if (footer_ != nullptr) footerColumn_->addWidget(footer_);
    scroll_->setWidget(content);
    baseFontSize_ = 0;
    for (const auto& [control, view] : views_) syncControl(control);
    if (flowColumn != nullptr) arrangeColumns(flowColumn, sections);
    arrangedGroups_ = shownGroups();
    building_ = false;
    // A dimmed panel's new contents are dimmed too.
    Value dimmed;
    if (GetPanelAttribute(panel_, PATTR_DIMMED, dimmed) == UI_OK)
        if (const int* on = std::get_if<int>(&dimmed)) content->setEnabled(*on == 0);
}

QStringList PanelWindow::shownGroups() const {
    QStringList shown;
    if (content_ != nullptr)
        for (const QGroupBox* g : content_->findChildren<QGroupBox*>())
            if (!g->isHidden() || !g->testAttribute(Qt::WA_WState_ExplicitShowHide)) shown.push_back(g->title());
    return shown;
}

void PanelWindow::arrangeColumns(QVBoxLayout* column, const std::vector<QWidget*>& sections) {
    constexpr int kMostColumns = 4;
    // Room left within the window's room on the screen (title bar and frame already set aside).
    constexpr int kFrameAllowance = 12;
    const auto buttonsOnly = [](const QWidget* section) {
        const auto inside = section->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return !inside.empty() && std::all_of(inside.begin(), inside.end(), [](const QWidget* w) {
            return qobject_cast<const QPushButton*>(w) != nullptr;
        });
    };
    // A closing row of buttons without a group stays under the columns, across the whole width.
    std::vector<QWidget*> stacked = sections;
    QWidget* footer = nullptr;
    if (!stacked.empty() && qobject_cast<QGroupBox*>(stacked.back()) == nullptr && buttonsOnly(stacked.back())) {
        footer = stacked.back();
        stacked.pop_back();
    }
    if (stacked.size() < 2) return;
    // A section with a text box, list or graph may shrink to its least height; the others keep theirs.
    std::map<QWidget*, int> stretch;
    for (QWidget* s : sections) stretch[s] = column->stretch(column->indexOf(s));
    const int spacing = std::max(column->spacing(), 0);
    // Where a text wraps, the scroll area gives the contents the height their texts need at its
    // width, and that is the sections' full heights: none can then be counted at its least.
    const bool wraps = column->hasHeightForWidth();
    const QRect avail = WindowRoom(QGuiApplication::primaryScreen());
    const QMargins m = column->contentsMargins();
    const int room = avail.width() - scroll_->verticalScrollBar()->sizeHint().width() - 8;

    std::vector<int> heights;
    int total = 0, tallest = 0, budget = 0;
    const auto measure = [&] {
        heights.clear();
        total = tallest = 0;
        for (QWidget* s : stacked) {
            if (s->isHidden() && s->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
                heights.push_back(0);  // a group of hidden controls takes no room
                continue;
            }
            s->ensurePolished();  // the fonts the sections are drawn with
            heights.push_back((stretch[s] > 0 && !wraps ? s->minimumSizeHint().height() : s->sizeHint().height()) +
                              spacing);
            total += heights.back();
            tallest = std::max(tallest, heights.back());
        }
        // The closing buttons kept in view under the contents take their height from the window's.
        const int kept =
            footer_ != nullptr ? footer_->heightForWidth(room) + 12 : 0;
        budget = avail.height() - kFrameAllowance - m.top() - m.bottom() - kept -
                 (footer != nullptr ? footer->sizeHint().height() + spacing : 0);
    };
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
            for (QWidget* s : run)
                if (!s->isHidden() || !s->testAttribute(Qt::WA_WState_ExplicitShowHide))
                    widest = std::max(widest, s->minimumSizeHint().width());
            width += widest;
        }
        return width;
    };
    // The fewest columns that fit the screen's height, as long as they fit its width; else the
    // most that fit its width (the window then scrolls up and down only).
    std::vector<std::vector<QWidget*>> chosen;
    bool fits = false;
    const auto choose = [&] {
        chosen.clear();
        fits = total <= budget;
        if (fits || stacked.size() < 2) return;
        for (int count = 2; count <= kMostColumns; ++count) {
            auto runs = split(lowest(count));
            if (widthOf(runs) > room) break;
            fits = lowest(count) <= budget;
            chosen = std::move(runs);
            if (fits) break;
        }
    };
    measure();
    if (total <= budget) return;
    choose();
    if (!fits) {
        // Still taller than the screen: the groups of command buttons join the closing buttons
        // under the contents, in view while the rest scrolls.
        std::vector<QWidget*> moved;
        const auto commandsOnly = [](const QWidget* section) {
            const auto inside = section->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            return std::any_of(inside.begin(), inside.end(),
                               [](const QWidget* w) { return qobject_cast<const QPushButton*>(w) != nullptr; }) &&
                   std::all_of(inside.begin(), inside.end(), [](const QWidget* w) {
                       return qobject_cast<const QAbstractButton*>(w) != nullptr ||
                              qobject_cast<const QLabel*>(w) != nullptr;
                   });
        };
        for (QWidget* s : stacked)
            if (qobject_cast<QGroupBox*>(s) != nullptr && commandsOnly(s)) moved.push_back(s);
        if (!moved.empty()) {
            if (footer_ == nullptr) {
                footer_ = new QWidget;
                new ButtonFlow(footer_);
                footer_->layout()->setContentsMargins(0, 0, 0, 0);
                footerColumn_->addWidget(footer_);
            }
            // Their buttons, in their order, without the groups' frames (the bar stays low).
            for (QWidget* s : moved) {
                column->removeWidget(s);
                stacked.erase(std::find(stacked.begin(), stacked.end(), s));
                for (QWidget* w : s->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    footer_->layout()->addWidget(w);
                s->hide();
                s->deleteLater();
            }
            measure();
            if (total <= budget) return;
            choose();
        }
    }
    if (chosen.size() < 2) return;
    for (QWidget* s : stacked) column->removeWidget(s);
    if (footer != nullptr) column->removeWidget(footer);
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

void PanelWindow::buildFooter(const std::vector<int>& buttons) {
    auto* footer = new QWidget;
    auto* flow = new ButtonFlow(footer);
    flow->setContentsMargins(0, 0, 0, 0);
    footer_ = footer;
    for (int control : buttons) {
        View view;
        QWidget* w = makeWidget(control, view);
        views_[control] = view;
        syncControl(control);  // its text and font, for its width
        flow->addWidget(w);
    }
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
        for (std::size_t i = 0; i < section.controls.size(); ++i) {
            const int control = section.controls[i];
            View view;
            QWidget* w = makeWidget(control, view);
            const ControlKind kind = view.kind;
            // A check box without a text of its own is named by the button that follows it (the
            // button shows what the box switches on): both stand in one row, as one field.
            const bool namedByButton = kind == ControlKind::Toggle && i + 1 < section.controls.size() &&
                                       AttrText(panel_, control, ATTR_LABEL_TEXT).empty() &&
                                       GetControlKind(panel_, section.controls[i + 1]) == ControlKind::Command;
            if (namedByButton) {
                if (buttons != nullptr) buttons->addStretch(1);
                buttons = nullptr;
                const int r = row + fieldIndex / pairs;
                const int col = (fieldIndex % pairs) * 2;
                grid->addWidget(w, r, col, Qt::AlignRight | Qt::AlignVCenter);
                views_[control] = view;
                const int next = section.controls[++i];
                View buttonView;
                QWidget* button = makeWidget(next, buttonView);
                views_[next] = buttonView;
                syncControl(next);  // its text and font, for its width
                grid->addWidget(button, r, col + 1, Qt::AlignLeft | Qt::AlignVCenter);
                ++fieldIndex;
                continue;
            }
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
                if (kind == ControlKind::Ring && widest <= kSideColumnWidth) w->setProperty(kNarrowRing, true);
                if (buttons != nullptr) buttons->addStretch(1);
                buttons = nullptr;
                const int r = row + fieldIndex / pairs;
                const int col = (fieldIndex % pairs) * 2;
                if (kind == ControlKind::TextMessage && besideGraphs_ && pairs == 1) {
                    // Across the whole column, as the column's lists and text boxes are.
                    grid->addWidget(w, r, 0, 1, span);
                } else if (kind == ControlKind::TextMessage || kind == ControlKind::Toggle) {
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
