#pragma once

#include "editor/window/Content.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>

class ZorvaneProcessor;

// The plug-in's window: scales the fixed 1440 x 900 content to its own size,
// restores and remembers that scale, drives the content at 30 Hz and draws
// through OpenGL when the GPU setting allows it. Message thread only.
class ZorvaneEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    explicit ZorvaneEditor (ZorvaneProcessor& processorToUse);
    ~ZorvaneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Clamps s to 0.6..1.5 and sizes the window to 1440 x s by 900 x s.
    void setScale (float s);

    // The scale at which the whole design fits a window of this size: the width's
    // scale for a window of the design's shape (up to a pixel of rounding), else the
    // smaller of width / 1440 and height / 900.
    static float fittedScale (int width, int height) noexcept;

    // Where the scaled design sits in such a window: centred, on whole pixels.
    static juce::Point<int> contentOffset (int width, int height, float scale) noexcept;

    // Whether the window is on screen now: shown, not minimised and, where the
    // system can tell, not inside a hidden host window.
    bool isOnScreen() const { return isOnScreen (true); }
    bool isOnScreen (bool askWhetherMinimised) const;

    // Attaches or detaches the OpenGL context as "gpu.txt" says now. It is never
    // attached again once a context reported a software rasteriser.
    void applyGpuSetting();

    // Whether an OpenGL renderer name is a software rasteriser (llvmpipe, softpipe,
    // swrast or a "Software Rasterizer"): drawing through it costs more than the
    // software renderer.
    static bool isSoftwareRasteriser (const juce::String& rendererName);

    // The short name of the software rasteriser an OpenGL context of this process
    // reported ("llvmpipe"), or empty while none did.
    static juce::String softwareRasteriserFound();

    // A context reported its renderer (message thread): when that is a software
    // rasteriser, every editor of the process lets go of its context on its next
    // tick (this one at once) and paints with the software renderer.
    void openGLRendererReported (const juce::String& rendererName);
    static void noteOpenGLRenderer (const juce::String& rendererName);

    // The tick's elapsed time: 0 for a clock that stepped back, at most 0.1 s.
    static double clampTickSeconds (double elapsedSeconds) noexcept;

    // The tick clock, in seconds.
    static double clockSeconds() noexcept;

    static constexpr int designWidth = 1440;
    static constexpr int designHeight = 900;
    static constexpr float minimumScale = 0.6f;
    static constexpr float maximumScale = 1.5f;
    static constexpr float defaultScale = 0.85f;

    //==========================================================================
    ZorvaneProcessor& processor;
    std::unique_ptr<zvui::Content> content;
    float scale = 0.8f;
    double lastTickSeconds = 0.0;
    bool initialised = false;
    juce::OpenGLContext openGLContext;

private:
    // Reads the renderer of each new context on the rendering thread and hands it to
    // the message thread; draws nothing itself.
    struct RendererProbe : juce::OpenGLRenderer
    {
        void newOpenGLContextCreated() override;
        void renderOpenGL() override {}
        void openGLContextClosing() override {}
    };

    RendererProbe rendererProbe;

    // Detaches the context once a software rasteriser was found.
    void leaveSoftwareRasteriser();
    bool wasOnScreen = false;
    int ticksSinceMinimisedAsked = 0;

    // The scale to open with: UI "scale", else "size.txt", else 0.85; clamped.
    float restoredScale() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvaneEditor)
};
