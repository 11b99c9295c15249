// List-control steps shared by the file-name list panel and the definition-file panel.
#pragma once

#include <string>
#include <vector>

// The labels (bare names) of every item of a list control, in order.
std::vector<std::string> ListLabels(int panel, int control);
// Empties the list and adds one item per name: label its bare name, value its path by the file
// kind's rule.
void FillNameList(int panel, int control, const std::vector<std::string>& names, int kind);
// Exchanges the selected item with the one above (`up`) or below; nothing at either end.
void MoveSelectedItem(int panel, int control, bool up);
// Puts the chosen files into the list around the selected item: before it (`where` -1), after it
// (1) or in its place (0), in the order given.
void PlaceChosenFiles(int panel, int control, const std::vector<std::string>& paths, int where);
