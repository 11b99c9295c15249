/*
 * Changes the active cell in place for a script's structure commands, while three predicates tell
 * from the keywords alone whether an argument is such a command. The commands share one path: read
 * the numbers in the dotted parts, check them against clamped counts, test for room where
 * something is added, hand a 0-based index to an editing function and look at its status. A
 * refusal goes through Fail, which reports and gives -1. After a success the edit copies are taken
 * from zonnecel and the panels rebuilt, so that step has to follow the change.
 */
#include "script/cell_structure.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "editor/cell_operations.h"
#include "editor/defect_operations.h"
#include "editor/cell_edit.h"
#include "editor/defect_panels.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/layer.h"
#include "script/cell_access.h"
#include "script/script_text.h"
#include "ui/format.h"

namespace {

constexpr const char* SETGET_TITLE = "Error whilst processing set/get command in script";
constexpr const char* SET_TITLE = "Error whilst processing set command in script";
constexpr const char* SPLIT_TITLE = "Error whilst processing set.layer.SPLIT command in script";

// The fixed result -1 lets a caller report and leave in a single return statement.
int Fail(const char* title, const std::string& command, const std::string& detail) {
    VELDOErrorMessage(title, "Script command: set " + command + "\n" + detail);
    return -1;
}

// The clamp keeps a stored count below 0 or above MAX_NUM_LAYERS out of the range checks that
// guard the layer index.
int LayerCount() { return std::clamp(zonnecel.numberoflayers, 0, MAX_NUM_LAYERS); }

bool Begins(const std::string& part, const char* keyword) { return BeginsWithKeyword(part, keyword); }

// The value of a split: a plain decimal number taking the whole text (blanks around it aside).
bool PlainNumber(const std::string& text, double& number) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    // std::from_chars takes neither leading blanks nor a plus sign, so both are stepped over
    // first; a second plus, as in "++1", is refused.
    if (b < e && text[b] == '+') ++b;
    if (b == e || text[b] == '+') return false;
    const auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, number);
    // The parse must end at the last character, so "0.3x" fails although 0.3 was read. The finite
    // test turns away "inf" and "nan", which from_chars accepts without an error.
    return ec == std::errc() && ptr == text.data() + e && std::isfinite(number);
}

// The active cell becomes the edit copy and the cell panel shows it.
void RefreshCell() {
    // The whole cell is copied at this moment, so a change made to zonnecel afterwards would be
    // absent from the edit copy.
    current_cell = zonnecel;
    prepare_celldef_panel(&zonnecel);
}

std::string MaxLayersInUse() {
    return ui::Format("The maximum number of layers = %i is allready in use", MAX_NUM_LAYERS);
}

}  // namespace

// Neither the layer number nor the third part is looked at: "layer9.remove" counts as a structure
// command, and a wrong number or split word is reported when the command runs.
bool IsLayerStructureCommand(const std::string& part1, const std::string& part2) {
    return Begins(part1, "layer") &&
           (Begins(part2, "duplicate") || Begins(part2, "split") || Begins(part2, "remove") || Begins(part2, "add"));
}

// The third part decides: "layer1.defect2.add" is a structure command, "layer1.defect2.Et" is a
// field access.
bool IsDefectStructureCommand(const std::string& part1, const std::string& part2, const std::string& part3) {
    return Begins(part1, "layer") && Begins(part2, "defect") &&
           (Begins(part3, "add") || Begins(part3, "duplicate") || Begins(part3, "remove"));
}

bool IsIFDefectStructureCommand(const std::string& part1, const std::string& part2, const std::string& part3) {
    return Begins(part1, "interface") && Begins(part2, "IFdefect") &&
           (Begins(part3, "add") || Begins(part3, "duplicate") || Begins(part3, "remove"));
}

// Picks the operation by the second part. The layer number is checked for "add" as well, although
// "add" then passes the layer count and not the number.
int AddDuplicateSplitRemoveLayer(const std::string& part1, const std::string& part2, const std::string& part3,
                                 const std::string& valueText) {
    const std::string command = part1 + "." + part2 + " " + valueText;
    const int layers = LayerCount();
    const int number = NumberInPart(part1);
    // With three layers "layer3" passes and becomes index 2, while "layer4", "layer0" and a plain
    // "layer" (number -1) are refused.
    if (number < 1 || number > layers)
        return Fail(SETGET_TITLE, command, ui::Format("Layer number %i should be positive and < %i", number, layers));
    const int n = number - 1;
    // Stays -1 when no keyword below matches, so an unknown word ends in the general report and
    // not in a refresh.
    int status = -1;
    if (Begins(part2, "remove")) {
        if (layers == 1)
            return Fail(
                "Error whilst processing set.layer.REMOVE command in script: one cannot delete the one and "
                "only layer",
                command, "The cell structure has only one layer");
        status = remove_layer_from_cell(&zonnecel, n);
    } else if (Begins(part2, "duplicate")) {
        if (layers >= MAX_NUM_LAYERS)
            return Fail("Error whilst processing set.layer.DUPLICATE command in script: no room to duplicate a layer",
                        command, MaxLayersInUse());
        status = duplicate_layer_in_cell(&zonnecel, n);
    } else if (Begins(part2, "add")) {
        if (layers >= MAX_NUM_LAYERS)
            return Fail("Error whilst processing set.layer.ADD command in script: no room to add a layer", command,
                        MaxLayersInUse());
        // The global edit buffer serves as the source of the new layer, so what it held before is
        // overwritten.
        InitialiseLayerParameters(&current_layer, layers, 1);
        current_layer.name = "default layer";
        status = add_layer_to_cell(&zonnecel, &current_layer, layers);
    } else if (Begins(part2, "split")) {
        if (layers >= MAX_NUM_LAYERS)
            return Fail("Error whilst processing set.layer.SPLIT command in script: no room to split a layer", command,
                        MaxLayersInUse());
        // Read before the split word is examined, so a bad number is reported first; the other
        // operations ignore the value text except in their messages.
        double v = 0.0;
        if (!PlainNumber(valueText, v))
            return Fail(SPLIT_TITLE, command, "Value not recognised as a plain number: " + valueText);
        // The four split words are brought to one quantity, the fraction on the left side. With d
        // = 2, "leftthickness" 0.5 gives 0.25 and "rightthickness" 0.5 gives 1 - 0.25 = 0.75;
        // "rightfraction" 0.3 gives 0.7.
        const double d = zonnecel.layer[static_cast<std::size_t>(n)].material.d;
        double fraction = 0.0;
        if (Begins(part3, "leftfraction"))
            fraction = v;
        else if (Begins(part3, "rightfraction"))
            fraction = 1.0 - v;
        else if (Begins(part3, "leftthickness"))
            fraction = v / d;
        else if (Begins(part3, "rightthickness"))
            fraction = 1.0 - v / d;
        else
            return Fail(
                SPLIT_TITLE, command,
                "Split not recognised: " + part3 + " (leftfraction, rightfraction, leftthickness or rightthickness)");
        // The range of the fraction is not tested here; a negative status from the split is what
        // refuses a value.
        status = split_layer_in_cell(&zonnecel, n, fraction, 2);
        if (status < 0) return Fail(SPLIT_TITLE, command, ui::Format("Layer %i cannot be split at this value", number));
    }
    if (status < 0) return Fail(SETGET_TITLE, command, "The cell structure was not changed");
    RefreshCell();
    return 0;
}

// Works like the layer command, but on a layer's defects and with two numbers to check: the
// layer's from the first part and the defect's from the second.
int AddDuplicateRemoveDefect(const std::string& part1, const std::string& part2, const std::string& part3) {
    const std::string shortCommand = part1 + "." + part2;
    const std::string command = part1 + "." + part2 + "." + part3 + " ";
    const int layers = LayerCount();
    if (layers < 1) return Fail(SETGET_TITLE, shortCommand, "There are no layers defined in the solar cell structure");
    const int number = NumberInPart(part1);
    if (number < 1 || number > layers)
        return Fail(SETGET_TITLE, shortCommand,
                    ui::Format("Layer number %i should be positive and < %i", number, layers));
    const int n = number - 1;
    // A reference into the active cell, so the editing functions below change zonnecel itself and
    // the copies made afterwards see the result.
    LayerParameters& layer = zonnecel.layer[static_cast<std::size_t>(n)];
    const int defects = std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS);
    // Tested before the defect number to give a clearer message. "add" passes through here too, so
    // it needs a layer that already has a defect.
    if (defects < 1) return Fail(SET_TITLE, command, ui::Format("there are no defects defined in layer %i", number));
    const int k = NumberInPart(part2);
    if (k < 1 || k > defects)
        return Fail(SET_TITLE, command,
                    ui::Format("Defect number %i out of range (should be >0 and <= %i)", k, defects));
    // The text is used in branches where defects has reached the clamp's upper end, so the number
    // shown there equals MAX_NUM_DEFECTS.
    const std::string noRoom =
        ui::Format("No room for duplicating a defect:\nthe maximum number of defects = %i is used allready", defects);
    int status = -1;
    if (Begins(part3, "remove")) {
        status = remove_defect_from_layer(&layer, k - 1);
    } else if (Begins(part3, "duplicate")) {
        if (defects >= MAX_NUM_DEFECTS)
            return Fail("Error whilst processing set layer.defect.DUPLICATE in script", command, noRoom);
        status = duplicate_defect_in_layer(&layer, k - 1);
    } else if (Begins(part3, "add")) {
        if (defects >= MAX_NUM_DEFECTS)
            return Fail("Error whilst processing set layer.defect.ADD in script", command, noRoom);
        status = add_defect_to_layer(&layer);
    }
    if (status < 0) return Fail(SET_TITLE, command, "The defects of the layer were not changed");
    // Both editor buffers take the changed layer; without this they would still hold the old
    // defect list while the cell has the new one.
    current_layers[static_cast<std::size_t>(n)] = layer;
    current_layer = layer;
    prepare_layerdef_panel(&layer, n);
    RefreshCell();
    return 0;
}

int AddDuplicateRemoveIFDefect(const std::string& part1, const std::string& part2, const std::string& part3) {
    const std::string shortCommand = part1 + "." + part2;
    const std::string command = part1 + "." + part2 + "." + part3 + " ";
    // Interfaces lie between neighbouring layers: three layers give interfaces 1 and 2. One layer
    // or none gives 0, and the range check then refuses any number, so no separate test for an
    // empty cell is needed.
    const int interfaces = std::max(LayerCount() - 1, 0);
    const int number = NumberInPart(part1);
    if (number < 1 || number > interfaces)
        return Fail(SETGET_TITLE, shortCommand,
                    ui::Format("Interface number %i should be positive and < %i", number, interfaces));
    const int n = number - 1;
    InterfaceParameters& iface = zonnecel.interface[static_cast<std::size_t>(n)];
    const int defects = std::clamp(iface.numberofIFdefects, 0, MAX_NUM_IFDEFECTS);
    const int k = NumberInPart(part2);
    // With no defects the upper bound is 0 and any number fails, so this one check also covers an
    // interface without defects.
    if (k < 1 || k > defects)
        return Fail(SET_TITLE, command,
                    ui::Format("IF-Defect number %i out of range (should be >0 and <= %i)", k, defects));
    const std::string noRoom = ui::Format(
        "No room for duplicating an IFdefect:\nthe maximum number of IFdefects = %i is used allready", defects);
    int status = -1;
    if (Begins(part3, "remove")) {
        status = remove_defect_from_interface(&iface, k - 1);
    } else if (Begins(part3, "duplicate")) {
        if (defects >= MAX_NUM_IFDEFECTS)
            return Fail("Error whilst processing set interface.IFdefect.DUPLICATE in script", command, noRoom);
        status = duplicate_defect_in_interface(&iface, k - 1);
    } else if (Begins(part3, "add")) {
        if (defects >= MAX_NUM_IFDEFECTS)
            return Fail("Error whilst processing set interface.IFdefect.ADD in script", command, noRoom);
        status = add_defect_to_interface(&iface);
    }
    if (status < 0) return Fail(SET_TITLE, command, "The defects of the interface were not changed");
    // Same order as for bulk defects: buffers first, then the interface panel, then the copy of
    // the whole cell.
    current_interfaces[static_cast<std::size_t>(n)] = iface;
    current_interface = iface;
    prepare_interfacedef_panel(&iface, n);
    RefreshCell();
    return 0;
}
