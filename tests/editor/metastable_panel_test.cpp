// The metastable transitions on the layer panel and the transition panel, driven as a user's clicks
// drive them; the pairs a transition may link and the switching of a transition, free of the panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/defect_edit.h"
#include "editor/layer_panel.h"
#include "editor/metastable_edit.h"
#include "editor/metastable_panel.h"
#include "editor/panel_copies.h"
#include "grading/grading_controls_panel.h"
#include "model/conversions.h"
#include "model/ids_defectdefpanel.h"
#include "model/ids_gradingpanel.h"
#include "model/ids_layerdefpanel.h"
#include "model/ids_metadefectpanel.h"
#include "model/input_set.h"
#include "model/metastable.h"
#include "problemfiles/definition_file.h"
#include "tests/editor/navigator_fixture.h"

namespace {

using navtest::EditorNavigator;

struct DefectSpec {
    int type;
    std::vector<int> kinds;  // level kinds from level 0
    int distribution = ENERGYDISTR_SINGLE;
};

// Gives defect `d` of `layer` the type and level kinds; every level gets its own cross sections
// (electron 1e-15 (d+1) (k+1), hole a tenth of it) and a uniform density of 1e14 per level.
void SetDefect(LayerParameters& layer, int d, const DefectSpec& s) {
    auto& levels = layer.srh[static_cast<std::size_t>(d)];
    for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
        BulkRecombinationParameters& level = levels[static_cast<std::size_t>(k)];
        level.defecttype = s.type;
        level.numberoflevels = static_cast<int>(s.kinds.size());
        level.levelnumber = k;
        level.aard = k < static_cast<int>(s.kinds.size()) ? s.kinds[static_cast<std::size_t>(k)] : DEFLEVTYPE_NEUTRAL;
        level.energydistribution.type = s.distribution;
        level.sigma_n = 1e-15 * (d + 1) * (k + 1);
        level.sigma_p = 0.1 * level.sigma_n;
        level.Nt.law = LAW_UNIFORM;
        level.Nt.dependence = DEPENDENCE_UNIFORM;
        level.Nt.pureA = level.Nt.pureB = level.Nt.left = level.Nt.right = 1e14;
        level.metaTransition = -1;
        level.metaRole = -1;
    }
}

LayerParameters LayerWith(std::initializer_list<DefectSpec> defects, const std::string& name = "absorber") {
    LayerParameters l;
    InitialiseLayerParameters(&l, 1, 0);
    LayerParameters1_to_2(&l);
    l.name = name;
    l.layernumber = 1;
    l.material.Eg.pureA = l.material.Eg.pureB = l.material.Eg.left = l.material.Eg.right = 1.15;
    int d = 0;
    for (const DefectSpec& s : defects) SetDefect(l, d++, s);
    l.srhteller = d;
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) l.metadefect[static_cast<std::size_t>(t)].transitionnumber = t;
    return l;
}

const DefectSpec kAcceptor{DEFTYPE_ACCEPTOR, {DEFLEVTYPE_0_MIN}};
const DefectSpec kDonor{DEFTYPE_DONOR, {DEFLEVTYPE_PLUS_0}};
const DefectSpec kNeutral{DEFTYPE_NEUTRAL, {DEFLEVTYPE_NEUTRAL}};
const DefectSpec kDoubleAcceptor{DEFTYPE_DOUBLEACCEPTOR, {DEFLEVTYPE_0_MIN, DEFLEVTYPE_MIN_2MIN}};
const DefectSpec kAmphoteric{DEFTYPE_AMPHOTERIC, {DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN}};
const DefectSpec kGaussDonor{DEFTYPE_DONOR, {DEFLEVTYPE_PLUS_0}, ENERGYDISTR_GAUSS};

void SetPair(MetaStableDefectParameters& m, int acceptor, int donor, int D) {
    m.AcceptorDefect = acceptor;
    m.DonorDefect = donor;
    m.donorchargestate = D;
}

struct PairCase {
    const char* name;
    LayerParameters layer;
    std::vector<MetaPair> expected;  // acceptor, donor, donor charge state, code
};

void ExpectPairs(const std::vector<MetaPair>& got, const std::vector<MetaPair>& want, const char* name) {
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].acceptor, want[i].acceptor) << name << " item " << i;
        EXPECT_EQ(got[i].donor, want[i].donor) << name << " item " << i;
        EXPECT_EQ(got[i].donorchargestate, want[i].donorchargestate) << name << " item " << i;
        EXPECT_EQ(got[i].code, want[i].code) << name << " item " << i;
    }
}

class MetastablePanel : public EditorNavigator {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EditorNavigator::SetUp());
        RegisterLayerPanelCallbacks();
        current_metadef = MetaStableDefectParameters{};
    }
    // Puts `layer` into the cell at position 1 and into the editor's stores, and opens it on the
    // layer panel as the editing loop does.
    void EditLayer(const LayerParameters& layer) {
        current_cell.layer[1] = layer;
        current_layers[1] = layer;
        ASSERT_EQ(OpenLayer(1), 0);
    }
    static int I(int panel, int control) {
        int v = 0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    static double D(int panel, int control) {
        double v = 0.0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    static std::string S(int panel, int control) {
        std::string v;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    static bool Shown(int panel, int control) { return CtrlInt(panel, control, ui::ATTR_VISIBLE) == 1; }
    static bool DimmedCtrl(int panel, int control) { return CtrlInt(panel, control, ui::ATTR_DIMMED) == 1; }
    static void Set(int panel, int control, const ui::Value& v) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        a.hasValue = true;
        a.value = v;
        ui::Headless()->pushUserAction(a);
    }
    static std::vector<int> RingValues() {
        int n = 0;
        ui::GetNumListItems(metadefectpanelhandle, METADEFECTPANEL_PAIR, n);
        std::vector<int> values;
        for (int i = 0; i < n; ++i) {
            ui::Value v = 0;
            ui::GetValueFromIndex(metadefectpanelhandle, METADEFECTPANEL_PAIR, i, v);
            values.push_back(std::holds_alternative<int>(v) ? std::get<int>(v) : -1);
        }
        return values;
    }
};

// The pairs of a layer, through the panel-free list and through the panel's ring.
TEST_F(MetastablePanel, PairsOfALayer) {
    const std::vector<PairCase> cases = {
        {"acceptor beside donor", LayerWith({kAcceptor, kDonor}), {{0, 1, 4, 1 + 0 * 7 + 4 * 49}}},
        {"two acceptors", LayerWith({kAcceptor, kAcceptor}), {}},
        {"double acceptor beside acceptor", LayerWith({kDoubleAcceptor, kAcceptor}), {{0, 1, 3, 1 + 0 * 7 + 3 * 49}}},
        {"neutral defect", LayerWith({kNeutral, kAcceptor, kDonor}), {{1, 2, 4, 2 + 1 * 7 + 4 * 49}}},
        {"distributed donor", LayerWith({kAcceptor, kGaussDonor}), {}},
        {"two donors for one acceptor",
         LayerWith({kAcceptor, kDonor, kDonor}),
         {{0, 1, 4, 1 + 0 * 7 + 4 * 49}, {0, 2, 4, 2 + 0 * 7 + 4 * 49}}},
    };
    ASSERT_EQ(cases[0].expected[0].code, 197);
    for (const PairCase& c : cases) {
        for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
            ExpectPairs(PossibleMetaPairs(c.layer, t), c.expected, c.name);
            // Every pair names a donor level of kind D and an acceptor level of kind D - 1.
            for (const MetaPair& p : PossibleMetaPairs(c.layer, t)) {
                EXPECT_GE(FindDefectLevelOfKind(c.layer.srh[static_cast<std::size_t>(p.donor)], p.donorchargestate), 0);
                EXPECT_GE(
                    FindDefectLevelOfKind(c.layer.srh[static_cast<std::size_t>(p.acceptor)], p.donorchargestate - 1),
                    0);
            }
            current_layer = c.layer;
            current_metadef = MetaStableDefectParameters{};
            const int n = fill_meta_chargestates(current_layer, t);
            EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.name;
            std::vector<int> codes;
            for (const MetaPair& p : c.expected) codes.push_back(p.code);
            EXPECT_EQ(RingValues(), codes) << c.name;
            current_layer = c.layer;
            EXPECT_EQ(PrepareMetadefpanel(t), c.expected.empty() ? -1 : 1) << c.name;
        }
    }
}

TEST_F(MetastablePanel, TheOtherEnabledTransitionsDefectsAreNotOffered) {
    LayerParameters l = LayerWith({kAcceptor, kDonor});
    SetPair(l.metadefect[1], 0, 1, 4);
    l.metadefect[1].allowmeta = 1;
    EXPECT_TRUE(PossibleMetaPairs(l, 0).empty());
    EXPECT_EQ(PossibleMetaPairs(l, 1).size(), 1u);  // a transition's own pair does not exclude itself
    l.metadefect[1].allowmeta = 0;
    ExpectPairs(PossibleMetaPairs(l, 0), {{0, 1, 4, 197}}, "other transition off");
}

TEST_F(MetastablePanel, TheStoredPairIsSelectedAndAPairNotOfferedBecomesTheFirst) {
    current_layer = LayerWith({kAcceptor, kDonor, kDonor});
    SetPair(current_metadef, 0, 2, 4);
    ASSERT_EQ(fill_meta_chargestates(current_layer, 0), 2);
    int index = -1;
    ui::GetCtrlIndex(metadefectpanelhandle, METADEFECTPANEL_PAIR, index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(current_metadef.DonorDefect, 2);
    for (auto [a, d, D] : {std::array<int, 3>{-1, -1, 3}, {1, 0, 4}, {0, 2, 5}}) {
        SetPair(current_metadef, a, d, D);
        ASSERT_EQ(fill_meta_chargestates(current_layer, 0), 2);
        ui::GetCtrlIndex(metadefectpanelhandle, METADEFECTPANEL_PAIR, index);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(current_metadef.AcceptorDefect, 0);
        EXPECT_EQ(current_metadef.DonorDefect, 1);
        EXPECT_EQ(current_metadef.donorchargestate, 4);
    }
}

// Switching off gives the defects their shares of the total density, with its law, and clears every
// link of the layer; through the records and through the layer panel's switch.
TEST_F(MetastablePanel, SwitchingOffGivesTheDefectsTheirShares) {
    LayerParameters l = LayerWith({kAcceptor, kAmphoteric, kDonor});
    MetaStableDefectParameters& m = l.metadefect[0];
    SetPair(m, 0, 1, 4);
    m.allowmeta = 1;
    m.initialacceptorconfiguration = 0.25;
    m.NtProfile.law = 1;
    m.NtProfile.dependence = DEPENDENCE_POSITION;
    m.NtProfile.left = 1e16;
    m.NtProfile.right = 3e16;
    m.NtProfile.pureA = 2e16;
    m.NtProfile.pureB = 4e16;
    l.srh[0][0].metaTransition = 0, l.srh[0][0].metaRole = 1;
    l.srh[1][0].metaTransition = 0, l.srh[1][0].metaRole = 0;
    l.srh[2][0].metaTransition = 1, l.srh[2][0].metaRole = 0;  // a link of the other transition
    auto check = [&](const LayerParameters& got, const char* how) {
        EXPECT_EQ(got.metadefect[0].allowmeta, 0) << how;
        for (int d = 0; d < 2; ++d) {
            const double share = d == 0 ? 0.25 : 0.75;
            for (const BulkRecombinationParameters& level : got.srh[static_cast<std::size_t>(d)]) {
                EXPECT_EQ(level.Nt.law, 1) << how;
                EXPECT_EQ(level.Nt.dependence, DEPENDENCE_POSITION) << how;
                EXPECT_NEAR(level.Nt.left, share * 1e16, 1e-12 * 1e16) << how;
                EXPECT_NEAR(level.Nt.right, share * 3e16, 1e-12 * 3e16) << how;
                EXPECT_NEAR(level.Nt.pureB, share * 4e16, 1e-12 * 4e16) << how;
            }
        }
        for (const BulkRecombinationParameters& level : got.srh[2]) EXPECT_EQ(level.Nt.pureA, 1e14) << how;
        for (int d = 0; d < 3; ++d) {
            EXPECT_EQ(got.srh[static_cast<std::size_t>(d)][0].metaTransition, -1) << how << " defect " << d;
            EXPECT_EQ(got.srh[static_cast<std::size_t>(d)][0].metaRole, -1) << how << " defect " << d;
        }
    };
    LayerParameters records = l;
    SwitchMetaTransition(&records, 0, 0);
    check(records, "records");

    ASSERT_NO_FATAL_FAILURE(EditLayer(l));
    ASSERT_TRUE(Shown(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1));
    EXPECT_TRUE(Shown(layerdefpanelhandle, LAYERDEFPANEL_META_EDIT_1));
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, 0);
    AllowMeta(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, ui::EVENT_COMMIT, nullptr, 0, 0);
    check(current_layer, "panel");
    check(current_layers[1], "accepted layer");
    EXPECT_FALSE(Shown(layerdefpanelhandle, LAYERDEFPANEL_META_EDIT_1));
}

// A transition switched on by a file whose pair is unset, names one defect twice or a defect beyond
// the layer's: switching it off clears the flag and the links and writes nothing else.
TEST_F(MetastablePanel, SwitchingOffABrokenPairTouchesNoDensity) {
    for (auto [a, d, D] : {std::array<int, 3>{-1, -1, 3}, {0, 0, 4}, {0, 5, 4}, {6, 1, 4}, {0, 1, 9}}) {
        LayerParameters l = LayerWith({kAcceptor, kDonor});
        SetPair(l.metadefect[0], a, d, D);
        l.metadefect[0].allowmeta = 1;
        l.metadefect[0].NtProfile.pureA = 7e17;
        l.srh[0][0].metaTransition = 0;
        LayerParameters before = l;
        SwitchMetaTransition(&l, 0, 0);
        EXPECT_EQ(l.metadefect[0].allowmeta, 0);
        EXPECT_EQ(l.srh[0][0].metaTransition, -1);
        for (std::size_t k = 0; k < MAX_NUM_DEFECTS; ++k)
            for (std::size_t j = 0; j < MAX_NUM_LEVELS; ++j) {
                EXPECT_EQ(l.srh[k][j].Nt.pureA, before.srh[k][j].Nt.pureA) << a << " " << d << " " << D;
                EXPECT_EQ(l.srh[k][j].Nt.law, before.srh[k][j].Nt.law);
            }
        // Accepting such an edit writes no law outside the layer's defects either.
        LayerParameters accepted = before;
        AcceptMetaTransitionEdit(&accepted, 0, before.metadefect[0]);
        for (std::size_t k = 2; k < MAX_NUM_DEFECTS; ++k)
            for (std::size_t j = 0; j < MAX_NUM_LEVELS; ++j) EXPECT_EQ(accepted.srh[k][j].Nt.law, LAW_UNIFORM);
    }
}

// Ticking the switch opens the panel at once, without Cancel; OK enables the transition with the
// first pair, and all four levels of both defects take the metastable density law.
TEST_F(MetastablePanel, SwitchingOnOpensThePanelAndOkLinksThePair) {
    ASSERT_NO_FATAL_FAILURE(EditLayer(LayerWith({kAcceptor, kDonor})));
    ASSERT_TRUE(Shown(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1));
    EXPECT_FALSE(Shown(layerdefpanelhandle, LAYERDEFPANEL_META_NOTE_1));
    EXPECT_TRUE(Shown(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_2));  // offered while the first is
    Set(metadefectpanelhandle, METADEFECTPANEL_PHONON_FREQUENCY, ui::Value(2e11));
    Push(metadefectpanelhandle, METADEFECTPANEL_OK);
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, 1);
    AllowMeta(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, ui::EVENT_COMMIT, nullptr, 0, 0);
    const LayerParameters& l = current_layers[1];
    EXPECT_EQ(l.metadefect[0].allowmeta, 1);
    EXPECT_EQ(l.metadefect[0].AcceptorDefect, 0);
    EXPECT_EQ(l.metadefect[0].DonorDefect, 1);
    EXPECT_EQ(l.metadefect[0].donorchargestate, 4);
    EXPECT_EQ(l.metadefect[0].phononfrequency, 2e11);
    EXPECT_EQ(l.metadefect[0].sigma_don_n, l.srh[1][0].sigma_n);
    EXPECT_EQ(l.metadefect[0].sigma_acc_p, l.srh[0][0].sigma_p);
    for (std::size_t d = 0; d < 2; ++d)
        for (const BulkRecombinationParameters& level : l.srh[d]) EXPECT_EQ(level.Nt.law, META_DENSITY_LAW);
    EXPECT_EQ(l.srh[1][0].metaTransition, 0);
    EXPECT_EQ(l.srh[1][0].metaRole, 0);
    EXPECT_EQ(l.srh[0][0].metaRole, 1);
    // The panel's request is gone and its Cancel is back for the edit button.
    EXPECT_EQ(servicenumber, 0);
    EXPECT_EQ(service_stack[0].inputtype, INPUT_LAYER);
    EXPECT_EQ(metadefpanelhandles[0], 0);
    EXPECT_TRUE(Shown(metadefectpanelhandle, METADEFECTPANEL_CANCEL));
    EXPECT_EQ(current_layer.metadefect[0].allowmeta, 1);
}

// While the panel that the switch opened waits for OK, it offers no Cancel (the user is asked for a
// pair, not whether to switch); the edit button's panel offers it.
TEST_F(MetastablePanel, PanelOpenedByTheSwitchWaitsWithoutCancel) {
    static int cancelShownWhileWaiting;
    cancelShownWhileWaiting = -1;
    const auto recorder = [](int panel, int control, int event, void* data, int e1, int e2) {
        cancelShownWhileWaiting = Shown(metadefectpanelhandle, METADEFECTPANEL_CANCEL) ? 1 : 0;
        return UpdateCurrentMetaDef(panel, control, event, data, e1, e2);
    };
    ASSERT_NO_FATAL_FAILURE(EditLayer(LayerWith({kAcceptor, kDonor})));
    ui::InstallCtrlCallback(metadefectpanelhandle, METADEFECTPANEL_PHONON_FREQUENCY, recorder, nullptr);
    Set(metadefectpanelhandle, METADEFECTPANEL_PHONON_FREQUENCY, ui::Value(2e11));
    Push(metadefectpanelhandle, METADEFECTPANEL_OK);
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, 1);
    AllowMeta(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(cancelShownWhileWaiting, 0);
    EXPECT_EQ(current_layers[1].metadefect[0].phononfrequency, 2e11);
    EXPECT_TRUE(Shown(metadefectpanelhandle, METADEFECTPANEL_CANCEL));
}

// Cancel keeps the accepted layer as it was before the panel opened, link marks included.
TEST_F(MetastablePanel, CancelKeepsTheLayer) {
    LayerParameters l = LayerWith({kAcceptor, kDonor});
    SetPair(l.metadefect[0], 0, 1, 4);
    l.metadefect[0].allowmeta = 1;
    l.metadefect[0].phononfrequency = 5e12;
    ASSERT_NO_FATAL_FAILURE(EditLayer(l));
    current_cell.layer[1] = current_layers[1];
    const std::string before = celledit::CellText(current_cell);
    Set(metadefectpanelhandle, METADEFECTPANEL_PHONON_FREQUENCY, ui::Value(1e9));
    Set(metadefectpanelhandle, METADEFECTPANEL_TYPE, ui::Value(1));
    Push(metadefectpanelhandle, METADEFECTPANEL_CANCEL);
    EditMetaDefect(layerdefpanelhandle, LAYERDEFPANEL_META_EDIT_1, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(current_metadef.phononfrequency, 1e9);  // the abandoned edit
    for (const LayerParameters* got : {&current_layers[1], &current_layer}) {
        EXPECT_EQ(got->metadefect[0].phononfrequency, 5e12);
        EXPECT_EQ(got->metadefect[0].metastabilitytype, 0);
        EXPECT_EQ(got->srh[0][0].metaTransition, -1);
        EXPECT_EQ(got->srh[1][0].Nt.law, LAW_UNIFORM);
    }
    current_cell.layer[1] = current_layers[1];
    EXPECT_EQ(celledit::CellText(current_cell), before);
}

// A layer that offers no pair shows note 64 only; an enabled first transition is switched off with
// the densities left, the links cleared, and the second keeps its flag.
TEST_F(MetastablePanel, ALayerWithoutPairsShowsTheNoteOnly) {
    LayerParameters l = LayerWith({kAcceptor, kAcceptor});
    SetPair(l.metadefect[0], 0, 1, 4);
    l.metadefect[0].allowmeta = 1;
    l.metadefect[1].allowmeta = 1;
    l.srh[0][0].metaTransition = 0;
    l.srh[1][0].metaRole = 0;
    ASSERT_NO_FATAL_FAILURE(EditLayer(l));
    const int p = layerdefpanelhandle;
    EXPECT_TRUE(Shown(p, LAYERDEFPANEL_META_NOTE_1));
    for (int c : {LAYERDEFPANEL_META_SWITCH_1, LAYERDEFPANEL_META_SWITCH_2, LAYERDEFPANEL_META_EDIT_1,
                  LAYERDEFPANEL_META_EDIT_2, LAYERDEFPANEL_META_NOTE_2})
        EXPECT_FALSE(Shown(p, c)) << c;
    const LayerParameters& got = current_layers[1];
    EXPECT_EQ(got.metadefect[0].allowmeta, 0);
    EXPECT_EQ(got.metadefect[1].allowmeta, 1);
    EXPECT_EQ(got.srh[0][0].metaTransition, -1);
    EXPECT_EQ(got.srh[1][0].metaRole, -1);
    for (std::size_t d = 0; d < 2; ++d) EXPECT_EQ(got.srh[d][0].Nt.pureA, 1e14);
}

// What the panel shows and how its controls keep the edit record.
TEST_F(MetastablePanel, ThePanelsControls) {
    current_layer = LayerWith({kAcceptor, kAmphoteric});
    MetaStableDefectParameters& m = current_layer.metadefect[1];
    SetPair(m, 0, 1, 4);
    m.Eact_EC = 0.3;
    m.Eact_HC = 0.2;
    m.Eact_TR = 0.4;
    m.referencelevel = 0;
    ASSERT_EQ(PrepareMetadefpanel(1), 1);
    const int p = metadefectpanelhandle;
    std::string heading;
    ui::GetCtrlVal(p, METADEFECTPANEL_TITLE, heading);
    EXPECT_EQ(heading, "Metastable transition 2 of absorber");
    // A uniform density of dependence 0 opens as uniform, and the layer keeps it.
    EXPECT_EQ(current_layer.metadefect[1].NtProfile.dependence, DEPENDENCE_UNIFORM);
    // The donor's level of kind +/0 is the amphoteric defect's first level.
    EXPECT_EQ(D(p, METADEFECTPANEL_SIGMA_DON_N), current_layer.srh[1][0].sigma_n);
    EXPECT_EQ(D(p, METADEFECTPANEL_SIGMA_ACC_P), current_layer.srh[0][0].sigma_p);
    EXPECT_EQ(S(p, METADEFECTPANEL_SIGMA_DON_N_SOURCE), "= Cn of defect 2 = amphoteric, level 1 = +/0");
    EXPECT_EQ(S(p, METADEFECTPANEL_SIGMA_DON_P_SOURCE), "= Cp of defect 2 = amphoteric, level 1 = +/0");
    EXPECT_EQ(S(p, METADEFECTPANEL_SIGMA_ACC_N_SOURCE), "= Cn of defect 1 = acceptor");
    // Code 0 derives EE and HE; with two carriers of one kind the electron pair differs by twice
    // the level's distance from EC, the hole pair by twice its distance from EV.
    const double Eg = 1.15, T = 0.4;
    EXPECT_NEAR(current_metadef.Eact_EE, 0.3 - 2 * (T - Eg), 1e-12);
    EXPECT_NEAR(current_metadef.Eact_HE, 0.2 + 2 * T, 1e-12);
    EXPECT_NEAR(D(p, METADEFECTPANEL_E_HE), 0.2 + 2 * T, 1e-12);
    // Code 5 derives TR and HC: only their fields are dimmed.
    ui::SetCtrlVal(p, METADEFECTPANEL_GIVEN_ENERGIES, 5);
    UpdateCurrentMetaDef(p, METADEFECTPANEL_GIVEN_ENERGIES, ui::EVENT_COMMIT, nullptr, 0, 0);
    for (int c : {METADEFECTPANEL_E_TR, METADEFECTPANEL_E_HC}) EXPECT_TRUE(DimmedCtrl(p, c)) << c;
    for (int c : {METADEFECTPANEL_E_EC, METADEFECTPANEL_E_EE, METADEFECTPANEL_E_HE})
        EXPECT_FALSE(DimmedCtrl(p, c)) << c;
    // The transition level from the electron pair, then the hole capture from the hole emission.
    const double T2 = Eg + (current_metadef.Eact_EC - current_metadef.Eact_EE) / 2;
    EXPECT_NEAR(current_metadef.Eact_TR, T2, 1e-12);
    EXPECT_NEAR(current_metadef.Eact_HC, current_metadef.Eact_HE - 2 * T2, 1e-12);
    // The processes exclude each other; a type other than 0 forces and dims them.
    ui::SetCtrlVal(p, METADEFECTPANEL_HOLE_PROCESS, 1);
    UpdateCurrentMetaDef(p, METADEFECTPANEL_HOLE_PROCESS, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::SetCtrlVal(p, METADEFECTPANEL_ELECTRON_PROCESS, 1);
    UpdateCurrentMetaDef(p, METADEFECTPANEL_ELECTRON_PROCESS, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(current_metadef.electronprocess, 1);
    EXPECT_EQ(current_metadef.holeprocess, 0);
    EXPECT_EQ(I(p, METADEFECTPANEL_HOLE_PROCESS), 0);
    ui::SetCtrlVal(p, METADEFECTPANEL_ELECTRON_PROCESS, 0);
    ui::SetCtrlVal(p, METADEFECTPANEL_TYPE, 1);
    SetCaptureProcessesForUser(p, METADEFECTPANEL_TYPE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(current_metadef.electronprocess, 1);
    EXPECT_EQ(I(p, METADEFECTPANEL_ELECTRON_PROCESS), 1);
    EXPECT_TRUE(DimmedCtrl(p, METADEFECTPANEL_ELECTRON_PROCESS));
    EXPECT_TRUE(DimmedCtrl(p, METADEFECTPANEL_HOLE_PROCESS));
    ui::SetCtrlVal(p, METADEFECTPANEL_TYPE, 0);
    SetCaptureProcessesForUser(p, METADEFECTPANEL_TYPE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_FALSE(DimmedCtrl(p, METADEFECTPANEL_ELECTRON_PROCESS));
    EXPECT_EQ(current_metadef.electronprocess, 1);
    // Other events and controls do nothing.
    const double tr = current_metadef.Eact_TR;
    ui::SetCtrlVal(p, METADEFECTPANEL_E_TR, 9.0);
    UpdateCurrentMetaDef(p, METADEFECTPANEL_E_TR, ui::EVENT_COMMIT, nullptr, 0, 0);
    UpdateActivationEnergies(p, METADEFECTPANEL_E_TR, ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    EXPECT_EQ(current_metadef.Eact_TR, tr);
    EXPECT_EQ(AllowMeta(layerdefpanelhandle, LAYERDEFPANEL_META_EDIT_1, ui::EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_EQ(EditMetaDefect(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, ui::EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_EQ(servicenumber, -1);
}

// A transition switched on and accepted on the panel is saved in the definition and loads back.
TEST_F(MetastablePanel, ATransitionIsSavedAndLoadedBack) {
    ASSERT_NO_FATAL_FAILURE(EditLayer(LayerWith({kAcceptor, kDonor})));
    Push(metadefectpanelhandle, METADEFECTPANEL_OK);
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, 1);
    AllowMeta(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, ui::EVENT_COMMIT, nullptr, 0, 0);
    current_cell.layer[1] = current_layers[1];
    const std::string text = celledit::CellText(current_cell);
    const celledit::Sections s = celledit::Cut(text);
    ASSERT_GE(s.layers.size(), 2u);
    std::string block;
    bool in = false;
    for (const std::string& line : s.layers[1]) {
        if (line.rfind("Metastable properties", 0) == 0) in = true;
        if (in) block += line + "\n";
    }
    EXPECT_NE(block.find("Metastable properties: transition 0"), std::string::npos) << text;
    EXPECT_NE(block.find("DonorDefect"), std::string::npos) << block;
    EXPECT_NE(block.find("AcceptorDefect"), std::string::npos) << block;

    const std::string path =
        (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_metastable_transition.def")).string();
    std::ofstream(path) << text;
    auto loaded = std::make_unique<CellDefinition>();
    ASSERT_EQ(ReadCeldefVariableFromDefFile(path, loaded.get()), 1);
    std::remove(path.c_str());
    // The file holds SI units; the editor shows display units.
    for (LayerParameters& layer : loaded->layer) LayerParameters1_to_2(&layer);
    for (InterfaceParameters& f : loaded->interface) InterfaceParameters1_to_2(&f);
    ContactParameters1_to_2(&loaded->leftContact);
    ContactParameters1_to_2(&loaded->rightContact);
    const MetaStableDefectParameters& m = loaded->layer[1].metadefect[0];
    const MetaStableDefectParameters& want = current_layers[1].metadefect[0];
    EXPECT_EQ(m.allowmeta, 1);
    EXPECT_EQ(m.DonorDefect, want.DonorDefect);
    EXPECT_EQ(m.AcceptorDefect, want.AcceptorDefect);
    EXPECT_EQ(m.donorchargestate, want.donorchargestate);
    EXPECT_NEAR(m.sigma_don_n, want.sigma_don_n, 1e-9 * want.sigma_don_n);
    // The transition's block reads back as it was written.
    auto transitionBlock = [](const std::vector<std::string>& lines) {
        std::string out;
        bool in = false;
        for (const std::string& line : lines) {
            if (line.rfind("Metastable properties", 0) == 0) in = true;
            if (in) out += line + "\n";
        }
        return out;
    };
    const celledit::Sections back = celledit::Cut(celledit::CellText(*loaded));
    ASSERT_GE(back.layers.size(), 2u);
    EXPECT_EQ(transitionBlock(back.layers[1]), transitionBlock(s.layers[1]));
}

// The example's absorber with an acceptor and a donor added through the editing core: transition 1
// switched on and accepted is written with its pair, and the definition reads back to the same
// transition.
TEST_F(MetastablePanel, TheExampleAbsorberKeepsItsTransitionThroughTheFile) {
    auto input = std::make_unique<InputParameters>();
    ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
    parameterset1_to_2(&current_cell, input.get());
    ASSERT_EQ(current_cell.layer[0].name, "absorber");
    for (std::size_t i = 0; i < MAX_NUM_LAYERS; ++i) current_layers[i] = current_cell.layer[i];
    LayerParameters absorber = current_cell.layer[0];
    const int first = absorber.srhteller;
    ASSERT_LE(first + 2, MAX_NUM_DEFECTS);
    for (int type : {DEFTYPE_ACCEPTOR, DEFTYPE_DONOR}) {
        DefectLevels levels = absorber.srh[0];
        for (BulkRecombinationParameters& level : levels) {
            InitialiseBulkRecombinationParameters(&level, 0, absorber.srhteller);
            BulkRecombinationParameters1_to_2(&level);
            level.defecttype = type;
        }
        DetermineLevelAards(levels, type);
        ASSERT_EQ(AcceptBulkDefect(absorber, absorber.srhteller, levels), 1);
    }
    current_cell.layer[0] = absorber;
    current_layers[0] = absorber;
    current_layer = absorber;
    ASSERT_EQ(OpenLayer(0), 0);
    Push(metadefectpanelhandle, METADEFECTPANEL_OK);
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, 1);
    AllowMeta(layerdefpanelhandle, LAYERDEFPANEL_META_SWITCH_1, ui::EVENT_COMMIT, nullptr, 0, 0);
    const MetaStableDefectParameters want = current_layers[0].metadefect[0];
    ASSERT_EQ(want.allowmeta, 1);
    current_cell.layer[0] = current_layers[0];
    const std::string text = celledit::CellText(current_cell);
    const std::string head = "Metastable properties: transition 0\n";
    const std::size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos);
    const std::string block = text.substr(at, text.find("\n\n", at + head.size() + 1) - at);
    auto number = [&block](const std::string& keyword) {
        const std::size_t k = block.find(keyword + " :");
        return k == std::string::npos ? -99 : std::stoi(block.substr(k + keyword.size() + 2));
    };
    EXPECT_EQ(number("DonorDefect"), want.DonorDefect) << block;
    EXPECT_EQ(number("AcceptorDefect"), want.AcceptorDefect) << block;
    EXPECT_EQ(want.AcceptorDefect, first);  // the acceptor added first, the donor after it
    EXPECT_EQ(want.DonorDefect, first + 1);

    const std::string path =
        (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_example_transition.def")).string();
    std::ofstream(path) << text;
    auto loaded = std::make_unique<CellDefinition>();
    ASSERT_EQ(ReadCeldefVariableFromDefFile(path, loaded.get()), 1);
    std::remove(path.c_str());
    const MetaStableDefectParameters& m = loaded->layer[0].metadefect[0];
    EXPECT_EQ(m.allowmeta, 1);
    EXPECT_EQ(m.DonorDefect, want.DonorDefect);
    EXPECT_EQ(m.AcceptorDefect, want.AcceptorDefect);
    EXPECT_EQ(m.donorchargestate, want.donorchargestate);
    EXPECT_EQ(m.Eactderived, want.Eactderived);
    EXPECT_EQ(loaded->layer[0].srhteller, first + 2);
}

// A density profile in one line: dependence, law, values at pure A and B, at the left and right.
void SetDensity(Profile& p, int dependence, int law, double a, double b) {
    p.dependence = dependence;
    p.law = law;
    p.pureA = p.left = a;
    p.pureB = p.right = b;
}

// The layer of the transition tests: composition graded 0.2 to 0.8, an acceptor and a donor linked
// by transition 1, whose density is graded over position from 1e14 to 1e15.
LayerParameters GradedLayerWithTransition() {
    LayerParameters l = LayerWith({kAcceptor, kDonor});
    SetDensity(l.composition, DEPENDENCE_POSITION, LAW_LINEAR, 0.2, 0.8);
    l.compositionMode = 1;
    SetPair(l.metadefect[0], 0, 1, 4);
    l.metadefect[0].allowmeta = 1;
    SetDensity(l.metadefect[0].NtProfile, DEPENDENCE_POSITION, LAW_LINEAR, 1e14, 1e15);
    return l;
}

bool RingOffers(int panel, int ring, int value) {
    int index = -1;
    return ui::GetIndexFromValue(panel, ring, index, ui::Value(value)) >= 0 && index >= 0;
}

// The transition panel's law ring opens the grading panel for the transition's density; what the
// grading panel shows at its OK becomes the density of the transition under edit, and the panel's
// OK writes it into the layer while its Cancel leaves the layer as it was.
TEST_F(MetastablePanel, TheDensityIsGradedThroughTheGradingPanel) {
    for (const int answer : {METADEFECTPANEL_CANCEL, METADEFECTPANEL_OK}) {
        ASSERT_NO_FATAL_FAILURE(EditLayer(GradedLayerWithTransition()));
        const int p = metadefectpanelhandle;
        Set(p, METADEFECTPANEL_NT_LAW, ui::Value(LAW_EXPONENTIAL));
        Set(gradingpanelhandle, GRADINGPANEL_B, ui::Value(4e15));
        Push(gradingpanelhandle, GRADINGPANEL_OK);
        Push(p, answer);
        EditMetaDefect(layerdefpanelhandle, LAYERDEFPANEL_META_EDIT_1, ui::EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_TRUE(ui::Headless()->scriptEmpty()) << answer;
        // The transition under edit took the grading either way.
        const Profile& edited = current_metadef.NtProfile;
        EXPECT_EQ(LAW_EXPONENTIAL, edited.law) << answer;
        EXPECT_EQ(DEPENDENCE_POSITION, edited.dependence) << answer;
        EXPECT_DOUBLE_EQ(1e14, edited.left) << answer;
        EXPECT_DOUBLE_EQ(4e15, edited.right) << answer;
        // The panel shows it: law, values, red for a density over position, the diffusion laws.
        EXPECT_EQ(LAW_EXPONENTIAL, I(p, METADEFECTPANEL_NT_LAW));
        EXPECT_DOUBLE_EQ(4e15, D(p, METADEFECTPANEL_NT_B));
        EXPECT_EQ(0xFF0000, CtrlInt(p, METADEFECTPANEL_NT_LAW, ui::ATTR_TEXT_COLOR));
        EXPECT_TRUE(RingOffers(p, METADEFECTPANEL_NT_LAW, LAW_DIFFUSION_ERFC));
        EXPECT_FALSE(RingOffers(p, METADEFECTPANEL_NT_LAW, LAW_EFFECTIVE_MEDIUM));
        for (const LayerParameters* got : {&current_layers[1], &current_layer}) {
            const Profile& stored = got->metadefect[0].NtProfile;
            if (answer == METADEFECTPANEL_OK) {
                EXPECT_EQ(LAW_EXPONENTIAL, stored.law);
                EXPECT_DOUBLE_EQ(1e14, stored.left);
                EXPECT_DOUBLE_EQ(4e15, stored.right);
            } else {
                EXPECT_EQ(LAW_LINEAR, stored.law);
                EXPECT_EQ(1e15, stored.right);
            }
        }
    }
}

// The transition panel's mode ring: on composition only while the composition is graded; each
// mode colours, labels and dims the density controls as on the defect panels; uniform on a layer
// of pure B keeps only the B field.
TEST_F(MetastablePanel, TheDensityModeRingFollowsTheComposition) {
    struct Case {
        int compositionLaw, mode;
        bool onComposition;
        int colour;
        const char* labelA;
        bool law, a, b;
    };
    const Case cases[] = {
        {LAW_LINEAR, DEPENDENCE_COMPOSITION, true, 0x0000FF, "pure A (y=0)", true, true, true},
        {LAW_UNIFORM_Y, DEPENDENCE_POSITION, true, 0xFF0000, "Left (x=0)", true, true, true},
        {LAW_UNIFORM, DEPENDENCE_POSITION, false, 0xFF0000, "Left (x=0)", true, true, true},
        {LAW_UNIFORM, DEPENDENCE_UNIFORM, false, 0x000000, "uniform Nt", false, true, false},
        {LAW_UNIFORM_PURE_B, DEPENDENCE_UNIFORM, false, 0x000000, "uniform Nt", false, false, true},
    };
    for (const Case& c : cases) {
        const int row = static_cast<int>(&c - cases);
        LayerParameters l = GradedLayerWithTransition();
        l.composition.law = c.compositionLaw;
        SetDensity(l.metadefect[0].NtProfile, c.mode, c.mode == DEPENDENCE_UNIFORM ? LAW_UNIFORM : LAW_LINEAR, 3e14,
                   c.mode == DEPENDENCE_UNIFORM ? 3e14 : 6e14);
        current_layer = l;
        ASSERT_EQ(PrepareMetadefpanel(0), 1) << row;
        const int p = metadefectpanelhandle;
        EXPECT_EQ(c.onComposition, RingOffers(p, METADEFECTPANEL_NT_MODE, DEPENDENCE_COMPOSITION)) << row;
        EXPECT_TRUE(RingOffers(p, METADEFECTPANEL_NT_MODE, DEPENDENCE_POSITION)) << row;
        EXPECT_TRUE(RingOffers(p, METADEFECTPANEL_NT_MODE, DEPENDENCE_UNIFORM)) << row;
        EXPECT_EQ(c.mode, I(p, METADEFECTPANEL_NT_MODE)) << row;
        EXPECT_EQ(c.colour, CtrlInt(p, METADEFECTPANEL_NT_A, ui::ATTR_TEXT_COLOR)) << row;
        std::string label;
        ui::GetCtrlAttributeString(p, METADEFECTPANEL_NT_A, ui::ATTR_LABEL_TEXT, label);
        EXPECT_EQ(c.labelA, label) << row;
        EXPECT_EQ(c.law, Shown(p, METADEFECTPANEL_NT_LAW)) << row;
        EXPECT_EQ(c.a, Shown(p, METADEFECTPANEL_NT_A)) << row;
        EXPECT_EQ(c.b, Shown(p, METADEFECTPANEL_NT_B)) << row;
        EXPECT_DOUBLE_EQ(3e14, D(p, c.b && !c.a ? METADEFECTPANEL_NT_B : METADEFECTPANEL_NT_A)) << row;
    }
    // A density from a grading file keeps its two fields dimmed and is never offered "uniform".
    LayerParameters l = GradedLayerWithTransition();
    SetDensity(l.metadefect[0].NtProfile, DEPENDENCE_POSITION, LAW_FROM_FILE, 2e14, 2e14);
    current_layer = l;
    ASSERT_EQ(PrepareMetadefpanel(0), 1);
    const int p = metadefectpanelhandle;
    EXPECT_TRUE(DimmedCtrl(p, METADEFECTPANEL_NT_A));
    EXPECT_TRUE(DimmedCtrl(p, METADEFECTPANEL_NT_B));
    EXPECT_FALSE(RingOffers(p, METADEFECTPANEL_NT_LAW, LAW_UNIFORM));
    // Typing equal values into a linear density brings "uniform" back; different ones remove it.
    SetDensity(l.metadefect[0].NtProfile, DEPENDENCE_POSITION, LAW_LINEAR, 2e14, 5e14);
    current_layer = l;
    ASSERT_EQ(PrepareMetadefpanel(0), 1);
    EXPECT_FALSE(RingOffers(p, METADEFECTPANEL_NT_LAW, LAW_UNIFORM));
    ui::SetCtrlVal(p, METADEFECTPANEL_NT_B, 2e14);
    ui::DispatchControlEvent(p, METADEFECTPANEL_NT_B, ui::EVENT_COMMIT);
    EXPECT_TRUE(RingOffers(p, METADEFECTPANEL_NT_LAW, LAW_UNIFORM));
    ui::SetCtrlVal(p, METADEFECTPANEL_NT_B, 7e14);
    ui::DispatchControlEvent(p, METADEFECTPANEL_NT_B, ui::EVENT_COMMIT);
    EXPECT_FALSE(RingOffers(p, METADEFECTPANEL_NT_LAW, LAW_UNIFORM));
}

// Choosing "uniform pure A(y=0)" for the composition on the layer panel opens no grading panel and
// asks "Caution!" while a density is graded on y. No: nothing changes. Yes: the composition is 0
// at both ends, ND, NA, every y-graded defect density and the y-graded metastable density are
// uniform at their pure-A values, x-graded ones keep their grading with pure B set to pure A, and
// the mode rings offer only "on position" and "uniform".
TEST_F(MetastablePanel, AUniformCompositionAsksAndMakesTheDensitiesUniform) {
    static int panelsOpened;
    panelsOpened = 0;
    const GradingPanelHooks savedHooks = gradingPanelHooks;
    gradingPanelHooks.open = [](const GradingInfo&) { ++panelsOpened; };
    gradingPanelHooks.close = [](const GradingInfo&) {};

    LayerParameters l = GradedLayerWithTransition();
    SetDensity(l.material.Nd, DEPENDENCE_COMPOSITION, LAW_LINEAR, 1e16, 1e17);
    SetDensity(l.material.Na, DEPENDENCE_POSITION, LAW_LINEAR, 3e15, 3e16);
    for (auto& level : l.srh[0]) SetDensity(level.Nt, DEPENDENCE_COMPOSITION, LAW_LINEAR, 1e14, 1e15);
    for (auto& level : l.srh[1]) SetDensity(level.Nt, DEPENDENCE_POSITION, LAW_LINEAR, 2e14, 2e15);
    SetDensity(l.metadefect[0].NtProfile, DEPENDENCE_COMPOSITION, LAW_LINEAR, 5e13, 5e14);
    SetDensity(l.metadefect[1].NtProfile, DEPENDENCE_POSITION, LAW_LINEAR, 6e13, 6e14);
    ASSERT_NO_FATAL_FAILURE(EditLayer(l));
    const int p = layerdefpanelhandle;
    auto choosePureA = [p](int answer) {
        ui::Headless()->clearTranscript();
        ui::Headless()->pushConfirm(answer);
        ui::SetCtrlVal(p, LAYERDEFPANEL_COMPOSITION_LAW, LAW_UNIFORM);
        SetGradingParameters(p, LAYERDEFPANEL_COMPOSITION_LAW, ui::EVENT_COMMIT, &current_layer, 0, 0);
        EXPECT_TRUE(ui::Headless()->scriptEmpty()) << answer;  // the question was asked
    };

    current_cell.layer[1] = current_layer;
    const std::string before = celledit::CellText(current_cell);
    choosePureA(0);
    EXPECT_EQ(LAW_LINEAR, I(p, LAYERDEFPANEL_COMPOSITION_LAW));
    current_cell.layer[1] = current_layer;
    EXPECT_EQ(before, celledit::CellText(current_cell));

    choosePureA(1);
    EXPECT_EQ(0, panelsOpened);
    const LayerParameters& got = current_layer;
    EXPECT_EQ(LAW_UNIFORM, got.composition.law);
    EXPECT_EQ(0.0, got.composition.left);
    EXPECT_EQ(0.0, got.composition.right);
    auto expectUniform = [](const Profile& q, double v, const char* what) {
        EXPECT_EQ(DEPENDENCE_UNIFORM, q.dependence) << what;
        EXPECT_EQ(LAW_UNIFORM, q.law) << what;
        for (double x : {q.pureA, q.pureB, q.left, q.right}) EXPECT_EQ(v, x) << what;
    };
    expectUniform(got.material.Nd, 1e16, "ND");
    expectUniform(got.metadefect[0].NtProfile, 5e13, "metastable density");
    for (const auto& level : got.srh[0]) expectUniform(level.Nt, 1e14, "defect 1");
    for (const auto& level : got.srh[1]) {
        EXPECT_EQ(DEPENDENCE_POSITION, level.Nt.dependence);
        EXPECT_EQ(2e14, level.Nt.pureB);
    }
    EXPECT_EQ(DEPENDENCE_POSITION, got.material.Na.dependence);
    EXPECT_EQ(3e15, got.material.Na.pureB);
    EXPECT_EQ(3e16, got.material.Na.right);
    EXPECT_EQ(DEPENDENCE_POSITION, got.metadefect[1].NtProfile.dependence);
    EXPECT_EQ(6e14, got.metadefect[1].NtProfile.right);
    for (int ring : {LAYERDEFPANEL_ND_MODE, LAYERDEFPANEL_NA_MODE}) {
        EXPECT_FALSE(RingOffers(p, ring, DEPENDENCE_COMPOSITION)) << ring;
        EXPECT_TRUE(RingOffers(p, ring, DEPENDENCE_POSITION)) << ring;
        EXPECT_TRUE(RingOffers(p, ring, DEPENDENCE_UNIFORM)) << ring;
    }
    EXPECT_EQ(DEPENDENCE_UNIFORM, I(p, LAYERDEFPANEL_ND_MODE));
    EXPECT_EQ(DEPENDENCE_POSITION, I(p, LAYERDEFPANEL_NA_MODE));
    ASSERT_EQ(PrepareMetadefpanel(0), 1);
    EXPECT_FALSE(RingOffers(metadefectpanelhandle, METADEFECTPANEL_NT_MODE, DEPENDENCE_COMPOSITION));
    EXPECT_DOUBLE_EQ(5e13, D(metadefectpanelhandle, METADEFECTPANEL_NT_A));
    gradingPanelHooks = savedHooks;
}

// The layer panel's visibility rules for a composition law reach the density controls of the
// defect panels and of the transition panel, and the ND and NA rows by their modes: a uniform
// density in a layer of pure B shows its B field only, and its law ring not at all.
TEST_F(MetastablePanel, TheCompositionRulesReachEveryDensityControl) {
    LayerParameters l = GradedLayerWithTransition();
    SetDensity(l.material.Nd, DEPENDENCE_UNIFORM, LAW_UNIFORM, 1e16, 1e16);
    SetDensity(l.material.Na, DEPENDENCE_POSITION, LAW_LINEAR, 1e15, 1e16);
    l.metadefect[0].allowmeta = 0;  // the defect keeps its own density controls
    ASSERT_NO_FATAL_FAILURE(EditLayer(l));
    current_defect = current_layer.srh[0];
    SetDensity(current_defect[0].Nt, DEPENDENCE_UNIFORM, LAW_UNIFORM, 1e14, 1e14);
    current_metadef = current_layer.metadefect[1];
    SetDensity(current_metadef.NtProfile, DEPENDENCE_UNIFORM, LAW_UNIFORM, 3e13, 3e13);
    const int lp = layerdefpanelhandle, dp = defectdefpanelhandle, mp = metadefectpanelhandle;
    struct Case {
        int compositionLaw;
        bool a, b;  // the shown value field of each uniform density
    };
    for (const Case c : {Case{LAW_UNIFORM_PURE_B, false, true}, Case{LAW_UNIFORM, true, false},
                         Case{LAW_LINEAR, true, false}}) {
        SetVisibilityGradingControls(c.compositionLaw);
        EXPECT_EQ(c.a, Shown(mp, METADEFECTPANEL_NT_A)) << c.compositionLaw;
        EXPECT_EQ(c.b, Shown(mp, METADEFECTPANEL_NT_B)) << c.compositionLaw;
        EXPECT_FALSE(Shown(mp, METADEFECTPANEL_NT_LAW)) << c.compositionLaw;
        EXPECT_EQ(c.a, Shown(dp, DEFECTDEFPANEL_NT_TOTAL_1)) << c.compositionLaw;
        EXPECT_EQ(c.b, Shown(dp, DEFECTDEFPANEL_NT_TOTAL_2)) << c.compositionLaw;
        EXPECT_FALSE(Shown(dp, DEFECTDEFPANEL_NT_LAW)) << c.compositionLaw;
        EXPECT_EQ(c.a, Shown(lp, LAYERDEFPANEL_ND_A)) << c.compositionLaw;
        EXPECT_EQ(c.b, Shown(lp, LAYERDEFPANEL_ND_B)) << c.compositionLaw;
        EXPECT_FALSE(Shown(lp, LAYERDEFPANEL_ND_LAW)) << c.compositionLaw;
        EXPECT_TRUE(Shown(lp, LAYERDEFPANEL_ND_MODE)) << c.compositionLaw;
        // NA is graded on position: both fields and its law ring.
        for (int control : {LAYERDEFPANEL_NA_A, LAYERDEFPANEL_NA_B, LAYERDEFPANEL_NA_LAW, LAYERDEFPANEL_NA_MODE})
            EXPECT_TRUE(Shown(lp, control)) << c.compositionLaw << " " << control;
    }
    // A defect density set by a metastable transition shows no grading controls at all.
    current_defect = current_layer.srh[0];
    current_defect[0].defectnumber = 0;
    current_layer.metadefect[0].allowmeta = 1;
    SetVisibilityGradingControls(LAW_LINEAR);
    for (int control : {DEFECTDEFPANEL_NT_MODE, DEFECTDEFPANEL_NT_LAW, DEFECTDEFPANEL_NT_TOTAL_1})
        EXPECT_FALSE(Shown(dp, control)) << control;
    EXPECT_TRUE(Shown(dp, DEFECTDEFPANEL_META_NOTE));
}

// Switching ND to uniform in a layer of pure B keeps the value of its shown B field.
TEST_F(MetastablePanel, AUniformDopingInAPureBLayerKeepsItsBValue) {
    LayerParameters l = GradedLayerWithTransition();
    l.composition.law = LAW_UNIFORM_PURE_B;
    SetDensity(l.material.Nd, DEPENDENCE_POSITION, LAW_LINEAR, 1e16, 4e16);
    ASSERT_NO_FATAL_FAILURE(EditLayer(l));
    const int p = layerdefpanelhandle;
    ui::SetCtrlVal(p, LAYERDEFPANEL_ND_B, 5e16);
    ui::SetCtrlVal(p, LAYERDEFPANEL_ND_MODE, DEPENDENCE_UNIFORM);
    SetDopingGradingMode(p, LAYERDEFPANEL_ND_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(5e16, D(p, LAYERDEFPANEL_ND_A));
    EXPECT_EQ(5e16, D(p, LAYERDEFPANEL_ND_B));
    EXPECT_FALSE(Shown(p, LAYERDEFPANEL_ND_A));
    EXPECT_TRUE(Shown(p, LAYERDEFPANEL_ND_B));
    EXPECT_FALSE(Shown(p, LAYERDEFPANEL_ND_LAW));
}

// Each doping density's mode ring gives its description and one colour to the description, the
// law ring and the two value fields with their labels.
TEST_F(MetastablePanel, ADopingModeGivesItsDescriptionAndColour) {
    ASSERT_NO_FATAL_FAILURE(EditLayer(GradedLayerWithTransition()));
    const int p = layerdefpanelhandle;
    struct Case {
        int ring, mode;
        const char* text;
        int colour;
    };
    const Case cases[] = {
        {LAYERDEFPANEL_ND_MODE, DEPENDENCE_COMPOSITION, "shallow donor density ND(y) (1/cm3)", 0x0000FF},
        {LAYERDEFPANEL_ND_MODE, DEPENDENCE_POSITION, "shallow donor density ND(x) (1/cm3)", 0xFF0000},
        {LAYERDEFPANEL_ND_MODE, DEPENDENCE_UNIFORM, "shallow uniform donor density ND (1/cm3)", 0x000000},
        {LAYERDEFPANEL_NA_MODE, DEPENDENCE_COMPOSITION, "shallow acceptor density NA(y) (1/cm3)", 0x0000FF},
        {LAYERDEFPANEL_NA_MODE, DEPENDENCE_POSITION, "shallow acceptor density NA(x) (1/cm3)", 0xFF0000},
        {LAYERDEFPANEL_NA_MODE, DEPENDENCE_UNIFORM, "shallow uniform acceptor density NA (1/cm3)", 0x000000},
    };
    for (const Case& c : cases) {
        const bool nd = c.ring == LAYERDEFPANEL_ND_MODE;
        const int text = nd ? LAYERDEFPANEL_ND_TEXT : LAYERDEFPANEL_NA_TEXT;
        const int other = nd ? LAYERDEFPANEL_NA_TEXT : LAYERDEFPANEL_ND_TEXT;
        const std::string otherBefore = S(p, other);
        ui::SetCtrlVal(p, c.ring, c.mode);
        SetDopingGradingMode(p, c.ring, ui::EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_EQ(c.text, S(p, text));
        EXPECT_EQ(otherBefore, S(p, other)) << c.text;
        const int law = nd ? LAYERDEFPANEL_ND_LAW : LAYERDEFPANEL_NA_LAW;
        const int a = nd ? LAYERDEFPANEL_ND_A : LAYERDEFPANEL_NA_A;
        const int b = nd ? LAYERDEFPANEL_ND_B : LAYERDEFPANEL_NA_B;
        for (int control : {text, law, a, b})
            EXPECT_EQ(c.colour, CtrlInt(p, control, ui::ATTR_TEXT_COLOR)) << c.text << " " << control;
        for (int control : {a, b})
            EXPECT_EQ(c.colour, CtrlInt(p, control, ui::ATTR_LABEL_COLOR)) << c.text << " " << control;
    }
}

// The older ND mode handler shows the values of the chosen mode from the layer's ND profile when
// the mode differs from the profile's, keeps the typed values when it is the profile's own, and
// never changes the layer under edit; a layer of one pure material is always uniform.
TEST_F(MetastablePanel, TheOlderNDModeHandlerShowsTheProfilesValuesForANewMode) {
    struct Case {
        int compositionLaw, dependence, ring;
        double a, b;  // the fields afterwards
        int colour;
        bool fixed;  // B field and law ring dimmed
    };
    // The profile: pure A 1e16, pure B 2e16, left 3e16, right 4e16; typed into the fields: 7e16, 8e16.
    const Case cases[] = {
        {LAW_LINEAR, DEPENDENCE_POSITION, DEPENDENCE_COMPOSITION, 1e16, 2e16, 0x0000FF, false},
        {LAW_LINEAR, DEPENDENCE_COMPOSITION, DEPENDENCE_POSITION, 3e16, 4e16, 0xFF0000, false},
        {LAW_LINEAR, DEPENDENCE_POSITION, DEPENDENCE_POSITION, 7e16, 8e16, 0xFF0000, false},
        {LAW_LINEAR, DEPENDENCE_POSITION, DEPENDENCE_UNIFORM, 1e16, 1e16, 0x000000, false},
        {LAW_LINEAR, DEPENDENCE_UNIFORM, DEPENDENCE_UNIFORM, 7e16, 8e16, 0x000000, true},
        {LAW_UNIFORM_PURE_B, DEPENDENCE_POSITION, DEPENDENCE_POSITION, 7e16, 2e16, 0x000000, false},
        {LAW_UNIFORM, DEPENDENCE_POSITION, DEPENDENCE_COMPOSITION, 1e16, 8e16, 0x000000, false},
    };
    for (const Case& c : cases) {
        LayerParameters l = GradedLayerWithTransition();
        Profile& nd = l.material.Nd;
        nd.dependence = c.dependence;
        nd.law = c.dependence == DEPENDENCE_UNIFORM ? LAW_UNIFORM : LAW_LINEAR;
        nd.pureA = 1e16;
        nd.pureB = 2e16;
        nd.left = 3e16;
        nd.right = 4e16;
        ASSERT_NO_FATAL_FAILURE(EditLayer(l));
        const int p = layerdefpanelhandle;
        ui::SetCtrlVal(p, LAYERDEFPANEL_COMPOSITION_LAW, c.compositionLaw);
        ui::SetCtrlVal(p, LAYERDEFPANEL_ND_A, 7e16);
        ui::SetCtrlVal(p, LAYERDEFPANEL_ND_B, 8e16);
        ui::SetCtrlVal(p, LAYERDEFPANEL_ND_MODE, c.ring);
        const Profile before = current_layer.material.Nd;
        SetNDGradingMode(p, LAYERDEFPANEL_ND_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);
        const std::string where = std::to_string(c.compositionLaw) + "/" + std::to_string(c.dependence) + "/" +
                                  std::to_string(c.ring);
        EXPECT_EQ(c.a, D(p, LAYERDEFPANEL_ND_A)) << where;
        EXPECT_EQ(c.b, D(p, LAYERDEFPANEL_ND_B)) << where;
        EXPECT_EQ(c.colour, CtrlInt(p, LAYERDEFPANEL_ND_LAW, ui::ATTR_TEXT_COLOR)) << where;
        EXPECT_EQ(c.colour, CtrlInt(p, LAYERDEFPANEL_ND_TEXT, ui::ATTR_TEXT_COLOR)) << where;
        const int shownMode = c.colour == 0x0000FF ? DEPENDENCE_COMPOSITION
                              : c.colour == 0xFF0000 ? DEPENDENCE_POSITION
                                                     : DEPENDENCE_UNIFORM;
        EXPECT_EQ(shownMode == DEPENDENCE_COMPOSITION ? "shallow donor density ND(y) (1/cm3)"
                  : shownMode == DEPENDENCE_POSITION  ? "shallow donor density ND(x) (1/cm3)"
                                                      : "shallow uniform donor density ND (1/cm3)",
                  S(p, LAYERDEFPANEL_ND_TEXT))
            << where;
        EXPECT_EQ(c.fixed, DimmedCtrl(p, LAYERDEFPANEL_ND_B)) << where;
        EXPECT_EQ(c.fixed, DimmedCtrl(p, LAYERDEFPANEL_ND_LAW)) << where;
        if (c.ring == DEPENDENCE_UNIFORM || c.compositionLaw != LAW_LINEAR) {
            EXPECT_EQ(LAW_UNIFORM, I(p, LAYERDEFPANEL_ND_LAW)) << where;
        }
        const Profile& after = current_layer.material.Nd;
        EXPECT_EQ(before.dependence, after.dependence) << where;
        EXPECT_EQ(before.law, after.law) << where;
        for (auto [was, is] : {std::pair{before.pureA, after.pureA}, std::pair{before.pureB, after.pureB},
                               std::pair{before.left, after.left}, std::pair{before.right, after.right}})
            EXPECT_EQ(was, is) << where;
    }
}

// A law ring first keeps what the grading panel shows as the state of the slot shown last, so
// that a request left open elsewhere finds its values again.
TEST_F(MetastablePanel, ALawRingKeepsTheStateOfTheSlotShownLast) {
    ASSERT_NO_FATAL_FAILURE(EditLayer(GradedLayerWithTransition()));
    const int g = gradingpanelhandle;
    ui::SetCtrlVal(g, GRADINGPANEL_PAR1, 0.123);
    lastparameter = 5;
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_EG_LAW, LAW_PARABOLIC);
    Push(g, GRADINGPANEL_OK);
    SetGradingParameters(layerdefpanelhandle, LAYERDEFPANEL_EG_LAW, ui::EVENT_COMMIT, &current_layer, 0, 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    ui::SetCtrlVal(g, GRADINGPANEL_PAR1, 0.9);
    ASSERT_GE(ui::RecallPanelState(g, ui::StateInMemory{PARAMETER_PANEL_STATE}, 5), 0);
    EXPECT_EQ(0.123, D(g, GRADINGPANEL_PAR1));
}

}  // namespace
