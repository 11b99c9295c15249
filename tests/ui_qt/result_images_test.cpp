// Pictures of a result panel and of one of its graphs, saved from the panel's save button at the
// desktop: the picture has the size of what it shows, and a file that cannot be written is
// reported rather than taken for saved.
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <filesystem>
#include <string>

#include "../support/program_fixture.h"
#include "graphs/result_images_panel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_savepanel.h"
#include "model/panels.h"
#include "qt_fixture.h"
#include "ui/qt/panelwindow.h"

namespace {

class QtPanelPicture : public ::testing::Test {
protected:
    void SetUp() override {
        qt_ = &qttest::InstallQt();
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        RegisterResultImageCallbacks();
        ui::DisplayPanel(cvpanelhandle);
        ui::SetCtrlVal(savepanelhandle, SAVEPANEL_FORMAT, 3);
    }
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    // Chooses entry `index` of the save popup and presses its save button once the popup is up.
    static void ChooseAndSave(int index) {
        qttest::Answer([index](QWidget*) {
            ui::SetCtrlIndex(savepanelhandle, SAVEPANEL_CHOICE, index);
            ui::DeliverUserEvent(savepanelhandle, SAVEPANEL_SAVE, ui::EVENT_COMMIT);
        });
    }
    // Answers the file dialog with a name typed into its directory.
    void TypeFileName(const std::string& directory, const std::string& name) {
        qttest::Answer([directory, name](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(nullptr, dialog) << w->metaObject()->className();
            dialog->setDirectory(QString::fromStdString(directory));
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nullptr, field);
            field->setText(QString::fromStdString(name));
            static_cast<QDialog*>(dialog)->accept();
        });
    }
    ui::qt::QtBackend* qt_ = nullptr;
    qttest::TempDir dir_;
};

TEST_F(QtPanelPicture, WholePanelHasTheWindowsSizeAndAGraphItsOwnWithItsLabel) {
    ChooseAndSave(0);
    TypeFileName(dir_.file(""), "panel.png");
    EXPECT_EQ(0, SavePanelControls(cvpanelhandle, 64, ui::EVENT_COMMIT, nullptr, 0, 0));
    const QImage panel(QString::fromStdString(dir_.file("panel.png")), "PNG");
    ASSERT_FALSE(panel.isNull());
    EXPECT_EQ(qt_->panelWidget(cvpanelhandle)->size(), panel.size());

    ChooseAndSave(1);
    TypeFileName(dir_.file(""), "capacitance.png");
    EXPECT_EQ(0, SavePanelControls(cvpanelhandle, 64, ui::EVENT_COMMIT, nullptr, 0, 0));
    const QImage graph(QString::fromStdString(dir_.file("capacitance.png")), "PNG");
    ASSERT_FALSE(graph.isNull());
    const QWidget* plot = qt_->controlWidget(cvpanelhandle, CVPANEL_CAPACITANCE);
    ASSERT_NE(nullptr, plot);
    EXPECT_GE(graph.width(), plot->width());
    EXPECT_GT(graph.height(), plot->height());  // the label above it is in the picture
    EXPECT_LT(graph.width() * graph.height(), panel.width() * panel.height() / 2);
}

TEST_F(QtPanelPicture, UnwritableTargetIsReportedAndLeavesNoFile) {
    dir_.write("plain", "a file, not a directory");
    ChooseAndSave(0);
    TypeFileName(dir_.file(""), "plain/panel.png");
    std::string said;
    qttest::Answer([&said](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(nullptr, box) << w->metaObject()->className();
        said = box->text().toStdString();
        box->accept();
    });
    EXPECT_EQ(0, SavePanelControls(cvpanelhandle, 64, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_NE(std::string::npos, said.find("Unable to write file ")) << said;
    EXPECT_NE(std::string::npos, said.find("plain/panel.png")) << said;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("plain/panel.png")));
}

}  // namespace
