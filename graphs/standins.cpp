/*
 * Gives two panel functions empty bodies, so calling them has no effect.
 */
#include "graphs/standins.h"

void FillDefectTree() {}

void Calc_Generation(CalculationVariables*, int, int, int) {}
