// The summary of a loaded mesh: its bounding-box centre and the load report.
#pragma once

// Computes SMeshStore.center from every vertex of SMeshStore.triangles and
// writes the load report (count and centre) to standard output, flushed.
// Requires a successful load: triangles non-null, triangleCount >= 1.
void SummarizeModel();
