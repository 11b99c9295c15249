// The remarks of the problem file: the file, date and remark lines of the cell panel and of the
// result panels.
#pragma once

#include <string>

#include "model/ids_cellpanel.h"

// Empties the remark boxes of the cell, result and action panels and writes into them where the
// problem at `path` comes from ("new problem" for a problem without a file) and when it was saved
// or set up.
void InitializeRemarks(const std::string& path);
