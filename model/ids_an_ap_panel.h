// Control ids of the panel "u and v choice" (AN_AP_PANEL), as the panel resource defines them.
#pragma once

inline constexpr int AN_AP_PANEL_OK = 3;
inline constexpr int AN_AP_PANEL_GAMMA = 6;
inline constexpr int AN_AP_PANEL_ALPHA = 7;
inline constexpr int AN_AP_PANEL_BETA = 8;
inline constexpr int AN_AP_PANEL_AD_HOC_TEXT = 9;
inline constexpr int AN_AP_PANEL_TRADITIONAL_TEXT = 10;
inline constexpr int AN_AP_PANEL_NEW_STYLE_TEXT = 11;
inline constexpr int AN_AP_PANEL_CHOICE = 12;
