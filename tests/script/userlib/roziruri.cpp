// A user function library for the tests of "rundll": doubles the x scalar, sets the loop error to
// the y scalar and returns 7; with mode 1
// it also changes the length of the x vector, with mode 2 it replaces the y vector's pointer.
static double replacement[3];

extern "C" int VELDOUserFunction(int mode, double* xvalue, double* yvalue, double** vectors, int* lengths,
                                 double* looperror, char* filename) {
    (void)yvalue;
    (void)filename;
    xvalue[0] *= 2.0;
    *looperror = *yvalue;
    if (mode == 1) lengths[0] = 1000;
    if (mode == 2) vectors[1] = replacement;
    return 7;
}
