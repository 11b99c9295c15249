// Adapting the mesh of a solver state to its solution between iterations: intervals across which
// the solution changes too fast are subdivided, nodes an earlier refinement added are removed
// where the solution has become smooth (never a node of the initial mesh), and the state is
// carried onto the new mesh.
#pragma once

struct CalculationVariables;
struct GenerationParameters;
struct MeshData;

// Set to 1 when a calculation or sweep starts; a caller clears it when a refinement is refused for
// the node limit. The refinement itself does not read it.
extern int issueMeshWarning;

// Refines the state's mesh with the refinement settings of its calculation set (maximum and
// minimum ratio between neighbouring points, generation and recombination limits). Returns 1 when
// the mesh changed and the state was carried over (psi, u, v, metastable fractions, defect
// occupations and rates, material properties, absorption and generation recomputed), 0 when
// nothing changes (the state is untouched), -1 when the refined mesh would exceed 1000 nodes
// (the state is untouched). With `bernoulliBehind` a new mesh's Bernoulli values are left to a
// potential's run that follows (marked behind the potential, see CalculationVariables); every other
// reader forms them first (FormBernoulliValuesBehind).
int RecalculateIntervals(CalculationVariables& cv, bool bernoulliBehind = false);

// A solve's watch on its refinements, for the scope of the object: a refinement that puts a node
// back at a position one of the watch's last kChurnMeshes meshes held and a later one removed
// (the same nodes added and removed over and over, each time carrying the state to and fro
// between the meshes) is a refill; from the kChurnRefills-th refill on, the refinements within
// the scope add nodes but remove none, so that the mesh settles. A watch within a watch starts
// its own record and gives the outer one back at its end.
class RefinementChurnWatch {
public:
    RefinementChurnWatch();
    ~RefinementChurnWatch();
    RefinementChurnWatch(const RefinementChurnWatch&) = delete;
    RefinementChurnWatch& operator=(const RefinementChurnWatch&) = delete;

private:
    bool active_;
    bool held_;
    int refills_;
};
inline constexpr int kChurnMeshes = 4;
inline constexpr int kChurnRefills = 4;
// Whether the refinements of the current watch remove nodes no more.
bool RefinementCoarseningHeld();
// The solves whose refinements were held to adding nodes since the program started.
long RefinementsHeldForChurn();

// A generation record that is the sum of two others (the light of a QE sweep: the bias light and
// the probe, `gpProbe`). While one is set, a refinement puts the absorption rows of every record on
// the new mesh, forms the light of the records other than the sum and the probe as always (the bias
// light keeps the generation of the nodes it can keep), and then calls `form(cv, record)`, which
// forms the probe's light and the sum. Set by the owner of the record for its lifetime; a null
// record ends it.
using SummedGenerationForm = void (*)(CalculationVariables& cv, GenerationParameters& record);
void SetSummedGeneration(GenerationParameters* record, SummedGenerationForm form);

// Puts back `earlier`, a mesh of the state before a refinement (the same layers beginning and
// ending at the same positions), carrying the state onto it as a refinement does. Returns 1 when
// installed, -1 when `earlier` does not fit the state (the state is untouched).
int ReturnToMesh(CalculationVariables& cv, const MeshData& earlier);

// 1 when some node of layer `layer` of `mesh` lies exactly at `position`, else 0. The nodes of a
// layer increase, as in every mesh made (found by halving).
int PointExists(const MeshData& mesh, int layer, double position);

// Carries `src` (values at the nodes of `oldMesh`) to the nodes of `newMesh` by linear
// interpolation in position within each of the first `layers` layers; the last node of a layer
// takes the old last value. Both meshes must begin and end every layer at the same positions;
// `dest` and `src` are different arrays.
void InterpolateAndCopy(double* dest, const double* src, const MeshData& newMesh, const MeshData& oldMesh, int layers);
