/*
 * Works out which defect pairs a metastable transition may link and keeps the layer's densities,
 * link marks and transition records in step. PossibleMetaPairs offers the pairs, LinkMetaPair
 * marks the chosen one, and AcceptMetaTransitionEdit stores the edit and puts its two defects
 * under the table law. SwitchMetaTransition reverses this on switching off, by copying the stored
 * total density back in shares and clearing the marks.
 */
#include "editor/metastable_edit.h"

#include <algorithm>
#include <string>

#include "model/capacities.h"
#include "model/defect.h"
#include "model/layer.h"
#include "model/metastable.h"
#include "model/profile.h"

namespace {

// The count is clamped so that loops over srh stay within MAX_NUM_DEFECTS whatever srhteller
// holds.
int DefectsInUse(const LayerParameters& layer) { return std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS); }

bool IsDefectOf(const LayerParameters& layer, int d) { return d >= 0 && d < DefectsInUse(layer); }

}  // namespace

std::vector<MetaPair> PossibleMetaPairs(const LayerParameters& layer, int t) {
    std::vector<MetaPair> pairs;
    if (t < 0 || t >= MAX_NUM_METATRANSITIONS) return pairs;
    const int n = DefectsInUse(layer);
    // The donor configuration lies two charge types above the acceptor's, so c stops two short of
    // NCHARGETYPE; acceptor type 1 gives donor type 3, and just the donor's is stored.
    for (int a = 0; a < n; ++a)
        for (int c = MINCHARGETYPE; c + 2 < NCHARGETYPE; ++c)
            for (int d = 0; d < n; ++d) {
                if (MetaPairIsValid(layer, t, a, d, c + 2) == 0) continue;
                MetaPair p;
                p.acceptor = a;
                p.donor = d;
                p.donorchargestate = c + 2;
                std::string label;
                p.code = MakeMetaRingCode(d, a, c + 2, &label);
                pairs.push_back(p);
            }
    return pairs;
}

int FindMetaPair(const std::vector<MetaPair>& pairs, const MetaStableDefectParameters& m) {
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].donor == m.DonorDefect && pairs[i].acceptor == m.AcceptorDefect &&
            pairs[i].donorchargestate == m.donorchargestate)
            return static_cast<int>(i);
    return -1;
}

void ClearMetaLinks(LayerParameters* layer) {
    for (int d = 0; d < DefectsInUse(*layer); ++d) {
        BulkRecombinationParameters& level0 = layer->srh[static_cast<std::size_t>(d)][0];
        level0.metaTransition = -1;
        level0.metaRole = -1;
    }
}

void SwitchMetaTransition(LayerParameters* layer, int t, int on) {
    if (t < 0 || t >= MAX_NUM_METATRANSITIONS) return;
    MetaStableDefectParameters& m = layer->metadefect[static_cast<std::size_t>(t)];
    const int old = m.allowmeta;
    m.transitionnumber = t;
    m.allowmeta = on != 0 ? 1 : 0;
    // Switching off what is already off must not restore, or densities edited since would be
    // overwritten by the shares.
    if (on != 0 || old == 0) return;
    // A pair that was never chosen, or names a defect since removed, restores nothing.
    if (MetaPairIsValid(*layer, t, m.AcceptorDefect, m.DonorDefect, m.donorchargestate) != 0) {
        // The two shares add up to the total: with 0.25 the acceptor defect gets a quarter of
        // NtProfile and the donor defect three quarters.
        const double share = m.initialacceptorconfiguration;
        for (auto& level : layer->srh[static_cast<std::size_t>(m.AcceptorDefect)])
            CopyProfile(level.Nt, m.NtProfile, share);
        for (auto& level : layer->srh[static_cast<std::size_t>(m.DonorDefect)])
            CopyProfile(level.Nt, m.NtProfile, 1.0 - share);
    }
    ClearMetaLinks(layer);
}

int LinkMetaPair(LayerParameters* layer, MetaStableDefectParameters* m, int* donorLevel, int* acceptorLevel) {
    if (!IsDefectOf(*layer, m->DonorDefect) || !IsDefectOf(*layer, m->AcceptorDefect)) return 0;
    auto& donor = layer->srh[static_cast<std::size_t>(m->DonorDefect)];
    auto& acceptor = layer->srh[static_cast<std::size_t>(m->AcceptorDefect)];
    const int kd = FindDefectLevelOfKind(donor, GetDefectLevelFromChargeType(m->donorchargestate, 1));
    const int ka = FindDefectLevelOfKind(acceptor, GetDefectLevelFromChargeType(m->donorchargestate - 2, 0));
    // Both levels are looked up before anything is written, so a failed link leaves the layer and
    // m untouched.
    if (kd < 0 || ka < 0) return 0;
    // The marks sit on level 0 whichever levels were found, and ClearMetaLinks clears them there.
    donor[0].metaTransition = m->transitionnumber;
    donor[0].metaRole = 0;
    acceptor[0].metaTransition = m->transitionnumber;
    acceptor[0].metaRole = 1;
    m->sigma_don_n = donor[static_cast<std::size_t>(kd)].sigma_n;
    m->sigma_don_p = donor[static_cast<std::size_t>(kd)].sigma_p;
    m->sigma_acc_n = acceptor[static_cast<std::size_t>(ka)].sigma_n;
    m->sigma_acc_p = acceptor[static_cast<std::size_t>(ka)].sigma_p;
    if (donorLevel != nullptr) *donorLevel = kd;
    if (acceptorLevel != nullptr) *acceptorLevel = ka;
    return 1;
}

void AcceptMetaTransitionEdit(LayerParameters* layer, int t, const MetaStableDefectParameters& edit) {
    if (t < 0 || t >= MAX_NUM_METATRANSITIONS) return;
    MetaStableDefectParameters& m = layer->metadefect[static_cast<std::size_t>(t)];
    m = edit;
    m.transitionnumber = t;
    m.layernumber = layer->layernumber;
    // Only the law changes here, on every level slot of both defects; the density values are left
    // alone.
    for (const int d : {m.AcceptorDefect, m.DonorDefect}) {
        if (!IsDefectOf(*layer, d)) continue;
        for (auto& level : layer->srh[static_cast<std::size_t>(d)]) level.Nt.law = META_DENSITY_LAW;
    }
}
