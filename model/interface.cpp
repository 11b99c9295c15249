/*
 * Sets an interface record and its defect slots to starting values. The interface initialiser
 * calls the defect initialiser for each slot, passing its own index and the slot number, so that a
 * defect record knows where it belongs.
 */
#include "model/interface.h"

#include "model/defect.h"

void InitialiseInterfaceParameters(InterfaceParameters* interface, int index) {
    interface->interfacename.clear();
    interface->numberofIFdefects = 0;
    interface->interfacenumber = index;
    interface->IBtunneling = 0;
    interface->me = 1.0;
    interface->mh = 1.0;
    // The slots are filled although the count is 0, so a defect taken into use later starts from
    // defined values.
    for (int k = 0; k < MAX_NUM_IFDEFECTS; ++k)
        InitialiseInterfaceRecombinationParameters(&interface->IFdefect[static_cast<std::size_t>(k)], index, k);
}

void InitialiseInterfaceRecombinationParameters(InterfaceRecombinationParameters* defect, int interfaceIndex,
                                                int defectIndex) {
    defect->interfacenumber = interfaceIndex;
    defect->defectnumber = defectIndex;
    defect->defecttype = DEFTYPE_NEUTRAL;
    defect->sigma_nleft = 1e-19;
    defect->sigma_nright = 1e-19;
    defect->sigma_pleft = 1e-19;
    defect->sigma_pright = 1e-19;
    defect->N = 1e10;
    // Equal to N because the peak-to-total ratio below is 1: 1e10 / 1 = 1e10.
    defect->Ntotal = 1e10;
    defect->tunnelingToTrap = 0;
    defect->mh = 1.0;
    defect->me = 1.0;
    EnergyDistribution& e = defect->energydistribution;
    e.type = ENERGYDISTR_SINGLE;
    e.Ekar = 0.1;
    e.Ecor = 0.0;
    e.Et = 0.6;
    e.reference = EREF_ABOVE_HIGHEST_EV;
    e.peaktototal = 1.0;
    // useEcor and degeneracyOne belong to bulk levels; they are left alone here.
}
