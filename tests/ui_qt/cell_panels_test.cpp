// The cell panel, the layer panel and the layer-operations popup at the desktop, filled from the
// example cell: their pictures, every shown control inside the window and every text shown whole.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/program_fixture.h"
#include "editor/cell_edit.h"
#include "editor/cell_panel.h"
#include "editor/layer_panel.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/edit_buffers.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "problemfiles/definition_file.h"
#include "qt_fixture.h"
#include "ui/qt/qtbackend.h"

namespace {

class QtCellPanels : public ::testing::Test {
protected:
    void SetUp() override {
        qt_ = &qttest::InstallQt();
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        RegisterCellPanelCallbacks();
        RegisterLayerPanelCallbacks();
        auto input = std::make_unique<InputParameters>();
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        parameterset1_to_2(&zonnecel, input.get());
        prepare_celldef_panel(&zonnecel);
        images_ = std::filesystem::path(VELDO_TEST_BIN_DIR) / "panel-images";
        std::filesystem::create_directories(images_);
    }
    void TearDown() override {
        editorPanelHooks = EditorPanelHooks{};
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    // The panel fits its window: no scrolling, and no one-line text cut short.
    void ExpectFits(int panel) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* window = qt_->panelWidget(panel);
        ASSERT_NE(nullptr, window);
        if (auto* scroll = window->findChild<QScrollArea*>()) {
            EXPECT_EQ(0, scroll->horizontalScrollBar()->maximum()) << ui::GetPanelTitle(panel);
            EXPECT_EQ(0, scroll->verticalScrollBar()->maximum()) << ui::GetPanelTitle(panel);
        }
        const QRect inside = window->rect();
        for (int control : ui::PanelControls(panel)) {
            QWidget* w = qt_->controlWidget(panel, control);
            if (w == nullptr || !w->isVisible()) continue;
            const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            EXPECT_TRUE(inside.contains(r)) << ui::GetPanelTitle(panel) << " control " << control;
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text())) << control;
            }
            for (QLabel* label : w->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->wordWrap() && !label->text().contains('\n')) {
                    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                        << control << " " << label->text().toStdString();
                }
            }
        }
    }
    void Picture(int panel, const std::string& name) {
        const std::string file = (images_ / name).string();
        ASSERT_EQ(0, ui::SavePanelImage(panel, file, ui::IMAGE_PNG));
        EXPECT_FALSE(QImage(QString::fromStdString(file), "PNG").isNull());
    }
    ui::qt::QtBackend* qt_ = nullptr;
    std::filesystem::path images_;
};

TEST_F(QtCellPanels, CellPanelWithTheExampleCell) {
    ui::DisplayPanel(cellpanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(cellpanelhandle));
    Picture(cellpanelhandle, "cell-panel.png");
}

// The layer panel holds more than one screen's height of sections: they stand side by side.
TEST_F(QtCellPanels, LayerPanelWithTheBuffer) {
    current_layer = zonnecel.layer[1];
    prepare_layerdef_panel(&current_layer, 1);
    ui::DisplayPanel(layerdefpanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(layerdefpanelhandle));
    Picture(layerdefpanelhandle, "layer-panel.png");
}

TEST_F(QtCellPanels, LayerOperationsPopup) {
    current_cell = zonnecel;
    LabelLayerOperations(0);
    ui::DisplayPanel(editmenupanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(editmenupanelhandle));
    Picture(editmenupanelhandle, "layer-operations.png");
}

}  // namespace
