// The date and time of last change of a file, as the headers of result files and tables print it.
#pragma once

#include <string>

// The date (or time) of a file; for the name "new problem" (any case) today's date (the time now).
// Returns the platform routine's status: 0, or negative when it cannot be read.
int GetVELDOFileDate(const std::string& fileName, int* month, int* day, int* year);
int GetVELDOFileTime(const std::string& fileName, int* hours, int* minutes, int* seconds);
// True for the name of a problem never saved ("new problem", any case).
bool IsNewProblem(const std::string& name);
