# freeglut as the target system offers it, in stlview_glut, for the viewer and
# for the programs that open windows of their own. On Windows it is freeglut's
# own CMake package, the static library where there is one: its .pc file for
# Windows names the wrong library. Elsewhere it is the pkg-config module.
if(WIN32)
  find_package(FreeGLUT CONFIG REQUIRED)
  if(TARGET FreeGLUT::freeglut_static)
    set(stlview_glut FreeGLUT::freeglut_static)
  else()
    set(stlview_glut FreeGLUT::freeglut)
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GLUT REQUIRED IMPORTED_TARGET glut)
  set(stlview_glut PkgConfig::GLUT)
endif()
