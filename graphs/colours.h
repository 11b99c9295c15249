// Colours of the curves of bulk defect levels (band diagram and occupation plots).
#pragma once

struct BulkRecombinationParameters;

// Colour palettes of the level curves.
enum LevelPalette : int {
    PALETTE_DEFECT_TYPE = 0,   // by the defect type
    PALETTE_LEVEL_KIND = 1,    // by the level kind (its charge transition)
    PALETTE_CHARGE_STATE = 2,  // by one charge state of the level kind
};

// The RGB colour of the level's curve in the palette. In the charge-state palette a non-zero
// `flag` selects the level's more negative charge state, 0 its more positive one, and a neutral
// level is transparent. A type or kind outside 0 to 6, or another palette, gives white.
int bepaalKleur(const BulkRecombinationParameters* level, int flag, int palette);
