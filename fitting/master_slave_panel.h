// Groups of simultaneous fit parameters on the fitting set-up panel, and the command that writes
// the best parameter set of the last run into the problem.
#pragma once

struct CurveFitter;

// The analysis of the groups on `theBatch`, then the panel: the rows of each group in its colour,
// the slaves' start values as indicators in line with their master, the group legend and the
// indicators of the groups in use.
void SetSimultaneousPropertiesOfCurvefitParameters(CurveFitter& curvefit);
// The panel part alone, for `groups` groups.
void ShowSimultaneousCurvefitParameters(const CurveFitter& curvefit, int groups);

// Sets the slave's row of the panel from its master's row: bounds and start value converted, the
// switch "start value = actual value" copied; the start value coloured as a warning when it lies
// outside the slave's new range.
void AdaptSlaveValuesToMasterValuesInGUI(int slave, int master);
// For a master row, brings each of its slaves in line; nothing for another row.
void PossiblyAdaptSlavesToMasterInGUI(int row);

// Callback of the best-set button: on commit it dims the button and writes the best complete
// trial of the last run into the problem. Always 0.
int SaveBestParameterSetInCellDefinition(int panel, int control, int event, void* callbackData, int eventData1,
                                         int eventData2);

void RegisterCurveFitterCallbacks();
