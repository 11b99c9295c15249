// The illumination of a working point on the action panel (wp) and on the second working-point
// panel (secondwp): an incident spectrum (file or model) from which the generation follows, or a
// given generation profile G(x) (file or model) with its attenuation and ideal photocurrent; the
// dark switch dims what does not apply. Every callback does nothing (returns 0) for another panel.
// Callers other than the panels pass a negative second event datum: -3 asks the file check for a
// count only, -2 for an automatic repair.
#pragma once

struct WorkPoint;

// Controls of the illumination block beside those of the panels' id lists: the file selectors and
// the label of the spectrum block.
inline constexpr int ACTIEPANEL_SPECTRUM_LABEL = 21;
inline constexpr int ACTIEPANEL_SELECT_SPECTRUM_2 = 30;
inline constexpr int ACTIEPANEL_SELECT_SPECTRUM = 122;
inline constexpr int ACTIEPANEL_SELECT_GENERATION = 123;
inline constexpr int SECONDWPPANEL_SELECT_SPECTRUM_2 = 5;
inline constexpr int SECONDWPPANEL_SPECTRUM_LABEL = 9;
inline constexpr int SECONDWPPANEL_SELECT_GENERATION = 33;
inline constexpr int SECONDWPPANEL_SELECT_SPECTRUM = 34;

// The file check of the problem's data files (mode 1 panel, 2 repair, 3 count only) that the
// switches run; installed at start-up. Without one every file counts as found.
extern int (*illuminationFileCheck)(int mode);

// Commit of the generation-mode switch: illumination (0) or a given generation (1). A given
// generation switches the optical capture by defect levels off, after a confirmation when
// `ErrorMessageMode` is 0 (declined: the illumination stays) or with a logged warning otherwise.
int SpecifyIlluminationOrGeneration(int panel, int control, int event, void* callbackData, int eventData1,
                                    int eventData2);
// Commit of the generation-source switch (file or model); a file stays chosen only when the file
// check finds every file. Ends with the ideal current of the source.
int SetGxMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Commit of the spectrum-source switch (file or model). Ends with the powers of the spectrum.
int SetSpectrumMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Commit of the attenuation: stored in the working point; the attenuated current follows (0 dark).
int UpdateAttenuation(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Left click on a spectrum selector: chooses a spectrum file (nothing while the box is dimmed).
int SetSpectrumPath(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Left click on the generation selector: chooses a generation file; -1 when none was chosen.
int SetGenerationPath(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Commit: hides the panel and shows the action panel.
int GenerationOK(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Dims the blocks of the panel that do not apply for the dark switch, the cut-off switch and
// whether the generation is given (non-zero) or follows from the spectrum (0).
void DimLightSourceBlocks(int generationGiven, int panel);
// The ideal current of the working point's generation source, shown with the attenuated current
// (`idealcurrent` x attenuation / 100); returns the integral of G (1/(m2 s)), -1.0 for another panel.
double ShowIdealCurrentFromGenerationFileOrModel(int panel, WorkPoint* point);
// Rebuilds the spectrum of the working point and shows its powers; returns `P_spectrum` (W/m2),
// -1.0 for another panel.
double CalculateIncidentLightIntensityFromSpectrumFileOrModel(int panel, WorkPoint* point);

// Binds the callbacks above to their names.
void RegisterIlluminationCallbacks();
