#include "model/metastable.h"

#include "model/defect.h"

void InitialiseMetaStableDefectParameters(MetaStableDefectParameters* record, int layernumber) {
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

    InitialiseDefectDensityProfile(record->NtProfile);
    record->NtProfile.quantity = QUANTITY_NT;

    record->donorchargestate = 3;
    record->DonorDefect = -1;
    record->AcceptorDefect = -1;
}
