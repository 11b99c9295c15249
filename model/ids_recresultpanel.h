// Control ids of the panel "Result of batch recording Panel" (RECRESULTPANEL), as the panel resource defines them.
#pragma once

inline constexpr int RECRESULTPANEL_REMARKS = 8;
