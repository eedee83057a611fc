#include "viewer_bench.h"

#include <epoxy/gl.h>
#include <GL/freeglut.h>

#include <cstdlib>

#include "harness.h"
#include "mesh_store.h"
#include "stl.h"
#include "summary.h"
#include "viewer.h"

namespace {

// What the program has when its window opens: the mesh, its centre, and a
// window of the program's size with a current context.
void LoadAndOpenWindow(const std::string& model) {
  SMeshStore.triangles = LoadBinarySTL(model.c_str(), &SMeshStore.triangleCount);
  if (!SMeshStore.triangles) std::_Exit(1);
  SummarizeModel();
  int argc = 1;
  char name[] = "stlview_bench";
  char* argv[] = {name, nullptr};
  glutInitWindowSize(800, 600);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("stlview_bench");
}

}  // namespace

double FirstFrameInProcessMs(const std::string& model, int reps) {
  return MedianMs(reps, [&] { LoadAndOpenWindow(model); }, [] {
    InitScene();
    Reshape(800, 600);
    Display();
    glFinish();
    return true;
  });
}

double BuildMeshBuffersMs(const std::string& model, int reps) {
  return MedianMs(reps, [&] { LoadAndOpenWindow(model); }, [] {
    BuildMeshBuffers();
    glFinish();
    return true;
  });
}

