// Definition-file text of the silicon-like p-n junction of the checks against theory, in the
// program's own format (SI units).
#pragma once

#include <sstream>
#include <string>

namespace junction {

// The cell as the definition file gives it: a p base and an n emitter of one material (SI
// units in the file). Minority-carrier recombination velocities at the p and n contacts as given,
// majority carriers 1e7 m/s. `mirrored` puts the emitter at the left contact; `absorption` names
// an absorption file for both layers; `workPoint` holds extra working-point lines.
struct Cell {
    double base = 5e-6;       // m
    double emitter = 0.2e-6;  // m
    double sigma = 1e-19;     // m2 (with Nt 1e20 m^-3 and v_th 1e5 m/s: tau = 1e-6 s)
    double pContactSn = 1e7;  // m/s
    double nContactSp = 1e7;  // m/s
    bool mirrored = false;
    bool srh = true;     // the midgap level in both layers
    double Krad = 0.0;   // m3/s
    double auger = 0.0;  // m6/s, electrons and holes
    std::string absorption;
    std::string workPoint;
    std::string pContactLines, nContactLines;  // extra lines of the contacts (optical filters)
};

inline std::string Number(double v) {
    std::ostringstream s;
    s.precision(6);
    s << std::scientific << v;
    return s.str();
}

inline std::string LayerText(const char* name, double d, double Na, double Nd, const Cell& c) {
    std::string t =
        "layer\n\nname : " + std::string(name) + "\nd : " + Number(d) +
        " [m]\nv_th_n : 1.0e5 [m/s]\nv_th_p : 1.0e5 [m/s]\neps : 11.9 [-]\nchi : 4.05 [eV]\nEg : 1.12 [eV]\n"
        "Nc : 2.8e25 [/m^3]\nNv : 1.04e25 [/m^3]\nmu_n : 0.135 [m^2/Vs]\nmu_p : 0.045 [m^2/Vs]\n"
        "K_rad : " +
        Number(c.Krad) + " [m^3/s]\nc_n_auger : " + Number(c.auger) + " [m^6/s]\nc_p_auger : " + Number(c.auger) +
        " [m^6/s]\nNa(uniform) : " + Number(Na) + " [/m^3]\nNd(uniform) : " + Number(Nd) + " [/m^3]\n";
    if (!c.absorption.empty()) t += "absorptionmodel : from file\nabsorptionfile : " + c.absorption + "\n";
    if (!c.srh) return t + "\n";
    t += "\nsrhrecombination\n\ntype : neutral ( 1 level(s) )\nenergy distribution : single\n"
         "Reference for defect energy :  0 ; 0 = above EV\nNt(uniform) : 1.0e20 [/m^3]\nleveltype : neutral\n"
         "sigma_n : " +
         Number(c.sigma) + " [m^2]\nsigma_p : " + Number(c.sigma) + " [m^2]\nEt : 0.560 [eV]\n\n";
    return t;
}

inline std::string ContactText(const char* heading, double Sn, double Sp, const std::string& extra = "") {
    return std::string(heading) + "\n\nflatband : 1\nrecalculate : 1\nSn : " + Number(Sn) +
           " [m/s]\nSp : " + Number(Sp) + " [m/s]\n" + extra + "\n";
}

inline std::string DefinitionText(const Cell& c) {
    const std::string base = LayerText("base", c.base, 1e22, 0.0, c);
    const std::string emitter = LayerText("emitter", c.emitter, 0.0, 1e24, c);
    std::string t = "> silicon-like p-n junction for the checks against theory\n";
    if (!c.mirrored) {
        t += ContactText("back contact", c.pContactSn, 1e7, c.pContactLines) + base + emitter +
             ContactText("front contact", 1e7, c.nContactSp, c.nContactLines);
    } else {
        t += ContactText("back contact", 1e7, c.nContactSp, c.nContactLines) + emitter + base +
             ContactText("front contact", c.pContactSn, 1e7, c.pContactLines);
    }
    return t + "working point\n\nilluminated from : right\n" + c.workPoint;
}

}  // namespace junction
