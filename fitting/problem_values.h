// The present value in the problem of a parameter addressed by its four batch codes (levels 1 to
// 4), read where the batch setter writes it: the active cell, the internal front, the working
// points on the action and second working-point panels and their illumination. Also whether such
// a parameter is an on/off choice, which cannot be fitted. Nothing here changes anything.
#pragma once

#include <array>

struct Profile;

// 1 when the codes (levels 1 to 3) name an on/off or left/right switch, else 0.
int OnOffType(const std::array<int, 4>& codes);

// The value of the parameter, in the unit the batch setter takes; 0 for codes that name nothing
// to read (switches, files, models and unknown codes).
double BP_To_Value(const std::array<int, 4>& codes);

// The field of a profile that the level-4 code `which` chooses, as the batch setter writes it: a
// uniform profile gives its left-side value when it depends on the position and its pure-A value
// otherwise; the grading file gives 0.
double GetParaFromProfile(const Profile& profile, int which);
