// Short forms of the control reads and attribute writes the defect panels make all the time.
#pragma once

#include "ui/ui.h"

namespace panelctl {

inline void Dim(int panel, int control, bool dimmed) {
    ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, dimmed ? 1 : 0);
}
inline void Show(int panel, int control, bool visible) {
    ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, visible ? 1 : 0);
}
inline int Int(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}
inline double Double(int panel, int control) {
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

}  // namespace panelctl
