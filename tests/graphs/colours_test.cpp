// Colours of the level curves in the three palettes, and the legend tables that name them.
#include <gtest/gtest.h>

#include <string>

#include "graphs/colours.h"
#include "model/defect.h"
#include "ui/ui.h"

namespace {

int Colour(int defecttype, int aard, int flag, int palette) {
    BulkRecombinationParameters level;
    level.defecttype = defecttype;
    level.aard = aard;
    return bepaalKleur(&level, flag, palette);
}

// The colour an escaped legend text gives its name.
int LegendColour(const char* entry) { return ui::ParseListLabel(entry).textColor; }

TEST(LevelColours, EveryPaletteOverEveryCode) {
    struct Row {
        int code;
        int byType, byKind, negative, positive;
    };
    const int T = ui::TRANSPARENT_COLOR;
    const Row rows[] = {
        {0, 0x00FF00, 0x00FF00, T, T},
        {1, 0x0000FF, 0x000080, 0x000080, 0x00FFFF},
        {2, 0xFF0000, 0x00FFFF, 0x00FFFF, 0x0000FF},
        {3, 0x00FFFF, 0x0000FF, 0x0000FF, 0x00FF00},
        {4, 0xFF00FF, 0xFF0000, 0x00FF00, 0xFF0000},
        {5, 0x808000, 0xFF00FF, 0xFF0000, 0xFF00FF},
        {6, 0xC0C0C0, 0x800000, 0xFF00FF, 0x800000},
        {7, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {-1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("code " + std::to_string(r.code));
        // Palette 0 reads the defect type only, palettes 1 and 2 the level kind only.
        EXPECT_EQ(r.byType, Colour(r.code, 3, 1, PALETTE_DEFECT_TYPE));
        EXPECT_EQ(r.byType, Colour(r.code, 3, 0, PALETTE_DEFECT_TYPE));
        EXPECT_EQ(r.byKind, Colour(2, r.code, 1, PALETTE_LEVEL_KIND));
        EXPECT_EQ(r.byKind, Colour(2, r.code, 0, PALETTE_LEVEL_KIND));
        EXPECT_EQ(r.negative, Colour(2, r.code, 1, PALETTE_CHARGE_STATE));
        EXPECT_EQ(r.negative, Colour(2, r.code, -1, PALETTE_CHARGE_STATE));
        EXPECT_EQ(r.positive, Colour(2, r.code, 0, PALETTE_CHARGE_STATE));
    }
    EXPECT_EQ(0xFFFFFF, Colour(1, 3, 0, 3));
}

TEST(LevelColours, LegendTablesCarryThePaletteColours) {
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(Colour(k, 0, 0, PALETTE_DEFECT_TYPE), LegendColour(defectTypeStringsColouring[k])) << k;
        EXPECT_EQ(Colour(0, k, 0, PALETTE_LEVEL_KIND), LegendColour(deflevTypeStringsColouring[k])) << k;
        // Charge state k is the more negative state of kind k + 1.
        if (k < 6) {
            EXPECT_EQ(Colour(0, k + 1, 1, PALETTE_CHARGE_STATE), LegendColour(chargeTypeStringsColouring[k])) << k;
        }
    }
    EXPECT_EQ(Colour(0, 6, 0, PALETTE_CHARGE_STATE), LegendColour(chargeTypeStringsColouring[6]));
}

}  // namespace
