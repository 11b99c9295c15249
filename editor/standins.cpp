#include "editor/standins.h"

int AllowMeta(int panel, int control, int event, void* data, int eventData1, int eventData2) {
    // Stand-in until the metastable transition panel exists: the switch keeps the state it shows;
    // nothing is checked, dimmed or stored.
    (void)panel, (void)control, (void)event, (void)data, (void)eventData1, (void)eventData2;
    return 0;
}
