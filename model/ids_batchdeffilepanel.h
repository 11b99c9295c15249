// Control ids of the panel "Batch definition file Panel" (BATCHDEFFILEPANEL), as the panel resource defines them.
#pragma once

inline constexpr int BATCHDEFFILEPANEL_LIST = 3;
