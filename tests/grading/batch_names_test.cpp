// Batch names of profile parameters and the field a batch value sets, for every grading law.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datafiles/paths.h"
#include "grading/batch_names.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/profile.h"
#include "ui/headless.h"

namespace {

// Checks how batch codes address the parameters of a graded profile: the name shown for a code,
// the profile a level-2 code selects, and the field a batch value is written to. The expected
// names are tables by grading law, compared with what MakeBatchParaString4 writes for a cell set
// to that law. The setter tests call SetBatchParaInProfile on fresh profiles and look at the
// fields it changed, including the case where the value is an index into a list of grading files.
constexpr int kBandGap = 54;
constexpr int kComposition = 20;
constexpr int kAbsorption = 19;

// The names of the level-4 codes 1 .. 8 and 12 that each law gives a graded property.
struct LawNames {
    int law;
    // An entry with an empty string differs from a missing one: the first expects an empty name,
    // the second the name in kDefaults. Law 1 thus has no name for code 3, while law 10 keeps
    // "profile par 3".
    std::map<int, std::string> names;  // codes not listed keep their default
};

const std::map<int, std::string> kDefaults = {{1, "pure A (y=0)"},  {2, "pure B (y=1)"}, {3, "profile par 3"},
                                              {4, "profile par 4"}, {5, "left side"},    {6, "right side"},
                                              {7, "profile par 5"}, {8, "grading file"}, {12, "both materials"}};

// The micro sign is the single byte B5, not UTF-8. A hex escape takes in every hex digit that
// follows, so a unit starting with a digit or a letter from a to f would need a split literal.
const std::vector<LawNames> kLawNames = {
    {1, {{3, ""}, {4, ""}}},
    {2, {{3, "bowing factor"}, {4, "minimal value"}}},
    {3, {{3, ""}, {4, ""}}},
    {4, {{3, "background"}, {4, "charact. length L (\xB5m)"}, {7, "charact. length R (\xB5m)"}}},
    {5, {{3, "a"}, {4, "b"}}},
    {6, {{3, ""}, {4, ""}}},
    {7,
     {{1, "cut-off lambda A (nm)"},
      {2, "cut-off lambda B (nm)"},
      {3, "short lambda peak A (nm)"},
      {4, "short lambda peak B (nm)"}}},
    {8, {{3, "exponent"}, {4, ""}}},
    {9, {{3, "x min/max (\xB5m)"}, {4, "y min/max"}}},
    {10, {}},
    {11, {}},
    {12, {{3, ""}, {4, ""}}},
    {13, {}},
    {14, {{3, "total dose (\xB5m/cm3)"}, {4, "diffusion depth+side (\xB5m)"}, {7, "projection range (\xB5m)"}}},
    {15, {{3, "surface density (1/cm3)"}, {4, "diffusion depth+side (\xB5m)"}}},
};

std::string nameOf(const CellDefinition& cell, int level1, int level2, int level4) {
    // The preset text separates a call that leaves the string alone from one that writes an empty
    // name.
    std::string name = "unchanged";
    MakeBatchParaString4(name, level1, level2, level4, cell);
    return name;
}

}  // namespace

TEST(BatchNames, LevelFourNamesForEveryLaw) {
    CellDefinition cell{};
    for (const LawNames& ln : kLawNames) {
        // Both profiles get the same law, so one table serves for the band gap and the
        // composition.
        cell.layer[3].material.Eg.law = ln.law;
        cell.layer[3].composition.law = ln.law;
        for (const auto& [code, defaultName] : kDefaults) {
            const auto it = ln.names.find(code);
            const std::string expected = it != ln.names.end() ? it->second : defaultName;
            EXPECT_EQ(expected, nameOf(cell, 3, kBandGap, code)) << "law " << ln.law << " code " << code;
            std::string composition = expected;
            // For the composition the two edge codes have names of their own under each law in the
            // table; the other codes are named as for the band gap.
            if (code == 5) composition = "composition left";
            if (code == 6) composition = "composition right";
            EXPECT_EQ(composition, nameOf(cell, 3, kComposition, code)) << "law " << ln.law << " code " << code;
        }
        // Codes without a name must clear the string. Code 11 is among them for a layer, though it
        // has a name for the working-point objects tested further down.
        for (int code : {0, 9, 10, 11, 13, -1})
            EXPECT_EQ("", nameOf(cell, 3, kBandGap, code)) << "law " << ln.law << " code " << code;
    }
}

TEST(BatchNames, UniformPropertiesAndOtherObjects) {
    CellDefinition cell{};
    cell.layer[0].material.Eg.law = LAW_UNIFORM;
    for (int code = 0; code <= 12; ++code) EXPECT_EQ("", nameOf(cell, 0, kBandGap, code)) << code;
    // a level-2 code that selects no profile is named as a uniform one
    cell.layer[0].material.Eg.law = LAW_PARABOLIC;
    // Level-2 code 1 selects no profile, so the name stays empty although the band gap of this
    // layer is now graded.
    EXPECT_EQ("", nameOf(cell, 0, 1, 3));
    // every level-2 code of the table reads its own profile
    const std::map<int, Profile*> profiles = {{9, &cell.layer[0].material.v_th_n},
                                              {10, &cell.layer[0].material.v_th_p},
                                              {11, &cell.layer[0].material.mu_n},
                                              {12, &cell.layer[0].material.mu_p},
                                              {13, &cell.layer[0].material.Nd},
                                              {14, &cell.layer[0].material.Na},
                                              {19, &cell.layer[0].material.absorption.absorptiongrading},
                                              {20, &cell.layer[0].composition},
                                              {21, &cell.layer[0].material.K_rad},
                                              {22, &cell.layer[0].material.c_n_auger},
                                              {23, &cell.layer[0].material.c_p_auger},
                                              {24, &cell.layer[0].material.Massn},
                                              {25, &cell.layer[0].material.Massp},
                                              {54, &cell.layer[0].material.Eg},
                                              {55, &cell.layer[0].material.chi},
                                              {56, &cell.layer[0].material.eps},
                                              {57, &cell.layer[0].material.Nc},
                                              {58, &cell.layer[0].material.Nv}};
    for (const auto& [code, profile] : profiles) {
        // Undoes the parabolic law set above. It must come before the next assignment, because for
        // code 54 the profile is Eg itself and would lose its LAW_BETA.
        cell.layer[0].material.Eg.law = LAW_UNIFORM;
        profile->law = LAW_BETA;
        // Only the profile under test has LAW_BETA, the law that calls code 3 "a", so reading any
        // other profile gives a different name.
        EXPECT_EQ("a", nameOf(cell, 0, code, 3)) << "level 2 = " << code;
        // Compares addresses: the function must return the profile inside this cell, not an equal
        // one.
        EXPECT_EQ(profile, LayerProfileOfBatchCode(cell.layer[0], code));
        profile->law = LAW_UNIFORM;
    }
    EXPECT_EQ(nullptr, LayerProfileOfBatchCode(cell.layer[0], 15));

    // These level-1 codes are no layers. Code 11 is their one named choice here, and a code such
    // as 10 clears the string.
    for (int object : {BP1_TEMPERATURE, BP1_VOLTAGE, BP1_ILLUMINATION}) {
        EXPECT_EQ("initial workpoint", nameOf(cell, object, 0, 11));
        EXPECT_EQ("", nameOf(cell, object, 0, 10));
    }
    // Level-1 codes that are neither a layer nor one of the objects above leave the caller's
    // string as it was, rather than clearing it.
    EXPECT_EQ("unchanged", nameOf(cell, 7, kBandGap, 3));
    EXPECT_EQ("unchanged", nameOf(cell, 30, kBandGap, 3));
    EXPECT_EQ("unchanged", nameOf(cell, -1, kBandGap, 3));
}

TEST(BatchNames, AbsorptionUnderAlphaInterpolation) {
    CellDefinition cell{};
    cell.layer[2].material.absorption.absorptiongrading.law = LAW_ALPHA_INTERPOLATION;
    EXPECT_EQ("cut-off lambda A (nm)", nameOf(cell, 2, kAbsorption, 1));
    EXPECT_EQ("short lambda peak B (nm)", nameOf(cell, 2, kAbsorption, 4));
    Profile& p = cell.layer[2].material.absorption.absorptiongrading;
    // Under this law pure A and pure B hold the cut-off wavelengths, so codes 1 and 2 still write
    // to the same fields as under other laws.
    ASSERT_EQ(0, SetBatchParaInProfile(p, 1100.0, 1, {}));
    ASSERT_EQ(0, SetBatchParaInProfile(p, 900.0, 2, {}));
    EXPECT_EQ(1100.0, p.pureA);
    EXPECT_EQ(900.0, p.pureB);
}

TEST(BatchNames, FieldSetByEachCodeForEveryAnalyticLaw) {
    struct Field {
        int code;
        double Profile::*field;
    };
    // Codes 0, 11, 12 and 99 have no field of their own and fall back to pure A. Code 8 is left
    // out because it selects a grading file and is tested separately.
    const Field fields[] = {{1, &Profile::pureA},  {2, &Profile::pureB}, {3, &Profile::par3},  {4, &Profile::par4},
                            {7, &Profile::par5},   {5, &Profile::left},  {6, &Profile::right}, {11, &Profile::pureA},
                            {12, &Profile::pureA}, {0, &Profile::pureA}, {99, &Profile::pureA}};
    for (int law = 1; law < NUMBER_OF_GRADING_LAWS; ++law) {
        // Under the file law every value is a file index, so no numeric field would be set.
        if (law == LAW_FROM_FILE) continue;
        for (const Field& f : fields) {
            Profile p;
            // The count below relies on this leaving all seven numeric fields at zero.
            InitialiseProfile(p);
            p.law = law;
            p.dependence = DEPENDENCE_POSITION;
            ASSERT_EQ(0, SetBatchParaInProfile(p, 3.5, f.code, {}));
            EXPECT_EQ(3.5, p.*f.field) << "law " << law << " code " << f.code;
            // Counts the non-zero fields, so a value written to a second field as well is caught:
            // code 7 must set par5 and nothing else.
            int changed = 0;
            for (double Profile::*m : {&Profile::pureA, &Profile::pureB, &Profile::par3, &Profile::par4, &Profile::par5,
                                       &Profile::left, &Profile::right})
                changed += p.*m != 0.0;
            EXPECT_EQ(1, changed) << "law " << law << " code " << f.code;
            EXPECT_EQ(law, p.law);
        }
    }
}

TEST(BatchNames, UniformProfileTakesTheValueAsPureAOrLeft) {
    Profile p;
    InitialiseProfile(p);
    p.law = LAW_UNIFORM;
    p.dependence = DEPENDENCE_COMPOSITION;
    // A uniform profile ignores the code. Code 3 would set par3 in a graded profile, but here the
    // dependence decides: composition writes pure A, position writes the left value.
    SetBatchParaInProfile(p, 1.4, 3, {});
    EXPECT_EQ(1.4, p.pureA);
    EXPECT_EQ(0.0, p.par3);
    p.dependence = DEPENDENCE_POSITION;
    SetBatchParaInProfile(p, 2e22, 8, {"a.grd"});
    EXPECT_EQ(2e22, p.left);
    EXPECT_EQ(LAW_UNIFORM, p.law) << "a uniform profile is not switched to a file";
}

class BatchGradingFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SetVELDODirectories("/opt/veldo");
        // With this mode errors go to the headless transcript as messages, which the refusal test
        // counts.
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
    }
    // The bare names are completed with the grading directory, while the absolute path must be
    // kept as it stands.
    const std::vector<std::string> files_ = {"first.grd", "/elsewhere/second.grd", "third.grd"};
};

TEST_F(BatchGradingFiles, FileLawTakesEveryValueAsAFileIndex) {
    for (int code : {1, 3, 5, 8}) {
        Profile p;
        InitialiseProfile(p);
        p.law = LAW_FROM_FILE;
        p.dependence = DEPENDENCE_POSITION;
        p.filestate = 3;
        p.pureA = 7.0;
        // The index is cut off, not rounded: 1.9 gives 1, the second file, where rounding would
        // give the third.
        ASSERT_EQ(0, SetBatchParaInProfile(p, 1.9, code, files_)) << code;
        EXPECT_EQ("/elsewhere/second.grd", p.gradingfile) << code;
        // A new file name must come with a cleared state, or values already read from the previous
        // file could still be taken as current.
        EXPECT_EQ(0, p.filestate) << code;
        EXPECT_EQ(7.0, p.pureA) << code;
        ASSERT_EQ(0, SetBatchParaInProfile(p, 2.0, code, files_));
        EXPECT_EQ(VELDO_GRADING_DIRECTORY + "/third.grd", p.gradingfile);
    }
}

TEST_F(BatchGradingFiles, GradingFileCodeSwitchesALinearProfileToTheFile) {
    Profile p;
    InitialiseProfile(p);
    p.law = LAW_PARABOLIC;
    // Sets the scales for the parabolic law first, so that the last check sees what the switch to
    // the file law makes of them.
    SetProfileScaleParameters(p);
    p.filestate = 2;
    ASSERT_EQ(0, SetBatchParaInProfile(p, 0.0, BP4_GRADING_FILE, files_));
    EXPECT_EQ(LAW_FROM_FILE, p.law);
    EXPECT_EQ(VELDO_GRADING_DIRECTORY + "/first.grd", p.gradingfile);
    EXPECT_EQ(0, p.filestate);
    EXPECT_EQ(0, p.scalepar3);
}

TEST_F(BatchGradingFiles, IndexOutsideTheListIsRefused) {
    // 3.0 is the first index past the three files. 1e300 does not fit an int and NaN fails every
    // comparison, so the range has to be tested on the double before it is converted.
    for (double value : {3.0, -1.0, 1e300, std::nan("")}) {
        // Cleared for every value, so the count of one message below belongs to this call alone.
        ui::Headless()->clearTranscript();
        Profile p;
        InitialiseProfile(p);
        p.law = LAW_FROM_FILE;
        p.gradingfile = "kept.grd";
        p.filestate = 2;
        EXPECT_EQ(-1, SetBatchParaInProfile(p, value, 8, files_)) << value;
        // A refusal must come before anything is written: both the old file name and its state
        // survive.
        EXPECT_EQ("kept.grd", p.gradingfile);
        EXPECT_EQ(2, p.filestate);
        EXPECT_EQ(1u, ui::Headless()->transcript().size()) << value;
    }
    Profile linear;
    InitialiseProfile(linear);
    linear.law = LAW_LINEAR;
    // With an empty list even index 0 is out of range, and the check has to precede the switch of
    // law.
    EXPECT_EQ(-1, SetBatchParaInProfile(linear, 0.0, 8, {}));
    EXPECT_EQ(LAW_LINEAR, linear.law) << "a refused file leaves the law as it was";
}
