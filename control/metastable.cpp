/*
 * Gives one metastable defect record the starting values of a transition that is not in use,
 * whatever the record held before.
 */
#include "control/metastable.h"

void InitialiseMetaStableDefectParameters(MetaStableDefectParameters* record, int layernumber)
{
  record->layernumber = layernumber;
  record->allowmeta = 0;
  record->initialacceptorconfiguration = 0.5;
  record->Eactderived[EACT_FLAG_TR] = 0;
  record->Eactderived[EACT_FLAG_EC] = 0;
  record->Eactderived[EACT_FLAG_EE] = 1;
  record->Eactderived[EACT_FLAG_HC] = 0;
  record->Eactderived[EACT_FLAG_HE] = 1;
  record->metastabilitytype = 0;
  record->electronprocess = 0;
  record->holeprocess = 0;
  record->sigma_acc_n = 1e-19;
  record->sigma_acc_p = 1e-19;
  record->sigma_don_n = 1e-19;
  record->sigma_don_p = 1e-19;
  record->Eact_EE = 0.0;
  record->Eact_HC = 0.0;
  record->Eact_EC = 0.0;
  record->Eact_HE = 0.0;
  record->Eact_TR = 0.0;
  record->referencelevel = 0;
  record->phononfrequency = 5e12;

  // A reference, so the assignments below land in the record itself.
  Profile& nt = record->NtProfile;
  nt.law = 0;
  nt.dependence = 0;
  nt.pureA = 1e20;
  nt.pureB = 1e20;
  nt.par3 = 1e20;
  nt.par4 = 1.0;
  nt.par5 = 1.0;
  nt.left = 1e20;
  nt.right = 1e20;
  nt.quantity = QUANTITY_NT;
  // A uniform profile holds no table.
  nt.xlist.clear();
  // Both lists are emptied together with the zero count, so a reused record keeps no points of an
  // earlier table.
  nt.ylist.clear();
  nt.nf = 0;

  record->donorchargestate = 3;
  // Defect indices start at 0, so -1 marks "none linked"; a 0 here would point at the first
  // defect.
  record->DonorDefect = -1;
  record->AcceptorDefect = -1;
}
