// The viewer: one window with a fixed perspective camera, one spot light, a
// grey material, and the mesh of SMeshStore drawn from two GPU buffers.
//
// Everything here runs on the main thread. RunViewer creates the window and
// hands the thread to the windowing library's event loop; from then on only
// Reshape and Display run, and they only read SMeshStore and SViewState.
#pragma once

// The fixed view; statically initialised and never written.
struct SViewState {
  float modelRotation[2];   // degrees about x, then y: (90, 0)
  float lightRotation[2];   // degrees about x, then y: (0, 0)
  float lightPosition[4];   // homogeneous; also the light frame's offset: (0, 0, 40, 1)
  float spotDirection[3];   // (0, 0, -1)
};

extern struct SViewState SViewState;

// Hands the command line to the windowing library (which takes out its own
// options), opens the 800 x 600 window "Test", registers Reshape and Display,
// runs InitScene and enters the event loop. Closing the window ends the
// process with status 0; on that path this never returns.
void RunViewer(int* argc, char** argv);

// Viewport and 60-degree perspective (near 1, far 200) for a drawable area of
// width x height pixels (a height of 0 counts as 1); leaves the model-view
// matrix selected and set to the camera, 100 units back from the origin.
void Reshape(int width, int height);

// One-time GL state: depth test, back-face culling, spot light 0, colour
// material, clear colour; ends with BuildMeshBuffers. Lighting stays off
// until the first frame. Needs the window's context current.
void InitScene();

// Flattens SMeshStore.triangles into vertexArray and normalArray (9 floats a
// triangle each) and uploads them into the two array buffers named in vbo,
// leaving vbo[1] bound; the vertex array's pages go back to the system once
// it is uploaded (it stays allocated, its contents lost, as nothing reads it
// again). When the context has no buffer objects, or the arrays cannot be
// allocated, here or by the driver, it says so on one console line and ends
// the process with status 0. Needs the window's context current.
void BuildMeshBuffers();

// Draws one frame, the whole mesh lit by the spot light, and swaps buffers;
// after the first, GiveBackDrawnMesh. Needs Reshape's camera and InitScene's
// state and buffers.
void Display();

// Gives the pages of SMeshStore.normalArray and triangles back to the system,
// as BuildMeshBuffers does the vertex array's: both stay allocated, their
// contents lost. Nothing reads them once the buffers hold the mesh.
void GiveBackDrawnMesh();
