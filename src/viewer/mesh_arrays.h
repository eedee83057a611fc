// The two halves of BuildMeshBuffers, apart so that each can be timed on its
// own: the flat per-vertex arrays in memory, then their upload.
#pragma once

// Allocates SMeshStore.vertexArray and normalArray (9 floats a triangle each)
// and fills them from SMeshStore.triangles. When either cannot be allocated,
// it says so on one console line and ends the process with status 0.
void FillMeshArrays();

// Names the two buffers in SMeshStore.vbo and uploads the arrays into them,
// positions into vbo[0], normals into vbo[1], which stays bound. When the
// driver has no memory for them (GL_OUT_OF_MEMORY), it says so on the same
// console line as FillMeshArrays and ends the process with status 0. Needs
// the window's context current.
void UploadMeshArrays();
