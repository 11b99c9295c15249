/*
 * Holds the program-wide light settings; InitialiseLightSettings repeats the initial values, so
 * both places must agree.
 */
#include "model/light_settings.h"

int IPV_Mode = 0;
int Generation_Mode = 0;
int secondGeneration_Mode = 0;
double Rfront = 0.0;
double Tfront = 1.0;

void InitialiseLightSettings() {
    IPV_Mode = 0;
    Generation_Mode = 0;
    secondGeneration_Mode = 0;
    Rfront = 0.0;
    Tfront = 1.0;
}
