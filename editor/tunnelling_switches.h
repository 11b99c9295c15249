// The allowed tunnel paths of the numerical settings applied to the items of a cell: a global
// mode (0 all layers, interfaces and contacts take the four allowed-path switches, 1 none
// tunnels, 2 each item keeps its own switch) and four switches (tunnelling in layers, to
// interface traps, intraband at interfaces, to contacts).
#pragma once

struct CellDefinition;
struct ConvergenceParameters;

// Values of `allowedtunnelpaths`.
enum AllowedTunnelPathsMode {
    TUNNELPATHS_ALL = 0,
    TUNNELPATHS_NONE = 1,
    TUNNELPATHS_INDIVIDUAL = 2,
};

// Writes the tunnelling switches of the layers in use, of the interfaces between them (and of
// their defects in use) and of both contacts: in mode 0 from the four allowed-path switches of
// `settings`, in mode 1 all off; mode 2 writes nothing.
void ApplyAllowedTunnelPaths(CellDefinition& cell, const ConvergenceParameters& settings);

// Dims the four allowed-path switches of the numerical panel in mode 1 and enables them otherwise.
void DimUndimAllowedTunnelPaths(int mode);

// Callback of the numerical panel's allowed-tunnel-path controls (also called with the commit
// event after the panel was read into the settings): reads the mode and, in mode 0, the four
// switches (in modes 1 and 2 it clears them), applies them to the edit copy current_cell and dims
// the switches. Returns 0.
int CheckTunnelingInAllLayers(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Called first by CheckTunnelingInAllLayers on a commit, with its panel, control and event: the
// numerical panel marks its settings as changed. Installed by the numerical panel.
using TunnelPathsCommitHook = int (*)(int panel, int control, int event, void* callbackData, int eventData1,
                                      int eventData2);
void SetTunnelPathsCommitHook(TunnelPathsCommitHook hook);
