#include "model/sparse_list.h"

SparseList::~SparseList() { ClearSparseList(this); }

void ClearSparseList(SparseList* list) {
    SparseElement* element = list->next;
    while (element != nullptr) {
        SparseElement* following = element->next;
        delete element;
        element = following;
    }
    list->next = nullptr;
    list->previous = nullptr;
    list->row = -1;
    list->column = -1;
    list->value = 0.0;
}
