// Running totals of the work of the Newton iterations and the mesh refinement, for benches and
// diagnostics, and the measure of work that bounds a voltage step's retries; nothing in the solver
// reads them.
#pragma once

struct SolverCounters {
    long newtonSteps = 0;  // Newton steps of the lumped and the fully coupled iterations
    long meshChanges = 0;  // refinements that changed the mesh
    long gummelSteps = 0;  // Newton steps of the separate potential, electron and hole iterations
};

extern SolverCounters solverCounters;
