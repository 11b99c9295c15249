/*
 * Provides a redraw callback that ignores its arguments, draws nothing and returns 0.
 */
#include "graphs/ac_panel.h"

int RedrawACPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2)
{
  (void)panel;
  (void)control;
  (void)event;
  (void)callbackData;
  (void)eventData1;
  (void)eventData2;
  return 0;
}
