/*
 * Sets up metastable transitions, codes and checks their defect pairs, and copies capture cross
 * sections from the linked defects. The rule shared by these steps is that level kind k joins
 * charge types k - 1 and k. A donor configuration of charge type D and an acceptor configuration
 * of type D - 2 therefore meet at D - 1, through kind D in the donor defect and kind D - 1 in the
 * acceptor defect. GetDefectLevelFromChargeType gives the kind and FindDefectLevelOfKind then
 * finds the level.
 */
#include "model/metastable.h"

#include <algorithm>

#include "model/defect.h"
#include "model/layer.h"

// The new record is switched off and names no defects; MetaPairIsValid rejects the index -1, so a
// pair must be chosen before the transition can be used.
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
    // Set after the call, so the profile ends up with this quantity whatever the call wrote.
    record->NtProfile.quantity = QUANTITY_NT;

    record->donorchargestate = 3;
    record->DonorDefect = -1;
    record->AcceptorDefect = -1;
}

// Packs the pair as base-7 digits, with the charge state on top: donor 2, acceptor 1 and state 3
// give 2 + 7 + 147 = 156. Decoding needs both defect indices within 0 to 6; an index of -1 does
// not come back.
int MakeMetaRingCode(int donordefect, int acceptordefect, int chargestate, std::string* label) {
    const int code = donordefect + 7 * acceptordefect + 49 * chargestate;
    if (label == nullptr) return code;
    // The texts are looked up at chargestate and chargestate - 2, so both must lie inside the
    // table. The code is still returned when they do not.
    if (chargestate < 2 || chargestate >= NCHARGETYPE) {
        *label = "Error in MakeMetaRingCode";
        return code;
    }
    const char* acceptorState = chargeTypeStrings[chargestate - 2];
    const char* donorState = chargeTypeStrings[chargestate];
    *label = std::string("Transition ") + acceptorState + "/" + donorState + ":\t between defect " +
             std::to_string(acceptordefect + 1) + " (state " + acceptorState + ") (Acceptor) and defect " +
             std::to_string(donordefect + 1) + " (state " + donorState + ") (Donor)";
    return code;
}

// For 156: 156 % 7 = 2 is the donor, 22 % 7 = 1 the acceptor and 156 / 49 = 3 the charge state.
void interpreteMetaRingCode(int code, int* donordefect, int* acceptordefect, int* chargestate) {
    *donordefect = code % 7;
    *acceptordefect = (code / 7) % 7;
    *chargestate = code / 49;
}

int GetDefectLevelFromChargeType(int chargetype, int isdonor) {
    // The lower charge state of the level must be a charge type.
    const int lower = isdonor == 1 ? chargetype - 1 : chargetype;
    // With charge types up to 6, donor type 6 has lower state 5 and gives kind 6, while a
    // non-donor type 6 would need a state 7 and gives -1.
    if (lower < MINCHARGETYPE || lower + 1 >= NCHARGETYPE) return -1;
    return lower + 1;
}

int FindDefectLevelOfKind(const std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>& defect, int kind) {
    // A negative kind is the failure result of GetDefectLevelFromChargeType and must not match a
    // level.
    if (kind < 0) return -1;
    // Level 0 is examined even when the stored count is 0.
    const int levels = std::clamp(defect[0].numberoflevels, 1, MAX_NUM_LEVELS);
    for (int k = 0; k < levels; ++k)
        if (defect[static_cast<std::size_t>(k)].aard == kind) return k;
    return -1;
}

// Runs its checks in stages, each only while `why` is empty, so the reason names the first failure
// and later stages can index with values already checked. The donor is examined before the
// acceptor once the indices are accepted.
int MetaPairIsValid(const LayerParameters& layer, int t, int acceptor, int donor, int D, std::string* reason) {
    std::string why;
    const int defects = std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS);
    auto defectText = [](int d) { return "defect " + std::to_string(d + 1); };
    if (acceptor < 0 || acceptor >= defects) {
        why = "the acceptor configuration names no defect of the layer (" + std::to_string(acceptor + 1) + ")";
    } else if (donor < 0 || donor >= defects) {
        why = "the donor configuration names no defect of the layer (" + std::to_string(donor + 1) + ")";
    } else if (acceptor == donor) {
        why = "both configurations are " + defectText(donor);
    } else if (D < 2 || D >= NCHARGETYPE) {
        why = "the donor charge state " + std::to_string(D) + " lies outside 2 to 6";
    }
    for (const int d : {donor, acceptor}) {
        if (!why.empty()) break;
        const BulkRecombinationParameters& level0 = layer.srh[static_cast<std::size_t>(d)][0];
        if (level0.aard == DEFLEVTYPE_NEUTRAL)
            why = defectText(d) + " is neutral";
        else if (level0.energydistribution.type != ENERGYDISTR_SINGLE)
            why = defectText(d) + " is not a single-energy defect";
    }
    // A `t` outside the range skips the comparison with the other transition. Otherwise 1 - t is
    // the other's index and 2 - t its number in the text: for t = 0 these are 1 and 2.
    if (why.empty() && t >= 0 && t < MAX_NUM_METATRANSITIONS) {
        const MetaStableDefectParameters& other = layer.metadefect[static_cast<std::size_t>(1 - t)];
        for (const int d : {donor, acceptor})
            if (why.empty() && other.allowmeta == 1 && (other.DonorDefect == d || other.AcceptorDefect == d))
                why = defectText(d) + " belongs to metastable transition " + std::to_string(2 - t);
    }
    if (why.empty()) {
        // For D = 3 the donor defect needs a level of kind 3 and the acceptor defect one of kind
        // 2.
        const int kinds[2] = {GetDefectLevelFromChargeType(D, 1), GetDefectLevelFromChargeType(D - 2, 0)};
        const int pair[2] = {donor, acceptor};
        for (int c = 0; c < 2 && why.empty(); ++c)
            if (FindDefectLevelOfKind(layer.srh[static_cast<std::size_t>(pair[c])], kinds[c]) < 0)
                why = defectText(pair[c]) + " has no level of kind " + deflevTypeStrings[kinds[c]];
    }
    if (why.empty()) return 1;
    if (reason != nullptr) *reason = why;
    return 0;
}

// The links are read from level 0 of the defect, and the kind follows from the transition's
// donorchargestate, so both must be up to date before the call. On an early return the transition
// keeps its old cross sections.
void SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(LayerParameters* layer, int defect) {
    if (defect < 0 || defect >= std::clamp(layer->srhteller, 0, MAX_NUM_DEFECTS)) return;
    const auto& levels = layer->srh[static_cast<std::size_t>(defect)];
    const int t = levels[0].metaTransition;
    if (t != 0 && t != 1) return;
    MetaStableDefectParameters& m = layer->metadefect[static_cast<std::size_t>(t)];
    const int role = levels[0].metaRole;
    if (role != 0 && role != 1) return;
    const int kind = role == 0 ? GetDefectLevelFromChargeType(m.donorchargestate, 1)
                               : GetDefectLevelFromChargeType(m.donorchargestate - 2, 0);
    const int k = FindDefectLevelOfKind(levels, kind);
    if (k < 0) return;
    const BulkRecombinationParameters& level = levels[static_cast<std::size_t>(k)];
    if (role == 0) {
        m.sigma_don_n = level.sigma_n;
        m.sigma_don_p = level.sigma_p;
    } else {
        m.sigma_acc_n = level.sigma_n;
        m.sigma_acc_p = level.sigma_p;
    }
}

std::array<std::string, 2> MetaCaptureCrossSectionTexts(int /*configuration*/, const BulkRecombinationParameters& level,
                                                        int defect, int levelIndex) {
    // The clamp keeps the text lookup inside the table for an out-of-range type.
    const int type = std::clamp(level.defecttype, 0, NDEFECTTYPE - 1);
    std::string text = "= Cn of defect " + std::to_string(defect + 1) + " = " + defectTypeStringsSaveAndLoad[type];
    if (type >= DEFTYPE_DOUBLEACCEPTOR && level.aard >= 0 && level.aard < NDEFLEVTYPE)
        text += ", level " + std::to_string(levelIndex + 1) + " = " + deflevTypeStringsSaveAndLoad[level.aard];
    std::string hole = text;
    // Position 3 is the n of "= Cn"; changing that prefix means changing this index.
    hole[3] = 'p';
    return {text, hole};
}
