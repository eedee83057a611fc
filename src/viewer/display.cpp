// One frame: place the light, draw the mesh from its buffers, present.
#include <epoxy/gl.h>
#include <GL/freeglut.h>

#include "mesh_store.h"
#include "viewer.h"

namespace {

// Both blocks build on the camera that Reshape left and hand it back
// unchanged, so nothing here loads the identity.
void PlaceLight() {
  glPushMatrix();
  glEnable(GL_LIGHTING);
  glRotatef(SViewState.lightRotation[0], 1.0f, 0.0f, 0.0f);
  glRotatef(SViewState.lightRotation[1], 0.0f, 1.0f, 0.0f);
  glTranslatef(SViewState.lightPosition[0], SViewState.lightPosition[1],
               SViewState.lightPosition[2]);
  glLightfv(GL_LIGHT0, GL_POSITION, SViewState.lightPosition);
  glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, SViewState.spotDirection);
  glPopMatrix();
}

void DrawMesh() {
  glPushMatrix();
  glRotatef(SViewState.modelRotation[0], 1.0f, 0.0f, 0.0f);
  glRotatef(SViewState.modelRotation[1], 0.0f, 1.0f, 0.0f);
  glTranslatef(-SMeshStore.center[0], -SMeshStore.center[1], -SMeshStore.center[2]);
  glColor3ub(128, 128, 128);

  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, SMeshStore.vbo[0]);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, SMeshStore.vbo[1]);
  glNormalPointer(GL_FLOAT, 0, nullptr);
  glDrawArrays(GL_TRIANGLES, 0, 3 * SMeshStore.triangleCount);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glPopMatrix();
}

}  // namespace

void Display() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PlaceLight();
  DrawMesh();
  glutSwapBuffers();
  // Once the first frame is on the screen, the arrays nothing reads again go
  // back to the system, where the wait for them keeps nobody from the picture.
  static bool drawnBefore = false;
  if (!drawnBefore) GiveBackDrawnMesh();
  drawnBefore = true;
}
