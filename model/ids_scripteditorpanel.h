// Control ids of the panel "Script Editor Panel" (SCRIPTEDITORPANEL), as the panel resource defines them.
#pragma once

inline constexpr int SCRIPTEDITORPANEL_FILENAME = 2;
