// The load and first-frame benchmark. Usage: stlview_bench DIR [REPS [ONLY]]
// DIR receives the generated meshes (kept there for later runs); every
// figure is the median of REPS runs (default 7; 5 for 10M facets). ONLY
// limits the run to the inputs whose label contains it ("binary", "1M").

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#ifdef STLVIEW_BENCH_PEER
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

#include "harness.h"
#include "mesh_store.h"
#include "program_run.h"
#include "sphere_files.h"
#include "stl.h"
#include "summary.h"
#include "viewer_bench.h"

namespace {

struct SInput {
  std::string label;
  std::string path;
  std::int32_t facets;
  bool ascii;
};

std::vector<SInput> MakeInputs(const std::string& dir) {
  const std::vector<SInput> inputs = {
      {"binary 100k", dir + "/sphere-100k.stl", 100000, false},
      {"binary 1M", dir + "/sphere-1m.stl", 1000000, false},
      {"binary 10M", dir + "/sphere-10m.stl", 10000000, false},
      {"ascii 100k", dir + "/sphere-100k-ascii.stl", 100000, true},
      {"ascii 1M", dir + "/sphere-1m-ascii.stl", 1000000, true},
  };
  for (const SInput& in : inputs) {
    if (FileSize(in.path) > 0) continue;
    std::fprintf(stderr, "writing %s\n", in.path.c_str());
    if (in.ascii) {
      WriteAsciiSphere(in.path, in.facets);
    } else {
      WriteBinarySphere(in.path, in.facets);
    }
  }
  return inputs;
}

void Nothing() {}

bool LoaderReads(const SInput& in) {
  std::int32_t count = 0;
  const STriangle* tris = in.ascii ? LoadAsciiSTL(in.path.c_str(), &count)
                                     : LoadBinarySTL(in.path.c_str(), &count);
  return tris && count == in.facets;
}

// Loads the mesh into the store as the program does before its summary.
void LoadIntoStore(const SInput& in) {
  SMeshStore.triangles = LoadBinarySTL(in.path.c_str(), &SMeshStore.triangleCount);
  if (!SMeshStore.triangles) std::_Exit(1);
}

#ifdef STLVIEW_BENCH_PEER
double PeerMs(const SInput& in, int reps) {
  Assimp::Importer* importer = nullptr;
  return MedianMs(
      reps, [&] { importer = new Assimp::Importer; },
      [&] {
        const aiScene* scene = importer->ReadFile(in.path, 0);
        return scene && scene->mNumMeshes == 1 &&
               scene->mMeshes[0]->mNumFaces == static_cast<unsigned>(in.facets);
      });
}
#else
double PeerMs(const SInput&, int) { return NAN; }
#endif

void MeasureInput(const SInput& in, int reps, std::vector<SRow>& rows) {
  const std::int64_t size = FileSize(in.path);
  ReadWholeFile(in.path);  // warms the page cache
  const double floorMs = MedianMs(reps, Nothing, [&] { return ReadWholeFile(in.path) == size; });
  const double peerMs = PeerMs(in, reps);
  const double loadMs = MedianMs(reps, Nothing, [&] { return LoaderReads(in); });
  rows.push_back({"read(2) floor", in.label, in.facets, size, floorMs, floorMs, peerMs});
  rows.push_back({"assimp ReadFile", in.label, in.facets, size, peerMs, floorMs, peerMs});
  rows.push_back({in.ascii ? "LoadAsciiSTL" : "LoadBinarySTL", in.label, in.facets, size, loadMs,
                  floorMs, peerMs});
  if (in.ascii) return;

  const std::int64_t arrayBytes = std::int64_t(in.facets) * std::int64_t(sizeof(STriangle));
  const double summaryMs = MedianMs(reps, [&] { LoadIntoStore(in); }, [] {
    SummarizeModel();
    return true;
  });
  rows.push_back({"SummarizeModel", in.label, in.facets, arrayBytes, summaryMs, NAN, NAN});
  rows.push_back({"BuildMeshBuffers + glFinish", in.label, in.facets, arrayBytes,
                  BuildMeshBuffersMs(in.path, reps), NAN, NAN});
}

struct SViewerRuns {
  SProgramRun small;  // 1k facets: the process's fixed cost
  SProgramRun large;  // 1M facets
  SProgramRun huge;   // 10M facets, where that input was written
};

// The first frame in process and in the program, for the sample model and
// for 1M facets; returns the program's runs, whose differences are what the
// mesh costs in memory.
SViewerRuns MeasureViewer(const std::string& dir, int reps, std::vector<SRow>& rows) {
  const std::string sample = dir + "/sample-key.stl";
  const std::string small = dir + "/sphere-1k.stl";
  const std::string large = dir + "/sphere-1m.stl";
  WriteBinarySphere(small, 1000);
  const std::string makeSample = std::string(MAKE_SAMPLE_KEY_PATH) + " " + sample + " >/dev/null";
  if (std::system(makeSample.c_str()) != 0) std::fprintf(stderr, "no sample model\n");
  const std::int32_t sampleFacets = std::int32_t((FileSize(sample) - 84) / 50);

  const std::int64_t triangleBytes = std::int64_t(sizeof(STriangle));
  rows.push_back({"InitScene + Display + glFinish", "sample key", sampleFacets,
                  sampleFacets * triangleBytes, FirstFrameInProcessMs(sample, reps), NAN, NAN});
  rows.push_back({"InitScene + Display + glFinish", "binary 1M", 1000000,
                  1000000 * triangleBytes, FirstFrameInProcessMs(large, reps), NAN, NAN});
  const SProgramRun full = RunProgram(STLVIEW_PATH, large, reps);
  rows.push_back({"stlview start to first frame", "binary 1M", 1000000, FileSize(large),
                  full.firstFrameMs, NAN, NAN});
  const std::string huge = dir + "/sphere-10m.stl";
  const SProgramRun none = {NAN, NAN};
  return {RunProgram(STLVIEW_PATH, small, reps), full,
          FileSize(huge) > 0 ? RunProgram(STLVIEW_PATH, huge, std::min(reps, 3)) : none};
}

// Kept by design: the triangles, the two flat arrays and the driver's copy
// of them, 48 + 36 + 36 + 72 bytes a facet.
void PrintGrowth(const char* label, double facets, const SProgramRun& run,
                 const SProgramRun& fixed) {
  const double byDesignMb = facets * 192 / (1 << 20);
  const double grownMb = run.peakRssMb - fixed.peakRssMb;
  std::printf("%s: peak %.1f MiB, growth %.1f MiB = %.1f bytes/facet; kept by design 192 "
              "bytes/facet (%.1f MiB): %+.1f %% (%+.1f MiB)\n",
              label, run.peakRssMb, grownMb, grownMb * (1 << 20) / facets, byDesignMb,
              100 * (grownMb / byDesignMb - 1), grownMb - byDesignMb);
}

void PrintMemory(const SViewerRuns& runs, int reps) {
  std::printf("\nstlview peak RSS (VmHWM, MiB), median of %d runs (3 for 10M): %.1f showing 1k "
              "facets (fixed cost)\n",
              reps, runs.small.peakRssMb);
  PrintGrowth("1M facets", 1e6, runs.large, runs.small);
  if (std::isnan(runs.huge.peakRssMb)) return;
  PrintGrowth("10M facets", 1e7, runs.huge, runs.small);
  // What each facet adds once the mesh is large: the driver's working memory
  // for drawing, which stops growing with the mesh, is left out.
  const double perFacet = (runs.huge.peakRssMb - runs.large.peakRssMb) * (1 << 20) / 9e6;
  std::printf("each facet from 1M to 10M: %.1f bytes (%+.1f %% against 192)\n", perFacet,
              100 * (perFacet / 192 - 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [REPS [ONLY]]\n", argv[0]);
    return 2;
  }
  const int reps = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::string only = argc > 3 ? argv[3] : "";
  std::vector<SRow> rows;
  for (const SInput& in : MakeInputs(argv[1])) {
    if (in.label.find(only) == std::string::npos) continue;
    MeasureInput(in, in.facets >= 10000000 ? std::min(reps, 5) : reps, rows);
    std::fprintf(stderr, "measured %s\n", in.label.c_str());
  }
  const auto runs = MeasureViewer(argv[1], reps, rows);
  PrintTable(rows);
  std::printf("MB/s counts the file for read(2), the readers, assimp and the program's start, "
              "the triangle array (48 bytes a facet) for the rest; x floor: time against "
              "read(2)'s; vs peer: times faster than assimp\n");
  PrintMemory(runs, reps);
  return 0;
}
