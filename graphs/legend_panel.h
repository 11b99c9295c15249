// The graph legend: a list of the curves of a result panel's main graph, each with a swatch of its
// colour, its name and a check mark that shows or hides it (with the same curve on the panel's
// other graphs).
#pragma once

// The graph a panel's legend lists; -1 for a panel without a legend.
int SelectFirstGraphctrlFromGraphpanel(int panel);
// Fills the legend list for `panel` and applies its marks once; -1 (list unchanged) for a panel
// without a legend, else 0.
int FillLegendList(int panel);
// Appends one item per plot of `graph` of `panel`.
void AddListItemsToLegendList(int panel, int graph);
// Applies every mark of the list to the curves of `panel` and their siblings; 0.
int RefreshGraphsFromLegend(int panel);
// Shows or hides the same curve on the other graphs of its panel.
void SetGraphVisibilityOfSiblings(int panel, int graph, int plot, int visible);

// The legend list: moving onto an item shows its curve's full name, a separator cannot be marked
// (commit and value changed); the marks are then applied.
int LegendListClicking(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The legend's buttons: invert, all and none (commit only).
int AutomatedLegendChecking(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Makes the callbacks above known to the panel resource by their names.
void RegisterLegendCallbacks();
