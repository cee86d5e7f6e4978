#include "editor/window/ZorvaneEditor.h"

#include "editor/window/Settings.h"
#include "processor/ZorvaneProcessor.h"

#include <cmath>

ZorvaneEditor::ZorvaneEditor (ZorvaneProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (processorToUse)
{
    content = std::make_unique<zvui::Content> (processor);
    content->onScaleRequest = [this] (float s) { setScale (s); };
    addAndMakeVisible (content.get(), -1);

    const auto restored = restoredScale();

    // Runs of resized() from here on only scale the content: nothing is stored
    // until the window has its restored size.
    setResizable (true, true);
    setResizeLimits (juce::roundToInt (designWidth * minimumScale), juce::roundToInt (designHeight * minimumScale),
                     juce::roundToInt (designWidth * maximumScale), juce::roundToInt (designHeight * maximumScale));
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    scale = restored;
    setSize (juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale));

    // Every opening writes the UI "scale" and rewrites "size.txt".
    initialised = true;
    resized();

    lastTickSeconds = clockSeconds();
    applyGpuSetting();
    startTimerHz (30);
}

ZorvaneEditor::~ZorvaneEditor()
{
    // No tick may reach a content that is going, and the context must let go
    // of the component tree before it is taken down.
    stopTimer();
    openGLContext.detach();
}

float ZorvaneEditor::restoredScale() const
{
    // A saved scale is text after a state load: anything that is not a finite
    // number counts as missing, like a missing property.
    double value = processor.uiState.getProperty ("scale", 0.0);
    if (! std::isfinite (value))
        value = 0.0;

    if (value < 0.3)
        value = readSizeSetting();

    if (value < 0.3)
        value = defaultScale;

    return (float) juce::jlimit ((double) minimumScale, (double) maximumScale, value);
}

void ZorvaneEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0a0d));
}

void ZorvaneEditor::resized()
{
    scale = (float) getWidth() / (float) designWidth;

    if (content != nullptr)
    {
        content->setTransform (juce::AffineTransform::scale (scale));
        content->setBounds (0, 0, designWidth, designHeight);
    }

    if (initialised && getWidth() > 0)
    {
        if (processor.uiState.isValid())
            processor.uiState.setProperty ("scale", (double) scale, nullptr);

        writeSizeSetting (scale);
    }
}

void ZorvaneEditor::setScale (float s)
{
    scale = juce::jlimit (minimumScale, maximumScale, s);
    setBounds (getX(), getY(),
               juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale));
}

double ZorvaneEditor::clampTickSeconds (double elapsedSeconds) noexcept
{
    return elapsedSeconds < 0.0 ? 0.0 : juce::jmin (elapsedSeconds, 0.1);
}

double ZorvaneEditor::clockSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

void ZorvaneEditor::timerCallback()
{
    const auto now = clockSeconds();
    content->tick (clampTickSeconds (now - lastTickSeconds));
    lastTickSeconds = now;
}

void ZorvaneEditor::applyGpuSetting()
{
    const auto enabled = isGpuEnabled();

    // Attached means set to draw this window, whether or not its native context
    // exists yet: that appears only once the window is on screen (and never
    // where OpenGL is missing), and the setting must be able to undo it anyway.
    const auto attached = openGLContext.getTargetComponent() != nullptr;

    if (enabled && ! attached)
    {
        openGLContext.setComponentPaintingEnabled (true);
        openGLContext.attachTo (*this);
    }
    else if (! enabled && attached)
    {
        openGLContext.detach();
    }
}
