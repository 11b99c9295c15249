// The first-level codes of a batch parameter that name an object other than a layer (layers are
// 0 to MAX_NUM_LAYERS - 1): the batch setter writes values by them and the curve fitter reads the
// present values back by them.
#pragma once

namespace batchobject {

inline constexpr int kLeftContact = 7;
inline constexpr int kRightContact = 8;
inline constexpr int kInternalRfront = 9;
inline constexpr int kTemperature = 10;
inline constexpr int kFirstInterface = 11;
inline constexpr int kLastInterface = 16;
inline constexpr int kVoltage = 17;
inline constexpr int kFrequency = 18;
inline constexpr int kSeriesResistance = 19;
inline constexpr int kIllumination = 20;
inline constexpr int kInternalTfront = 21;
inline constexpr int kShuntResistance = 22;
inline constexpr int kShuntConductance = 23;
inline constexpr int kSecondWorkpointFile = 24;
inline constexpr int kTunnelProcesses = 25;
inline constexpr int kInitialTemperature = 26;
inline constexpr int kInitialVoltage = 27;
inline constexpr int kInitialIllumination = 28;

// The photon flux of the QE light: panel unit (cm^-2 s^-1) to stored unit (m^-2 s^-1).
inline constexpr double kPerCm2ToPerM2 = 1e4;

}  // namespace batchobject
