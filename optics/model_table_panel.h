#pragma once

#include "model/model_table.h"

// Sets `nparameters` and the bis flags of `model` for its number, writes the title of the panel
// of its kind and gives the value and bis controls their ranges, notation and bis labels.
void SetModelParameterNumberAndNames(ModelParameters* model);

// Copies the table row of the record's number into the record (counts, name, the used values
// and names) and shows it on the panel of its kind. Nothing for kind -1 or an unknown number.
void LoadActualModelParameterValues(ModelParameters* model);

// Reads the value control of parameter i into the record and shows its bis value.
void MatchBisParameterValueToParameterValue(ModelParameters* model, int i);

// Reads the bis control of parameter i, converts it back into the value control and the record.
void MatchParameterValueToBisParameterValue(ModelParameters* model, int i);

// Fills a model ring: kind 0 the spectrum models, kind 1 the generation models (label the name,
// value the number, in table order); kind 2 the one absorption submodel `number`, and marks the
// submodels in use on the absorption-model panel.
void FillModelSelectOptions(int panel, int control, int kind, int number);

// The rings of the action panel and the second-working-point panel, filled at start-up.
void FillStartUpModelRings();
