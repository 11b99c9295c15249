/*
 * Checks both directions between script text and the script variables: ScriptValueToNumerical
 * reads a number from a text, and PostProcesValue stores a number into a named target. Both work
 * on the fixture's theScript, which starts with vectors of three zeros, so tests set the elements
 * or scalars they need first. A failed read gives -1 with ok false, and a refused store returns -1
 * and leaves the variables as they were. Messages shown to the user are collected and checked as
 * well.
 */
#include <gtest/gtest.h>

#include "script/script_values.h"
#include "tests/script/script_fixture.h"

namespace {

using scripttest::ScriptTest;

class ScriptValues : public ScriptTest {
protected:
    // The second text stands for the whole script line the value came from. Since -1 is the result
    // of a failed read, tests that expect it also look at ok.
    double value(const std::string& text, bool* ok = nullptr) {
        return ScriptValueToNumerical(text, &theScript, "set x " + text, ok);
    }
};

TEST_F(ScriptValues, ReadAtTheDefaults) {
    bool ok = false;
    EXPECT_EQ(value("nx", &ok), 3.0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value("xvector[last]"), 0.0);
    EXPECT_EQ(value("XVECTOR[LAST]"), 0.0);
    EXPECT_EQ(value("Xindex"), 0.0);
    EXPECT_EQ(value("maxiteration"), 25.0);
    EXPECT_EQ(value("looperror"), 1e30);
    // Reading stops at the first character that cannot continue the number, and the rest is
    // ignored without a message.
    EXPECT_EQ(value("2.5e3abc"), 2500.0);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(value("", &ok), -1.0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(messages().empty());  // an empty value is not reported
}

TEST_F(ScriptValues, ElementIndexFromIntegerFractionAndScalar) {
    theScript.svector[1] = {10.0, 11.0, 12.0};
    // A fractional index is truncated, not rounded: 2.9 picks element 2, the last of three.
    EXPECT_EQ(value("yvector[2.9]"), 12.0);
    theScript.value[1] = 2.9;
    EXPECT_EQ(value("yvector[yvalue]"), 12.0);
    // Truncation goes towards zero, so -0.5 becomes index 0 and is in range; rounding down would
    // give -1.
    theScript.value[1] = -0.5;
    EXPECT_EQ(value("yvector[yvalue]"), 10.0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptValues, IndexOutOfRangeIsReportedOnce) {
    bool ok = true;
    EXPECT_EQ(value("xvector[3]", &ok), -1.0);
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("Index of scriptvariable xvector out of range\nIndex = 3; min = 0; max = 2"),
              std::string::npos);
}

TEST_F(ScriptValues, IndexThroughAScalarOutOfRangeGivesTheVectorValueMessage) {
    theScript.value[1] = 7.0;
    bool ok = true;
    EXPECT_EQ(value("xvector[yvalue]", &ok), -1.0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(said("vector-value not recognised: value = xvector[yvalue]"));
}

TEST_F(ScriptValues, UnreadableTextsAreReportedAndTold) {
    for (const char* text : {"abc", "qvalue", "nq"}) {
        // Without this the messages of earlier texts would add up and the count of one below would
        // fail.
        ui::Headless()->clearTranscript();
        bool ok = true;
        EXPECT_EQ(value(text, &ok), -1.0) << text;
        EXPECT_FALSE(ok) << text;
        EXPECT_EQ(messages().size(), 1u) << text;
    }
}

TEST_F(ScriptValues, StoreIntoElementMinusOneAppends) {
    theScript.svector[1] = {1.0, 2.0, 3.0};
    // Index -1 is no error in a target: it means one past the end, and the dimension grows from 3
    // to 4 with the vector.
    EXPECT_EQ(PostProcesValue(9.0, "yvector[-1]", &theScript, "a"), 0);
    EXPECT_EQ(theScript.dimension[1], 4);
    EXPECT_EQ(theScript.svector[1], (std::vector<double>{1.0, 2.0, 3.0, 9.0}));
}

TEST_F(ScriptValues, StoreIntoTheWholeVectorPutsTheNumberFirst) {
    theScript.svector[1] = {1.0, 2.0, 3.0};
    EXPECT_EQ(PostProcesValue(9.0, "yvector", &theScript, "a"), 0);
    EXPECT_EQ(theScript.dimension[1], 4);
    EXPECT_EQ(theScript.svector[1], (std::vector<double>{9.0, 1.0, 2.0, 3.0}));
}

TEST_F(ScriptValues, NegativeModeIsStoredWithItsWarning) {
    // The warning does not stop the store: the call still returns 0.
    EXPECT_EQ(PostProcesValue(-2.0, "mode", &theScript, "a"), 0);
    EXPECT_EQ(theScript.mode, -2);
    EXPECT_TRUE(said("Warning in the target of Get command"));
    EXPECT_TRUE(said("a negative mode parameter was passed: mode = -2"));
}

TEST_F(ScriptValues, LengthTargetResizesAndRefusesNegativeLengths) {
    EXPECT_EQ(PostProcesValue(5.7, "nz", &theScript, "a"), 0);
    EXPECT_EQ(theScript.dimension[2], 5);
    EXPECT_EQ(theScript.svector[2].size(), 5u);
    EXPECT_EQ(PostProcesValue(-1.0, "nz", &theScript, "a"), -1);
    EXPECT_EQ(theScript.dimension[2], 5);
    // A length far too large is refused like a negative one, before the vector is touched, so it
    // keeps the 5 elements from the first store.
    EXPECT_EQ(PostProcesValue(1e12, "nz", &theScript, "a"), -1);
    EXPECT_EQ(theScript.svector[2].size(), 5u);
}

TEST_F(ScriptValues, BadTargetsStoreNothing) {
    EXPECT_EQ(PostProcesValue(1.0, "xvector[5]", &theScript, "a"), -1);
    EXPECT_TRUE(said("Index of target xvector out of range\nIndex = 5; min = 0; max = 2"));
    EXPECT_EQ(PostProcesValue(1.0, "frob", &theScript, "a"), -1);
    EXPECT_TRUE(said("Target not recognised: target = frob"));
    // 1e20 does not fit an integer index, so it is refused rather than converted.
    EXPECT_EQ(PostProcesValue(1e20, "xindex", &theScript, "a"), -1);
    EXPECT_EQ(theScript.index[0], 0);
    EXPECT_EQ(theScript.svector[0], (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST_F(ScriptValues, ResetRestoresTheDefaults) {
    ResizeScriptVector(theScript, 0, 500);
    theScript.name[0] = "mine";
    theScript.scriptname = "/x/last.script";
    InitialiseScriptVariables(&theScript);
    EXPECT_EQ(theScript.svector[0], (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(theScript.name[0], "xvector");
    // The reset keeps the name of the last script, unlike the vector's length and name, which go
    // back to their defaults.
    EXPECT_EQ(theScript.scriptname, "/x/last.script");
    EXPECT_EQ(ScriptFileName(theScript), "defaultfilename");
}

}  // namespace
