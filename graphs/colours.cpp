#include "graphs/colours.h"

#include <array>

#include "model/defect.h"
#include "ui/ui.h"

namespace {

constexpr int kWhite = 0xFFFFFF;
// Defect types 0 to 6.
constexpr std::array<int, NDEFECTTYPE> kByDefectType = {0x00FF00, 0x0000FF, 0xFF0000, 0x00FFFF,
                                                        0xFF00FF, 0x808000, 0xC0C0C0};
// Level kinds 0 to 6: the state of the transition farther from neutral.
constexpr std::array<int, NDEFLEVTYPE> kByLevelKind = {0x00FF00, 0x000080, 0x00FFFF, 0x0000FF,
                                                       0xFF0000, 0xFF00FF, 0x800000};
// Charge states -3 to +3.
constexpr std::array<int, NCHARGETYPE> kByChargeState = {0x000080, 0x00FFFF, 0x0000FF, 0x00FF00,
                                                         0xFF0000, 0xFF00FF, 0x800000};

bool InRange(int code) { return code >= 0 && code <= 6; }

}  // namespace

int bepaalKleur(const BulkRecombinationParameters* level, int flag, int palette) {
    switch (palette) {
        case PALETTE_DEFECT_TYPE: return InRange(level->defecttype) ? kByDefectType[level->defecttype] : kWhite;
        case PALETTE_LEVEL_KIND: return InRange(level->aard) ? kByLevelKind[level->aard] : kWhite;
        case PALETTE_CHARGE_STATE:
            if (level->aard == DEFLEVTYPE_NEUTRAL) return ui::TRANSPARENT_COLOR;
            if (!InRange(level->aard)) return kWhite;
            // Kind k lies between the charge states k - 1 (more negative) and k.
            return kByChargeState[flag != 0 ? level->aard - 1 : level->aard];
        default: return kWhite;
    }
}
