// Material properties and defect densities at the nodes of a solver state's mesh.
//
// Temporary stand-in until the material grading on the mesh is built: every profile is taken
// linear in position between its left and right values over its layer, and the permittivity
// profile of the N(W) analysis is not updated.
#pragma once

struct BulkRecombinationParameters;
struct CalculationVariables;
struct MetaRecData;
struct MetaStableDefectParameters;
struct RecData;

// Fills the per-node material arrays of the state's calculation set and the compositions of its
// mesh, in the scaled units of the calculation set.
void Full_x_Dependence(CalculationVariables& cv);
// Density of one defect level at the nodes of its layer: peak-to-total ratio x density x `factor`
// into `rec.Ntx`.
void Full_Nt_x_Dependence(CalculationVariables& cv, BulkRecombinationParameters& level, RecData& rec, double factor);
// Density of a metastable defect at the nodes of its layer into `mrec.NtTotal`.
void Full_MetaNt_x_Dependence(CalculationVariables& cv, MetaStableDefectParameters& meta, MetaRecData& mrec);
