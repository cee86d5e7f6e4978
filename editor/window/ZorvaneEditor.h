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

    // Attaches or detaches the OpenGL context as "gpu.txt" says now.
    void applyGpuSetting();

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
    // The scale to open with: UI "scale", else "size.txt", else 0.85; clamped.
    float restoredScale() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvaneEditor)
};
