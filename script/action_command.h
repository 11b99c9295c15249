// The action command: a script line "action <key> <value>" sets the working points, the
// illumination and the four measurement sweeps on the action panel and on the second
// working-point panel, as if the user had edited those controls.
#pragma once

#include <string>

#include "control/workpoint_panel.h"

struct ScriptState;

// Controls of the action panel that the action command writes.
inline constexpr int ACTIEPANEL_NUMBER_OF_POINTS = 116;
inline constexpr int ACTIEPANEL_ILLUMINATION_SIDE = 26;
inline constexpr int ACTIEPANEL_DARK_SWITCH = 36;
inline constexpr int ACTIEPANEL_CUTOFF_SHORT = 89;
inline constexpr int ACTIEPANEL_CUTOFF_LONG = 86;
inline constexpr int ACTIEPANEL_GENERATION_MODE = 35;
inline constexpr int ACTIEPANEL_SPECTRUM_SOURCE = 33;
inline constexpr int ACTIEPANEL_GENERATION_SOURCE = 34;
inline constexpr int ACTIEPANEL_IV_START = 97;
inline constexpr int ACTIEPANEL_IV_STOP = 68;
inline constexpr int ACTIEPANEL_IV_INCREMENT = 108;
inline constexpr int ACTIEPANEL_IV_POINTS = 109;
inline constexpr int ACTIEPANEL_IV_ON = 10;
inline constexpr int ACTIEPANEL_IV_STOP_AFTER_VOC = 38;
inline constexpr int ACTIEPANEL_CV_START = 98;
inline constexpr int ACTIEPANEL_CV_STOP = 101;
inline constexpr int ACTIEPANEL_CV_INCREMENT = 114;
inline constexpr int ACTIEPANEL_CV_POINTS = 110;
inline constexpr int ACTIEPANEL_CV_ON = 4;
inline constexpr int ACTIEPANEL_CF_START = 99;
inline constexpr int ACTIEPANEL_CF_STOP = 102;
inline constexpr int ACTIEPANEL_CF_PER_DECADE = 112;
inline constexpr int ACTIEPANEL_CF_POINTS = 111;
inline constexpr int ACTIEPANEL_CF_ON = 5;
inline constexpr int ACTIEPANEL_QE_START = 67;
inline constexpr int ACTIEPANEL_QE_STOP = 100;
inline constexpr int ACTIEPANEL_QE_INCREMENT = 72;
inline constexpr int ACTIEPANEL_QE_POINTS = 113;
inline constexpr int ACTIEPANEL_QE_ON = 6;

// Controls of the second working-point panel that the action command writes.
inline constexpr int SECONDWPPANEL_NUMBER_OF_POINTS = 18;
inline constexpr int SECONDWPPANEL_DARK = 6;
inline constexpr int SECONDWPPANEL_CUTOFF_SHORT = 23;
inline constexpr int SECONDWPPANEL_CUTOFF_LONG = 27;
inline constexpr int SECONDWPPANEL_GENERATION_MODE = 31;
inline constexpr int SECONDWPPANEL_SPECTRUM_SOURCE = 30;
inline constexpr int SECONDWPPANEL_GENERATION_SOURCE = 32;

// Runs one action line: `key` is the line's argument, `value` the rest, `line` the whole line
// (quoted in messages). Returns 0, or -1 after a reported error; a failed key changes nothing.
int ProcessActionCommand(const std::string& key, const std::string& value, ScriptState* script,
                         const std::string& line);

// The side of illumination: a word beginning with "fromleft" (0) or "fromright" (1) is stored in
// `wp`, shown on the action panel and handed to the side callback. Returns 0, or -1 after a
// reported error for any other word. The value is not used.
int ProcessSetIlluminationCommand(const std::string& word, const std::string& value, ScriptState* script,
                                  const std::string& line);
