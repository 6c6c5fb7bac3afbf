// Which SDL renderer the window uses, shared with the benchmarks' floor
// program so both present the same way.
#pragma once

#include <SDL.h>

// True when the renderer is OpenGL rasterised on the processor (a virtual
// machine, a remote session, Xvfb), where SDL's own software renderer is
// several times cheaper for these pictures.
bool is_processor_opengl(SDL_Renderer* renderer);
