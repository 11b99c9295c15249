// The starting estimates of a voltage step (volgende_schatting and its variants, declared in
// bias_steps.h), and what the walks of bias_steps.cpp share with them.
#pragma once

#include <array>

struct CalculationVariables;

// Sets the state's bias to V (volts), with its thermal-voltage form and exponential.
void SetVoltage(CalculationVariables& cv, double V);

// The starting estimates a walk that would be cut tries in turn after the chosen one.
struct OtherEstimates {
    std::array<int, 2> variant{};
    int count = 2;
};

OtherEstimates OtherEstimatesThan(int chosen);
