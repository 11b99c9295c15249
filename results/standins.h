// Result writers of subsystems that are not built yet. Each is a small stand-in with the final
// name and signature; the issue that builds the writer replaces it (and removes it here).
#pragma once

// Stand-ins: each reports "<what> is not available yet" through the error routine, writes
// nothing and returns -1.
int curvefittingresults_naar_file(int mode, int file);
