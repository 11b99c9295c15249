// The reference densities an and ap of the carrier variables: u + an = exp(EFn) and
// v + ap = exp(-EFp) at every node.
#pragma once

struct CalculationVariables;

// Choices of the independent variables (`uv_style`).
constexpr int UV_TRADITIONAL = 0;
constexpr int UV_NEW_STYLE = 1;
constexpr int UV_AD_HOC = 2;

// Chooses an and ap for the applied voltage of the state (Va_kT, exp_Va) in the style of the
// state's calculation set: traditional gamma exp(alpha beta V) and gamma exp(-alpha (1 - beta) V),
// new style gamma / (1 + exp(-V)) and gamma / (1 + exp(V)), ad hoc the densities at the node of
// the largest net recombination (which also rewrites u and v of the state; 1 and 1 at 0 V in the
// dark). Any other style is traditional.
void Set_an_And_ap(CalculationVariables& cv, double& an, double& ap);

// While a `CarrierVariablesWithoutOffsets` lives, an and ap are 0 whatever the style: u = exp(EFn)
// and v = exp(-EFp), each held to its own relative precision. With an offset a level far on the
// side where its exponential is small keeps only the digits the exponential has beyond the offset:
// the hole level of a region whose holes are shut in by band steps, 33 kT above the reference, is
// held to a tenth of a percent, at 40 kT no longer at all, and the hole run cannot solve it. For the
// last try of a calculation that is lost otherwise; the rest of the calculation keeps them off.
class CarrierVariablesWithoutOffsets {
public:
    CarrierVariablesWithoutOffsets();
    ~CarrierVariablesWithoutOffsets();
    CarrierVariablesWithoutOffsets(const CarrierVariablesWithoutOffsets&) = delete;
    CarrierVariablesWithoutOffsets& operator=(const CarrierVariablesWithoutOffsets&) = delete;

private:
    bool before_;
};

// Takes the offsets out of the state's carrier variables (u + an and v + ap as they are, an and ap
// 0) while a `CarrierVariablesWithoutOffsets` lives and the state has offsets; else nothing.
void DropCarrierOffsets(CalculationVariables& cv);
