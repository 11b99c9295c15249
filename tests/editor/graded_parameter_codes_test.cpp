// The list indexes of the graded properties, their quantity codes and their navigator labels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editor/graded_parameter_codes.h"

namespace {

// Checks the two maps between a row of the graded property list and its quantity code, and the
// label of a row. Going from row to code and back must return each of the 19 rows, so no two can
// share a code. Input outside the list gives a negative number, -2 for a row and -1 for a code,
// and a fixed text in place of a label.
TEST(GradedParameterCodes, BothMapsAreInverseOnTheNineteenRows) {
    std::set<int> codes;
    for (int index = 0; index < NUMBER_OF_GRADED_LIST_ENTRIES; ++index) {
        const int code = NumericValue_to_GradingParameterValue(index);
        ASSERT_GE(code, 0) << "index " << index;
        EXPECT_EQ(GradingParameterValue_to_NumericValue(code), index) << "index " << index;
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), 19u);  // one to one
    EXPECT_EQ(NumericValue_to_GradingParameterValue(0), 0);
    // The codes do not follow the row order (row 12 gives 30, row 13 gives 22), so a fixed offset
    // cannot replace the map.
    EXPECT_EQ(NumericValue_to_GradingParameterValue(12), 30);
    EXPECT_EQ(NumericValue_to_GradingParameterValue(13), 22);
    EXPECT_EQ(NumericValue_to_GradingParameterValue(18), 21);
    // The codes 0 and 10 to 26 and 30 are the ones used, no other.
    for (int code = -3; code <= 40; ++code) {
        // 1 + 17 + 1 = 19 codes, as many as there are rows.
        const bool used = code == 0 || (code >= 10 && code <= 26) || code == 30;
        EXPECT_EQ(GradingParameterValue_to_NumericValue(code) >= 0, used) << "code " << code;
    }
}

TEST(GradedParameterCodes, IndexesAndCodesOutsideTheListAreRefused) {
    EXPECT_EQ(NumericValue_to_GradingParameterValue(19), -2);
    EXPECT_EQ(NumericValue_to_GradingParameterValue(-1), -2);
    EXPECT_EQ(GradingParameterValue_to_NumericValue(5), -1);
    EXPECT_EQ(GradingParameterValue_to_NumericValue(27), -1);
    EXPECT_EQ(GradingParameterValue_to_NumericValue(-1), -1);
    // The string starts filled to show that the label replaces the old text and is not appended.
    std::string text = "left over";
    GradedParameterName(19, text);
    EXPECT_EQ(text, "parameter label not known");
    GradedParameterName(-1, text);
    EXPECT_EQ(text, "parameter label not known");
}

TEST(GradedParameterCodes, LabelsOfTheNavigator) {
    struct Row {
        int index;
        const char* label;
    };
    for (const Row& r : {Row{0, "composition y(x)"}, Row{11, "shallow donors NA(y) or NA(x)"},
                         Row{12, "opt. absorpt. alpha(y,lambda)"}, Row{17, "relative holes mass mass_p(y)"},
                         Row{18, "defect density Nt(y) or Nt(x)"}}) {
        std::string text = "replaced";
        GradedParameterName(r.index, text);
        EXPECT_EQ(text, r.label) << "index " << r.index;
    }
}

}  // namespace
