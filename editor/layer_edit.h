// The editable part of a layer as the layer panel shows it, free of any panel: what a user, a
// script or a test changes, the checks a typed value must pass and the rules by which an
// accepted edit is written into the layer record. The layer panel fills its controls from a
// LayerEdit and reads them back into one; a script edits a layer with the same three calls.
#pragma once

#include <array>
#include <string>

#include "model/material.h"

struct CellDefinition;
struct LayerParameters;

// Thickness limits of a layer (um).
inline constexpr double MIN_LAYER_THICKNESS = 1e-5;
inline constexpr double MAX_LAYER_THICKNESS = 1e6;

// Wavelength (nm) of one eV of photon energy.
inline constexpr double NM_PER_EV = 1239.977;

// One graded property as the panel shows it: its law and two values. For ND and NA graded on
// position the values are the left and right values, otherwise the pure-A and pure-B values.
struct PropertyEdit {
    int law = 0;
    double a = 0.0;
    double b = 0.0;
};

struct LayerEdit {
    std::string name;
    double thickness = 0.0;  // um
    double unit = 1.0;       // display unit of the thickness, um
    int compositionLaw = 0;
    double compositionLeft = 0.0;
    double compositionRight = 0.0;
    // The sixteen properties in the order of the material record (MaterialProfile).
    std::array<PropertyEdit, NUMBER_OF_MATERIAL_PROFILES> property{};
    int ndDependence = 2;
    int naDependence = 2;
    int absorptionLaw = 0;
    int sourceA = 0;  // 0 absorption model, 1 absorption file
    int sourceB = 0;
    std::string fileA;
    std::string fileB;
    int tunnelling = 0;
    std::array<int, 2> meta{};  // the two metastable-transition switches
    int kind = 0;               // role of the layer (FunctionalLayer)
};

// Positions of ND and NA in LayerEdit::property.
inline constexpr int PROPERTY_ND = 5;
inline constexpr int PROPERTY_NA = 6;

// The unit (um) a thickness t (um) is shown in: the stored one when it is not 0, else by size.
double ThicknessUnitFor(double storedUnit, double t);
// Digits after the point of a thickness shown in unit f.
int ThicknessPrecision(double unit);

// Composition code of a composition law: 0 pure A, 20 pure B, 21 uniform y, 1 graded.
int CompositionCode(int compositionLaw);

// What the panel shows for a layer. A density graded on the composition of a layer of one pure
// material shows as uniform; a property of law 0 shows its A value twice.
LayerEdit ReadLayerEdit(const LayerParameters& layer);

// Whether every value lies in the range of its control (thickness 1e-5 to 1e6 um, finite
// numbers, composition 0 to 1, laws, dependences and kinds known, names not too long). On a
// refusal `message` names the field.
bool ValidateLayerEdit(const LayerEdit& edit, std::string& message);

// Writes an accepted edit into `layer` of `cell` (the edit copy, whose contacts follow an outer
// layer): values, laws and switches; a uniform density takes one value for both ends (the B
// value in a pure-B layer, else the A value); the composition code; the end values of the
// properties; the absorption cut-offs and the coefficients of a material read from a file; the
// contacts of a first or last layer (at the temperature the program shows, or of the working point
// without a program). The edit should have passed ValidateLayerEdit.
void ApplyLayerEdit(LayerParameters& layer, const LayerEdit& edit, CellDefinition& cell);

// The material part of an edit (thickness, name, values and laws as shown, tunnelling switch,
// absorption) written into `layer`, without the density rules, the composition and the contacts.
void ApplyMaterialEdit(LayerParameters& layer, const LayerEdit& edit);
