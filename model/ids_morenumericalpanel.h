// Control ids of the panel "more numerical settings" (MORENUMERICALPANEL), as the panel resource defines them.
#pragma once

// Names the control ids of one panel as compile-time integers, sparse and in rising order from 3
// to 70. The values must stay equal to those in the panel resource.
inline constexpr int MORENUMERICALPANEL_BACKTRACKING_PARAMETERS = 3;
inline constexpr int MORENUMERICALPANEL_DIAGNOSTICS = 7;
inline constexpr int MORENUMERICALPANEL_MAXITER = 20;
inline constexpr int MORENUMERICALPANEL_CLAMPING_MODE = 36;
inline constexpr int MORENUMERICALPANEL_TERMINATION_PSI = 38;
inline constexpr int MORENUMERICALPANEL_ALLOW_REFERENCE_CHANGE = 43;
inline constexpr int MORENUMERICALPANEL_USE_BACKTRACKING = 44;
inline constexpr int MORENUMERICALPANEL_SAME_FOR_ALL = 45;
inline constexpr int MORENUMERICALPANEL_TERMINATION_FP = 59;
inline constexpr int MORENUMERICALPANEL_TERMINATION_FN = 60;
inline constexpr int MORENUMERICALPANEL_CLAMP_STEPS = 62;
inline constexpr int MORENUMERICALPANEL_CLAMP_START = 63;
// The psi, p and n ids do not form a run: 64 is followed by 69 and 70.
inline constexpr int MORENUMERICALPANEL_CLAMP_PSI = 64;
inline constexpr int MORENUMERICALPANEL_CLAMP_P = 69;
inline constexpr int MORENUMERICALPANEL_CLAMP_N = 70;
