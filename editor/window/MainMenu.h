#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zvui { class Content; }

// The main menu of the three-dots button: window sizes, presets folder, GPU
// switch and about box. Message thread only.

// The GPU item as it stands now: "Aceleración gráfica (GPU)", ticked as "gpu.txt"
// says; or, once an OpenGL context of this process reported a software rasteriser,
// "Aceleración gráfica (GPU): no disponible (llvmpipe)", unticked and disabled.
struct GpuMenuItem
{
    juce::String text;
    bool enabled = true;
    bool ticked = false;
};

GpuMenuItem gpuMenuItem();

// The menu as it stands now.
juce::PopupMenu buildMainMenu();

// Opens the menu at the menu button, at any window scale; the choice goes to
// handleMainMenuResult unless the content has gone by then.
void showMainMenu (zvui::Content& content);

// The callback showMainMenu hands the menu: does nothing once the content is gone.
std::function<void (int)> makeMainMenuCallback (zvui::Content& content);

// Acts on a result id of the main menu (0 = dismissed: nothing).
void handleMainMenuResult (zvui::Content& content, int resultId);

// The about box's message: product line, description, an empty line, web address.
juce::String getAboutText();
