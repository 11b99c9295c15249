// Byte images of the records a build reads and writes: two images are equal when every number,
// text and table entry is bit for bit the same.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/cell.h"
#include "model/input_set.h"

namespace calcset_test {

// Flattens a record into one string of bytes, so that whole input or calculation sets can be
// compared with a single string comparison. Each add overload for a record passes its members to
// other overloads until only numbers and texts are left, which are appended to bytes_. ImageOf is
// the entry point: it runs one record through a fresh Digest and returns the result. A member that
// is not passed to add is not compared, so a new field in a record has to be added here as well.
// The bytes follow the machine's own number layout and suit comparisons within one run.
class Digest {
public:
    const std::string& bytes() const { return bytes_; }

    // Comparing bits is stricter than ==: 0.0 and -0.0 differ, while two NaNs with the same bits
    // count as equal.
    void add(double v) { raw(&v, sizeof v); }
    void add(int v) { raw(&v, sizeof v); }
    // The length goes first so that neighbouring texts cannot run together: without it, "ab"
    // followed by "c" would give the same bytes as "a" followed by "bc".
    void add(const std::string& s) {
        add(static_cast<int>(s.size()));
        bytes_ += s;
    }
    // The length in front keeps {1}, {2, 3} apart from {1, 2}, {3}, and also makes an empty table
    // leave a trace.
    void add(const std::vector<double>& v) {
        add(static_cast<int>(v.size()));
        for (double x : v) add(x);
    }
    // No length is written, because N is part of the type and the same for both images. Nested
    // arrays call this overload again until an element has an overload of its own.
    template <typename T, std::size_t N>
    void add(const std::array<T, N>& a) {
        for (const T& x : a) add(x);
    }
    // Widened to int, so that small flags go through the same path as other integers.
    void add(std::int8_t v) { add(static_cast<int>(v)); }

    void add(const Profile& p) {
        // The comma operator evaluates from left to right, so the members enter the image in a
        // fixed order. That order carries no meaning, but two images can only be compared if it is
        // the same in both.
        add(p.law), add(p.dependence), add(p.pureA), add(p.pureB), add(p.par3), add(p.par4), add(p.par5);
        add(p.left), add(p.right), add(p.scalepar3), add(p.scalepar4), add(p.gradingfile), add(p.xlist), add(p.ylist);
        add(p.nf), add(p.filestate), add(p.loginterpolation), add(p.relativeposition), add(p.layer), add(p.quantity);
        add(p.thickness), add(p.sharedrange), add(p.firstlayer), add(p.lastlayer);
    }
    void add(const EnergyDistribution& e) {
        add(e.type), add(e.Ekar), add(e.Ecor), add(e.Et), add(e.reference), add(e.peaktototal), add(e.useEcor);
        add(e.degeneracyOne);
    }
    void add(const EnergyAxis& a) { add(a.E), add(a.dE); }
    // firstIndex and npoints are included beside the tables, so equal cross-sections placed at a
    // different position on the wavelength grid still give different images.
    void add(const OpticalCaptureProperties& o) {
        add(o.filename), add(o.sigmas), add(o.wavelengths), add(o.enabled), add(o.n), add(o.mEff), add(o.Eeff);
        add(o.Emax), add(o.fromModel), add(o.firstIndex), add(o.npoints);
    }
    // The nested capture tables, energy distribution and density profile are expanded by their own
    // overloads, so a changed table entry deep inside one level changes the image of the whole
    // set.
    void add(const BulkRecombinationParameters& l) {
        add(l.layernumber), add(l.defectnumber), add(l.aard), add(l.defecttype), add(l.numberoflevels);
        add(l.levelnumber), add(l.sigma_n), add(l.sigma_p), add(l.sigma_n_plus), add(l.sigma_n_zero);
        add(l.sigma_p_zero), add(l.sigma_p_min), add(l.sigma_n_opt), add(l.sigma_p_opt), add(l.optCaptHoles);
        add(l.optCaptElectrons), add(l.energydistribution), add(l.spatialprofile), add(l.Lkar), add(l.Nleft);
        add(l.Nright), add(l.Nt), add(l.metaTransition), add(l.metaRole);
    }
    // NtProfile goes through the Profile overload, so the transition's density table is compared
    // entry by entry.
    void add(const MetaStableDefectParameters& m) {
        add(m.layernumber), add(m.transitionnumber), add(m.allowmeta), add(m.initialacceptorconfiguration);
        add(m.Eactderived), add(m.metastabilitytype), add(m.electronprocess), add(m.holeprocess), add(m.sigma_acc_n);
        add(m.sigma_acc_p), add(m.sigma_don_n), add(m.sigma_don_p), add(m.Eact_EE), add(m.Eact_HC), add(m.Eact_EC);
        add(m.Eact_HE), add(m.Eact_TR), add(m.referencelevel), add(m.phononfrequency), add(m.NtProfile);
        add(m.donorchargestate), add(m.DonorDefect), add(m.AcceptorDefect);
    }
    void add(const InterfaceRecombinationParameters& d) {
        add(d.interfacenumber), add(d.defectnumber), add(d.defecttype), add(d.sigma_nleft), add(d.sigma_nright);
        add(d.sigma_pleft), add(d.sigma_pright), add(d.N), add(d.Ntotal), add(d.tunnelingToTrap), add(d.mh), add(d.me);
        add(d.energydistribution);
    }
    void add(const ModelParameters& m) {
        add(m.kind), add(m.modelnumber), add(m.modelname), add(m.nparameters), add(m.npointsmade), add(m.npoints);
        add(m.values), add(m.bisparameter), add(m.parametername), add(m.inuse);
    }
    void add(const AbsorptionModel& m) { add(m.layer), add(m.material), add(m.Eg), add(m.submodels); }
    void add(const LayerAbsorption& a) {
        add(a.absorptiongrading), add(a.traditionalA_pureA), add(a.traditionalB_pureA), add(a.traditionalA_pureB);
        add(a.traditionalB_pureB), add(a.absorptionsourceA), add(a.absorptionsourceB), add(a.absorptionfileA);
        add(a.absorptionfileB), add(a.absorptionmodelA), add(a.absorptionmodelB);
    }
    void add(const ContactParameters& c) {
        add(c.Fi_m), add(c.barrierHeight), add(c.bandBending), add(c.Sn), add(c.Sp), add(c.flatband);
        add(c.recalculate), add(c.opticalFilter), add(c.wavelengthIndependent), add(c.transmission);
        add(c.filterValue), add(c.filterfile), add(c.tunnelingToContact), add(c.mh), add(c.me), add(c.dopingType);
    }
    void add(const LayerParameters& l) {
        add(l.name), add(l.insulator), add(l.layernumber), add(l.material.materialname), add(l.material.materialchoice);
        add(l.material.d), add(l.material.thicknessunit);
        // The material's profiles are reached by number through MaterialProfile, so this loop
        // follows NUMBER_OF_MATERIAL_PROFILES and needs no list of names.
        for (int q = 0; q < NUMBER_OF_MATERIAL_PROFILES; ++q) add(*MaterialProfile(l.material, q));
        add(l.material.TunnelingInLayer), add(l.material.absorption);
        // Goes through all defect slots and not only the first srhteller, so a change in an unused
        // slot is noticed too.
        for (const auto& defect : l.srh) add(defect);
        add(l.srhteller), add(l.compositionMode), add(l.composition), add(l.newLayer), add(l.metadefect);
        add(l.functionalLayer);
    }
    void add(const InterfaceParameters& i) {
        add(i.interfacenumber), add(i.IFdefect), add(i.interfacename), add(i.IBtunneling), add(i.mh), add(i.me);
        add(i.numberofIFdefects);
    }
    void add(const CellDefinition& c) {
        // The layer and interface arrays are added whole, whatever numberoflayers says, so a stray
        // write beyond the layers in use also shows.
        add(c.layer), add(c.interface), add(c.numberoflayers), add(c.leftContact), add(c.rightContact);
        add(c.voltageAppliedTo), add(c.cellReferenceSystem), add(c.signV), add(c.signJ);
    }
    void add(const ConvergenceParameters& c) {
        // Field by field would repeat the record; its numbers are all the build copies, and a record
        // without padding between them compares the same byte for byte after member-wise copies.
        add(c.defectdiscretisations), add(c.widthtail), add(c.widthgauss), add(c.clamp_psi), add(c.maxiter);
        add(c.recalculate_mesh), add(c.couplingscheme);
    }
    void add(const InputParameters& in) {
        add(in.deffilename), add(in.deffilepath), add(in.convParas), add(in.cellParas);
    }
    // Lets a test check that a repeated build arrives at the same units and not just the same
    // scaled values.
    void add(const ScaleFactors& s) {
        add(s.length), add(s.time), add(s.diffusion), add(s.velocity), add(s.sigma), add(s.density), add(s.poisson);
    }
    // Covers the scaled profiles, the defect copies and the arrays ending in _x alike. Unused
    // slots count as well, so a rebuilt record matches a fresh one only if nothing from earlier
    // use is left in them.
    void add(const CalculationParameters& c) {
        add(c.kT), add(c.kTq), add(c.numberoflayers), add(c.defectdiscretisations), add(c.widthtail);
        add(c.widthgauss), add(c.Fi_m_right), add(c.Fi_m_left), add(c.d_scaled), add(c.deltaEc), add(c.deltaEv);
        add(c.insulator), add(c.LD_left), add(c.LD_right), add(c.dopingTypeLeft), add(c.dopingTypeRight);
        add(c.CompositionProfile), add(c.EgProfile), add(c.ChiProfile), add(c.EpsProfile), add(c.NCProfile);
        add(c.NVProfile), add(c.vthnProfile), add(c.vthpProfile), add(c.munProfile), add(c.mupProfile);
        add(c.MassnProfile), add(c.MasspProfile), add(c.RadrecProfile), add(c.AugnProfile), add(c.AugpProfile);
        add(c.NDProfile), add(c.NAProfile), add(c.absorption);
        add(c.Eg_x), add(c.Chi_x), add(c.Eps_x), add(c.Dn_x), add(c.Dp_x), add(c.NC_x), add(c.NV_x), add(c.vthn_x);
        add(c.vthp_x), add(c.Radrec_x), add(c.Augn_x), add(c.Augp_x), add(c.Massn_x), add(c.Massp_x), add(c.NA_x);
        add(c.ND_x), add(c.Ndop_x), add(c.n0_x), add(c.p0_x), add(c.Ecshift_x), add(c.Evshift_x);
        add(c.srh), add(c.metadefect), add(c.energyaxis), add(c.IFenergyaxis), add(c.srhteller), add(c.IFdefect);
        add(c.numberofIFdefects), add(c.vthermionic_n), add(c.vthermionic_p), add(c.Sn_left), add(c.Sp_left);
        add(c.Sn_right), add(c.Sp_right), add(c.convParas);
    }

private:
    // Meant for plain numbers, and called above only with double and int. Copying a whole struct
    // this way would include its padding bytes, which may differ between records with equal
    // members.
    void raw(const void* p, std::size_t n) { bytes_.append(static_cast<const char*>(p), n); }
    std::string bytes_;
};

template <typename T>
std::string ImageOf(const T& record) {
    // The string is returned by value because bytes() refers to a member of this local Digest,
    // which is gone after the return.
    Digest d;
    d.add(record);
    return d.bytes();
}

}  // namespace calcset_test
