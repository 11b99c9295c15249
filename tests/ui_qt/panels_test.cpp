// Every panel of the program's resource file shown at the desktop and saved as a picture.
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <cstring>
#include <set>

#include "app/panel_loading.h"
#include "model/directories.h"
#include "model/panels.h"
#include "qt_fixture.h"
#include "ui/files.h"

namespace {

// Not one colour all over: something was drawn.
bool HasContent(const QImage& image) {
    // Compares every second pixel in both directions with the top-left one, so a mark lying only
    // on odd rows or odd columns goes unnoticed. The image must not be null, since pixel (0, 0) is
    // read first.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first) return true;
    return false;
}

TEST(QtPanelSet, EveryPanelShowsWithItsTitleAndSavesAsPng) {
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    // The project directory is set first because the next line derives the program's directories
    // from it.
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    ASSERT_EQ(PanelTable().size(), 54u);

    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Under the offscreen platform this size comes from the screen configuration that
    // StartApplication writes. The window height limit further down is measured against the same
    // screen.
    EXPECT_EQ(screen->geometry().size(), QSize(1920, 1080));
    qttest::TempDir dir;
    // The set copies the handle values, so it has to be built after InitialisePanels has filled
    // them in.
    const std::set<int> resultPanels = {ebpanelhandle,  acpanelhandle, ivpanelhandle,        cvpanelhandle,
                                        cfpanelhandle, qepanelhandle, generationpanelhandle};
    std::set<int> handles;
    int titled = 0;
    for (const PanelEntry& entry : PanelTable()) {
        const int panel = *entry.handle;
        // Names the resource in each failure of this pass, as the assertions themselves don't say
        // which panel they were checking.
        SCOPED_TRACE("resource " + std::to_string(entry.resourceNumber));
        ASSERT_GT(panel, 0);
        handles.insert(panel);
        ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
        QWidget* window = qt.panelWidget(panel);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // An entry without a title of its own is compared with the title the panel itself reports.
        // With 54 entries and 51 titled, three take that branch.
        if (entry.title != nullptr) {
            ++titled;
            const std::string expected = std::string("VELDO 3.3.07 ") + entry.title;
            EXPECT_EQ(window->windowTitle().toStdString(), ui::Cp1252ToUtf8(expected));
        } else {
            EXPECT_EQ(window->windowTitle().toStdString(), ui::Cp1252ToUtf8(ui::GetPanelTitle(panel)));
        }
        const std::string png = dir.file("panel" + std::to_string(entry.resourceNumber) + ".png");
        ASSERT_EQ(ui::SavePanelImage(panel, png, ui::IMAGE_PNG), ui::UI_OK);
        const QImage image(QString::fromStdString(png));
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 0);
        EXPECT_GT(image.height(), 0);
        // A panel with visible controls shows them (a panel without any is one colour).
        bool anyVisible = false;
        for (int control : ui::PanelControls(panel)) {
            // Starts at 0, so a control whose attribute is not filled in counts as hidden.
            int visible = 0;
            ui::GetCtrlAttributeInt(panel, control, ui::ATTR_VISIBLE, visible);
            anyVisible = anyVisible || visible != 0;
        }
        if (anyVisible) {
            EXPECT_TRUE(HasContent(image));
        }
        // At its opening size the window holds its contents' width: no horizontal scrollbar.
        auto* scroll = window->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // Compares the least width the contents ask for with the width the viewport really offers;
        // the scrollbar's maximum of 0 then confirms that nothing is left to scroll to.
        EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width())
            << "window " << window->width() << " px wide";
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        // Nor taller than the screen's available area; the result panels show all of their
        // contents without scrolling.
        EXPECT_LE(window->height(), screen->availableGeometry().height());
        // Other panels may scroll vertically, as long as their window fits the screen.
        if (resultPanels.count(panel) != 0) {
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "window " << window->height() << " px high";
        }
        ui::HidePanel(panel);
        EXPECT_FALSE(window->isVisible());
    }
    // A set drops duplicates, so 54 handles from 54 entries means no two entries share a panel.
    EXPECT_EQ(handles.size(), 54u);
    EXPECT_EQ(titled, 51);
    // Some titles spelled out, as the program's user sees them.
    EXPECT_EQ(qt.panelWidget(actiepanelhandle)->windowTitle(), QStringLiteral("VELDO 3.3.07 Action Panel"));
    EXPECT_EQ(qt.panelWidget(CDiagnosehandle)->windowTitle(),
              QStringLiteral("VELDO 3.3.07 Numerical Diagnostics Panel"));
    EXPECT_EQ(qt.panelWidget(curveinfohandle)->windowTitle(),
              QStringLiteral("VELDO 3.3.07 Graph, curve and point info"));

    // `qt` refers to the back end being replaced here, so the title checks have to come before
    // this.
    qttest::InstallHeadless();
    ui::ResetModel();
}

TEST(QtPanelSet, ImagesInEveryFormatAndPrintingToPdf) {
    ui::ResetModel();
    qttest::InstallQt();
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    InitialisePanels();
    qttest::TempDir dir;
    struct Case {
        int format;
        const char* name;
        const char* magic;
    };
    // Each magic is the signature its format starts with. None contains a zero byte, so strlen
    // gives the full length: 4 for PNG, 3 for JPEG, 2 for BMP.
    for (const Case c : {Case{ui::IMAGE_PNG, "a.png", "\x89PNG"}, Case{ui::IMAGE_JPEG, "a.jpg", "\xFF\xD8\xFF"},
                         Case{ui::IMAGE_BMP, "a.bmp", "BM"}}) {
        const std::string path = dir.file(c.name);
        // The panel is saved without having been displayed in this test.
        ASSERT_EQ(ui::SavePanelImage(actiepanelhandle, path, c.format, 80), ui::UI_OK) << c.name;
        std::ifstream in(path, std::ios::binary);
        // Filled with zero bytes, so a file shorter than its signature fails the comparison.
        std::string head(std::strlen(c.magic), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.magic) << c.name;
    }
    // A directory that does not exist: an error, nothing written.
    EXPECT_LT(ui::SavePanelImage(actiepanelhandle, dir.file("no/such/dir/a.png"), ui::IMAGE_PNG), 0);

    const std::string pdf = dir.file("panel.pdf");
    ASSERT_EQ(ui::PrintPanel(ebpanelhandle, pdf), ui::UI_OK);
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    // Five bytes cover the PDF marker and stop before the version number.
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");

    qttest::InstallHeadless();
    ui::ResetModel();
}

}  // namespace
