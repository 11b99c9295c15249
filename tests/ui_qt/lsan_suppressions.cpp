// Leaks inside the system's font and platform libraries, which the program cannot free, are not
// reported for these tests even when they run without the suppression file.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libdbus\n";
}
