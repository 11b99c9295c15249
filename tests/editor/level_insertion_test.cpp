// Inserting a level into a custom multi-level defect: where the levels move, which charge
// transition the new level gets, and that a cancel gives the defect back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/level_insertion.h"
#include "model/defect.h"
#include "model/edit_buffers.h"
#include "model/layer.h"
#include "tests/model/calcset_digest.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// The answers the level editor gives, one per call, and what it saw of the level it was asked for.
std::vector<int> answers;
std::vector<int> askedKinds;
std::vector<double> askedSigmas;
constexpr double kEntered = 7e-15;  // the cross section the user enters for the new level

int ScriptedDefiner(BulkRecombinationParameters* levels, int level, int takeAtOnce) {
    EXPECT_EQ(takeAtOnce, 0);
    askedKinds.push_back(levels[level].aard);
    askedSigmas.push_back(levels[level].sigma_n);
    const int answer = answers.empty() ? 0 : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    if (answer == 1) levels[level].sigma_n = kEntered;
    return answer;
}

class LevelInsertion : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        SetLevelDefiner(ScriptedDefiner);
        answers.clear();
        askedKinds.clear();
        askedSigmas.clear();
        current_layer.layernumber = 2;
        temppaneltype[2][1] = DEFPANEL_MULTIWHOLE;
    }
    void TearDown() override {
        SetLevelDefiner(nullptr);
        programtest::ProgramTest::TearDown();
    }
    // A defect (number 1 of its layer) with the given level kinds; each level's cross section
    // tells it apart (1e-16 times its slot plus one), the unused slots hold 9e-16.
    static void Defect(const std::vector<int>& kinds) {
        for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
            BulkRecombinationParameters& l = current_defect[static_cast<std::size_t>(j)];
            InitialiseBulkRecombinationParameters(&l, 2, 1);
            l.defecttype = DEFTYPE_CUSTOMMULTILEVEL;
            l.numberoflevels = static_cast<int>(kinds.size());
            l.levelnumber = j;
            const bool used = j < static_cast<int>(kinds.size());
            l.aard = used ? kinds[static_cast<std::size_t>(j)] : DEFLEVTYPE_NEUTRAL;
            l.sigma_n = used ? 1e-16 * (j + 1) : 9e-16;
        }
    }
    static void Press(int slot) {
        InsertNewLevel(multileveldefpanelhandle, groupLevelProps[slot][LEVELPROP_INSERT], ui::EVENT_COMMIT, nullptr, 0,
                       0);
    }
    static std::string Image() { return calcset_test::ImageOf(current_defect); }
};

constexpr int P0 = DEFLEVTYPE_PLUS_0;      // "+/0"
constexpr int M0 = DEFLEVTYPE_0_MIN;       // "0/-"
constexpr int M2 = DEFLEVTYPE_MIN_2MIN;    // "-/2-"
constexpr int P2 = DEFLEVTYPE_2PLUS_PLUS;  // "2+/+"

TEST_F(LevelInsertion, AcceptedLevelTakesItsSlotAndTheLaterOnesMoveDown) {
    const struct {
        int slot;
        int startKind;               // the kind of the copy the editor is opened on
        double startSigma;           // the level it is a copy of
        std::vector<int> kinds;      // afterwards, slots 0 to 2
        std::vector<double> sigmas;  // afterwards, slots 0 to 2
    } cases[] = {
        {0, P2, 1e-16, {P2, P0, M0}, {kEntered, 1e-16, 2e-16}},
        {1, M0, 1e-16, {P0, M0, M0}, {1e-16, kEntered, 2e-16}},
        {2, M2, 2e-16, {P0, M0, M2}, {1e-16, 2e-16, kEntered}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        Defect({P0, M0});
        answers = {1};
        askedKinds.clear();
        askedSigmas.clear();
        Press(c.slot);
        ASSERT_EQ(askedKinds, std::vector<int>{c.startKind});
        EXPECT_EQ(askedSigmas, std::vector<double>{c.startSigma});
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(current_defect[static_cast<std::size_t>(j)].aard, c.kinds[static_cast<std::size_t>(j)]) << j;
            EXPECT_EQ(current_defect[static_cast<std::size_t>(j)].sigma_n, c.sigmas[static_cast<std::size_t>(j)]) << j;
        }
        for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
            EXPECT_EQ(current_defect[static_cast<std::size_t>(j)].numberoflevels, 3) << j;
            EXPECT_EQ(current_defect[static_cast<std::size_t>(j)].levelnumber, j);
        }
        EXPECT_EQ(temppaneltype[2][1], DEFPANEL_MULTIWHOLE);
    }
}

// The charge steps stop at the outermost transitions, and a neutral level stays neutral.
TEST_F(LevelInsertion, KindsStopAtTheOutermostTransitions) {
    const struct {
        std::vector<int> kinds;
        int slot, expected;
    } cases[] = {
        {{DEFLEVTYPE_3PLUS_2PLUS}, 0, DEFLEVTYPE_3PLUS_2PLUS},
        {{DEFLEVTYPE_2MIN_3MIN}, 1, DEFLEVTYPE_2MIN_3MIN},
        {{DEFLEVTYPE_NEUTRAL}, 0, DEFLEVTYPE_NEUTRAL},
        {{DEFLEVTYPE_NEUTRAL}, 1, DEFLEVTYPE_NEUTRAL},
        {{P0, M0, M2}, 3, DEFLEVTYPE_2MIN_3MIN},
    };
    for (const auto& c : cases) {
        Defect(c.kinds);
        answers = {1};
        Press(c.slot);
        EXPECT_EQ(current_defect[static_cast<std::size_t>(c.slot)].aard, c.expected) << c.slot;
        EXPECT_EQ(current_defect[0].numberoflevels, static_cast<int>(c.kinds.size()) + 1);
    }
}

TEST_F(LevelInsertion, CancelGivesTheDefectBackExactly) {
    for (int slot : {0, 1, 2}) {
        Defect({P0, M0});
        const std::string before = Image();
        answers = {0};
        Press(slot);
        EXPECT_EQ(askedKinds.size(), 1u);
        EXPECT_TRUE(Image() == before) << "slot " << slot;
        EXPECT_EQ(temppaneltype[2][1], DEFPANEL_MULTIWHOLE);
        askedKinds.clear();
    }
}

// A missing optical-capture file keeps the editor open with a warning until an answer comes.
TEST_F(LevelInsertion, MissingOpticalCaptureFileIsAskedForAgain) {
    const std::string warning =
        "Warning: Please choose an optical capture data file, or uncheck the corresponding checkbox!";
    const struct {
        std::vector<int> answers;
        int count;
    } cases[] = {{{-1, -1, 1}, 3}, {{-1, 0}, 2}};
    for (const auto& c : cases) {
        Defect({P0, M0});
        ui::Headless()->clearTranscript();
        askedKinds.clear();
        answers = c.answers;
        Press(0);
        EXPECT_EQ(askedKinds.size(), c.answers.size());
        EXPECT_EQ(ui::Headless()->transcript(), std::vector<std::string>(c.answers.size() - 1, warning));
        EXPECT_EQ(current_defect[0].numberoflevels, c.count);
    }
}

TEST_F(LevelInsertion, NoInsertionWhereNoLevelCanGo) {
    // Another control, a full defect, a slot past the end, another event.
    const struct {
        std::vector<int> kinds;
        int control, event;
    } cases[] = {
        {{P0, M0}, 24, ui::EVENT_COMMIT},
        {{P2, P0, M0, M2}, groupLevelProps[3][LEVELPROP_INSERT], ui::EVENT_COMMIT},
        {{P0}, groupLevelProps[2][LEVELPROP_INSERT], ui::EVENT_COMMIT},
        {{P0, M0}, groupLevelProps[0][LEVELPROP_INSERT], ui::EVENT_VAL_CHANGED},
    };
    for (const auto& c : cases) {
        Defect(c.kinds);
        const std::string before = Image();
        answers = {1};
        EXPECT_EQ(InsertNewLevel(multileveldefpanelhandle, c.control, c.event, nullptr, 0, 0), 0);
        EXPECT_TRUE(Image() == before) << c.control;
    }
    EXPECT_TRUE(askedKinds.empty());
}

}  // namespace
