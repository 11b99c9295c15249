// The graded properties of the editor: a list index (0 to 18) of their own, which numbers the
// graded-parameter copies and stores, and the quantity code of the grading routines.
#pragma once

#include <string>

inline constexpr int NUMBER_OF_GRADED_LIST_ENTRIES = 19;  // the list indexes 0 to 18
inline constexpr int NT_LIST_INDEX = 18;                  // the defect density, quantity code 21

// The quantity code of a list index, or -2 for an index outside 0 to 18.
int NumericValue_to_GradingParameterValue(int listIndex);
// The list index of a quantity code, or -1 for a negative code or one the list does not hold.
int GradingParameterValue_to_NumericValue(int quantityCode);
// Writes the navigator's label of a list index into `text` ("parameter label not known" for an
// index without a label).
void GradedParameterName(int listIndex, std::string& text);
