#include "model/conversions.h"

void parameterset2_to_1(const CellDefinition& cell) { (void)cell; }
void parameterset1_to_2(CellDefinition* cell, const InputParameters* set) {
    CopyCellParameters(cell, &set->cellParas);
}
void ContactParameters1_to_2(ContactParameters* contact) { (void)contact; }
void LayerParameters1_to_2(LayerParameters* layer) { (void)layer; }
void BulkRecombinationParameters1_to_2(BulkRecombinationParameters* level) { (void)level; }
void InterfaceParameters1_to_2(InterfaceParameters* interface) { (void)interface; }
void InterfaceRecombinationParameters1_to_2(InterfaceRecombinationParameters* defect) { (void)defect; }
