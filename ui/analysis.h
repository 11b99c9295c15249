// Small numerical routines of the platform layer.
#pragma once

#include <complex>
#include <vector>

namespace ui {

enum AnalysisStatus : int { ANALYSIS_OK = 0, ANALYSIS_ERR_SIZE = -1, ANALYSIS_ERR_SINGULAR = -2 };

int Median(const double* x, int n, double& median);
// The same without allocating: `work` holds at least n doubles and is overwritten.
int Median(const double* x, int n, double& median, double* work);
// Least squares polynomial of the given order; coefficients in ascending powers, fitted values
// into `fitted` when not null, mean squared error into `mse`.
int PolyFit(const double* x, const double* y, int n, int order, double* fitted, double* coefficients, double& mse);
int Sort(const double* in, int n, bool descending, double* out);
int MaxMin1D(const double* x, int n, double& max, int& maxIndex, double& min, int& minIndex);
int InvMatrix2x2(const double in[4], double out[4]);  // row-major
std::complex<double> CxDiv(std::complex<double> a, std::complex<double> b);
void ToPolar(double re, double im, double& magnitude, double& phase);
double Erfc(double x);
double NotANumber();
bool IsNotANumber(double x);
long RoundRealToNearestInteger(double x);

}  // namespace ui
