#include "model/contact.h"

void InitialiseContactParameters(ContactParameters* contact, int side) {
    contact->Fi_m = 5.0;
    contact->barrierHeight = 0.2;
    contact->bandBending = 0.0;
    if (side == -1) {
        contact->Sn = 1e3;
        contact->Sp = 1e5;
    } else {
        contact->Sn = 1e5;
        contact->Sp = 1e3;
    }
    contact->tunnelingToContact = 0;
    contact->me = 1.0;
    contact->mh = 1.0;
    contact->flatband = 1;
    contact->recalculate = 1;
    contact->opticalFilter = 0;
    contact->transmission = 1;
    contact->wavelengthIndependent = 0;
    contact->filterValue = 0.0;
    contact->filterfile.clear();
    // dopingType keeps its value: it is the result of the last contact check.
}
