// Script commands that change the structure of the active cell `zonnecel`: add, duplicate,
// split or remove a layer ("set layer2.split.leftfraction 0.3"), a bulk defect of a layer
// ("set layer1.defect2.duplicate") or a defect of an interface ("set interface1.IFdefect1.add").
// The cell keeps its capacities of 7 layers, 7 defects per layer and 3 defects per interface.
// After a change the edit copy and the editor's buffers follow the active cell and the panels are
// rebuilt; a refused command is reported and changes nothing.
#pragma once

#include <string>

// Each returns 0 after a change and -1 after a report.
int AddDuplicateSplitRemoveLayer(const std::string& part1, const std::string& part2, const std::string& part3,
                                 const std::string& valueText);
int AddDuplicateRemoveDefect(const std::string& part1, const std::string& part2, const std::string& part3);
int AddDuplicateRemoveIFDefect(const std::string& part1, const std::string& part2, const std::string& part3);

// True when the parts name one of the three commands.
bool IsLayerStructureCommand(const std::string& part1, const std::string& part2);
bool IsDefectStructureCommand(const std::string& part1, const std::string& part2, const std::string& part3);
bool IsIFDefectStructureCommand(const std::string& part1, const std::string& part2, const std::string& part3);
