// A small cell in display units for the editing operations, and its definition-file text cut into
// sections (the lines before the first layer, one section per layer and per interface, and the
// lines from the right contact on), so that a test can tell which sections an operation changed.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/conversions.h"
#include "model/defect.h"
#include "model/interface.h"
#include "model/layer.h"
#include "problemfiles/definition_file.h"
#include "tests/support/program_fixture.h"

namespace celledit {

struct Sections {
    std::vector<std::string> head;
    std::vector<std::vector<std::string>> layers;
    std::vector<std::vector<std::string>> interfaces;
    std::vector<std::string> tail;
};

// The definition-file text of the cell, without the line that holds the time of writing.
inline std::string CellText(const CellDefinition& cell) {
    parameterset2_to_1(cell);
    std::istringstream in(DefinitionFileText(1, "cell.def"));
    std::string text, line;
    while (std::getline(in, line))
        if (line.rfind("> last saved", 0) != 0) text += line + "\n";
    return text;
}

inline Sections Cut(const std::string& text) {
    Sections s;
    std::vector<std::string>* into = &s.head;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "layer") {
            s.layers.emplace_back();
            into = &s.layers.back();
        } else if (line == "interface properties") {
            s.interfaces.emplace_back();
            into = &s.interfaces.back();
        } else if (line == "front contact") {
            into = &s.tail;
        }
        into->push_back(line);
    }
    // The blank lines between sections belong to none of them.
    auto trim = [](std::vector<std::string>& lines) {
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
    };
    trim(s.head);
    for (auto& l : s.layers) trim(l);
    for (auto& f : s.interfaces) trim(f);
    trim(s.tail);
    return s;
}

inline Sections CellSections(const CellDefinition& cell) { return Cut(CellText(cell)); }

inline void ResetInterface(InterfaceParameters& interface, int index) {
    InitialiseInterfaceParameters(&interface, index);
    InterfaceParameters1_to_2(&interface);
}

// A layer with its own name, thickness (um), band gap and `defects` defects whose capture cross
// sections tell them apart.
inline LayerParameters MakeLayer(int index, const std::string& name, double d, double Eg, int defects) {
    LayerParameters l;
    InitialiseLayerParameters(&l, index, 0);
    LayerParameters1_to_2(&l);
    l.name = name;
    l.material.d = d;
    l.material.Eg.pureA = l.material.Eg.pureB = l.material.Eg.left = l.material.Eg.right = Eg;
    l.srhteller = defects;
    for (int k = 0; k < defects; ++k)
        for (BulkRecombinationParameters& level : l.srh[static_cast<std::size_t>(k)])
            level.sigma_n = 1e-16 * (10 * index + k + 1);
    return l;
}

// window (0.05 um, one defect), absorber (1 um, two defects), back (0.2 um); the interfaces
// "front iface" with two defects and "back iface" with one.
inline CellDefinition ThreeLayerCell() {
    CellDefinition cell;
    InitialiseCellRecords(&cell);
    ContactParameters1_to_2(&cell.leftContact);
    ContactParameters1_to_2(&cell.rightContact);
    for (int i = 0; i < MAX_NUM_LAYERS; ++i) LayerParameters1_to_2(&cell.layer[static_cast<std::size_t>(i)]);
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i) ResetInterface(cell.interface[static_cast<std::size_t>(i)], i);
    cell.numberoflayers = 3;
    cell.layer[0] = MakeLayer(0, "window", 0.05, 3.3, 1);
    cell.layer[1] = MakeLayer(1, "absorber", 1.0, 1.15, 2);
    cell.layer[2] = MakeLayer(2, "back", 0.2, 1.4, 0);
    const char* names[2] = {"front iface", "back iface"};
    for (int i = 0; i < 2; ++i) {
        InterfaceParameters& f = cell.interface[static_cast<std::size_t>(i)];
        f.interfacename = names[i];
        f.numberofIFdefects = 2 - i;
        for (int k = 0; k < f.numberofIFdefects; ++k)
            f.IFdefect[static_cast<std::size_t>(k)].sigma_nleft = 1e-14 * (i + k + 1);
    }
    return cell;
}

// Positions 0 to count-1 hold layers numbered with their position, down to every defect level,
// and interfaces 0 to count-2 and their defects carry their position.
inline void ExpectNumbered(const CellDefinition& cell) {
    for (int i = 0; i < cell.numberoflayers; ++i) {
        const LayerParameters& l = cell.layer[static_cast<std::size_t>(i)];
        EXPECT_EQ(l.layernumber, i);
        for (const auto& defect : l.srh)
            for (const BulkRecombinationParameters& level : defect) ASSERT_EQ(level.layernumber, i) << "layer " << i;
    }
    for (int i = 0; i + 1 < cell.numberoflayers; ++i) {
        const InterfaceParameters& f = cell.interface[static_cast<std::size_t>(i)];
        EXPECT_EQ(f.interfacenumber, i);
        for (const InterfaceRecombinationParameters& d : f.IFdefect) EXPECT_EQ(d.interfacenumber, i);
    }
}

}  // namespace celledit
