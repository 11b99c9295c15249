// The metastable transition panel at the desktop, filled for the example's absorber with an acceptor
// and a donor defect: every shown control inside the window, every text shown whole, and its picture.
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
#include "editor/layer_panel.h"
#include "editor/metastable_panel.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/edit_buffers.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "problemfiles/definition_file.h"
#include "qt_fixture.h"
#include "ui/qt/qtbackend.h"

namespace {

// Two defects are written into the layer edit buffer, the transition panel is prepared from them,
// and the displayed window is then measured and saved. The fixture supplies the desktop backend,
// the loaded panels and the example cell. The buffer must be complete before the panel is
// prepared, and the panel must be displayed before its layout can be checked.
class QtMetastablePanel : public ::testing::Test {
protected:
    void SetUp() override {
        qt_ = &qttest::InstallQt();
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        RegisterLayerPanelCallbacks();
        auto input = std::make_unique<InputParameters>();
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        parameterset1_to_2(&zonnecel, input.get());
        images_ = qttest::PanelImagesDir(VELDO_TEST_BIN_DIR);
        std::filesystem::create_directories(images_);
    }
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    void ExpectFits(int panel) { qttest::ExpectPanelFits(*qt_, panel); }
    ui::qt::QtBackend* qt_ = nullptr;
    std::filesystem::path images_;
};

TEST_F(QtMetastablePanel, TransitionOfTheAbsorberFitsTheWindow) {
    current_layer = zonnecel.layer[0];
    // The rest relies on the first layer being the absorber, so a changed example file stops the
    // test here.
    ASSERT_EQ(current_layer.name, "absorber");
    // An acceptor and a double donor: the ring offers more than one pair with long labels.
    const int kinds[2][2] = {{DEFLEVTYPE_0_MIN, -1}, {DEFLEVTYPE_2PLUS_PLUS, DEFLEVTYPE_PLUS_0}};
    const int types[2] = {DEFTYPE_ACCEPTOR, DEFTYPE_DOUBLEDONOR};
    for (std::size_t d = 0; d < 2; ++d)
        for (std::size_t k = 0; k < MAX_NUM_LEVELS; ++k) {
            BulkRecombinationParameters& level = current_layer.srh[d][k];
            level.defecttype = types[d];
            // The count agrees with the table above: one usable entry for the acceptor, two for
            // the donor.
            level.numberoflevels = d == 0 ? 1 : 2;
            // Entries without a level become neutral. For d = 0 the kinds are 0_MIN and then
            // neutral, because of the -1; for d = 1 they are 2PLUS_PLUS and PLUS_0. From k = 2 on,
            // the first test stops the evaluation before the two-column table is read out of
            // range.
            level.aard = k < 2 && kinds[d][k] >= 0 ? kinds[d][k] : DEFLEVTYPE_NEUTRAL;
            level.energydistribution.type = ENERGYDISTR_SINGLE;
        }
    // Both defects must be counted, but a layer that already has more keeps its number: 1 becomes
    // 2, 3 stays 3.
    current_layer.srhteller = std::max(current_layer.srhteller, 2);
    ASSERT_EQ(PrepareMetadefpanel(0), 1);
    ui::DisplayPanel(metadefectpanelhandle);
    ASSERT_NO_FATAL_FAILURE(ExpectFits(metadefectpanelhandle));
    const std::string file = (images_ / "metastable-transition-panel.png").string();
    ASSERT_EQ(0, ui::SavePanelImage(metadefectpanelhandle, file, ui::IMAGE_PNG));
    // Reading the file back shows that it holds a decodable PNG; a null image means it is missing
    // or damaged.
    EXPECT_FALSE(QImage(QString::fromStdString(file), "PNG").isNull());
}

}  // namespace
