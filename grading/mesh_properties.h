// Material properties and defect densities at the nodes of a solver state's mesh: every graded
// profile of the calculation set evaluated at the nodes of its layer, in the scaled units of the
// calculation set, with the temperature dependences of the working point.
#pragma once

#include <array>

#include "model/defaults.h"

struct BulkRecombinationParameters;
struct CalculationVariables;
struct MetaRecData;
struct MetaStableDefectParameters;
struct RecData;

// Fills the per-node material arrays of the state's calculation set and the compositions of its
// mesh, layer by layer: the composition at the node positions, every other property at the
// node compositions (the donor and acceptor densities at the positions when graded on x), then
// the net doping, the carrier density factors and the band-edge terms; finally the permittivity
// profile of the N(W) analysis in `NW`. Grading files are placed with the layers of the cell being
// calculated. Returns 0, or -1 when a permittivity, NC, NV or mobility is not a positive number at
// some node (reported once per layer and property; such values and the band terms of their layer
// are stored as 0): the state cannot be calculated.
int Full_x_Dependence(CalculationVariables& cv);

// The band terms of a state's nodes (carrier density factors, band-edge terms) with the properties
// and layer maxima they were formed from, kept aside before the state changes its mesh.
struct BandTermsKept {
    using Nodes = std::array<double, MAX_NUM_MESHPOINTS>;
    int N = 0;
    double kT = 0.0, Fi_m_left = 0.0;
    Nodes Chi{}, Eg{}, NC{}, NV{}, n0{}, p0{}, Ecshift{}, Evshift{};
    std::array<bool, MAX_NUM_LAYERS> usable{};  // the layer's band terms were formed (not zeros)
    std::array<double, MAX_NUM_LAYERS> NCmax{}, NVmax{}, chimax{}, chiEgmax{};
};
// Keeps the state's band terms as Full_x_Dependence formed them on its mesh.
void KeepBandTerms(const CalculationVariables& cv, BandTermsKept& kept);
// Full_x_Dependence on a new mesh, node k taking the band terms of node from[k] of `kept` (-1:
// none; a node of the same layer) wherever every input of a term has the same bits: each value is
// the one Full_x_Dependence forms.
int Full_x_Dependence(CalculationVariables& cv, const BandTermsKept& kept, const int* from);
// Density of one defect level of the calculation set at the nodes of its layer: `factor` x the
// level's density x the peak-to-total ratio of its energy distribution, into `rec.Ntx`. Other
// nodes are left as they are.
void Full_Nt_x_Dependence(CalculationVariables& cv, BulkRecombinationParameters& level, RecData& rec, double factor);
// Density of a metastable defect at the nodes of its layer into `mrec.NtTotal`.
void Full_MetaNt_x_Dependence(CalculationVariables& cv, MetaStableDefectParameters& meta, MetaRecData& mrec);
