// Error reporting: a message popup, a numbered and dated entry in the error log
// "VELDOErrorLogFile.log", or both, as `ErrorMessageMode` chooses.
#pragma once

#include <string>

// 0: popup only; 1: log only, appended to an existing log; 2: log only, the log emptied when it
// is opened; any other value: popup, then log (emptied when opened).
extern int ErrorMessageMode;
// Number of log entries written since the log was opened; 0 while the log is not open.
extern int ErrorMessageNumber;
// Handle of the open log; 0 while none was opened, negative when the opening failed.
extern int VELDOErrorLogFileHandle;
// What the result writers put in place of a point a sweep did not calculate: 0 nothing, 1 a line
// of "0.0" values, 2 a line of blanks.
extern int ActionListMode;

inline constexpr const char* VELDO_ERROR_LOG_FILE = "VELDOErrorLogFile.log";

// Reports `text` under `title` as `ErrorMessageMode` says. Returns 0.
int VELDOErrorMessage(const std::string& title, const std::string& text);

// Closes the log when it is open (at shut-down).
void CloseErrorLog();
// Closes the log when it is open and sets the four reporting globals to 0, so that the next
// logged message opens the log anew as entry 1 (end of the start-up window).
void ResetErrorReporting();

// Callbacks of the error-reporting control (58) and of the uncalculated-points control (23) of
// the numerical settings panel: on commit they read the control into `ErrorMessageMode`,
// respectively `ActionListMode`.
int ErrorHandling(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ActionList(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the two callbacks above to their names for the panel resource.
void RegisterErrorReportingCallbacks();
