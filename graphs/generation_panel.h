// The generation-recombination panel: G(x), the recombination rates and the rates of the defect
// levels ticked in its tree of layers, defects and levels; its text box and cell picture.
#pragma once

struct CalculationVariables;

// Rebuilds the tree of layers, defects and levels from the committed cell (parameterset1): layer i
// has the value 36 i, defect d of it 36 i + 5 d + 1, level m of that defect 36 i + 5 d + m + 2.
// Every level is ticked, no layer or defect. Returns 0.
int FillDefectTree();

// Draws the generation-recombination panel from `state` (the panel output of Calc_Generation).
void DrawGenerationPanel(CalculationVariables* state);

// Redraw callback of the panel's controls: on commit redraws from the live state, and after a
// change of the tree also the occupation graph. Returns 0.
int RedrawGeneration(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Callback of the picture/text switch: 1 shows the cell picture, 0 the text box. Returns 0.
int SwitchStructureTextbox(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Registers the panel's callbacks by name and makes DrawGenerationPanel the panel output of
// Calc_Generation.
void RegisterGenerationPanelCallbacks();
