/*
 * Carries a layer's editable values between the model and a plain LayerEdit record. ReadLayerEdit
 * fills the record, ValidateLayerEdit judges it without touching the layer, and ApplyLayerEdit
 * writes it back. Applying does no checks of its own, so validation has to come first. The write
 * goes from the material to the doping dependences and the composition, then renews the end
 * values, and last updates the contacts next to an outer layer, which rely on those end values.
 */
#include "editor/layer_edit.h"

#include <cmath>
#include <cstdio>
#include <tuple>

#include "editor/cell_edit.h"
#include "editor/flatband_contacts.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/input_set.h"
#include "model/workpoint.h"
#include "model/layer.h"
#include "model/profile.h"
#include "optics/absorption_models.h"

namespace {

// Names of the sixteen properties in messages, in the order of the material record.
constexpr std::array<const char*, NUMBER_OF_MATERIAL_PROFILES> kPropertyNames = {
    "electron affinity", "band gap", "permittivity", "NC", "NV", "ND", "NA", "electron mobility", "hole mobility",
    "relative electron mass", "relative hole mass", "electron thermal velocity", "hole thermal velocity",
    "radiative recombination coefficient", "Auger coefficient of electrons", "Auger coefficient of holes"};

// The quantity code that a contact check is asked to keep: the contact's work function.
constexpr int kKeepWorkFunction = 16;

// True for a layer made wholly of material A or wholly of material B. A uniform mixture,
// LAW_UNIFORM_Y, does not count.
bool PureMaterialLaw(int compositionLaw) { return compositionLaw == LAW_UNIFORM || compositionLaw == LAW_UNIFORM_PURE_B; }

bool KnownKind(int kind) {
    switch (kind) {
        case FUNCTIONAL_PHYSICAL:
        case FUNCTIONAL_INTERLAYER_OPTICAL:
        case FUNCTIONAL_INTERLAYER_ELECTRICAL:
        case FUNCTIONAL_INTERLAYER_ELECTROOPTICAL:
        case FUNCTIONAL_CONTACT_OPTICAL:
        case FUNCTIONAL_CONTACT_ELECTRICAL:
        case FUNCTIONAL_CONTACT_ELECTROOPTICAL: return true;
        default: return false;
    }
}

bool KnownLaw(int law) { return law >= 0 && law < NUMBER_OF_GRADING_LAWS; }

// Always returns false, so a check can set its message and fail in one statement.
bool Refuse(std::string& message, const std::string& text) {
    message = text;
    return false;
}

// A density whose ring says uniform: law 0 and one value for both ends.
void MakeDensityUniform(Profile& p, int compositionLaw) {
    p.law = LAW_UNIFORM;
    // The value of the material the layer consists of is the one that survives: B for a pure B
    // layer, A otherwise.
    if (compositionLaw == LAW_UNIFORM_PURE_B)
        p.pureA = p.pureB;
    else
        p.pureB = p.pureA;
}

}  // namespace

double ThicknessUnitFor(double storedUnit, double t) {
    if (storedUnit != 0.0) return storedUnit;
    const double a = std::fabs(t);
    if (a < 0.01) return 0.001;
    if (a <= 1000.0) return 1.0;
    return 1000.0;
}

// The exact comparisons work because the units are the same literals that ValidateLayerEdit
// accepts, not computed values.
int ThicknessPrecision(double unit) {
    if (unit == 0.0001) return 1;
    if (unit == 0.001) return 2;
    return 3;
}

int CompositionCode(int compositionLaw) {
    switch (compositionLaw) {
        case LAW_UNIFORM: return MATERIAL_PURE_A;
        case LAW_UNIFORM_PURE_B: return MATERIAL_PURE_B;
        case LAW_UNIFORM_Y: return MATERIAL_PURE_Y;
        default: return MATERIAL_BOTH;
    }
}

LayerEdit ReadLayerEdit(const LayerParameters& layer) {
    const MaterialParameters& m = layer.material;
    LayerEdit e;
    e.name = layer.name;
    e.thickness = m.d;
    e.unit = ThicknessUnitFor(m.thicknessunit, m.d);
    e.compositionLaw = layer.composition.law;
    e.compositionLeft = layer.composition.left;
    e.compositionRight = layer.composition.right;
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        const Profile& p = *MaterialProfile(m, i);
        PropertyEdit& q = e.property[static_cast<std::size_t>(i)];
        q.law = p.law;
        // A doping density graded on position is edited through its left and right values; every
        // other property through its pure A and pure B values. ApplyLayerEdit makes the same
        // distinction when writing back.
        const bool onPosition = (i == PROPERTY_ND || i == PROPERTY_NA) && p.dependence == DEPENDENCE_POSITION;
        q.a = onPosition ? p.left : p.pureA;
        q.b = onPosition ? p.right : p.pureB;
        // A uniform property has one value, so the B side repeats A and a differing stored value
        // does not show.
        if (p.law == LAW_UNIFORM) q.b = q.a;
    }
    // In a layer of one pure material a density cannot follow the composition: it shows as uniform.
    auto shown = [&](const Profile& p) {
        return PureMaterialLaw(e.compositionLaw) && p.dependence == DEPENDENCE_COMPOSITION ? DEPENDENCE_UNIFORM
                                                                                           : p.dependence;
    };
    e.ndDependence = shown(m.Nd);
    e.naDependence = shown(m.Na);
    e.absorptionLaw = m.absorption.absorptiongrading.law;
    // Any nonzero source becomes 1, the value that ApplyMaterialEdit tests for.
    e.sourceA = m.absorption.absorptionsourceA != 0 ? 1 : 0;
    e.sourceB = m.absorption.absorptionsourceB != 0 ? 1 : 0;
    e.fileA = m.absorption.absorptionfileA;
    e.fileB = m.absorption.absorptionfileB;
    e.tunnelling = m.TunnelingInLayer;
    for (std::size_t t = 0; t < e.meta.size(); ++t) e.meta[t] = layer.metadefect[t].allowmeta;
    e.kind = layer.functionalLayer;
    return e;
}

// Stops at the first rule that fails and leaves its text in `message`; on success the message is
// empty.
bool ValidateLayerEdit(const LayerEdit& e, std::string& message) {
    message.clear();
    if (e.name.size() > static_cast<std::size_t>(MAX_MATERIALNAME_LENGTH))
        return Refuse(message, "The layer name is longer than " + std::to_string(MAX_MATERIALNAME_LENGTH) +
                                   " characters.");
    // The finiteness test is needed because a NaN compares false with both limits and would
    // otherwise pass. The limits themselves are allowed.
    if (!std::isfinite(e.thickness) || e.thickness < MIN_LAYER_THICKNESS || e.thickness > MAX_LAYER_THICKNESS) {
        char text[160];
        std::snprintf(text, sizeof text, "The thickness %g um lies outside the range %g to %g um.", e.thickness,
                      MIN_LAYER_THICKNESS, MAX_LAYER_THICKNESS);
        return Refuse(message, text);
    }
    if (!(e.unit == 0.0001 || e.unit == 0.001 || e.unit == 1.0 || e.unit == 1000.0))
        return Refuse(message, "The thickness unit is not one of 0.0001, 0.001, 1 and 1000 um.");
    if (!KnownLaw(e.compositionLaw)) return Refuse(message, "The composition law is not known.");
    for (double y : {e.compositionLeft, e.compositionRight})
        if (!std::isfinite(y) || y < 0.0 || y > 1.0)
            return Refuse(message, "The composition must lie between 0 and 1.");
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        const PropertyEdit& q = e.property[static_cast<std::size_t>(i)];
        const std::string name = kPropertyNames[static_cast<std::size_t>(i)];
        if (!KnownLaw(q.law)) return Refuse(message, "The grading law of the " + name + " is not known.");
        if (!std::isfinite(q.a) || !std::isfinite(q.b))
            return Refuse(message, "The value of the " + name + " is not a finite number.");
    }
    // Relies on the dependence codes being consecutive, with composition the lowest and uniform
    // the highest.
    for (int d : {e.ndDependence, e.naDependence})
        if (d < DEPENDENCE_COMPOSITION || d > DEPENDENCE_UNIFORM)
            return Refuse(message, "The grading dependence of a doping density is not known.");
    if (!KnownLaw(e.absorptionLaw)) return Refuse(message, "The absorption grading law is not known.");
    for (const std::string* f : {&e.fileA, &e.fileB})
        if (f->size() > static_cast<std::size_t>(MAX_FILENAME_LENGTH))
            return Refuse(message, "The name of an absorption file is too long.");
    if (!KnownKind(e.kind)) return Refuse(message, "The kind of layer is not known.");
    return true;
}

// Writes the material part of the edit. Doping end values and dependences are left to
// ApplyLayerEdit, which calls this first.
void ApplyMaterialEdit(LayerParameters& layer, const LayerEdit& e) {
    MaterialParameters& m = layer.material;
    m.d = e.thickness;
    m.thicknessunit = e.unit;
    m.materialname = e.name.substr(0, static_cast<std::size_t>(MAX_MATERIALNAME_LENGTH));
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        Profile& p = *MaterialProfile(m, i);
        const PropertyEdit& q = e.property[static_cast<std::size_t>(i)];
        p.law = q.law;
        // The values of a density graded on position are its end values; its pure values stay.
        const int dependence = i == PROPERTY_ND ? e.ndDependence : i == PROPERTY_NA ? e.naDependence : -1;
        // Here q.a and q.b are end values, and storing them as pure values would overwrite the
        // densities of the two materials. The law has already been set.
        if (dependence == DEPENDENCE_POSITION) continue;
        p.pureA = q.a;
        p.pureB = q.b;
    }
    m.TunnelingInLayer = e.tunnelling;
    LayerAbsorption& abs = m.absorption;
    abs.absorptiongrading.law = e.absorptionLaw;
    abs.absorptionsourceA = e.sourceA;
    abs.absorptionsourceB = e.sourceB;
    abs.absorptionfileA = e.fileA;
    abs.absorptionfileB = e.fileB;
    // The absorption grading takes its pure values from the band gaps, as wavelengths, so this
    // must follow the loop that stores the new gaps.
    abs.absorptiongrading.pureA = NM_PER_EV / m.Eg.pureA;
    abs.absorptiongrading.pureB = NM_PER_EV / m.Eg.pureB;
    // The absorption models work with the band gaps of their pure materials.
    WriteEgInAbsorptionModel(&abs.absorptionmodelA, m.Eg.pureA);
    WriteEgInAbsorptionModel(&abs.absorptionmodelB, m.Eg.pureB);
    // With source 1 for a material, both of its traditional absorption coefficients are set to
    // zero.
    if (e.sourceA == 1) abs.traditionalA_pureA = abs.traditionalB_pureA = 0.0;
    if (e.sourceB == 1) abs.traditionalA_pureB = abs.traditionalB_pureB = 0.0;
}

void ApplyLayerEdit(LayerParameters& layer, const LayerEdit& e, CellDefinition& cell) {
    layer.name = e.name;
    ApplyMaterialEdit(layer, e);
    MaterialParameters& m = layer.material;
    for (auto [p, dependence, q] : {std::tuple{&m.Nd, e.ndDependence, &e.property[PROPERTY_ND]},
                                    std::tuple{&m.Na, e.naDependence, &e.property[PROPERTY_NA]}}) {
        // Set after ApplyMaterialEdit, which has already stored the pure values for a density not
        // graded on position. A uniform density then has its law and its second pure value
        // overridden.
        p->dependence = dependence;
        if (dependence == DEPENDENCE_POSITION) {
            p->left = q->a;
            p->right = q->b;
        } else if (dependence == DEPENDENCE_UNIFORM) {
            MakeDensityUniform(*p, e.compositionLaw);
        }
    }
    layer.composition.law = e.compositionLaw;
    layer.composition.dependence = DEPENDENCE_POSITION;  // a composition is graded over the layer
    // The composition code is derived from the law and kept in both the layer and its material, so
    // the two must change together.
    layer.compositionMode = CompositionCode(e.compositionLaw);
    m.materialchoice = layer.compositionMode;
    // The composition fields give the end values and the pure values alike; fields left as shown
    // keep the pure values as stored.
    Profile& y = layer.composition;
    if (e.compositionLeft != y.left || e.compositionRight != y.right) {
        y.left = y.pureA = e.compositionLeft;
        y.right = y.pureB = e.compositionRight;
    }
    for (std::size_t t = 0; t < e.meta.size(); ++t) layer.metadefect[t].allowmeta = e.meta[t];
    layer.functionalLayer = e.kind;
    // Must follow all changes to laws, pure values and composition, and precede the contact
    // checks, which read the end values.
    RecalculateLeftRightValues(layer, -1);
    // An outer layer (or one added behind the last) sets what its contact sees.
    auto check = [&](int side, ContactParameters& contact) {
        // An installed hook takes over the check; otherwise the working-point temperature is used.
        // The code 16 is none of the contact panel's controls 4, 5 and 6, so
        // ContactEnergiesAtTemperature takes it as the work function.
        if (editorPanelHooks.checkContact != nullptr)
            editorPanelHooks.checkContact(side, &contact, &layer, kKeepWorkFunction);
        else
            ContactEnergiesAtTemperature(side, contact, layer, kKeepWorkFunction, wp.T, parameterset1.convParas);
    };
    // The two tests are independent, so the layer of a one-layer cell updates both contacts. With
    // three layers, number 2 is the last and number 3 a newly added one; both reach the right
    // contact.
    if (layer.layernumber == 0) check(-1, cell.leftContact);
    if (layer.layernumber >= cell.numberoflayers - 1) check(+1, cell.rightContact);
}
