// The fixed scene: view parameters, light, material, and the state set once.
#include <epoxy/gl.h>

#include "viewer.h"

struct SViewState SViewState = {
    {90.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 0.0f, 40.0f, 1.0f},
    {0.0f, 0.0f, -1.0f},
};

namespace {

const GLfloat kAmbient[] = {0.3f, 0.3f, 0.3f, 1.0f};
const GLfloat kLightDiffuse[] = {0.3f, 0.3f, 0.3f, 1.0f};
const GLfloat kLightSpecular[] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat kMaterialSpecular[] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void InitScene() {
  glEnable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
  glEnable(GL_CULL_FACE);

  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, kLightSpecular);
  // The model-view matrix is still the identity: this lands in eye space, and
  // every frame places the light again anyway.
  glLightfv(GL_LIGHT0, GL_POSITION, SViewState.lightPosition);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 15.0f);
  glEnable(GL_LIGHT0);

  // The grey of each frame's current colour becomes ambient and diffuse.
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glMaterialfv(GL_FRONT, GL_SPECULAR, kMaterialSpecular);
  glMateriali(GL_FRONT, GL_SHININESS, 128);

  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

  BuildMeshBuffers();
}
