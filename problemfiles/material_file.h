// Material files ("*.material"): the material of one layer (pure A, pure B, both, or the alloy at
// one composition), optionally with its thickness, doping, bulk defects and metastable
// transitions, in the display units of the layer panel; the conversion between a layer and the
// material record that stands between layer and file; and the layer panel's save and load
// commands with their options panel.
#pragma once

#include <string>

#include "model/layer.h"
#include "model/material.h"

// Title of the messages of the material-file reader and writer.
inline constexpr const char* MATERIAL_READ_ERROR_TITLE = "Error whilst reading the material file";
inline constexpr const char* MATERIAL_WARNING_TITLE = "Warning whilst reading the material file";
inline constexpr const char* MATERIAL_SAVE_ERROR_TITLE = "Error whilst saving the material file";

// Copies one profile towards the material and makes it uniform at the chosen material (0 pure A,
// 20 pure B, 21 the alloy at y; any other choice copies only). For the absorption grading the
// material and the material file's name are given: on law 7 the chosen pure absorption is copied
// to the other side, and for 21 the interpolated absorption file is written. Returns 0, or -1
// after a message when that file cannot be made (the material is then unchanged).
int CopyProfileAndSetUniformity(const Profile& source, Profile& destination, int choice, double y,
                                MaterialParameters* material = nullptr, const std::string& materialFileName = {});

// Copies one profile of a material towards a layer: pure A (0) or pure B (20) takes that end
// value only, turning a uniform property into a linear one; any other choice the whole profile.
void CopyLimitedProfile(const Profile& source, Profile& destination, int choice);

// Builds the material record of the layer for the choice (0, 1, 20 or 21; y the composition of
// 21). The caller sets `material` to its defaults first. Returns 0, or -1 after a message when
// the interpolated absorption file of a "pure Y" save cannot be made.
int LayerToMaterial(const LayerParameters& layer, MaterialParameters& material, int choice, double y, int withThickness,
                    int withDoping, int withDefects, const std::string& materialFileName);

// Applies a material record to the chosen part of the layer (0 pure A, 20 pure B, any other both).
void MaterialToLayer(LayerParameters& layer, const MaterialParameters& material, int choice, int withThickness,
                     int withDoping, int withDefects);

// The name of the interpolated absorption file of a material file ("m.material" gives
// "m.material.abs"), written in the absorption directory.
std::string InterpolatedAbsorptionFileName(const std::string& materialFileName);

// Writes the material of current_layer into the open file (a negative handle writes nothing),
// with the comment header first when `withHeader` is 1. `materialFileName` is the file's name
// without directory. Returns 0, or -1 when nothing could be written in full (the caller then
// abandons its file): a failed write, or a "pure Y" save whose interpolated absorption cannot be
// made.
int SaveMaterialInFile(int file, int withHeader, int choice, double y, int withThickness, int withDoping,
                       int withDefects, const std::string& materialFileName);

// Reads the material file at `path` into the layer for the choice (0 pure A, 20 pure B, 1 both),
// taking the thickness, the doping and the defect and metastable sections when their flags are
// not 0. The file is read into a copy of the layer: only a complete read is taken over. Returns 0,
// or -1 after a message (the layer is then unchanged).
int ReadMaterialFromFile(const std::string& path, int choice, LayerParameters* layer, int withThickness, int withDoping,
                         int withDefects);
