// Readers of settings files that the script's load command calls but that stand above the script
// in the program: the program registers them at start-up; without one the command reports that
// the reader is not available.
#pragma once

#include <string>

struct ScriptSettingsLoaders {
    // Reads a second working-point file into its panel; a negative result is a failed load.
    int (*secondWorkpoint)(const std::string& path) = nullptr;
    // Reads an action list into the action and second working-point panels.
    int (*actionList)(const std::string& name) = nullptr;
    // Writes the action list into an open file (withHeader 1: after a comment header).
    void (*saveActionList)(int file, int withHeader) = nullptr;
    // Reads an all-settings file; a negative result is a failed load.
    int (*allSettings)(const std::string& path) = nullptr;
    // Writes an all-settings file whole, reporting a failure under `title`; 0 or -1.
    int (*saveAllSettings)(const std::string& path, const std::string& title) = nullptr;
};

extern ScriptSettingsLoaders scriptSettingsLoaders;
