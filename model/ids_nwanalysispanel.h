// Control ids of the panel "Admittance (Capacitance) Analysis Panel" (NWANALYSISPANEL), as the panel resource defines
// them.
#pragma once

// Names the control ids of one panel, in rising order, which scatters the controls that belong to
// one layer over the list. Seven layers each have a name, a left and a right side and a left and a
// right eps control. Within a kind the ids mostly fall as the layer number rises, with layer 1 or
// layer 7 sometimes outside the run.
inline constexpr int NWANALYSISPANEL_LAYER7_RIGHT_EPS = 14;
inline constexpr int NWANALYSISPANEL_LEVEL = 15;
inline constexpr int NWANALYSISPANEL_LAYER = 16;
inline constexpr int NWANALYSISPANEL_LAYER7_LEFT_EPS = 17;
inline constexpr int NWANALYSISPANEL_LAYER7_RIGHT_SIDE = 18;
inline constexpr int NWANALYSISPANEL_EH_TYPE = 21;
inline constexpr int NWANALYSISPANEL_LAYER1_NAME = 24;
inline constexpr int NWANALYSISPANEL_SIDE = 25;
inline constexpr int NWANALYSISPANEL_DEFECT = 26;
// The left sides are the one complete run: layer k has 40 - k, so layer 7 is 33 and layer 1 is 39.
inline constexpr int NWANALYSISPANEL_LAYER7_LEFT_SIDE = 33;
inline constexpr int NWANALYSISPANEL_LAYER6_LEFT_SIDE = 34;
inline constexpr int NWANALYSISPANEL_LAYER5_LEFT_SIDE = 35;
inline constexpr int NWANALYSISPANEL_LAYER4_LEFT_SIDE = 36;
inline constexpr int NWANALYSISPANEL_LAYER3_LEFT_SIDE = 37;
inline constexpr int NWANALYSISPANEL_LAYER2_LEFT_SIDE = 38;
inline constexpr int NWANALYSISPANEL_LAYER1_LEFT_SIDE = 39;
// Right sides follow 46 - k for layers 6 to 1; layer 7 has 18 instead.
inline constexpr int NWANALYSISPANEL_LAYER6_RIGHT_SIDE = 40;
inline constexpr int NWANALYSISPANEL_LAYER5_RIGHT_SIDE = 41;
inline constexpr int NWANALYSISPANEL_LAYER4_RIGHT_SIDE = 42;
inline constexpr int NWANALYSISPANEL_LAYER3_RIGHT_SIDE = 43;
inline constexpr int NWANALYSISPANEL_LAYER2_RIGHT_SIDE = 44;
inline constexpr int NWANALYSISPANEL_LAYER1_RIGHT_SIDE = 45;
// Names follow 54 - k for layers 7 to 2; layer 1 has 24 instead.
inline constexpr int NWANALYSISPANEL_LAYER7_NAME = 47;
inline constexpr int NWANALYSISPANEL_LAYER6_NAME = 48;
inline constexpr int NWANALYSISPANEL_LAYER5_NAME = 49;
inline constexpr int NWANALYSISPANEL_LAYER4_NAME = 50;
inline constexpr int NWANALYSISPANEL_LAYER3_NAME = 51;
inline constexpr int NWANALYSISPANEL_LAYER2_NAME = 52;
// For layers 6 to 1 the right eps is 59 - k and the left eps 65 - k; layer 7 has 14 and 17.
inline constexpr int NWANALYSISPANEL_LAYER6_RIGHT_EPS = 53;
inline constexpr int NWANALYSISPANEL_LAYER5_RIGHT_EPS = 54;
inline constexpr int NWANALYSISPANEL_LAYER4_RIGHT_EPS = 55;
inline constexpr int NWANALYSISPANEL_LAYER3_RIGHT_EPS = 56;
inline constexpr int NWANALYSISPANEL_LAYER2_RIGHT_EPS = 57;
inline constexpr int NWANALYSISPANEL_LAYER1_RIGHT_EPS = 58;
inline constexpr int NWANALYSISPANEL_LAYER6_LEFT_EPS = 59;
inline constexpr int NWANALYSISPANEL_LAYER5_LEFT_EPS = 60;
inline constexpr int NWANALYSISPANEL_LAYER4_LEFT_EPS = 61;
inline constexpr int NWANALYSISPANEL_LAYER3_LEFT_EPS = 62;
inline constexpr int NWANALYSISPANEL_LAYER2_LEFT_EPS = 63;
inline constexpr int NWANALYSISPANEL_LAYER1_LEFT_EPS = 64;
inline constexpr int NWANALYSISPANEL_MEASURED_CURVES = 70;
