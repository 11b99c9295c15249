/*
 * Pins the value of NO_PLOT, so that changing the constant fails here.
 */
#include <gtest/gtest.h>

#include "ui/ui.h"

TEST(UiHeader, PlotHandleSentinel) { EXPECT_EQ(ui::NO_PLOT, -2); }
