// What the hand-written OpenGL loops share, the baselines the layer's benchmarks are measured against: a
// window with a compatibility context that presents without waiting for the display, a frame in pixels
// centred on the window with nothing but colour writes, and 24-byte effect vertices as client arrays.
#pragma once
#include <GL/gl.h>
#include <SDL.h>

class GlWindow {
public:
    GlWindow(const char* title, int width, int height) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL);
        context_ = window_ != nullptr ? SDL_GL_CreateContext(window_) : nullptr;
        if (context_ == nullptr) return;
        SDL_GL_MakeCurrent(window_, context_);
        SDL_GL_SetSwapInterval(0);
    }
    ~GlWindow() {
        if (context_ != nullptr) {
            SDL_GL_MakeCurrent(window_, nullptr);
            SDL_GL_DeleteContext(context_);
        }
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool Made() const { return context_ != nullptr; }
    void Present() {
        SDL_GL_SwapWindow(window_);
        SDL_PumpEvents();
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// The viewport, an orthographic projection of the window's pixels centred on it, the identity model view;
// no depth test, culling, lighting or fog; black clears.
inline void SetPixelFrame(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-width / 2.0, width / 2.0, -height / 2.0, height / 2.0, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glClearColor(0, 0, 0, 1);
}

// Vertex, colour and texture-coordinate arrays over the bound buffer of 24-byte effect vertices: position
// at 0, the BGRA colour at 12, u and v at 16.
inline void PointArraysAtEffectVertices() {
    constexpr GLsizei kStride = 24;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, kStride, reinterpret_cast<void*>(0));
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, kStride, reinterpret_cast<void*>(12));
    glTexCoordPointer(2, GL_FLOAT, kStride, reinterpret_cast<void*>(16));
}
