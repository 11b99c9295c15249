// The panel buttons of the profile writers: the question of the generation panel, the layer the
// layer panel names, and the save buttons of the band and small-signal panels.
#include <memory>
#include <string>

#include "ac/ac_state.h"
#include "app/result_buttons_panel.h"
#include "model/ids_acpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_layerdefpanel.h"
#include "model/ids_savegenerationdatapanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "results/profile_writers.h"
#include "results/profile_writers_panel.h"
#include "tests/results/hand_state.h"
#include "tests/results/writer_fixture.h"

namespace {

using handstate::Build;
using handstate::HandState;

// The tests call the button callbacks directly with a commit event and then inspect the written
// file or the popups. Nobody is there to answer a dialog, so panel actions and file choices are
// queued on the headless backend before the callback runs. The callbacks work on the global
// currentCalcVars, which SetUp points at the small state owned by s_.
class ProfileButtons : public writertest::WriterTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function; the wrapper makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(writertest::WriterTest::SetUp());
        SuppressDisplayUpdating = 1;
        LastWorkPointSimulationDate = "5-7-2026 at 14:07:09";
        s_ = std::make_unique<HandState>(Build({{1e-6, 3}}));
        s_->Finish();
        currentCalcVars.mesh = s_->cv->mesh;
        // The mesh is copied, but these two pointers are borrowed from s_, which must outlive
        // their use.
        currentCalcVars.calcParas = s_->calc.get();
        currentCalcVars.gp = s_->gp.get();
    }
    // Clears the borrowed pointers before s_ is released, so the base TearDown never sees them
    // dangling.
    void TearDown() override {
        currentCalcVars.calcParas = nullptr;
        currentCalcVars.gp = nullptr;
        currentCalcVars.mesh = MeshData{};
        LastWorkPointSimulationDate.clear();
        SuppressDisplayUpdating = 0;
        s_.reset();
        writertest::WriterTest::TearDown();
    }
    // Queues the reply to the question panel: first the kind, if one is given, then the button. A
    // negative kind queues the button alone, as for Cancel.
    static void Answer(int control, int kind = -1) {
        ui::HeadlessBackend::UserAction a;
        a.panel = savegenerationdatapanelhandle;
        a.control = control;
        if (kind >= 0) {
            ui::HeadlessBackend::UserAction set = a;
            set.control = SAVEGENERATIONDATAPANEL_KIND;
            set.hasValue = true;
            set.value = kind;
            ui::Headless()->pushUserAction(set);
        }
        ui::Headless()->pushUserAction(a);
    }
    std::unique_ptr<HandState> s_;
};

TEST_F(ProfileButtons, GenerationPanelAsksForTheProfileKind) {
    const std::filesystem::path target = dir_ / "cell.occ";
    Answer(SAVEGENERATIONDATAPANEL_OK, PROFILE_OCCUPATION);
    ui::Headless()->pushFile(ui::FILE_NEW, target.string());
    EXPECT_EQ(0, gen_naar_file(generationpanelhandle, GENERATIONPANEL_SAVE, ui::EVENT_COMMIT, nullptr, 0, 0));
    const std::string text = Read(target);
    EXPECT_NE(std::string::npos, text.find("between acolades {}"));
    EXPECT_NE(std::string::npos, text.find("i\tx (\xB5m)\t\n"));

    // Cancel: no dialog, nothing written.
    Answer(SAVEGENERATIONDATAPANEL_CANCEL);
    EXPECT_EQ(0, gen_naar_file(generationpanelhandle, GENERATIONPANEL_SAVE, ui::EVENT_COMMIT, nullptr, 0, 0));
    // The one file counted is cell.occ from the first half, so the cancelled save added none.
    EXPECT_EQ(1, static_cast<int>(std::distance(std::filesystem::directory_iterator(dir_), {})));
    EXPECT_TRUE(Popups().empty());
}

TEST_F(ProfileButtons, LayerPanelNamesTheLayer) {
    zonnecel.numberoflayers = 1;
    zonnecel.layer[0].name = "CIGS";
    s_->gp->nlambda = 1;
    s_->gp->lambda = {600.0};
    // 3e6 per metre appears in the file as 3.0e4 per centimetre.
    s_->gp->alfa_us[0] = {3e6};
    ASSERT_GE(ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_NAME, std::string("CIGS")), 0);
    const std::filesystem::path target = dir_ / "cigs.abs";
    ui::Headless()->pushFile(ui::FILE_NEW, target.string());
    EXPECT_EQ(0, BewaarAlfa(layerdefpanelhandle, LAYERDEFPANEL_SAVE_ABSORPTION, ui::EVENT_COMMIT, nullptr, 0, 0));
    const std::string text = Read(target);
    // The expected first line is 52 characters long, its newline included.
    EXPECT_EQ(">Interpolated absorption curve used for layer\tCIGS.\n", text.substr(0, 52));
    EXPECT_NE(std::string::npos, text.find("    600.000000\t 3.000000e+04\n"));
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    // A cancelled file choice returns 1 here, whereas the cancelled question of the generation
    // panel returns 0.
    EXPECT_EQ(1, BewaarAlfa(layerdefpanelhandle, LAYERDEFPANEL_SAVE_ABSORPTION, ui::EVENT_COMMIT, nullptr, 0, 0));
}

TEST_F(ProfileButtons, SaveButtonsOfTheBandAndSmallSignalPanels) {
    const std::filesystem::path eb = dir_ / "cell.eb";
    ui::Headless()->pushFile(ui::FILE_NEW, eb.string());
    EXPECT_EQ(0, bewaar(ebpanelhandle, EBPANEL_SAVE, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_NE(std::string::npos, Read(eb).find("Band diagramme at actual bias voltage"));
    // No small-signal solve yet: refused without a dialog.
    ACSolveMade = 0;
    // With a record present, the refusal can only come from ACSolveMade being 0.
    AddRecord();
    // The refusal also returns 0, so the popup is what tells it apart from a save.
    EXPECT_EQ(0, bewaar(acpanelhandle, ACPANEL_SAVE, ui::EVENT_COMMIT, nullptr, 0, 0));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ("ac energy bands not saved or shown: No ac-calculation is made yet: nothing to save or to show !",
              Popups()[0]);
}

}  // namespace
