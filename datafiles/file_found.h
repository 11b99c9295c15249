// The test of one file that a problem names.
#pragma once

#include <string>

// 1 when the file `name` exists and is not empty, else 0. An empty name is not found. A name that
// is not found as given is passed through the path rule of `fileKind` (a bare name goes to the
// kind's directory, matched there without regard to case) and tested again; the completed name
// stays in `name` either way.
int IsFileFound(std::string& name, int fileKind);
