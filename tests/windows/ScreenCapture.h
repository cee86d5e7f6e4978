#pragma once

#include <cstdint>
#include <vector>

// What the screen shows in a rectangle (screen coordinates), as 0xffRRGGBB
// pixels row by row; empty when it cannot be read.

// Read back through the Windows GDI. Under Wine that is what Wine itself drew
// into its windows, which leaves out what OpenGL drew: a GL window's pixels are
// only in the X server.
std::vector<std::uint32_t> captureScreenThroughGdi (int x, int y, int width, int height);

// Read from the X server the Wine desktop is on (Wine's screen coordinates are
// the X root window's) by tests/windows/capture-x.sh, which Wine starts like
// any other program: what the display shows.
std::vector<std::uint32_t> captureScreenFromX (int x, int y, int width, int height);

// What OpenGL drew into a width x height child window. Wine renders such a
// window into an X window of its own, parked off screen under a 1 x 1 parent,
// and on Xvfb does not bring it into the visible window (which stays black);
// this reads that X window.
std::vector<std::uint32_t> captureOpenGLDrawableFromX (int width, int height);
