// The short cell definition: the counts, switches and grading-law codes of one cell, from which a
// batch decides which batch parameters a cell (or every definition file of a batch) offers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/capacities.h"
#include "model/profile.h"

struct CellDefinition;

struct ShortContact {
    int flatband = 0;
    int opticalFilter = 0;
    int wavelengthIndependent = 0;
    int transmission = 0;
    int tunnelingToContact = 0;
};

// One level of one bulk defect.
struct ShortLevel {
    int numberoflevels = 0;           // levels of the defect, 1 to 4
    int distributiontype = 0;         // 0 single, 1 uniform, 2 gauss, 3 CB tail, 4 VB tail
    int optCaptElectronsEnabled = 0;  // 1: the level captures electrons optically
    int optCaptHolesEnabled = 0;
    int optCaptElectronsFromModel = 0;  // 1: the electron table comes from the model, 0 from a file
    int optCaptHolesFromModel = 0;
    ShortProfile Nt;  // grading of the defect density
};

// One metastable transition of a layer.
struct ShortMetaDefect {
    int active = 0;                                // 1: the transition is in use
    int DonorDefect = 0;                           // defect (from 0) of the donor-like configuration
    int AcceptorDefect = 0;                        // defect of the acceptor-like configuration
    std::array<std::int8_t, 5> userdefinedEact{};  // the flags of "UserDefined Activation Energies"
    ShortProfile Nt;                               // grading of the transition's density
};

struct ShortLayer {
    int compositionLaw = 0;
    int srhteller = 0;  // bulk defects, 0 to 7
    ShortProfile chi, Eg, eps, Nc, Nv, Nd, Na, mu_n, mu_p, v_th_n, v_th_p, K_rad, c_n_auger, c_p_auger;
    int absorptionLaw = 0;
    int fromfileA = 0;  // 1: absorption of pure A from a file
    int fromfileB = 0;
    int TunnelingInLayer = 0;
    std::array<std::array<ShortLevel, MAX_NUM_LEVELS>, MAX_NUM_DEFECTS> srh;  // [defect][level]
    std::array<ShortMetaDefect, MAX_NUM_METATRANSITIONS> metadefect;
};

struct ShortIFDefect {
    int distributiontype = 0;
    int tunnelingToTrap = 0;
};

struct ShortInterface {
    int numberofIFdefects = 0;  // 0 to 3
    int defined = 0;            // 1: the interface carries properties
    int IBtunneling = 0;
    std::array<ShortIFDefect, MAX_NUM_IFDEFECTS> IFdefect;
};

struct ShortCellDefinition {
    int numberoflayers = 0;  // 0 to 7
    ShortContact leftContact;
    ShortContact rightContact;
    std::array<ShortLayer, MAX_NUM_LAYERS> layer;
    std::array<ShortInterface, MAX_NUM_INTERFACES> interface;  // i between layers i and i + 1
};

// The defaults of an empty cell: no layers, flat-band contacts without filters, every profile
// uniform, every optical-capture table from the model, no interface properties. The tunnelling
// switches and the metastable transitions are reset as well (off, no linked defects).
void InitialiseShortCellDefinition(ShortCellDefinition* cell);

// Copies the short information of a cell. Entries beyond the cell's counts (layers, defects,
// levels, interfaces, interface defects) are left as they were; a count beyond its capacity is
// copied as the capacity.
void LongToShortCellDefinition(const CellDefinition* cell, ShortCellDefinition* shortCell);

// Initialises the record and fills it from the definition file at `path`. Returns 1 when the file
// was read up to its front contact, -1 on failure: a file that cannot be opened, a read error or
// an end of the file before the front contact, a file without layers, or a file that holds more
// layers, defects, levels or interface defects than a cell can (reported with the file's name).
// On failure the record holds what was read so far.
int ReadShortCeldefVariableFromDefFile(const std::string& path, ShortCellDefinition* cell);

// 1 when a layer below the record's numberoflayers has a transition entry whose `active` is 1,
// else 0.
int CheckMETAModeShort(const ShortCellDefinition* cell);
