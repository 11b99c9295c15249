// Control ids of the panel "Script Variables Panel" (SCRIPTVARIABLESPANEL), as the panel resource defines them.
#pragma once

// Names the control ids of one panel, where six variables x, y, z, u, v and w each have an index,
// a value and a vector control. The three blocks keep the same variable order, so a control can be
// reached by arithmetic.
inline constexpr int SCRIPTVARIABLESPANEL_SCALARS = 2;
inline constexpr int SCRIPTVARIABLESPANEL_CONTINUE = 3;
inline constexpr int SCRIPTVARIABLESPANEL_STOP = 4;
inline constexpr int SCRIPTVARIABLESPANEL_SAVE = 5;
// Adding 10 to an index id gives the value id and adding 20 the vector id: y has 11, 21 and 31.
// Keep the blocks parallel.
inline constexpr int SCRIPTVARIABLESPANEL_XINDEX = 10;
inline constexpr int SCRIPTVARIABLESPANEL_YINDEX = 11;
inline constexpr int SCRIPTVARIABLESPANEL_ZINDEX = 12;
inline constexpr int SCRIPTVARIABLESPANEL_UINDEX = 13;
inline constexpr int SCRIPTVARIABLESPANEL_VINDEX = 14;
inline constexpr int SCRIPTVARIABLESPANEL_WINDEX = 15;
inline constexpr int SCRIPTVARIABLESPANEL_XVALUE = 20;
inline constexpr int SCRIPTVARIABLESPANEL_YVALUE = 21;
inline constexpr int SCRIPTVARIABLESPANEL_ZVALUE = 22;
inline constexpr int SCRIPTVARIABLESPANEL_UVALUE = 23;
inline constexpr int SCRIPTVARIABLESPANEL_VVALUE = 24;
inline constexpr int SCRIPTVARIABLESPANEL_WVALUE = 25;
inline constexpr int SCRIPTVARIABLESPANEL_XVECTOR = 30;
inline constexpr int SCRIPTVARIABLESPANEL_YVECTOR = 31;
inline constexpr int SCRIPTVARIABLESPANEL_ZVECTOR = 32;
inline constexpr int SCRIPTVARIABLESPANEL_UVECTOR = 33;
inline constexpr int SCRIPTVARIABLESPANEL_VVECTOR = 34;
inline constexpr int SCRIPTVARIABLESPANEL_WVECTOR = 35;
