/*
 * Chooses the source of a date or time stamp: the system clock for a problem that was never saved,
 * the file itself for any other name.
 */
#include "model/file_stamp.h"

#include "model/workpoint.h"
#include "ui/files.h"

// CompareStrings yields 0 for equal texts, hence the test against 0.
bool IsNewProblem(const std::string& name) { return ui::CompareStrings(name, 0, NEW_PROBLEM_TEXT, 0, false) == 0; }

int GetVELDOFileDate(const std::string& fileName, int* month, int* day, int* year) {
    if (IsNewProblem(fileName)) return ui::GetSystemDate(*month, *day, *year);
    return ui::GetFileDate(fileName, *month, *day, *year);
}

int GetVELDOFileTime(const std::string& fileName, int* hours, int* minutes, int* seconds) {
    if (IsNewProblem(fileName)) return ui::GetSystemTime(*hours, *minutes, *seconds);
    return ui::GetFileTime(fileName, *hours, *minutes, *seconds);
}
