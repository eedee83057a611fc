// The steps of BuildMeshBuffers, apart so that each can be timed on its own,
// in the order it takes them: both flat per-vertex arrays allocated, then
// each filled and uploaded in turn, positions first.
#pragma once

// Allocates SMeshStore.vertexArray and normalArray (9 floats a triangle
// each). When either cannot be allocated, it says so on one console line and
// ends the process with status 0.
void AllocateMeshArrays();

// Fill one array from SMeshStore.triangles.
void FillVertexArray();
void FillNormalArray();

// Names the two buffers in SMeshStore.vbo and uploads the positions into
// vbo[0], whose array's pages then go back to the system (its contents are
// lost; it stays allocated); then the normals into vbo[1], which stays
// bound. When the driver has no memory for them (GL_OUT_OF_MEMORY,
// queried once, after both), it says so on the same console line as
// AllocateMeshArrays and ends the process with status 0. Need the window's
// context current.
void UploadVertexArray();
void UploadNormalArray();
