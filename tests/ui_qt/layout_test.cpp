// The panel layout (groups, rows, resizing), lists and trees, and the text window at the desktop.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QScreen>
#include <QtTest/QTest>
#include <vector>

#include "qt_fixture.h"

namespace {

// Loads small JSON panels into the Qt backend and checks the widgets they become: where they
// stand, how large they are and what they show. Most tests change the model through ui calls and
// read the widgets; a few act on the widget as a user would and read the model back. The QtLayout
// tests share one panel made by the fixture, while the later tests write their own resource and do
// their own setup and cleanup. Layout happens through posted events, so a test that changes sizes
// or visibility has to run the events before it measures.
const char* const kResource = R"json({"panels": [
 {"resource": 1, "name": "LAYOUT", "title": "Layout", "width": 500, "height": 400,
  "controls": [
   {"id": 2, "kind": "numeric", "label": "short wavelength", "group": "Light", "value": 300},
   {"id": 3, "kind": "numeric", "label": "temperature", "value": 300},
   {"id": 4, "kind": "numeric", "label": "long wavelength", "group": "Light", "value": 1200},
   {"id": 5, "kind": "graph", "label": "spectrum"},
   {"id": 6, "kind": "listbox", "label": "curves", "callback": "Marks"},
   {"id": 7, "kind": "tree", "label": "cell"}
  ]}
]})json";

std::vector<std::pair<int, int>> g_marks;  // (event data 1, event data 2) of mark changes
// Events of other kinds are dropped, so the tests can compare the whole list with the mark changes
// they expect.
int Marks(int, int, int event, void*, int d1, int d2) {
    if (event == ui::EVENT_MARK_STATE_CHANGE) g_marks.emplace_back(d1, d2);
    return 0;
}

class QtLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        g_marks.clear();
        // Registered under the name the list box in the resource uses, and before that resource is
        // loaded.
        ui::RegisterControlCallback("Marks", &Marks);
        // Sets qt_ in addition to returning the panel; widget() depends on both.
        panel_ = qttest::ShowResourcePanel(dir_, kResource, qt_);
        ASSERT_GT(panel_, 0);
    }
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    QWidget* widget(int control) { return qt_->controlWidget(panel_, control); }

    qttest::TempDir dir_;
    ui::qt::QtBackend* qt_ = nullptr;
    int panel_ = 0;
};

TEST_F(QtLayout, GroupsGatherTheirControlsInResourceOrder) {
    QWidget* window = qt_->panelWidget(panel_);
    QGroupBox* light = nullptr;
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->title() == QStringLiteral("Light")) light = g;
    ASSERT_NE(light, nullptr);
    // Controls 2 and 4 name the same group although control 3 stands between them in the resource,
    // so the group has to collect members that are not neighbours.
    EXPECT_TRUE(light->isAncestorOf(widget(2)));
    EXPECT_TRUE(light->isAncestorOf(widget(4)));
    EXPECT_FALSE(light->isAncestorOf(widget(3)));
    // Rows follow the resource order: the group where its first control stands, then the rest.
    auto y = [&](int control) { return widget(control)->mapTo(window, QPoint(0, 0)).y(); };
    // The positions are mapped to the window because controls inside and outside the group have
    // different parents. The expected order is 2, 4, 3, 5, 6: control 4 moves up past control 3 to
    // join its group.
    EXPECT_LT(y(2), y(4));
    EXPECT_LT(y(4), y(3));
    EXPECT_LT(y(3), y(5));
    EXPECT_LT(y(5), y(6));
}

TEST_F(QtLayout, ContentsFollowTheWindowSize) {
    // Scaling must be switched on before the resize below, or the font would have no reason to
    // grow.
    ui::SetPanelAttribute(panel_, ui::PATTR_SCALE_CONTENTS_ON_RESIZE, 1);
    QWidget* window = qt_->panelWidget(panel_);
    QWidget* graph = widget(5);
    // Lets the opening layout settle, so the sizes taken next are a true starting point.
    QApplication::processEvents();
    const QSize before = graph->size();
    const int fontBefore = widget(3)->font().pointSize();
    // Multiplying before dividing keeps the integer arithmetic right: 500 * 3 / 2 is 750, while 3
    // / 2 on its own would be 1.
    window->resize(window->width() * 3 / 2, window->height() * 3 / 2);
    QApplication::processEvents();
    EXPECT_GT(graph->width(), before.width());
    EXPECT_GT(graph->height(), before.height());
    EXPECT_GT(widget(3)->font().pointSize(), fontBefore);
    // The user's size is the panel's size in the model.
    int width = 0;
    ui::Value v;
    ui::GetPanelAttribute(panel_, ui::PATTR_WIDTH, v);
    // If the attribute does not hold an int, width stays 0 and the comparison fails without an
    // exception.
    if (const int* w = std::get_if<int>(&v)) width = *w;
    EXPECT_EQ(width, window->width());
}

TEST_F(QtLayout, ListLabelsEscapesAndCheckMarks) {
    ui::SetCtrlAttribute(panel_, 6, ui::ATTR_CHECK_MODE, 1);
    // The escape character followed by fg and six hex digits sets the text colour and is taken out
    // of the label, leaving "red curve". The octal escape ends after its three digits, so the f is
    // not part of it.
    ui::InsertListItem(panel_, 6, -1, std::string("\033fgFF0000red curve"), ui::Value(1));
    // This item is all escape sequence, so its shown text is empty, yet it still counts as a row.
    ui::InsertListItem(panel_, 6, -1, std::string("\033m-"), ui::Value(2));
    // A bg colour appears as an icon beside the text.
    ui::InsertListItem(panel_, 6, -1, std::string("\033bg0000FFmeasured"), ui::Value(3));
    auto* list = qobject_cast<QListWidget*>(widget(6));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("red curve"));
    EXPECT_EQ(list->item(0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(list->item(1)->text(), QString());
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("measured"));
    EXPECT_FALSE(list->item(2)->icon().isNull());  // the colour swatch

    // Ticking an item by hand: the model's mark and the mark-change event (state, index).
    list->item(2)->setCheckState(Qt::Checked);
    int checked = 0;
    ui::IsListItemChecked(panel_, 6, 2, checked);
    EXPECT_EQ(checked, 1);
    // One tick gives exactly one pair: state 1 for item 2.
    EXPECT_EQ(g_marks, (std::vector<std::pair<int, int>>{{1, 2}}));
    ui::CheckListItem(panel_, 6, 0, 1);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(g_marks.size(), 1u);  // a change by the program is no user event
}

TEST_F(QtLayout, TreesShowTheirHierarchy) {
    // Each insertion is placed relative to an item returned earlier: defect 1 under CdTe, defect 2
    // after defect 1, and CdS after CdTe at the top level. The result is two top-level items, the
    // first with two children.
    const int layer = ui::InsertTreeItem(panel_, 7, ui::TREE_TOP, -1, "CdTe", 10);
    const int defect = ui::InsertTreeItem(panel_, 7, ui::TREE_FIRST_CHILD, layer, "defect 1", 11);
    ui::InsertTreeItem(panel_, 7, ui::TREE_NEXT_SIBLING, defect, "defect 2", 12);
    ui::InsertTreeItem(panel_, 7, ui::TREE_NEXT_SIBLING, layer, "CdS", 20);
    auto* tree = qobject_cast<QTreeWidget*>(widget(7));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("CdTe"));
    // Fatal on failure, since child(1) is used right after it.
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("defect 2"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("CdS"));

    // Choosing an item makes it the tree's active item.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    // The start values match nothing expected, so a failed lookup cannot pass. The item is
    // recognised by its value 12 and not by its index.
    int active = -1, value = 0;
    ui::GetTreeActiveItem(panel_, 7, active);
    ui::GetTreeItemValue(panel_, 7, active, value);
    EXPECT_EQ(value, 12);
}

TEST_F(QtLayout, TextWindowIsAPlainTextWindow) {
    ui::WriteTextWindow("first line");
    ui::WriteTextWindow("\xB5m second");
    QPlainTextEdit* text = qt_->textWindow();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(text->isReadOnly());
    // The two writes are joined by one line break with none at the end, and the byte B5 has become
    // the Unicode micro sign.
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8("first line\n\u00b5m second"));
    ui::ClearTextWindow();
    EXPECT_EQ(text->toPlainText(), QString());
    // After clearing, the next line must start the text, with no line break left in front of it.
    ui::WriteTextWindow("again");
    EXPECT_EQ(text->toPlainText(), QStringLiteral("again"));
}

}  // namespace

namespace {

// A text field is as wide as the text it shows, and the window opens wide enough for it.
TEST(QtFieldWidth, FieldsShowTheirWholeTextAndTheWindowHoldsThem) {
    // There is no fixture here, so the test resets the model itself at the start and restores the
    // headless backend at the end.
    ui::ResetModel();
    qttest::TempDir dir;
    // The size of 200 by 100 given here is far too small for the text set below, so the window has
    // to open wider than the resource says.
    const std::string res = dir.write("fields.json", R"json({"panels": [
 {"resource": 1, "title": "Fields", "width": 200, "height": 100, "controls": [
   {"id": 2, "kind": "string", "label": "Version", "mode": "indicator", "value": ""},
   {"id": 3, "kind": "numeric", "label": "value", "value": 0}
 ]}]})json");
    ui::qt::QtBackend& qt = qttest::InstallQt();
    ASSERT_EQ(ui::LoadResourceFile(res), ui::UI_OK);
    const int panel = ui::LoadPanel(0, res, 1);
    ASSERT_GT(panel, 0);
    const std::string version = "VELDO 3.3.07 ORBU-Rivak: Version veldo, dated 12-12-2026, 20:55:02 and more words";
    // The text is set after loading and before display, so the fields must be sized by what they
    // hold now and not by the empty value in the resource.
    ui::SetCtrlVal(panel, 2, version);
    // Fifteen digits make the number field need far more room than its initial 0.
    ui::SetCtrlVal(panel, 3, 123456789012345.0);
    ui::DisplayPanel(panel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (int control : {2, 3}) {
        auto* edit = qobject_cast<QLineEdit*>(qt.controlWidget(panel, control));
        ASSERT_NE(edit, nullptr);
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text())) << edit->text().toStdString();
    }
    auto* scroll = qt.panelWidget(panel)->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Only the horizontal bar is checked: what matters here is that the long text does not push
    // the contents past the window's width.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    qttest::InstallHeadless();
    ui::ResetModel();
}

}  // namespace

namespace {

// A form of fields and buttons opens at the size its contents need, not at the model's default
// size; a check box without a text stands in one row with the button that names it; a ring whose
// items grow long shows its chosen item whole.
TEST(QtFormLayout, CheckBoxesBesideTheirButtonsAndAFormAsLargeAsItsContents) {
    ui::ResetModel();
    qttest::TempDir dir;
    // This panel gives no width or height, so the size is left to the contents. Each toggle has an
    // empty label and is followed by a button in the same group, which is the pattern that puts
    // the two in one row.
    const std::string res = dir.write("form.json", R"json({"panels": [
 {"resource": 1, "title": "Form", "controls": [
   {"id": 2, "kind": "toggle", "label": "", "value": 1, "group": "models"},
   {"id": 3, "kind": "command", "label": "constant background alpha", "group": "models"},
   {"id": 4, "kind": "toggle", "label": "", "value": 0, "group": "models"},
   {"id": 5, "kind": "command", "label": "power law 1", "group": "models"},
   {"id": 6, "kind": "ring", "type": "int", "label": "y axis", "items": [{"label": "total", "value": 0}]},
   {"id": 7, "kind": "command", "label": "OK"}
 ]}]})json");
    ui::qt::QtBackend& qt = qttest::InstallQt();
    ASSERT_EQ(ui::LoadResourceFile(res), ui::UI_OK);
    const int panel = ui::LoadPanel(0, res, 1);
    ASSERT_GT(panel, 0);
    ui::DisplayPanel(panel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Carrying out the layout can itself cause resizes, so the remaining events are processed as
    // well before anything is measured.
    QApplication::processEvents();
    QWidget* window = qt.panelWidget(panel);
    for (const auto& [box, button] : {std::pair{2, 3}, std::pair{4, 5}}) {
        QWidget* b = qt.controlWidget(panel, box);
        QWidget* n = qt.controlWidget(panel, button);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(n, nullptr);
        // Both rectangles are in window coordinates, so they can be compared whatever the parents
        // of the widgets are.
        const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size()), rn(n->mapTo(window, QPoint(0, 0)), n->size());
        // A check box and a button differ in height, so their centres are compared and not their
        // tops, with 4 pixels of tolerance.
        EXPECT_LE(std::abs(rb.center().y() - rn.center().y()), 4) << "check box " << box;
        EXPECT_GE(rn.left(), rb.right()) << "check box " << box;
        // The button must begin to the right of the box and close to it: if the box ends at 25,
        // its left edge may lie from 25 to 49.
        EXPECT_LE(rn.left() - rb.right(), 24) << "check box " << box;
    }
    // The model's default size is 600 by 400: the window is the contents' size.
    const QSize need = window->minimumSizeHint().expandedTo(window->sizeHint());
    EXPECT_LE(window->width(), need.width() + 40);
    EXPECT_LE(window->height(), need.height() + 40);
    // A window that had stayed at the default height would fail here even if its contents happened
    // to need nearly as much.
    EXPECT_LT(window->height(), 400);

    // Items that grow long: the chosen one shows whole.
    ui::ClearListCtrl(panel, 6);
    // The items are replaced while the window is open, so the ring must widen after its first
    // layout, which knew just the short "total".
    ui::InsertListItem(panel, 6, -1, "parameter 1: Rs [Ohm.cm2]", ui::Value(0));
    ui::InsertListItem(panel, 6, -1, "ChiSq of measurement 1: I(V) illuminated " + std::string(120, 'x'), ui::Value(1));
    ui::SetCtrlIndex(panel, 6, 0);
    QApplication::processEvents();
    auto* ring = qobject_cast<QComboBox*>(qt.controlWidget(panel, 6));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->currentText(), QStringLiteral("parameter 1: Rs [Ohm.cm2]"));
    // The 20 pixels above the text width leave room for the frame and the arrow of the ring. Only
    // the chosen item is measured; the much longer second one does not have to fit.
    EXPECT_GE(ring->width(), ring->fontMetrics().horizontalAdvance(ring->currentText()) + 20);
    qttest::InstallHeadless();
    ui::ResetModel();
}


// Rows of controls shown after the window opened (a batch row added): their group, an empty frame
// while its controls were hidden, shows; the window grows to hold them (no control squeezed or
// overlapping another); a list that only shows (an indicator, a legend) has no selected row.
TEST(QtRowsShown, GroupsOfHiddenControlsShowNoFrameAndTheWindowGrowsForThem) {
    ui::ResetModel();
    qttest::TempDir dir;
    // Builds 18 numeric fields in three rows of six. The ids are 10 + 10 * row + c, so the rows
    // hold 10 to 15, 20 to 25 and 30 to 35, in groups titled "row 1" to "row 3". Rows after the
    // first start hidden. Each entry ends with a comma, because the text is put in ahead of the
    // close button.
    std::string controls;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 6; ++c)
            controls += "{\"id\": " + std::to_string(10 + 10 * row + c) +
                        R"(, "kind": "numeric", "label": "field )" + std::to_string(c) + R"(", "group": "row )" +
                        std::to_string(row + 1) + "\"" + (row > 0 ? ", \"visible\": false" : "") + "},\n";
    const std::string res = dir.write("rows.json", R"json({"panels": [
 {"resource": 1, "title": "Rows", "controls": [
   {"id": 2, "kind": "listbox", "label": "legend", "mode": "indicator", "items": [{"label": "neutral", "value": 0}, {"label": "charged", "value": 1}]},
   {"id": 3, "kind": "listbox", "label": "choice", "items": [{"label": "one", "value": 0}, {"label": "two", "value": 1}]},
)json" + controls + R"json(
   {"id": 5, "kind": "command", "label": "close"}
 ]}]})json");
    ui::qt::QtBackend& qt = qttest::InstallQt();
    ASSERT_EQ(ui::LoadResourceFile(res), ui::UI_OK);
    const int panel = ui::LoadPanel(0, res, 1);
    ASSERT_GT(panel, 0);
    ui::DisplayPanel(panel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    QWidget* window = qt.panelWidget(panel);
    // Finds a frame by its title at any depth in the window and gives null when there is none.
    const auto group = [window](const char* title) -> QGroupBox* {
        for (QGroupBox* g : window->findChildren<QGroupBox*>())
            if (g->title() == QLatin1String(title)) return g;
        return nullptr;
    };
    // The frame of a hidden row must exist as a widget even though it is not visible, so a missing
    // group is told apart from a hidden one.
    ASSERT_NE(group("row 1"), nullptr);
    ASSERT_NE(group("row 2"), nullptr);
    EXPECT_TRUE(group("row 1")->isVisible());
    EXPECT_FALSE(group("row 2")->isVisible());
    EXPECT_FALSE(group("row 3")->isVisible());

    // The legend shows no chosen row; the list to choose from shows its chosen one.
    auto* legend = qobject_cast<QListWidget*>(qt.controlWidget(panel, 2));
    auto* choice = qobject_cast<QListWidget*>(qt.controlWidget(panel, 3));
    ASSERT_NE(legend, nullptr);
    ASSERT_NE(choice, nullptr);
    // The two lists differ in the mode: the indicator must have no selected row, the ordinary list
    // exactly one.
    EXPECT_TRUE(legend->selectedItems().isEmpty());
    EXPECT_EQ(choice->selectedItems().size(), 1);
    // Replacing an item must not bring a selection into the legend as a side effect.
    ui::ReplaceListItem(panel, 2, 0, "donor", 0);
    QApplication::processEvents();
    EXPECT_TRUE(legend->selectedItems().isEmpty());

    // Rows 2 and 3 shown, one after the other, as the program shows an added row.
    const int heightBefore = window->height();
    // Starts at 1 because the first row is already visible. The events run after each row, so the
    // window has to grow twice, the second time from an already enlarged size.
    for (int row = 1; row < 3; ++row) {
        for (int c = 0; c < 6; ++c) ui::SetCtrlAttribute(panel, 10 + 10 * row + c, ui::ATTR_VISIBLE, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        // Events handled in the first pass can post new ones, such as a resize after a layout, and
        // the second pass takes care of those.
        QApplication::processEvents();
    }
    EXPECT_TRUE(group("row 2")->isVisible());
    EXPECT_TRUE(group("row 3")->isVisible());
    EXPECT_GT(window->height(), heightBefore);
    const QRect room = window->screen()->availableGeometry();
    // Growing is bounded: the window must still lie wholly inside the part of the screen that is
    // free for windows.
    EXPECT_TRUE(room.contains(window->geometry()));
    std::vector<QRect> placed;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 6; ++c) {
            QWidget* w = qt.controlWidget(panel, 10 + 10 * row + c);
            ASSERT_NE(w, nullptr);
            // A field lower than its minimum hint has been squeezed, which would mean the window
            // did not grow enough.
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << "control " << 10 + 10 * row + c;
            placed.emplace_back(w->mapTo(window, QPoint(0, 0)), w->size());
        }
    // Starting j at i + 1 compares each pair once and never a field with itself: 18 fields make
    // 153 pairs.
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i].intersects(placed[j])) << "fields " << i << " and " << j << " overlap";
    // Hidden again: the frame goes with its controls.
    for (int c = 0; c < 6; ++c) ui::SetCtrlAttribute(panel, 30 + c, ui::ATTR_VISIBLE, 0);
    // The six controls just hidden, 30 to 35, are all the members of "row 3", so its frame has
    // nothing left to surround.
    QApplication::processEvents();
    EXPECT_FALSE(group("row 3")->isVisible());
    qttest::InstallHeadless();
    ui::ResetModel();
}

}  // namespace
