#include "viewer_bench.h"

#include <epoxy/gl.h>
#include <GL/freeglut.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "harness.h"
#include "mesh_arrays.h"
#include "mesh_store.h"
#include "stl.h"
#include "summary.h"
#include "viewer.h"

namespace {

void OpenWindow() {
  int argc = 1;
  char name[] = "stlview_bench";
  char* argv[] = {name, nullptr};
  glutInitWindowSize(800, 600);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("stlview_bench");
}

// What the program has when its window opens: the mesh, its centre, and a
// window of the program's size with a current context.
void LoadAndOpenWindow(const std::string& model) {
  SMeshStore.triangles = LoadBinarySTL(model.c_str(), &SMeshStore.triangleCount);
  if (!SMeshStore.triangles) std::_Exit(1);
  SummarizeModel();
  OpenWindow();
}

// A block of bytes laid out as source says, written once so that its pages
// are there; never released (the child ends).
char* WrittenBlock(std::int64_t bytes, ESource source) {
  const std::size_t size = static_cast<std::size_t>(bytes);
  char* raw = new char[size + 128];
  char* block = raw + (64 - reinterpret_cast<std::uintptr_t>(raw) % 64);
  if (source == ESource::kMisaligned) block += 4;
  if (source != ESource::kSmallPages) AskForHugePages(raw, size + 128);
  std::memset(block, 1, size);
  return block;
}

// Where the copies go, so that the compiler keeps them.
char* volatile copySink;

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

double FillMeshArraysMs(const std::string& model, int reps) {
  return MedianMs(reps, [&] { LoadAndOpenWindow(model); }, [] {
    AllocateMeshArrays();
    FillVertexArray();
    FillNormalArray();
    return true;
  });
}

double UploadMeshArraysMs(const std::string& model, int reps) {
  return MedianMs(reps, [&] {
        LoadAndOpenWindow(model);
        AllocateMeshArrays();
        FillVertexArray();
        FillNormalArray();
      }, [] {
        UploadVertexArray();
        UploadNormalArray();
        glFinish();
        return true;
      });
}

double UploadBlocksMs(std::int64_t bytes, ESource source, int reps) {
  const char* blocks[2] = {nullptr, nullptr};
  return MedianMs(reps, [&] {
        OpenWindow();
        blocks[0] = WrittenBlock(bytes, source);
        blocks[1] = WrittenBlock(bytes, source);
      }, [&] {
        GLuint names[2];
        glGenBuffers(2, names);
        for (int i = 0; i < 2; ++i) {
          glBindBuffer(GL_ARRAY_BUFFER, names[i]);
          glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), blocks[i], GL_STATIC_DRAW);
        }
        glFinish();
        return glGetError() == GL_NO_ERROR;
      });
}

double CopyBlocksMs(std::int64_t bytes, bool freshDestination, int reps) {
  const std::size_t size = static_cast<std::size_t>(bytes);
  const char* blocks[2] = {nullptr, nullptr};
  char* written[2] = {nullptr, nullptr};
  return MedianMs(reps, [&] {
        for (int i = 0; i < 2; ++i) {
          blocks[i] = WrittenBlock(bytes, ESource::kHugePages);
          if (!freshDestination) written[i] = WrittenBlock(bytes, ESource::kSmallPages);
        }
      }, [&] {
        for (int i = 0; i < 2; ++i) {
          char* to = freshDestination ? static_cast<char*>(std::malloc(size)) : written[i];
          if (!to) return false;
          std::memcpy(to, blocks[i], size);
          copySink = to;
        }
        return true;
      });
}
