// Running totals of the work of the coupled iterations and the mesh refinement, for benches and
// diagnostics; nothing in the solver reads them.
#pragma once

struct SolverCounters {
  long newtonSteps = 0;   // Newton steps of the lumped and the fully coupled iterations
  long meshChanges = 0;   // refinements that changed the mesh
};

extern SolverCounters solverCounters;
