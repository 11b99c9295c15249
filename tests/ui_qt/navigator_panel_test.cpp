// The navigator panel at the desktop with the tree of a few open requests: every control inside
// the window, every label shown whole.
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>

#include "app/panel_loading.h"
#include "editor/control_maps.h"
#include "editor/navigator.h"
#include "editor/panel_copies.h"
#include "editor/service_stack.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/panels.h"
#include "qt_fixture.h"
#include "ui/files.h"

namespace {

// Five edit requests are opened through the editor's own functions, the navigator tree is built
// from them, and the displayed window is compared with the space its texts need. The requests are
// taken from global edit buffers, so each buffer is filled just before the call that opens its
// request. Measuring starts only after the pending events are processed, when the widgets have
// their final geometry. The end of the test puts the navigator, the backend and the panel model
// back for the tests that follow.
TEST(QtNavigatorPanel, TheTreeOfOpenRequestsShowsWholeInsideItsWindow) {
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());

    zonnecel.layer[0].name = "CdS window layer";
    // A deliberately long name, since the width checks below say little when all labels are short.
    zonnecel.layer[1].name = "Cu(In,Ga)Se2 absorber with a long name";
    zonnecel.interface[0].interfacename = "CdS/CIGS";
    for (std::size_t i = 0; i < 2; ++i) {
        current_layers[i] = zonnecel.layer[i];
        // The copy gets its own position as layer number, so buffer index and number agree.
        current_layers[i].layernumber = static_cast<int>(i);
    }
    current_layer = current_layers[0];
    ASSERT_EQ(AssignActiveLayerPanel(0, 0), 0);
    ASSERT_EQ(AssignActiveBulkDefectPanel(0, 2), 0);
    current_parameter = GradedVariable{};
    // The same code is passed to the call below, so buffer and request speak of the same quantity.
    current_parameter.quantitycode = 25;
    ASSERT_EQ(AssignActiveParameterPanel(0, 25), 0);
    current_interface = zonnecel.interface[0];
    ASSERT_EQ(AssignActiveInterfacePanel(0), 0);
    // The single current-layer buffer moves on to the second layer before that layer's request is
    // opened.
    current_layer = current_layers[1];
    ASSERT_EQ(AssignActiveLayerPanel(1, 0), 0);

    TreeItemTable table;
    // Every entry starts at -1, so a slot the tree does not fill cannot be mistaken for item 0.
    table.fill(-1);
    const int top = MakeBlueButtonTree(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, table);
    ASSERT_EQ(top, 6);
    ui::SetTreeActiveItem(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, top);
    ASSERT_EQ(ui::DisplayPanel(bluebuttonpanelhandle), ui::UI_OK);
    QWidget* window = qt.panelWidget(bluebuttonpanelhandle);
    ASSERT_NE(window, nullptr);
    // Layout and painting wait in the event queue; without this the sizes read below could be
    // stale.
    QApplication::processEvents();

    const std::filesystem::path shots = std::filesystem::path(VELDO_TEST_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(shots);
    const std::string png = (shots / "navigator.png").string();
    ASSERT_EQ(ui::SavePanelImage(bluebuttonpanelhandle, png, ui::IMAGE_PNG), ui::UI_OK);
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    // The picture must cover the whole window, not a cropped part of it.
    EXPECT_EQ(image.size(), window->size());

    // Every control lies inside the window.
    const QRect inside = window->rect();
    for (int control : ui::PanelControls(bluebuttonpanelhandle)) {
        QWidget* w = qt.controlWidget(bluebuttonpanelhandle, control);
        ASSERT_NE(w, nullptr) << "control " << control;
        EXPECT_TRUE(w->isVisible()) << "control " << control;
        // A control's position is relative to its parent, so its corner is mapped to the window
        // before the rectangles are compared.
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(at)) << "control " << control;
    }
    // The buttons show their labels whole.
    for (int control : {BLUEBUTTONPANEL_GOTO, BLUEBUTTONPANEL_ACCEPT_ALL, BLUEBUTTONPANEL_CANCEL_ALL}) {
        auto* button = qobject_cast<QAbstractButton*>(qt.controlWidget(bluebuttonpanelhandle, control));
        ASSERT_NE(button, nullptr);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << "control " << control;
    }
    // Each tree item shows its whole label: the text fits its cell, and the cell lies within the
    // tree's view without scrolling sideways.
    auto* tree = qobject_cast<QTreeWidget*>(qt.controlWidget(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE));
    ASSERT_NE(tree, nullptr);
    int items = 0, red = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        ++items;
        const QRect cell = tree->visualItemRect(item);
        // The advance is the width of the text alone in the tree's font, in pixels like the cell's
        // width.
        const int needed = tree->fontMetrics().horizontalAdvance(item->text(0));
        EXPECT_LE(needed, cell.width()) << item->text(0).toStdString();
        // The cell is given in viewport coordinates. QRect::right() is left + width - 1, so a cell
        // from 20 with width 180 ends at 199 and fits a view of 200.
        EXPECT_LE(cell.right(), tree->viewport()->width()) << item->text(0).toStdString();
        if (item->foreground(0).color() == QColor(0xFF, 0, 0)) ++red;
    }
    EXPECT_EQ(items, 7);
    EXPECT_EQ(red, 4);  // the two layers and their two headers
    // A maximum of 0 means there is nothing to scroll to sideways, so no label is hidden beyond
    // the edge.
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0);

    // The navigator is initialised again while its panels still exist, before the backend is
    // changed and the model reset.
    InitialiseBlueButton();
    qttest::InstallHeadless();
    ui::ResetModel();
}

}  // namespace
