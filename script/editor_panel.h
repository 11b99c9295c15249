// The script editor panel: the suggestion lists beside the script text box, the insertion of a
// picked word, completion by F3, and the files behind the Load, Save and Close controls.
#pragma once

#include <array>
#include <string>

#include "ui/ui.h"

// Refills the six suggestion lists for one line.
void PopulateScriptEditLists(const std::string& line);
void PopulateScriptCommandList(const std::string& command, int& commandIndex, int& complete, int& exact);
void PopulateScriptArgumentList(int commandIndex, const std::string& part0, const std::string& part1,
                                const std::string& part2, const std::string& part3, std::array<int, 4>& argumentIndex);
void PopulateScriptValueList(int commandIndex, const std::array<int, 4>& argumentIndex, const std::string& value);
// List helpers on a list control of a panel.
void VectorInsertListItem(int panel, int list, const std::string& displayText, const std::string& typed, int itemValue,
                          int vectorFlag);
void VectorProposals(int panel, int list);
void GrayOutNonActiveSuggestions(int panel, int list);

// Rebuild the cursor line with a new command, argument word of a level, or value.
void ReplaceCommand(const std::string& command);
void ReplaceArgument(const std::string& word, int level);
void ReplaceValue(const std::string& value);
// Colouring hook of an inserted word; the text box shows its text in one colour, so nothing changes.
void ColorReservedWord(const std::string& word, int colour);
// Replaces line `lineIndex` of a text box by its first `column` characters, the word, a blank and
// the rest; with `select` the word becomes the selection.
void InsertWordInTextBoxLine(int panel, int textBox, int select, int lineIndex, int column, const std::string& word);

// The save dialog for the text of the path display.
ui::FileDialog ScriptSaveDialog(const std::string& pathDisplay);

// Callbacks of the editor panel and of the action panel's editor button.
int EditScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SciptEditAccept(int panel, int event, void* callbackData, int eventData1, int eventData2);
int InsertCommand(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int InsertArgument(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int InsertValue(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int LoadScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SaveScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CloseScriptEditor(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CheckScriptSyntax(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ShowScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callbacks above to their names for the panel resource.
void RegisterScriptEditorCallbacks();
