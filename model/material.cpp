/*
 * Gives a material its start-up values and finds its property profiles, either by position or by
 * quantity identifier. InitialiseMaterialParameters resets the profiles through one helper, so a
 * table or law from earlier use does not survive a reset. The two lookups return pointers into the
 * record passed in, so these stay valid only as long as that record does.
 */
#include "model/material.h"

#include "model/absorption_model.h"

namespace {

// The rows in InitialiseMaterialParameters fill these fields by position, so the order here must
// not change. For Eg, {1.2, 1.2, 0.5, 1.0, 1.0, 1.2, 1.2, QUANTITY_EG} gives pureA = pureB = 1.2,
// par3 = 0.5 and left = right = 1.2.
struct ProfileDefaults {
    double pureA, pureB, par3, par4, par5, left, right;
    int quantity;
};

// Law 0 with the given values; the grading file is emptied unless told otherwise.
void SetDefaults(Profile& p, const ProfileDefaults& v, bool clearFile) {
    p.law = LAW_UNIFORM;
    p.pureA = v.pureA;
    p.pureB = v.pureB;
    p.par3 = v.par3;
    p.par4 = v.par4;
    p.par5 = v.par5;
    p.left = v.left;
    p.right = v.right;
    p.quantity = v.quantity;
    if (clearFile) p.gradingfile.clear();
    // A uniform profile holds no table.
    p.xlist.clear();
    p.ylist.clear();
    p.nf = 0;
}

}  // namespace

// Needs a non-null record. `layer` is only passed on to SetDefaultAbsorptionModel.
void InitialiseMaterialParameters(MaterialParameters* material, int layer, int clearname) {
    MaterialParameters& m = *material;
    if (clearname != 0) m.materialname.clear();
    m.d = 2e-6;
    m.thicknessunit = 0.0;
    m.materialchoice = MATERIAL_PURE_A;

    SetDefaults(m.chi, {4.5, 4.5, 1.0, 1.0, 1.0, 4.5, 4.5, QUANTITY_CHI}, true);
    SetDefaults(m.Eg, {1.2, 1.2, 0.5, 1.0, 1.0, 1.2, 1.2, QUANTITY_EG}, true);
    SetDefaults(m.eps, {10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, QUANTITY_EPS}, true);
    SetDefaults(m.Nc, {1e25, 1e25, 10.0, 10.0, 10.0, 1e25, 1e25, QUANTITY_NC}, true);
    SetDefaults(m.Nv, {1e25, 1e25, 10.0, 10.0, 10.0, 1e25, 1e25, QUANTITY_NV}, true);
    SetDefaults(m.Nd, {1e21, 1e21, 10.0, 10.0, 10.0, 1e21, 1e21, QUANTITY_ND}, true);
    SetDefaults(m.Na, {1e21, 1e21, 10.0, 10.0, 10.0, 1e21, 1e21, QUANTITY_NA}, true);
    SetDefaults(m.mu_n, {0.005, 0.005, 0.001, 1.0, 1.0, 0.005, 0.005, QUANTITY_MU_N}, true);
    SetDefaults(m.mu_p, {0.005, 0.005, 0.001, 1.0, 1.0, 0.005, 0.005, QUANTITY_MU_P}, true);
    SetDefaults(m.Massn, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, QUANTITY_MASSN}, true);
    SetDefaults(m.Massp, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, QUANTITY_MASSP}, true);
    SetDefaults(m.v_th_n, {1e5, 1e5, 10.0, 10.0, 10.0, 1e5, 1e5, QUANTITY_VTH_N}, true);
    SetDefaults(m.v_th_p, {1e5, 1e5, 10.0, 10.0, 10.0, 1e5, 1e5, QUANTITY_VTH_P}, true);
    SetDefaults(m.K_rad, {0.0, 0.0, 10.0, 10.0, 10.0, 1e25, 1e25, QUANTITY_KRAD}, true);
    SetDefaults(m.c_n_auger, {0.0, 0.0, 10.0, 10.0, 10.0, 1e25, 1e25, QUANTITY_CN_AUGER}, true);
    SetDefaults(m.c_p_auger, {0.0, 0.0, 10.0, 10.0, 10.0, 1e25, 1e25, QUANTITY_CP_AUGER}, true);
    // SetDefaults leaves `dependence` alone, so the two doping profiles are reset here; the other
    // profiles keep the value they had.
    m.Nd.dependence = DEPENDENCE_UNIFORM;
    m.Na.dependence = DEPENDENCE_UNIFORM;

    m.TunnelingInLayer = 0;

    LayerAbsorption& a = m.absorption;
    // With false the grading keeps its file name, unlike the sixteen property profiles; the two
    // absorption file names are emptied separately below.
    SetDefaults(a.absorptiongrading, {1200.0, 1200.0, 250.0, 250.0, 0.0, 1.2, 1.2, QUANTITY_ALPHA}, false);
    a.traditionalA_pureA = 1e7;
    a.traditionalB_pureA = 0.0;
    a.traditionalA_pureB = 1e7;
    a.traditionalB_pureB = 0.0;
    a.absorptionsourceA = 0;
    a.absorptionsourceB = 0;
    a.absorptionfileA.clear();
    a.absorptionfileB.clear();

    SetDefaultAbsorptionModel(&m.absorption, layer, 2, 63);
}

namespace {
// One switch serves both overloads of MaterialProfile: for a const material the return type
// becomes a pointer to const Profile. TunnelingInLayer is no profile and takes no index, so K_rad
// is 13 and c_n_auger 14. An index outside 0 to 15 gives null.
template <typename M>
auto MaterialProfileOf(M& m, int i) -> decltype(&m.chi) {
    switch (i) {
        case 0: return &m.chi;
        case 1: return &m.Eg;
        case 2: return &m.eps;
        case 3: return &m.Nc;
        case 4: return &m.Nv;
        case 5: return &m.Nd;
        case 6: return &m.Na;
        case 7: return &m.mu_n;
        case 8: return &m.mu_p;
        case 9: return &m.Massn;
        case 10: return &m.Massp;
        case 11: return &m.v_th_n;
        case 12: return &m.v_th_p;
        case 13: return &m.K_rad;
        case 14: return &m.c_n_auger;
        case 15: return &m.c_p_auger;
        default: return nullptr;
    }
}
}  // namespace

Profile* MaterialProfile(MaterialParameters& material, int i) { return MaterialProfileOf(material, i); }
const Profile* MaterialProfile(const MaterialParameters& material, int i) { return MaterialProfileOf(material, i); }

// Takes quantity identifiers, not the positions of MaterialProfile. The two number ranges overlap
// from 10 to 15, so mixing them up can return a wrong profile instead of null. The absorption
// grading is not covered: QUANTITY_ALPHA gives null.
Profile* MaterialProfileOfQuantity(MaterialParameters& m, int quantity) {
    switch (quantity) {
        case QUANTITY_EG: return &m.Eg;
        case QUANTITY_CHI: return &m.chi;
        case QUANTITY_EPS: return &m.eps;
        case QUANTITY_NC: return &m.Nc;
        case QUANTITY_NV: return &m.Nv;
        case QUANTITY_VTH_N: return &m.v_th_n;
        case QUANTITY_VTH_P: return &m.v_th_p;
        case QUANTITY_MU_N: return &m.mu_n;
        case QUANTITY_MU_P: return &m.mu_p;
        case QUANTITY_ND: return &m.Nd;
        case QUANTITY_NA: return &m.Na;
        case QUANTITY_KRAD: return &m.K_rad;
        case QUANTITY_CN_AUGER: return &m.c_n_auger;
        case QUANTITY_CP_AUGER: return &m.c_p_auger;
        case QUANTITY_MASSN: return &m.Massn;
        case QUANTITY_MASSP: return &m.Massp;
        default: return nullptr;
    }
}
