// The admittance-spectroscopy table with the attempt-to-escape frequency the panel holds.
#pragma once

// Writes the table of every record with a C-f request (mode 0 the text window, 1 a file chosen in
// a dialog, 3 the open file `file`), its header showing the escape frequency of the
// admittance-spectroscopy panel at the time of writing. Returns 0 when written or cancelled, -1
// when there was nothing to write, the mode is not one of 0, 1 and 3, or the writing failed.
int AS_naar_file(int mode, int file);
