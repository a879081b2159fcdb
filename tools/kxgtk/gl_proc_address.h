#pragma once

// GL function lookup for mpv in whichever context GDK made: EGL or GLX.

// For mpv_opengl_init_params; needs the context current.
void* currentContextProcAddress(void* unused, const char* name);
