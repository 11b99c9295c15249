// The check-files panel at the desktop with two lines: its picture, every shown control inside the
// window and every one-line text shown whole.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <string>

#include "../support/program_fixture.h"
#include "app/file_check_panel.h"
#include "model/cell.h"
#include "model/ids_checkfilespanel.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "qt_fixture.h"
#include "ui/qt/qtbackend.h"

namespace {

// Brings up the program's own panels on the Qt backend and measures the widgets of the check-files
// panel once two lines have been added to it. SetUp installs the backend before it loads the
// panels, and the test then fills, shows, measures and saves, in that order. Sizes are read only
// after the pending layout requests have run. TearDown goes back to the headless backend and
// empties the global line lists as well as the model, since both outlive the fixture.
class QtFileCheckPanel : public ::testing::Test {
protected:
    void SetUp() override {
        qt_ = &qttest::InstallQt();
        // A fatal failure inside a called function ends only that function, so the wrapper is what
        // stops SetUp here.
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
    }
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
        // Each column is emptied but the outer container keeps its columns, so code that indexes a
        // column still finds it.
        for (auto& column : FileNotFoundControls) column.clear();
        FileNotFoundData.clear();
    }
    ui::qt::QtBackend* qt_ = nullptr;
    qttest::TempDir dir_;
};

TEST_F(QtFileCheckPanel, TwoLinesFitTheWindow) {
    const int p = checkfilespanelhandle;
    ASSERT_TRUE(ui::ControlExists(p, CHECKFILESPANEL_CLOSE));
    wp.spectrumfile = "/elsewhere/spectrum/measured.spe";
    zonnecel.layer[0].material.Eg.gradingfile = "/elsewhere/grading/eg.grd";
    ui::SetCtrlAttribute(p, CHECKFILESPANEL_WP_HEADER, ui::ATTR_TOP, 45);
    ui::SetCtrlAttribute(p, CHECKFILESPANEL_WP_HEADER, ui::ATTR_VISIBLE, 1);
    // The two insertions are expected to return 1 and then 2, so lines left over from an earlier
    // test would show up here.
    ASSERT_EQ(1, InsertFileNotFoundLine("Spectrum file", 1, &wp.spectrumfile, "Set to standard AM1.5G spectrum", 70, 1,
                                        nullptr, 0));
    ui::SetCtrlVal(p, CHECKFILESPANEL_LAYER1_HEADER, std::string("Layer 1: absorber"));
    ui::SetCtrlAttribute(p, CHECKFILESPANEL_LAYER1_HEADER, ui::ATTR_TOP, 115);
    ui::SetCtrlAttribute(p, CHECKFILESPANEL_LAYER1_HEADER, ui::ATTR_VISIBLE, 1);
    ASSERT_EQ(2, InsertFileNotFoundLine("Eg grading file", 26, &zonnecel.layer[0].material.Eg.gradingfile,
                                        "Set grading to Linear", 140, 2, &zonnecel.layer[0].material.Eg.law, 1));

    ui::DisplayPanel(p);
    // Layout requests are normally handled later by the event loop. Sending them now, to all
    // receivers, gives the widgets their final sizes before they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* window = qt_->panelWidget(p);
    ASSERT_NE(nullptr, window);
    if (auto* scroll = window->findChild<QScrollArea*>()) {
        // A maximum of 0 leaves the bar nowhere to scroll, so the contents fit the viewport in
        // that direction.
        EXPECT_EQ(0, scroll->horizontalScrollBar()->maximum());
        EXPECT_EQ(0, scroll->verticalScrollBar()->maximum());
    }
    for (int control : ui::PanelControls(p)) {
        QWidget* w = qt_->controlWidget(p, control);
        if (w == nullptr || !w->isVisible()) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The advance is measured in the field's own font and leaves out frame and margins, so
            // this is the least width that can show the text.
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text())) << control;
        }
        for (QLabel* label : w->findChildren<QLabel*>()) {
            // Wrapped and multi-line labels are skipped because the advance treats the text as one
            // line and would ask for too much width.
            if (label->isVisible() && !label->wordWrap() && !label->text().contains('\n')) {
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << control << " " << label->text().toStdString();
            }
        }
    }
    ASSERT_EQ(0, ui::SavePanelImage(p, dir_.file("checkfiles.png"), ui::IMAGE_PNG));
    EXPECT_FALSE(QImage(QString::fromStdString(dir_.file("checkfiles.png")), "PNG").isNull());
}

}  // namespace
