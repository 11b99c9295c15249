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
#include "model/ids_ivpanel.h"
#include "model/ids_savepanel.h"
#include "model/panels.h"
#include "qt_fixture.h"
#include "script/save_command.h"
#include "ui/offscreen.h"
#include "ui/qt/offscreen_image.h"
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

// The script's "save graph": a PNG file of the graph, whether or not a display shows the panel.
class SavedGraph : public ::testing::Test {
protected:
    void SetUp() override { qttest::StartApplication(); }
    // The program's panels with a red curve on the I-V graph.
    static void PanelsWithACurve() {
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        const double x[] = {-0.2, 0.3, 0.8};
        const double y[] = {-20.0, -10.0, 5.0};
        ASSERT_GT(ui::PlotXY(ivpanelhandle, IVPANEL_GRAPH, x, y, 3, 5, 0, 0, 0xFF0000), 0);
    }
    void TearDown() override {
        ui::SetOffscreenImageWriter(nullptr);
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    // How many pixels of the picture are the curve's red.
    static int RedPixels(const QImage& image) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        return red;
    }
    qttest::TempDir dir_;
};

TEST_F(SavedGraph, HeadlessTheGraphIsDrawnOffScreenAndAWholePanelIsRefused) {
    qttest::InstallHeadless();
    ASSERT_NO_FATAL_FAILURE(PanelsWithACurve());
    // No writer: nothing is drawn, nothing written, and the script hears so.
    const std::string none = dir_.file("none.png");
    EXPECT_EQ(-1, ProcessSaveCommand("graph.iv.iv", none, "", nullptr));
    EXPECT_FALSE(std::filesystem::exists(none));
    ASSERT_FALSE(ui::Headless()->transcript().empty());
    EXPECT_NE(std::string::npos, ui::Headless()->transcript().back().find("No image written")) <<
        ui::Headless()->transcript().back();

    ui::SetOffscreenImageWriter(ui::qt::SaveOffscreenGraphImage);
    const std::string graph = dir_.file("iv.png");
    EXPECT_EQ(0, ProcessSaveCommand("graph.iv.iv", graph, "", nullptr));
    const QImage image(QString::fromStdString(graph), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 360);
    EXPECT_GE(image.height(), 240);
    EXPECT_GT(RedPixels(image), 50);

    const std::string whole = dir_.file("whole.png");
    ui::Headless()->clearTranscript();
    EXPECT_EQ(-1, ProcessSaveCommand("graph.iv.whole", whole, "", nullptr));
    EXPECT_FALSE(std::filesystem::exists(whole));
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find("No image written"));
    // A word that names no graph writes nothing either.
    EXPECT_EQ(-1, ProcessSaveCommand("graph.iv.nothing", dir_.file("nothing.png"), "", nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("nothing.png")));
}

TEST_F(SavedGraph, AtTheDesktopTheGraphAndTheWholePanelAreWritten) {
    qttest::InstallQt();
    ASSERT_NO_FATAL_FAILURE(PanelsWithACurve());
    ui::DisplayPanel(ivpanelhandle);
    const std::string graph = dir_.file("iv.png");
    EXPECT_EQ(0, ProcessSaveCommand("graph.iv.iv", graph, "", nullptr));
    const QImage image(QString::fromStdString(graph), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(RedPixels(image), 50);
    const std::string whole = dir_.file("whole.png");
    EXPECT_EQ(0, ProcessSaveCommand("graph.iv.whole", whole, "", nullptr));
    const QImage panel(QString::fromStdString(whole), "PNG");
    ASSERT_FALSE(panel.isNull());
    EXPECT_GT(panel.width() * panel.height(), image.width() * image.height());
}

}  // namespace
