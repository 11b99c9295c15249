// The action command's generation and spectrum model keys: the panel switched to the model, the
// named parameter written into the shared model table, the point counts of every model of a kind.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "optics/model_table_panel.h"
#include "script/action_command.h"
#include "tests/script/script_fixture.h"

namespace {

// Feeds single action commands to the command processor and checks three effects: the return code,
// the selectors on a working point panel and the global model table. SetUp resets the table and
// copies it into before_, and the tests compare the table with that copy after a command, so a
// stray write to another model shows up as well. Both panels write into the one table, which is
// why it is reset around the tests.
class ScriptActionModels : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptTest::SetUp());
        InitialiseModelParameters();
        FillStartUpModelRings();
        // The copy is taken after the reset and the filling of the rings, so it holds the state
        // that the commands start from.
        for (int i = 0; i < NUMBER_OF_MODELS; ++i) before_[static_cast<std::size_t>(i)] = ActualModelParameters[i];
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        // The table outlives the test, so its changed parameters and point counts are put back for
        // whatever runs next.
        InitialiseModelParameters();
        ScriptTest::TearDown();
    }
    // Calls the processor directly, without running a script. The last argument is the command
    // text that error messages quote, so it is rebuilt here from key and value.
    int action(const std::string& key, const std::string& value = "") {
        return ProcessActionCommand(key, value, &theScript, "action " + key + " " + value);
    }
    static ModelParameters& Model(int number) {
        // Model numbers such as 25 or 43 are not table positions and have to be converted before
        // indexing.
        return ActualModelParameters[ModelNumberToActualParametersIndex(number)];
    }
    // Every entry of the table as it was, except entry `number`'s parameter `k` (1 to 4; 0 none).
    void ExpectTableChangedOnlyAt(int number, int k, double value) {
        for (int i = 0; i < NUMBER_OF_MODELS; ++i) {
            const ModelParameters& now = ActualModelParameters[i];
            const ModelParameters& was = before_[static_cast<std::size_t>(i)];
            // Point counts are compared for every entry, the named one included, since a parameter
            // command must leave them alone.
            EXPECT_EQ(was.npoints, now.npoints) << now.modelnumber;
            for (int j = 0; j < MAX_MODEL_PARAMETERS; ++j) {
                const auto jj = static_cast<std::size_t>(j);
                // k counts from 1 and j from 0: parameter 3 is values[2]. With k = 0 the test asks
                // for j == -1, which never occurs, so the whole table must be unchanged.
                if (now.modelnumber == number && j == k - 1)
                    EXPECT_EQ(value, now.values[jj]);
                else
                    EXPECT_EQ(was.values[jj], now.values[jj]) << now.modelnumber << " parameter " << j + 1;
            }
        }
    }
    int Shown(int panel, int control) const { return whole(panel, control); }

    std::array<ModelParameters, NUMBER_OF_MODELS> before_;
};

// One command and where its value must land; parameter counts from 1, as ExpectTableChangedOnlyAt
// expects.
struct ParameterCase {
    const char* key;
    const char* value;
    int model;
    int parameter;
};

TEST_F(ScriptActionModels, ParameterWordsChooseTheParameterOfTheModel) {
    const ParameterCase cases[] = {
        {"generationmodel.constantG.generation", "2e17", 21, 1},
        {"generationmodel.exponentialfromL.decaylength", "0.4", 22, 2},
        {"generationmodel.exponentialfromR.decaylength", "0.6", 23, 2},
        {"generationmodel.rectangular.full_width", "0.2", 24, 3},
        {"generationmodel.gaussian.central_position", "0.3", 25, 2},
        {"generationmodel.gaussian.standard_deviation", "0.07", 25, 3},
        {"generationmodel.rect_exponentialtails.rectangle_full_width", "0.5", 26, 3},
        {"generationmodel.rect_exponentialtails.decaylength", "0.05", 26, 4},
        // Not parameter 3 of the Gaussian model: the model word stands in front of the name.
        {"generationmodel.rect_gaussiantails.standard_deviation", "0.05", 27, 4},
        {"GenerationModel.Rect_GaussianTails.Standard_Deviation", "0.06", 27, 4},
        {"spectrummodel.monochromatic_constant_flux.total_flux", "1e16", 44, 1},
        {"spectrummodel.monochromatic_constant_power.full_bandwidth", "10", 45, 3},
        {"spectrummodel.white_constant_flux.long_wavelength", "1100", 41, 3},
        {"spectrummodel.white_constant_power.short_wavelength", "350", 42, 2},
        {"spectrummodel.blackbody.temperature", "5800", 43, 2},
        {"spectrummodel.blackbody.long_wavelength", "2000", 43, 4},
    };
    for (const ParameterCase& c : cases) {
        // Undoes the write of the previous case; otherwise the comparison with before_ would find
        // two changed parameters.
        InitialiseModelParameters();
        EXPECT_EQ(0, action(c.key, c.value)) << c.key;
        ExpectTableChangedOnlyAt(c.model, c.parameter, std::stod(c.value));
        // The generation models in the list are numbered 21 to 27 and the spectrum models 41 to
        // 45, so 40 separates them. The first kind needs generation mode 1, the second mode 0,
        // each with its own source selector at 0.
        if (c.model < 40) {
            EXPECT_EQ(1, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODE)) << c.key;
            EXPECT_EQ(0, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE)) << c.key;
            EXPECT_EQ(c.model, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL)) << c.key;
        } else {
            EXPECT_EQ(0, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODE)) << c.key;
            EXPECT_EQ(0, Shown(actiepanelhandle, ACTIEPANEL_SPECTRUM_SOURCE)) << c.key;
            EXPECT_EQ(c.model, Shown(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL)) << c.key;
        }
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptActionModels, ModelWithoutParameterSwitchesOnly) {
    // Both selectors start at the opposite of the expected values, so the checks below can't pass
    // without a switch.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 0);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE, 1);
    // No value is read: an empty one is no error.
    EXPECT_EQ(0, action("generationmodel.gaussian"));
    EXPECT_EQ(1, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODE));
    EXPECT_EQ(0, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE));
    EXPECT_EQ(25, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL));
    ExpectTableChangedOnlyAt(0, 0, 0.0);
    // A word that names no parameter: the value is read and tested, the model chosen.
    EXPECT_EQ(0, action("generationmodel.rectangular.width", "0.3"));
    EXPECT_EQ(24, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL));
    ExpectTableChangedOnlyAt(0, 0, 0.0);
    EXPECT_EQ(0, action("generationmodel.gaussian.width", "0.3"));
    EXPECT_EQ(25, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL));
    ExpectTableChangedOnlyAt(0, 0, 0.0);
    // The value is tested before the model is chosen: the key names model 24, but the selector
    // keeps 25 from the command before.
    EXPECT_EQ(-1, action("generationmodel.rectangular.width", "-1"));
    EXPECT_EQ(25, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL));
    // Only the refused command left a message; the unknown parameter words were accepted silently.
    EXPECT_TRUE(messages().size() == 1u);
}

TEST_F(ScriptActionModels, NegativeValueIsRefusedBeforeTheModelIsChosen) {
    // Mode 1 and model 41 differ from the mode 0 and model 43 that the command would set, so a
    // switch made before the refusal would be seen.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 1);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL, 41);
    EXPECT_EQ(-1, action("spectrummodel.blackbody.temperature", "-5800"));
    EXPECT_TRUE(
        said("Error whilst processing action command in script: Script command: action "
             "spectrummodel.blackbody.temperature -5800\nValue not recognised as a positive number"));
    EXPECT_EQ(1, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODE));
    EXPECT_EQ(41, Shown(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL));
    ExpectTableChangedOnlyAt(0, 0, 0.0);
}

TEST_F(ScriptActionModels, SecondWorkingPointSharesTheTable) {
    // The initialwp prefix sends the selectors to the second panel, while the parameter goes to
    // the same table as without it.
    EXPECT_EQ(0, action("initialwp.generationmodel.gaussian.central_position", "0.3"));
    EXPECT_EQ(1, Shown(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE));
    EXPECT_EQ(0, Shown(secondwppanelhandle, SECONDWPPANEL_GENERATION_SOURCE));
    EXPECT_EQ(25, Shown(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODEL));
    // The entry the action panel's working point loads when it has the Gaussian model too.
    ExpectTableChangedOnlyAt(25, 2, 0.3);
    EXPECT_EQ(0, action("initialwp.spectrummodel.white_constant_power.total_power", "2"));
    EXPECT_EQ(0, Shown(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE));
    EXPECT_EQ(42, Shown(secondwppanelhandle, SECONDWPPANEL_SPECTRUM_MODEL));
    // Read directly, because the Gaussian entry already differs from before_ and
    // ExpectTableChangedOnlyAt allows a single change.
    EXPECT_EQ(2.0, Model(42).values[0]);
}

TEST_F(ScriptActionModels, PointCountsGoToEveryModelOfTheirKind) {
    // Remembered because a point count names no model: the mode switches, but the selected model
    // has to stay.
    const int selector = Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL);
    EXPECT_EQ(0, action("generationmodel.nx", "40.7"));
    for (int i = 0; i < NUMBER_OF_MODELS; ++i) {
        const ModelParameters& m = ActualModelParameters[i];
        // The count is cut off, not rounded: 40.7 gives 40. Entries of another kind keep their
        // count from before_.
        EXPECT_EQ(m.kind == 1 ? 40 : before_[static_cast<std::size_t>(i)].npoints, m.npoints) << m.modelnumber;
    }
    EXPECT_EQ(1, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODE));
    EXPECT_EQ(selector, Shown(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL));
    EXPECT_EQ(0, action("initialwp.spectrummodel.nwavelengths", "120"));
    for (const ModelParameters& m : ActualModelParameters) {
        // Kind 0 takes the new 120, although the command came with the second panel's prefix; kind
        // 1 must still have the 40 of the first command.
        if (m.kind == 0) {
            EXPECT_EQ(120, m.npoints) << m.modelnumber;
        } else if (m.kind == 1) {
            EXPECT_EQ(40, m.npoints) << m.modelnumber;
        }
    }
    EXPECT_EQ(0, Shown(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE));
    // A count of 0 is stored as it is read.
    EXPECT_EQ(0, action("spectrummodel.nwavelengths", "0"));
    EXPECT_EQ(0, Model(43).npoints);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
