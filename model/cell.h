// The cell definition: layers, interfaces, contacts and the sign conventions.
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/contact.h"
#include "model/interface.h"
#include "model/layer.h"

struct CellDefinition {
    std::array<LayerParameters, MAX_NUM_LAYERS> layer;              // left (0) to right
    std::array<InterfaceParameters, MAX_NUM_INTERFACES> interface;  // i between layers i and i + 1
    int numberoflayers = 0;
    ContactParameters leftContact;   // the left ("back") contact
    ContactParameters rightContact;  // the right ("front") contact
    int voltageAppliedTo = -1;       // -1 left contact, +1 right contact
    int cellReferenceSystem = 1;     // 1 consumer, 0 generator
    int signV = 1;                   // internal voltage times signV is the voltage shown
    int signJ = 1;                   // internal current density times signJ is the one shown
};

extern CellDefinition zonnecel;        // the active cell (display units)
extern CellDefinition current_cell;    // the edit copy (display units)
extern CellDefinition cell_for_batch;  // the cell the batch set-up inspects

void InitialiseCellDefinition(CellDefinition* cell);
// The records of InitialiseCellDefinition only, without its cell-panel steps (for a cell that is
// not shown, such as a reader's scratch copy).
void InitialiseCellRecords(CellDefinition* cell);
void FreeCellDefinition(CellDefinition* cell);
void CopyCellParameters(CellDefinition* dst, const CellDefinition* src);

// The sign rule: signV +1 when the voltage is applied to the left contact (-1), else -1;
// signJ = signV for the consumer convention (1), else -signV.
int SignVFromReferences(int voltageAppliedTo, int cellReferenceSystem);
int SignJFromReferences(int voltageAppliedTo, int cellReferenceSystem);
void SetSignsFromReferences(CellDefinition* cell);

// A voltage of the solver as the texts on the panels and in messages show it with `decimals`
// decimals: times the active cell's signV, and 0 where it rounds to zero there (not the -0.000 that
// a zero times a sign of -1, or a rounding residue below zero, prints).
double ShownVoltage(double V, int decimals);
