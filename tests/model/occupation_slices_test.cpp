// The occupation slices of the result display: a value stored at each node, slot and energy point
// of a layer's and defect's shape is read back there and nowhere else; an index beyond the shape
// stores nothing.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "model/plot_arrays.h"

namespace {

TEST(OccupationSlices, EachValueIsReadBackAtItsOwnIndexAndNothingBeyondTheShapeIsStored) {
    const auto slices = std::make_unique<OccupationSlices>(3);
    slices->Shape(1, 2, 5, 4);
    slices->Shape(0, 0, 2, 1);
    const auto code = [](int node, int slot, int point) { return 100.0 * node + 10.0 * slot + point + 0.5; };
    for (int node = 0; node < 5; ++node)
        for (int slot = 0; slot < 3; ++slot)
            for (int point = 0; point < 4; ++point) slices->Set(node, 1, 2, slot, point, code(node, slot, point));
    // Beyond the shape, the slots, the tables or below zero: ignored.
    for (const auto& [node, layer, defect, slot, point] :
         {std::array{5, 1, 2, 0, 0}, std::array{0, 1, 2, 3, 0}, std::array{0, 1, 2, 0, 4}, std::array{-1, 1, 2, 0, 0},
          std::array{0, 1, 2, -1, 0}, std::array{0, 1, 2, 0, -1}, std::array{0, -1, 2, 0, 0},
          std::array{0, static_cast<int>(kLayers), 2, 0, 0}, std::array{0, 1, static_cast<int>(kDefects), 0, 0},
          std::array{0, 1, 3, 0, 0}})
        slices->Set(node, layer, defect, slot, point, -7.0);
    for (int node = 0; node < 5; ++node)
        for (int slot = 0; slot < 3; ++slot)
            for (int point = 0; point < 4; ++point)
                EXPECT_EQ(code(node, slot, point), (*slices)(node, 1, 2, slot, point))
                    << node << " " << slot << " " << point;
    EXPECT_EQ(0.0, (*slices)(5, 1, 2, 0, 0));
    EXPECT_EQ(0.0, (*slices)(0, 1, 3, 0, 0));
    for (int node = 0; node < 2; ++node) EXPECT_EQ(0.0, (*slices)(node, 0, 0, 0, 0));
    EXPECT_EQ(5, slices->Nodes(1, 2));
    EXPECT_EQ(4, slices->Points(1, 2));
}

}  // namespace
