#!/usr/bin/env python3
# The model numbers of the curve-fitting run on the fake diode, computed from the rules of the
# run, its simplex and line search, the master/slave writers and the relative chi-square, written
# out here afresh in plain Python (standard library only) so that the C++ run can be checked
# against numbers it did not produce itself.
#
# The cell is the ideal diode of the fake solver behind a series resistance:
#   J = J0 (exp(V / 0.0259) - 1) - g JL   (mA/cm2), terminal voltage V + 1e-3 Rs J (Rs in Ohm cm2),
#   J0 = 0.5 x 1.54733e-10 x (1 + K1 / 1e-10) mA/cm2 (K1 the first layer's radiative coefficient),
#   JL = 32.04 mA/cm2, g the generation scale,
# swept over the junction voltage -0.2 .. 0.7 V in 46 points. The measured curve is the same diode
# at K1 = 1e-10 cm3/s and Rs = 1 Ohm cm2.
#
# Usage: python3 fit_model.py [fit_model_cases.inc]
#   prints the cases and their histories; with a file name also writes the histories as C++ rows.
import math

VT = 0.0259
JL = 32.04
PENALTY = 1e30  # chi-square of a measurement whose calculation gave no result


def j0(k1):
    return 0.5 * 1.54733e-10 * (1.0 + k1 / 1e-10)


def diode(k1, rs, g):
    xs, ys = [], []
    for k in range(46):
        v = -0.2 + 0.02 * k
        j = j0(k1) * (math.exp(v / VT) - 1.0) - g * JL
        xs.append(v + 1e-3 * j * rs)
        ys.append(j)
    return xs, ys


def as_saved(curve):
    """The curve as the I-V result file keeps it: voltages with 6 decimals, currents with 9
    significant digits."""
    xs, ys = curve
    return [float('%.6f' % x) for x in xs], [float('%.8e' % y) for y in ys]


# ---- table interpolation and the relative squared deviation --------------------------------------

def interpolate(Y, x, X, n):
    up = X[n - 1] >= X[0]
    lo, hi = (0, n - 1) if up else (n - 1, 0)
    if x < X[lo]:
        return Y[lo]
    if x > X[hi]:
        return Y[hi]
    if x == X[0]:
        return Y[0]
    for i in range(1, n):
        if x == X[i]:
            return Y[i]
        if (X[i - 1] < x < X[i]) or (X[i] < x < X[i - 1]):
            return ((X[i] - x) * Y[i - 1] + (x - X[i - 1]) * Y[i]) / (X[i] - X[i - 1])
    return Y[0]


def chi_square(Xm, Ym, nm, Xc, Yc, nc):
    mlo, mhi = 1e60, -1e60
    for k in range(nm):
        mlo = min(mlo, Xm[k])
        mhi = max(mhi, Xm[k])
    clo, chi = 1e60, -1e60
    for k in range(nc):
        clo = min(clo, Xc[k])
        chi = max(chi, Xc[k])
    lo, hi = max(mlo, clo), min(mhi, chi)
    S = Q = 0.0
    for k in range(nm):
        if lo <= Xm[k] <= hi:
            yc = interpolate(Yc, Xm[k], Xc, nc)
            S += (Ym[k] - yc) ** 2
            Q += Ym[k] ** 2
    return S / Q


# ---- the fit: parameters, normalisation, history writers -------------------------------------------

class Fit:
    def __init__(s, minimum, maximum, logarithmic, start, maxsteps, maxstepsize=0.1, stepstop=1e-10,
                 chisqstop=1e-7):
        s.n = len(start)
        s.minimum, s.maximum, s.log = minimum, maximum, logarithmic
        s.independent = list(range(s.n))  # no simultaneous rows: every parameter is stand-alone
        s.k = s.n
        s.maxsteps, s.maxstepsize, s.stepstop, s.chisqstop = maxsteps, maxstepsize, stepstop, chisqstop
        s.par = [[0.0] * maxsteps for _ in range(s.n)]
        for p in range(s.n):
            s.par[p][0] = start[p]
        s.total = [0.0] * maxsteps
        s.chisq = None
        s.stepsize = maxstepsize
        s.iteration = 0

    def norm(s, p, x):
        if s.log[p] == 0:
            return (x - s.minimum[p]) / (s.maximum[p] - s.minimum[p])
        return math.log(x / s.minimum[p]) / math.log(s.maximum[p] / s.minimum[p])

    def denorm(s, p, y):
        if s.log[p] == 0:
            return (1.0 - y) * s.minimum[p] + y * s.maximum[p]
        return s.minimum[p] * (s.maximum[p] / s.minimum[p]) ** y

    def constrain(s, p, x):
        if x < s.minimum[p]:
            return s.minimum[p]
        if x > s.maximum[p]:
            return s.maximum[p]
        return x

    def increment(s, p, frm, inc, to):  # stand-alone parameters: no slaves follow
        s.par[p][to] = s.denorm(p, s.norm(p, s.par[p][frm]) + inc)

    def replace(s, p, i, x):
        s.par[p][i] = x

    def max_relative_change(s, i):
        if i == 0:
            return s.maxstepsize
        big = 1e-99
        for p in range(s.n):
            big = max(big, abs(s.norm(p, s.par[p][i]) - s.norm(p, s.par[p][i - 1])))
        return big


def coerce(x, lo, hi):
    return min(max(x, lo), hi)


G = 1.61803399


def parabolic_minimum(xa, xb, xc, fa, fb, fc):
    r = (xb - xa) * (fb - fc)
    q = (xb - xc) * (fb - fa)
    d = r - q
    if abs(d) < 1e-15:
        d = 1e-15 if r > q else -1e-15
    return xb - 0.5 * ((xb - xa) * r - (xb - xc) * q) / d


class Search:
    def __init__(s, fit):
        s.f = fit
        s.kind = 1 if fit.k == 1 else 2
        s.simplex = [0, 1, 2] if s.kind == 1 else list(range(fit.k + 1))
        s.reflectedtotal = 0.0
        s.reflectediteration = 0
        s.shrink = 0

    def absc(s, it):
        f = s.f
        return f.norm(0, coerce(f.par[0][it], f.minimum[0], f.maximum[0]))

    def vertex(s, it):
        f = s.f
        return [f.norm(p, f.par[p][it]) for p in f.independent]

    # The step generator.
    def generate(s, i, state):
        f = s.f
        if i > 0 and f.total[i - 1] <= f.chisqstop:
            return 3
        if i > 0 and f.stepsize <= f.stepstop:
            return 2
        if i >= f.maxsteps:
            return 4
        if i == 0:
            return 1
        if i <= f.k:
            for p in range(f.n):
                f.increment(p, 0, f.maxstepsize if p == f.independent[i - 1] else 0.0, i)
            if i == f.k == 1:
                return 20
            return 6 if i == f.k else 5
        if s.kind == 1:
            return s.line_generate(i, state)
        return s.simplex_generate(i, state)

    def line_generate(s, i, state):
        f, S = s.f, s.simplex
        a, b = S[0], S[1]
        xa, xb, fa, fb = s.absc(a), s.absc(b), f.total[a], f.total[b]
        if i >= 3:
            c = S[2]
            xc, fc = s.absc(c), f.total[c]
        nxt = 7
        if state == 20:
            if fb < fa:
                x = xb + G * (xb - xa)
                s.simplex = [0, 1, 2]
            else:
                x = xa + G * (xa - xb)
                s.simplex = [2, 0, 1]
        elif state == 8:
            x = xc + G * (xc - xb) if fc <= fa else xa + G * (xa - xb)
        elif state == 9:
            x = parabolic_minimum(xa, xb, xc, fa, fb, fc)
            if fb < fa and fb < fc and coerce(x, 0.0, 1.0) == x:
                nxt = 10
        elif state in (10, 11):
            if abs(xb - xa) >= abs(xc - xb):
                x = 0.61803399 * xb + 0.38196601 * xa
            else:
                x = 0.61803399 * xb + 0.38196601 * xc
            nxt = 11
        else:
            return -1
        x = coerce(x, 0.0, 1.0)
        f.replace(0, i, f.constrain(0, f.denorm(0, x)))
        return nxt

    def simplex_generate(s, i, state):
        f, k = s.f, s.f.k
        S = s.simplex
        tot = [f.total[S[j]] for j in range(k + 1)]
        x = [s.vertex(S[j]) for j in range(k + 1)]
        if state != 15:
            for j1 in range(k):
                for j2 in range(j1 + 1, k + 1):
                    if tot[j1] < tot[j2]:
                        S[j1], S[j2] = S[j2], S[j1]
                        tot[j1], tot[j2] = tot[j2], tot[j1]
                        x[j1], x[j2] = x[j2], x[j1]

        def expand(factor):
            return [factor * x[0][q] + (1.0 - factor) * sum(x[j][q] for j in range(1, k + 1)) / k
                    for q in range(k)]

        if state == 12:
            new, nxt = expand(-1.0), 16
        elif state == 13:
            new, nxt = expand(-2.0), 17
        elif state == 14:
            new, nxt = expand(0.5), 18
        elif state == 15:
            v = s.shrink
            new = [x[k][q] + 0.5 * (x[v][q] - x[k][q]) for q in range(k)]
            S[v] = i
            s.shrink += 1
            nxt = 19
        else:
            return -1
        for q, p in enumerate(f.independent):
            f.replace(p, i, f.constrain(p, f.denorm(p, new[q])))
        return nxt

    # The state checks after trial i.
    def checks(s, i, state):
        return s.line_checks(i, state) if s.kind == 1 else s.simplex_checks(i, state)

    def line_checks(s, i, state):
        f = s.f
        xs, fs = s.absc(i), f.total[i]
        a, b = s.simplex[0], s.simplex[1]
        c = s.simplex[2] if i > 1 else None
        if i > 1:
            if s.absc(b) < s.absc(a):
                a, b = b, a
            if s.absc(c) < s.absc(a):
                a, c = c, a
            if s.absc(c) < s.absc(b):
                b, c = c, b
            s.simplex = [a, b, c]
        xa, xb, fa, fb = s.absc(a), s.absc(b), f.total[a], f.total[b]
        if c is not None:
            xc, fc = s.absc(c), f.total[c]
        if state == 7:
            if i == 2:
                return 10 if (fb < fa and fb < fc) else 9
            if (xs - xb) * (xs - xc) <= 0:
                if fs <= fb and fs <= fc:
                    s.simplex = [b, i, c]
                    return 10
                if fb <= fa and fb <= fs:
                    s.simplex = [a, b, i]
                    return 10
                s.simplex = [b, i, c]
                return 8
            if (xs - xa) * (xs - xb) <= 0:
                if fs <= fa and fs <= fb:
                    s.simplex = [a, i, b]
                    return 10
                if fb <= fs and fb <= fc:
                    s.simplex = [i, b, c]
                    return 10
                s.simplex = [a, i, b]
                return 8
            if (xs - xc) * (xs - 1) < 0:
                if fs < fc:
                    s.simplex = [b, c, i]
                    return 8
                return 9
            if (xs - xa) * xs < 0:
                if fs < fa:
                    s.simplex = [i, a, b]
                    return 8
                return 9
            if abs(xs - 1) < 1e-7:
                s.simplex = [b, c, i]
                return 9
            if abs(xs) < 1e-7:
                s.simplex = [i, a, b]
                return 9
            return 8
        if state == 10:
            return 11
        if state == 11:
            if (xs - xa) * (xs - xb) < 0:
                s.simplex = [a, i, b] if fs <= fb else [i, b, c]
            elif (xs - xb) * (xs - xc) <= 0:
                s.simplex = [b, i, c] if fs <= fb else [a, b, i]
            return 11
        return 0

    def simplex_checks(s, i, state):
        f, k, S = s.f, s.f.k, s.simplex
        fs = f.total[i]
        tot = [f.total[S[j]] for j in range(k + 1)]
        if state == 6:
            return 12
        if state == 16:
            if fs < tot[k]:
                s.reflectedtotal, s.reflectediteration = fs, i
                return 13
            if fs < tot[1]:
                S[0] = i
                return 12
            return 14
        if state == 17:
            S[0] = s.reflectediteration if s.reflectedtotal <= fs else i
            return 12
        if state == 18:
            if tot[0] <= fs:
                s.shrink = 0
                return 15
            S[0] = i
            return 12
        if state == 19:
            return 15 if s.shrink < k - 1 else 12
        return 0


# ---- the run ----------------------------------------------------------------------------------------

def run(fit, measurements, no_record=(), shift_after=None):
    """measurements: list of (measured curve, light scale, weight). no_record: trials whose
    calculations give no result. shift_after: (trial, measurement) after which the user stops.
    Returns (result, the trial's partial total at a stop or None)."""
    fit.chisq = [[0.0] * fit.maxsteps for _ in measurements]
    search = Search(fit)
    state = 1
    i = 0
    while i < fit.maxsteps and state not in (2, 3, 4):
        fit.iteration = i
        state = search.generate(i, state)
        if state in (2, 3, 4):
            fit.iteration = i - 1
            return 0
        fit.stepsize = fit.max_relative_change(i)
        for p in range(fit.n):
            if i >= 1:
                change = abs(fit.par[p][i] - fit.par[p][i - 1])
                if change > fit.stepsize:
                    fit.stepsize = change
        fit.total[i] = 0.0
        weights = 0.0
        for m, ((xm, ym), g, w) in enumerate(measurements):
            if i in no_record:
                c = PENALTY
            else:
                xc, yc = diode(fit.par[0][i], fit.par[1][i], g)
                c = chi_square(xm, ym, len(xm), xc, yc, len(xc))
                if not math.isfinite(c):
                    c = PENALTY
            fit.chisq[m][i] = c
            fit.total[i] += w * c
            weights += w
            if shift_after == (i, m):
                return -1
        if not weights > 0.0:
            weights = 1.0
        fit.total[i] /= weights
        if state not in (-1, 1, 2, 3, 4, 5, 20):
            state = search.checks(i, state)
        i += 1
    return 0


def best(fit, last=None):
    """The trial of the lowest total among trials 0 to `last` (the last trial run by default); on
    equal totals the earliest."""
    last = fit.iteration if last is None else last
    low, b = 1e99, None
    for i in range(last + 1):
        if fit.total[i] < low:
            low, b = fit.total[i], i
    return last if b is None else b


def first_within(fit, target, rel):
    """The first trial whose parameters all lie within `rel` of the target values."""
    for i in range(fit.iteration + 1):
        if all(abs(fit.par[p][i] / target[p] - 1.0) <= rel for p in range(fit.n)):
            return i
    return None


def two_parameter_fit(maxsteps=60):
    return Fit([1e-11, 0.0], [1e-9, 4.0], [1, 0], [1.3e-10, 0.7], maxsteps)


def show(name, fit, result):
    b = best(fit)
    print(f"{name}: result {result}, last trial {fit.iteration}, records {fit.iteration + 1}")
    print(f"  best trial {b}: K1 {fit.par[0][b]:.6e}, Rs {fit.par[1][b]:.6f}, total {fit.total[b]:.6e}")
    print(f"  first trial with both within 1 % of (1e-10, 1): {first_within(fit, [1e-10, 1.0], 0.01)}")
    for i in range(fit.iteration + 1):
        chis = ' '.join(f"{fit.chisq[m][i]:.9e}" for m in range(len(fit.chisq)))
        print(f"  {i:3d} {fit.par[0][i]:.9e} {fit.par[1][i]:.9f} {fit.total[i]:.9e}  [{chis}]")


def rows(fit, trials):
    out = []
    for i in range(trials):
        chis = [fit.chisq[m][i] for m in range(len(fit.chisq))] + [0.0] * (2 - len(fit.chisq))
        out.append('    {%r, %r, %r, {%r, %r}},' % (fit.par[0][i], fit.par[1][i], fit.total[i], chis[0], chis[1]))
    return out


def main(inc=None):
    measured = diode(1e-10, 1.0, 1.0)
    measured_half = diode(1e-10, 1.0, 0.5)
    measured_dark = diode(1e-10, 1.0, 0.0)
    tables = []

    fit = two_parameter_fit()
    show("two parameters", fit, run(fit, [(measured, 1.0, 1.0)]))
    tables.append(("kTwoParameters", "one illuminated I-V curve, maxsteps 60", rows(fit, fit.iteration + 1)))

    fit = two_parameter_fit()
    show("two parameters, the measured curve read from its file", fit, run(fit, [(as_saved(measured), 1.0, 1.0)]))
    tables.append(("kTwoParametersFromFile", "the same, the measured curve as its result file keeps it",
                   rows(fit, fit.iteration + 1)))

    fit = two_parameter_fit()
    show("fixed parameter (second measurement at half light)", fit,
         run(fit, [(measured, 1.0, 1.0), (measured_half, 0.5, 1.0)]))
    tables.append(("kFixedParameter", "the same and the curve at half the light, weights 1 and 1, maxsteps 60",
                   rows(fit, fit.iteration + 1)))

    fit = two_parameter_fit(4)
    result = run(fit, [(measured, 1.0, 0.01), (measured_dark, 0.0, 1.0)], shift_after=(1, 0))
    print(f"SHIFT after measurement 0 of trial 1: result {result}, trial {fit.iteration}, "
          f"partial total {fit.total[1]:.6e} (0.01 x {fit.chisq[0][1]:.9e}), "
          f"best complete trial {best(fit, fit.iteration - 1)}")
    tables.append(("kShiftStop", "the illuminated curve (weight 0.01) and the dark one (weight 1), stopped after "
                   "measurement 0 of trial 1", rows(fit, fit.iteration + 1)))

    fit = two_parameter_fit()
    show("no record in trial 2", fit, run(fit, [(measured, 1.0, 1.0)], no_record=(2,)))
    tables.append(("kNoRecordInTrial2", "one illuminated I-V curve, no result in trial 2, maxsteps 60",
                   rows(fit, fit.iteration + 1)))

    if inc is None:
        return
    with open(inc, 'w') as f:
        f.write("// The model histories of the curve-fitting run on the fake diode, written by\n"
                "// tests/fitting/fit_model.py (python3 fit_model.py fit_model_cases.inc): for every trial run,\n"
                "// {K1, Rs, total chi-square, {chi-square of measurement 0, of measurement 1}}. The search\n"
                "// varies K1 (logarithmic, 1e-11..1e-9 cm3/s) and Rs (linear, 0..4 Ohm cm2) from\n"
                "// (1.3e-10, 0.7) with the default criteria; the measured curves are those of K1 1e-10, Rs 1.\n")
        for name, what, body in tables:
            f.write("\n// %s\n" % what)
            f.write("inline const ModelTrial %s[] = {\n" % name)
            f.write("\n".join(body) + "\n};\n")


if __name__ == "__main__":
    import sys
    main(sys.argv[1] if len(sys.argv) > 1 else None)
