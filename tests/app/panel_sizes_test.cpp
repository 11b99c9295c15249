// The panel-size file: placement of recorded panels on screens of other sizes, reading the file
// into the panels and the shrink factors, and writing it from the panels as they are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "app/panel_sizes.h"
#include "app/text_appearance.h"
#include "model/directories.h"
#include "model/panels.h"
#include "ui/appearance.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int C = ui::AUTO_CENTER;

// The headless back end on a screen of a chosen size.
class ScreenBackend : public ui::HeadlessBackend {
public:
    ScreenBackend(int width, int height) : width_(width), height_(height) {}
    int screenSize(int& width, int& height) override {
        width = width_;
        height = height_;
        return ui::UI_OK;
    }

private:
    int width_, height_;
};

struct PlacementCase {
    const char* what;
    int screenWidth, screenHeight;
    PanelSizeLine line;
    PanelPlacement expected;
};

TEST(PanelPlacement, FitsShrinksAndPlacesAsRecorded) {
    const PlacementCase cases[] = {
        // Exactly the screen less the frame: fits, keeps its size; left and right margins equal.
        {"fits to the pixel", 1920, 1080, {1912, 1050, 4, 26, 4, 4}, {1912, 1050, C, 26, 1.0}},
        // A pixel too wide for its frame: the factor would be above 1; it is never enlarged.
        {"one pixel too wide", 1920, 1080, {1913, 1050, 4, 26, 3, 4}, {1913, 1050, 4, 26, 1.0}},
        // One pixel too high: placed in proportion, (1920-1008)*460/920+4 and (1080-1081)*26/29+26.
        {"one pixel too high", 1920, 1080, {1000, 1051, 460, 26, 460, 3}, {1000, 1051, 460, 26, 1.0}},
        // Fitting panels: a difference of less than two pixels between the margins means centred.
        {"left 560 right 559", 1920, 1080, {801, 500, 560, 100, 559, 480}, {801, 500, C, 100, 1.0}},
        {"left 561 right 559", 1920, 1080, {800, 500, 561, 100, 559, 480}, {800, 500, 561, 100, 1.0}},
        {"left 562 right 560", 1920, 1080, {798, 500, 562, 100, 560, 480}, {798, 500, 562, 100, 1.0}},
        {"top 300 bottom 273", 1920, 1080, {800, 507, 100, 300, 1020, 273}, {800, 507, 100, C, 1.0}},
        {"top 300 bottom 272", 1920, 1080, {800, 508, 100, 300, 1020, 272}, {800, 508, 100, 300, 1.0}},
        {"left -1, top kept", 1920, 1080, {800, 500, -1, 100, -1, 480}, {800, 500, C, 100, 1.0}},
        {"top -1, left kept", 1920, 1080, {800, 500, 100, -1, 1020, -1}, {800, 500, 100, C, 1.0}},
        // Written on 1920x1200, read on 1280x800: shrunk by 0.8, the proportional place off the
        // screen, so centred both ways.
        {"1600x1000 on 1280x800", 1280, 800, {1600, 1000, 160, 100, 160, 100}, {1280, 800, C, C, 0.8}},
        // Too wide only: s = SW/w; left (1920-3008)*100/200+4 < 0 centres, top (1080-630)*200/480+26.
        {"3000x600 on 1920x1080", 1920, 1080, {3000, 600, 100, 200, 100, 280}, {1920, 384, C, 213, 0.64}},
        // Shrunk with margins that add up to 0: centred in that direction; top (1080-1030)*10/20+26.
        {"margins adding to 0", 1920, 1080, {3840, 1000, 0, 10, 0, 10}, {1920, 500, C, 51, 0.5}},
        // Shrunk, recorded centred: stays centred.
        {"shrunk and centred", 1280, 800, {1600, 700, -1, -1, -1, -1}, {1280, 560, C, C, 0.8}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PanelPlacement p = PlaceRecordedPanel(c.line, c.screenWidth, c.screenHeight);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.left, c.expected.left);
        EXPECT_EQ(p.top, c.expected.top);
        EXPECT_DOUBLE_EQ(p.scale, c.expected.scale);
        EXPECT_LE(p.scale, 1.0);
    }
}

TEST(PanelPlacement, AShrunkPanelAlwaysLiesWithinTheScreen) {
    // Any recorded geometry that does not fit comes out inside the screen (or centred).
    for (int w : {1300, 1600, 2500, 5000})
        for (int h : {700, 790, 1000, 3000})
            for (int l : {-1, 0, 4, 300, 2000})
                for (int r : {-1, 0, 4, 300}) {
                    const PanelPlacement p = PlaceRecordedPanel({w, h, l, 100, r, 100}, 1280, 800);
                    EXPECT_LE(p.width, 1280);
                    EXPECT_LE(p.height, 800);
                    if (p.left != C) {
                        EXPECT_GE(p.left, 0);
                        EXPECT_LE(p.left + p.width, 1280);
                    }
                    if (p.top != C) {
                        EXPECT_GE(p.top, 0);
                        EXPECT_LE(p.top + p.height, 800);
                    }
                }
}

TEST(PanelSizeCodes, EveryLineFindsItsPanelByTheFirstCodeItBeginsWith) {
    ASSERT_EQ(PanelSizeCodes().size(), 51u);
    struct Case {
        const char* line;
        int* panel;  // nullptr: no panel
    };
    const Case cases[] = {
        {"actie\t1\t2\t3\t4\t5\t6", &actiepanelhandle},
        {"ac\t1\t2\t3\t4\t5\t6", &acpanelhandle},
        {"Curve fitting set-up\t1\t2\t3\t4\t5\t6", &curvefittingpanelhandle},
        {"Curve fitting select measurement type\t1\t2\t3\t4\t5\t6", &curvefittingselectmeasurementtypepanelhandle},
        {"check of files\t1\t2\t3\t4\t5\t6", &checkfilespanelhandle},
        {"BatchFileList\t1\t2\t3\t4\t5\t6", &batchfilelistpanelhandle},
        {"batchfile\t1\t2\t3\t4\t5\t6", &batchdeffilepanelhandle},
        {"savgen\t1\t2\t3\t4\t5\t6", &savegenerationdatapanelhandle},
        {"save\t1\t2\t3\t4\t5\t6", &savepanelhandle},
        {"split layer\t1\t2\t3\t4\t5\t6", &splitpanelhandle},
        {"Actie\t1\t2\t3\t4\t5\t6", nullptr},  // case counts
        {"nopanel\t1\t2\t3\t4\t5\t6", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int code = PanelSizeCodeOfLine(c.line);
        if (c.panel == nullptr) {
            EXPECT_EQ(code, -1);
        } else {
            ASSERT_GE(code, 0);
            EXPECT_EQ(PanelSizeCodes()[static_cast<size_t>(code)].handle, c.panel);
        }
    }
    // Every code of the table finds its own row: no earlier code is the start of a later one.
    for (size_t i = 0; i < PanelSizeCodes().size(); ++i)
        EXPECT_EQ(PanelSizeCodeOfLine(std::string(PanelSizeCodes()[i].code) + "\t1\t1\t1\t1\t1\t1"),
                  static_cast<int>(i));

    PanelSizeLine v;
    EXPECT_TRUE(ParsePanelSizeLine("Curve fitting set-up\t800\t600\t-1\t26\t-1\t400", v));
    EXPECT_EQ(v.width, 800);
    EXPECT_EQ(v.height, 600);
    EXPECT_EQ(v.left, -1);
    EXPECT_EQ(v.top, 26);
    EXPECT_EQ(v.right, -1);
    EXPECT_EQ(v.bottom, 400);
    EXPECT_FALSE(ParsePanelSizeLine("iv\t800\t600\t4\t26\t4", v));  // five numbers
    EXPECT_FALSE(ParsePanelSizeLine("iv 800 600 4 26 4 4", v));     // no tabs
    EXPECT_FALSE(ParsePanelSizeLine("DO NOT EDIT THIS FILE", v));
    EXPECT_FALSE(ParsePanelSizeLine("iv\t800\tx\t4\t26\t4\t4", v));
}

// The program's panels loaded in a directory of their own, on a screen of a chosen size.
class PanelSizeFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("veldo_panelsizes_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy_file(fs::path(VELDO_TEST_BIN_DIR) / PANEL_RESOURCE_FILE, dir_ / PANEL_RESOURCE_FILE);
        SetVELDODirectories(dir_.string());
        RegisterPanelSizeCallbacks();  // the information panel's button
    }
    void TearDown() override {
        ui::InstallBackend(std::make_unique<ui::HeadlessBackend>());
        ui::ResetModel();
        ui::SetFixedClock({});
        SetVELDODirectories(VELDO_TEST_BIN_DIR);
        fs::remove_all(dir_);
    }
    void onScreen(int width, int height) {
        ui::InstallBackend(std::make_unique<ScreenBackend>(width, height));
        ui::ResetModel();
    }
    void writeFile(const std::string& text) { std::ofstream(dir_ / PANEL_SIZE_FILE, std::ios::binary) << text; }
    std::vector<std::string> fileLines() const {
        std::ifstream in(dir_ / PANEL_SIZE_FILE, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static int attr(int panel, int a) {
        ui::Value v;
        if (ui::GetPanelAttribute(panel, a, v) != ui::UI_OK) return -12345;
        return std::get<int>(v);
    }
    static PanelScales emptyScales(int count) {
        PanelScales s;
        s.count = count;
        s.handle.assign(static_cast<size_t>(count), 0);
        s.scale.assign(static_cast<size_t>(count), 1.0);
        return s;
    }
    int openForReading() const {
        return ui::OpenFile((dir_ / PANEL_SIZE_FILE).string(), ui::FILE_READ, ui::FILE_OPEN_AS_IS);
    }

    fs::path dir_;
};

TEST_F(PanelSizeFile, ReadingAppliesEveryRecognisedLineAndSkipsTheRest) {
    onScreen(1920, 1080);
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    const int ivWidth = attr(ivpanelhandle, ui::PATTR_WIDTH);
    const int cvWidth = attr(cvpanelhandle, ui::PATTR_WIDTH);
    const int ebWidth = attr(ebpanelhandle, ui::PATTR_WIDTH);
    const std::string tooLong = "iv\t700\t500\t100\t100\t1120\t480" + std::string(120, ' ');
    writeFile(
        "The panelsizes in pixels as on the compiling computer\n"
        "Format: [panelcode, width, height, leftmargin, topmargin, rightmargin, bottommargin]\n"
        "DO NOT EDIT THIS FILE\n"
        "\n"
        "ac\t1000\t700\t200\t100\t720\t280\n"
        "actie\t900\t600\t-1\t-1\t-1\t-1\r\n" +
        tooLong +
        "\n"
        "cv\t800\t600\t4\t26\t4\n"          // five numbers
        "nopanel\t800\t600\t4\t26\t4\t4\n"  // no such code
        "Curve fitting set-up\t3000\t600\t100\t200\t100\t280\n"
        "eb\t640\t480\t10\t30\t1270\t570\n"  // beyond the entries: skipped
        "ac\t640\t480\t10\t30\t1270\t570\n");
    PanelScales scales = emptyScales(3);
    const int file = openForReading();
    ASSERT_GE(file, 0);
    EXPECT_LT(SetPanelDimensions(file, scales), 0);
    ui::CloseFile(file);

    // Entries in the order the lines were applied.
    EXPECT_EQ(scales.handle, (std::vector<int>{acpanelhandle, actiepanelhandle, curvefittingpanelhandle}));
    EXPECT_EQ(scales.scale[0], 1.0);
    EXPECT_EQ(scales.scale[1], 1.0);
    EXPECT_DOUBLE_EQ(scales.scale[2], 0.64);
    EXPECT_EQ(attr(acpanelhandle, ui::PATTR_WIDTH), 1000);
    EXPECT_EQ(attr(acpanelhandle, ui::PATTR_HEIGHT), 700);
    EXPECT_EQ(attr(acpanelhandle, ui::PATTR_LEFT), 200);
    EXPECT_EQ(attr(acpanelhandle, ui::PATTR_TOP), 100);
    EXPECT_EQ(attr(actiepanelhandle, ui::PATTR_WIDTH), 900);
    EXPECT_EQ(attr(actiepanelhandle, ui::PATTR_LEFT), C);
    EXPECT_EQ(attr(actiepanelhandle, ui::PATTR_TOP), C);
    EXPECT_EQ(attr(curvefittingpanelhandle, ui::PATTR_WIDTH), 1920);
    EXPECT_EQ(attr(curvefittingpanelhandle, ui::PATTR_HEIGHT), 384);
    EXPECT_EQ(attr(curvefittingpanelhandle, ui::PATTR_TOP), 213);
    for (int panel : {acpanelhandle, actiepanelhandle, curvefittingpanelhandle})
        EXPECT_EQ(attr(panel, ui::PATTR_SIZE_FROM_FILE), 1);
    // The long line, the short line and the surplus line changed nothing.
    EXPECT_EQ(attr(ivpanelhandle, ui::PATTR_WIDTH), ivWidth);
    EXPECT_EQ(attr(cvpanelhandle, ui::PATTR_WIDTH), cvWidth);
    EXPECT_EQ(attr(ebpanelhandle, ui::PATTR_WIDTH), ebWidth);
    EXPECT_NE(attr(ivpanelhandle, ui::PATTR_SIZE_FROM_FILE), 1);
}

TEST_F(PanelSizeFile, WithoutAFileNoPanelMovesAndEveryFactorIsOne) {
    onScreen(1920, 1080);
    ui::ResetModel();
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    for (const PanelSizeCode& row : PanelSizeCodes()) {
        SCOPED_TRACE(row.code);
        EXPECT_NE(attr(*row.handle, ui::PATTR_SIZE_FROM_FILE), 1);
        EXPECT_EQ(attr(*row.handle, ui::PATTR_LEFT), C);
        EXPECT_EQ(attr(*row.handle, ui::PATTR_TOP), C);
    }
    PanelScales scales = emptyScales(4);
    EXPECT_LT(SetPanelDimensions(-1, scales), 0);
    EXPECT_EQ(scales.handle, std::vector<int>(4, 0));
    EXPECT_EQ(scales.scale, std::vector<double>(4, 1.0));
}

TEST_F(PanelSizeFile, WrittenOnOneScreenReadOnASmallerOneEveryPanelFits) {
    onScreen(1920, 1200);
    ui::SetFixedClock({2018, 6, 5, 9, 7, 2});
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    // Windows as a user left them: some large, one 3 pixels from the left edge, one placed.
    int i = 0;
    for (const PanelSizeCode& row : PanelSizeCodes()) {
        const int panel = *row.handle;
        ui::SetPanelAttribute(panel, ui::PATTR_WIDTH, 600 + 25 * i);
        ui::SetPanelAttribute(panel, ui::PATTR_HEIGHT, 400 + 15 * i);
        ui::SetPanelAttribute(panel, ui::PATTR_LEFT, 60 + i);
        ui::SetPanelAttribute(panel, ui::PATTR_TOP, 40 + i);
        ++i;
    }
    ui::SetPanelAttribute(ivpanelhandle, ui::PATTR_LEFT, 3);
    ui::SetPanelAttribute(ebpanelhandle, ui::PATTR_TOP, 25);
    ASSERT_EQ(ui::DispatchControlEvent(infopanelhandle, 4, ui::EVENT_COMMIT), 0);

    const std::vector<std::string> lines = fileLines();
    ASSERT_EQ(lines.size(), 8u + 51u);
    EXPECT_EQ(lines[0], "The panelsizes in pixels as on the compiling computer");
    EXPECT_EQ(lines[1], "Format: [panelcode, width, height, leftmargin, topmargin, rightmargin, bottommargin]");
    EXPECT_EQ(lines[2], "Margin = -1 means AUTO_CENTER for leftmargin, topmargin, rightmargin and bottommargin");
    EXPECT_EQ(lines[3], "Size information written on 5-6-2018 at 9:7:2");
    EXPECT_EQ(lines[4], "On computer: " + ui::ComputerName());
    EXPECT_EQ(lines[5], "Screen resolution: 1920 x 1200");
    EXPECT_EQ(lines[6], "DO NOT EDIT THIS FILE");
    EXPECT_EQ(lines[7], "");
    for (size_t k = 0; k < 51; ++k) {
        const std::string& line = lines[8 + k];
        SCOPED_TRACE(line);
        EXPECT_LT(line.size(), 120u);
        EXPECT_EQ(PanelSizeCodeOfLine(line), static_cast<int>(k));  // in table order
        PanelSizeLine v;
        ASSERT_TRUE(ParsePanelSizeLine(line, v));
        EXPECT_EQ(v.width, 600 + 25 * static_cast<int>(k));
    }
    // The action panel (first row): margins as the screen leaves them.
    EXPECT_EQ(lines[8], "actie\t600\t400\t60\t40\t1260\t760");
    // Too near the left or top edge: centred in that direction, in the file and at once.
    PanelSizeLine iv, eb;
    ASSERT_TRUE(ParsePanelSizeLine(lines[8 + 17], iv));
    EXPECT_EQ(iv.left, -1);
    EXPECT_EQ(iv.right, -1);
    EXPECT_GT(iv.top, 0);
    EXPECT_EQ(attr(ivpanelhandle, ui::PATTR_LEFT), C);
    ASSERT_TRUE(ParsePanelSizeLine(lines[8 + 21], eb));
    EXPECT_EQ(eb.top, -1);
    EXPECT_EQ(eb.bottom, -1);
    EXPECT_EQ(attr(ebpanelhandle, ui::PATTR_TOP), C);

    // The next start on a 1280x800 screen: every panel of the file applied; one too large for the
    // screen shrunk by its factor and within the screen; one that fits keeps its size and place.
    onScreen(1280, 800);
    InitialisePanels();
    int shrunk = 0;
    for (size_t k = 0; k < 51; ++k) {
        const int panel = *PanelSizeCodes()[k].handle;
        SCOPED_TRACE(PanelSizeCodes()[k].code);
        PanelSizeLine v;
        ASSERT_TRUE(ParsePanelSizeLine(lines[8 + k], v));
        const int w = attr(panel, ui::PATTR_WIDTH), h = attr(panel, ui::PATTR_HEIGHT);
        const int l = attr(panel, ui::PATTR_LEFT), t = attr(panel, ui::PATTR_TOP);
        EXPECT_EQ(attr(panel, ui::PATTR_SIZE_FROM_FILE), 1);
        if (v.width + 8 > 1280 || v.height + 30 > 800) {
            ++shrunk;
            // Never enlarged: a panel only a few pixels too large for its frame keeps its size.
            const double s = std::min({1280.0 / v.width, 800.0 / v.height, 1.0});
            EXPECT_EQ(w, static_cast<int>(s * v.width));
            EXPECT_EQ(h, static_cast<int>(s * v.height));
            EXPECT_LE(w, 1280);
            EXPECT_LE(h, 800);
            if (l != C) {
                EXPECT_GE(l, 0);
                EXPECT_LE(l + w, 1280);
            }
            if (t != C) {
                EXPECT_GE(t, 0);
                EXPECT_LE(t + h, 800);
            }
        } else {
            EXPECT_EQ(w, v.width);
            EXPECT_EQ(h, v.height);
            EXPECT_EQ(l, v.left == -1 || std::abs(v.left - v.right) < 2 ? C : v.left);
            EXPECT_EQ(t, v.top == -1 || std::abs(v.top - 26 - v.bottom) < 2 ? C : v.top);
        }
    }
    EXPECT_GT(shrunk, 20);
    // The last panel of the table was 1850x1150: shrunk by min(1280/1850, 800/1150).
    const double s = std::min(1280.0 / 1850.0, 800.0 / 1150.0);
    EXPECT_EQ(attr(splitpanelhandle, ui::PATTR_WIDTH), static_cast<int>(s * 1850));
    int size = 0;
    for (int control : ui::PanelControls(splitpanelhandle))
        if (ui::GetControlKind(splitpanelhandle, control) == ui::ControlKind::Command) {
            ASSERT_EQ(ui::GetCtrlAttributeInt(splitpanelhandle, control, ui::ATTR_LABEL_POINT_SIZE, size), ui::UI_OK);
            EXPECT_EQ(size, static_cast<int>(std::floor(17 * s)));
        }
}

}  // namespace
