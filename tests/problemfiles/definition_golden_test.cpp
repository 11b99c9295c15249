// Byte-exact goldens of both writers for a two-layer cell, written by hand from the layout of the
// definition file (tests/problemfiles/golden).
#include <string>

#include <gtest/gtest.h>

#include "tests/problemfiles/definition_fixture.h"

namespace {

using deftest::DefinitionFileTest;
using deftest::ReadBytes;
using deftest::WriteBytes;

std::string Golden(const std::string& name) {
    return ReadBytes(std::filesystem::path(VELDO_SOURCE_DIR) / "tests/problemfiles/golden" / name);
}

TEST_F(DefinitionFileTest, BothWritersMatchTheirGoldens) {
    const std::string full = Golden("two_layer_full.def");
    const std::string save = Golden("two_layer_save.def");
    ASSERT_FALSE(full.empty());
    ASSERT_EQ(full.back(), ')');  // no final line end

    for (const std::string& source : {full, save}) {
        WriteBytes(dir_ / "golden.def", source);
        ASSERT_EQ(lees_structuurfile(PathOf("golden.def"), &parameterset1), 1);
        TakeOverLoadedCell();
        EXPECT_EQ(SaveText(), save);
        SaveThroughPanel(PathOf("full.def"));
        EXPECT_EQ(ReadBytes(dir_ / "full.def"), full);
    }
    // Both files name a filter file that is not in the filter directory.
    bool warned = false;
    for (const std::string& p : Popups())
        if (p.find("The filterfile  'back.ftr', used at the leftContact") != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
}

}  // namespace
