// The defect and interface panels stand above the editor's panel copies, which prepare them when
// the navigator shows an item again; the panels install their routines here once at start-up.
// Without them (a test of the copies alone) the panels are left as they are and a defect is
// shown on the bulk-defect panel.
#pragma once

struct BulkRecombinationParameters;
struct InterfaceParameters;
struct InterfaceRecombinationParameters;

struct DefectPanelRoutines {
    int (*prepareBulk)(BulkRecombinationParameters* levels, int type, int level) = nullptr;
    int (*refreshBulk)(BulkRecombinationParameters* levels, int type, int level) = nullptr;
    void (*prepareMultiLevel)() = nullptr;
    void (*refreshMultiLevel)() = nullptr;
    void (*prepareInterface)(InterfaceParameters* interface, int index) = nullptr;
    void (*prepareInterfaceDefect)(InterfaceRecombinationParameters* defect) = nullptr;
    void (*ntGradingModes)(int compositionLaw) = nullptr;
};

extern DefectPanelRoutines defectPanelRoutines;
