// The comment header of settings, list and material files: a block of "> " lines that tells who
// wrote the file, when, what kind of file it is and which problem was loaded.
#pragma once

#include <string>

// The header text proposed to the user for a file of kind `title`, one line per line end.
std::string ProposedCommentText(const std::string& title);

// Shows the proposed header in the comment popup and waits for accept or skip. On accept writes
// every line of the popup's text as "> " and the line, then one empty line, into the open file;
// on skip writes nothing. A run without anyone to answer (headless) accepts. Returns 0, or -1
// when the write failed.
int WriteCommentLinesInFile(int file, const std::string& title);
