// What the panel copies and the requests that open and close them share: saving a panel's state,
// dimming a panel, discarding a copy and the range test of an item index.
#pragma once

#include "ui/ui.h"

namespace panel_copies {

inline void SaveState(int panel, const char* name, int index) {
    if (panel > 0 && index >= 0) ui::SavePanelState(panel, ui::StateInMemory{name}, index);
}

inline void Dim(int panel, int dimmed) {
    if (panel > 0) ui::SetPanelAttribute(panel, ui::PATTR_DIMMED, dimmed);
}

inline void Discard(int& slot) {
    if (slot > 0) ui::DiscardPanel(slot);
    slot = 0;
}

inline bool InRange(int n, int count) { return n >= 0 && n < count; }

}  // namespace panel_copies
