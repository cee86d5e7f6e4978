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
