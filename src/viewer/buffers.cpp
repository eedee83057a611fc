// The mesh on the GPU: two flat per-vertex arrays, uploaded once.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <new>

#include "console_output.h"
#include "console_text.h"
#include "mesh_arrays.h"
#include "memory.h"
#include "mesh_store.h"
#include "platform.h"
#include "viewer.h"

namespace {

// Buffer objects are core since 1.5; libepoxy resolves the core names to the
// ARB extension's entry points where only that is offered.
bool HasBufferObjects() {
  return epoxy_gl_version() >= 15 || epoxy_has_gl_extension("GL_ARB_vertex_buffer_object");
}

// Ends the process the way closing the window does: status 0, output flushed;
// a console of the program's own waits for a key first.
[[noreturn]] void QuitViewer(const char* reason) {
  std::cout << ConsoleText(kTextViewerFailed) << ConsoleText(reason) << std::endl;
  HoldOwnConsole();
  std::exit(0);
}

// In size_t: nine floats a triangle overflow 32 bits from 238,609,295 triangles on.
std::size_t FlatFloats() { return static_cast<std::size_t>(SMeshStore.triangleCount) * 9; }

void CopyVector(const SVector3& v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// One pass, each destination written once and in order. The triangle is
// copied into a local first: the arrays might alias it as far as the compiler
// knows, and without the copy it reloads every float after every store
// instead of moving four at a time.
void Flatten(const STriangle* tris, std::int32_t count, float* vertices, float* normals) {
  for (std::int32_t i = 0; i < count; ++i) {
    const STriangle tri = tris[i];
    float* vertex = vertices + 9 * static_cast<std::size_t>(i);
    float* normal = normals + 9 * static_cast<std::size_t>(i);
    CopyVector(tri.vertex1, vertex);
    CopyVector(tri.vertex2, vertex + 3);
    CopyVector(tri.vertex3, vertex + 6);
    CopyVector(tri.normal, normal);
    CopyVector(tri.normal, normal + 3);
    CopyVector(tri.normal, normal + 6);
  }
}

}  // namespace

// The arrays' pages are backed in one call, as the readers' triangles are
// (platform.h has the figures of that choice).
void FillMeshArrays() {
  try {
    SMeshStore.vertexArray = new float[FlatFloats()];
    SMeshStore.normalArray = new float[FlatFloats()];
  } catch (const std::bad_alloc&) {
    QuitViewer(kMsgOutOfMemory);
  }
  PrefaultForWriting(SMeshStore.vertexArray, FlatFloats() * sizeof(float));
  PrefaultForWriting(SMeshStore.normalArray, FlatFloats() * sizeof(float));
  Flatten(SMeshStore.triangles, SMeshStore.triangleCount, SMeshStore.vertexArray,
          SMeshStore.normalArray);
}

void UploadMeshArrays() {
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(FlatFloats() * sizeof(float));
  glGenBuffers(2, SMeshStore.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, SMeshStore.vbo[0]);
  glBufferData(GL_ARRAY_BUFFER, bytes, SMeshStore.vertexArray, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, SMeshStore.vbo[1]);
  glBufferData(GL_ARRAY_BUFFER, bytes, SMeshStore.normalArray, GL_STATIC_DRAW);
  // A driver that cannot store the arrays says so only through its error
  // flag, and leaves buffers that draw nothing: a window that stays black.
  // One query covers both uploads; any other error changes nothing.
  if (glGetError() == GL_OUT_OF_MEMORY) QuitViewer(kMsgOutOfMemory);
}

// Once the buffers hold the mesh, nothing reads the triangles or the flat
// arrays again: the summary has read the triangles, and the frames draw from
// the buffers. glBufferData has copied the arrays by the time it returns, as
// GL requires. Their pages go back to the system, so that a window left open
// holds only the driver's copies; the arrays stay allocated and owned by the
// store.
void GiveBackMeshArrays() {
  const std::size_t triangleBytes =
      static_cast<std::size_t>(SMeshStore.triangleCount) * sizeof(STriangle);
  GiveBackPages(SMeshStore.triangles, triangleBytes);
  GiveBackPages(SMeshStore.vertexArray, FlatFloats() * sizeof(float));
  GiveBackPages(SMeshStore.normalArray, FlatFloats() * sizeof(float));
}

void BuildMeshBuffers() {
  if (!HasBufferObjects()) QuitViewer(kMsgNoBufferObjects);
  FillMeshArrays();
  UploadMeshArrays();
  GiveBackMeshArrays();
}
