#include "optics/optical_capture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/defect.h"
#include "optics/interpolation.h"

void InterpolateOpticalCaptureProperties(OpticalCaptureProperties* record, const double* lambda, int count)
{
  const int points = std::min({record->npoints, static_cast<int>(record->sigmas.size()),
                               static_cast<int>(record->wavelengths.size())});
  if (points <= 0) {
    FreeOpticalCaptureProperties(record);
    return;
  }
  const std::vector<double> x(record->wavelengths.begin(), record->wavelengths.begin() + points);
  const std::vector<double> y(record->sigmas.begin(), record->sigmas.begin() + points);
  const double lo = x.front();
  const double hi = x.back();

  std::vector<int> inRange;
  if (lambda != nullptr)
    for (int i = 0; i < count; ++i)
      if (lambda[i] >= lo && lambda[i] <= hi) inRange.push_back(i);

  const int k = static_cast<int>(inRange.size());
  AllocateOpticalCaptureProperties(record, k);
  std::string text;
  for (int p = 0; p < k; ++p) {
    const double wl = lambda[inRange[p]];
    double sigma = 0.0;
    LogarithmicInterpolation(x.data(), y.data(), points, wl, sigma, text);
    record->wavelengths[p] = wl;
    record->sigmas[p] = sigma;
  }
  record->firstIndex = k > 0 ? inRange.front() : 0;
}
