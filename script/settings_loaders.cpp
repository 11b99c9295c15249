// The registered settings-file readers of the script's load command.
#include "script/settings_loaders.h"

ScriptSettingsLoaders scriptSettingsLoaders;
