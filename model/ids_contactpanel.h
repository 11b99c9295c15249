// Control ids of the panel "Contact Properties Panel" (CONTACTPANEL), as the panel resource defines
// them. The three energies and the tunnelling controls are declared with the routines that use
// them (editor/flatband_contacts.h, editor/tunnel_switches.h).
#pragma once

inline constexpr int CONTACTPANEL_FLATBAND = 2;
inline constexpr int CONTACTPANEL_RECALCULATE = 3;
inline constexpr int CONTACTPANEL_SN = 7;
inline constexpr int CONTACTPANEL_SP = 8;
inline constexpr int CONTACTPANEL_FILTER = 9;
inline constexpr int CONTACTPANEL_FILTER_KIND = 10;
inline constexpr int CONTACTPANEL_WAVELENGTH_INDEPENDENT = 11;
inline constexpr int CONTACTPANEL_FILTER_FILE = 12;
inline constexpr int CONTACTPANEL_BROWSE = 13;
inline constexpr int CONTACTPANEL_OK = 14;
inline constexpr int CONTACTPANEL_CANCEL = 16;
inline constexpr int CONTACTPANEL_FILTER_COMPLEMENT = 24;
inline constexpr int CONTACTPANEL_FILTER_VALUE = 27;
