// The mesh on the GPU: two flat per-vertex arrays, uploaded once.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <new>

#include "console_text.h"
#include "mesh_store.h"
#include "viewer.h"

namespace {

// Buffer objects are core since 1.5; libepoxy resolves the core names to the
// ARB extension's entry points where only that is offered.
bool HasBufferObjects() {
  return epoxy_gl_version() >= 15 || epoxy_has_gl_extension("GL_ARB_vertex_buffer_object");
}

// Ends the process the way closing the window does: status 0, output flushed.
[[noreturn]] void QuitViewer(const char* reason) {
  std::cout << ConsoleText(kTextViewerFailed) << ConsoleText(reason) << std::endl;
  std::exit(0);
}

void CopyVector(const SVector3& v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

void BuildMeshBuffers() {
  if (!HasBufferObjects()) QuitViewer(kMsgNoBufferObjects);

  // In size_t: nine floats a triangle overflow 32 bits from 238,609,295 triangles on.
  const std::size_t floats = static_cast<std::size_t>(SMeshStore.triangleCount) * 9;
  try {
    SMeshStore.vertexArray = new float[floats];
    SMeshStore.normalArray = new float[floats];
  } catch (const std::bad_alloc&) {
    QuitViewer(kMsgOutOfMemory);
  }

  for (std::int32_t i = 0; i < SMeshStore.triangleCount; ++i) {
    const STriangle& tri = SMeshStore.triangles[i];
    float* vertex = SMeshStore.vertexArray + 9 * static_cast<std::size_t>(i);
    float* normal = SMeshStore.normalArray + 9 * static_cast<std::size_t>(i);
    CopyVector(tri.vertex1, vertex);
    CopyVector(tri.vertex2, vertex + 3);
    CopyVector(tri.vertex3, vertex + 6);
    CopyVector(tri.normal, normal);
    CopyVector(tri.normal, normal + 3);
    CopyVector(tri.normal, normal + 6);
  }

  const GLsizeiptr bytes = static_cast<GLsizeiptr>(floats * sizeof(float));
  glGenBuffers(2, SMeshStore.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, SMeshStore.vbo[0]);
  glBufferData(GL_ARRAY_BUFFER, bytes, SMeshStore.vertexArray, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, SMeshStore.vbo[1]);
  glBufferData(GL_ARRAY_BUFFER, bytes, SMeshStore.normalArray, GL_STATIC_DRAW);
}
