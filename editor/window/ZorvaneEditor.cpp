#include "editor/window/ZorvaneEditor.h"

#include "editor/window/NativeVisibility.h"
#include "editor/window/Settings.h"
#include "processor/ZorvaneProcessor.h"
#include "processor/state/XmlText.h"

#include <cmath>

namespace
{
    // The software rasteriser a context of this process reported; message thread only.
    juce::String& softwareRasteriserName()
    {
        static juce::String name;
        return name;
    }
}

ZorvaneEditor::ZorvaneEditor (ZorvaneProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (processorToUse)
{
    // Every pixel of the window is painted here (the background around the content,
    // the opaque content itself), so a wrapper around the editor need not paint under it.
    setOpaque (true);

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
    double value = zv::numberFromVar (processor.uiState.getProperty ("scale"), 0.0);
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
    // The content is opaque: only the pixels it covers whole are left to it.
    if (content != nullptr)
    {
        const auto area = content->getBounds().toFloat().transformedBy (content->getTransform());
        g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX()), (int) std::ceil (area.getY()),
                                                                     (int) std::floor (area.getRight()),
                                                                     (int) std::floor (area.getBottom())));
    }

    g.fillAll (juce::Colour (0xff0b0a0d));
}

float ZorvaneEditor::fittedScale (int width, int height) noexcept
{
    const auto byWidth = (float) width / (float) designWidth;

    if (height <= 0 || (float) designHeight * byWidth <= (float) height + 1.0f)
        return byWidth;

    return (float) height / (float) designHeight;
}

juce::Point<int> ZorvaneEditor::contentOffset (int width, int height, float s) noexcept
{
    const auto spare = [] (int size, int design, float factor)
    {
        return juce::jmax (0, (int) std::floor (((float) size - (float) design * factor) * 0.5f));
    };

    return { spare (width, designWidth, s), spare (height, designHeight, s) };
}

void ZorvaneEditor::resized()
{
    // A window of another shape (a host or window manager that ignores the aspect
    // ratio) shows the whole design, centred on the background colour.
    scale = fittedScale (getWidth(), getHeight());

    if (content != nullptr)
    {
        const auto offset = contentOffset (getWidth(), getHeight(), scale);
        content->setTransform (juce::AffineTransform::scale (scale).translated ((float) offset.x, (float) offset.y));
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
    const auto dt = clampTickSeconds (now - lastTickSeconds);
    lastTickSeconds = now;

    // Hidden (a host that hides a closed plug-in window, a minimised window): the
    // tick keeps the state going but draws nothing; the first tick on screen again
    // repaints everything.
    leaveSoftwareRasteriser();
    // A window that is on screen is asked whether it was minimised on every eighth
    // tick (minimising mostly unmaps it, which every tick sees); one that is not, on
    // every tick, so that it is brought up to date as soon as it is back.
    ticksSinceMinimisedAsked = (ticksSinceMinimisedAsked + 1) % 8;
    const auto onScreen = isOnScreen (! wasOnScreen || ticksSinceMinimisedAsked == 0);

    if (onScreen)
        content->tick (dt);
    else
        content->tickHidden (dt);

    if (onScreen != wasOnScreen && onScreen)
        repaint();

    wasOnScreen = onScreen;
}

bool ZorvaneEditor::isOnScreen (bool askWhetherMinimised) const
{
    // Visible up to the window: what isShowing asks, without its round trip to ask
    // whether the window is minimised, which isPeerViewable asks when told to.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    auto* peer = getPeer();
    return peer != nullptr && zvui::isPeerViewable (*peer, askWhetherMinimised);
}

bool ZorvaneEditor::isSoftwareRasteriser (const juce::String& rendererName)
{
    for (const auto* word : { "llvmpipe", "softpipe", "swrast", "software rasterizer" })
        if (rendererName.containsIgnoreCase (word))
            return true;

    return false;
}

juce::String ZorvaneEditor::softwareRasteriserFound()
{
    return softwareRasteriserName();
}

void ZorvaneEditor::RendererProbe::newOpenGLContextCreated()
{
    const auto* text = reinterpret_cast<const char*> (juce::gl::glGetString (juce::gl::GL_RENDERER));
    const auto name = text != nullptr ? juce::String::fromUTF8 (text) : juce::String();

    // The context is let go of on the editor's next tick, away from whatever the
    // framework is doing with its contexts at this moment.
    juce::MessageManager::callAsync ([name]
    {
        ZorvaneEditor::noteOpenGLRenderer (name);
    });
}

void ZorvaneEditor::noteOpenGLRenderer (const juce::String& rendererName)
{
    if (! isSoftwareRasteriser (rendererName) || softwareRasteriserName().isNotEmpty())
        return;

    // The short name for the menu: the renderer's first word ("llvmpipe (LLVM 15...)").
    softwareRasteriserName() = rendererName.upToFirstOccurrenceOf (" (", false, false).trim();
    if (softwareRasteriserName().isEmpty())
        softwareRasteriserName() = rendererName.trim();
}

void ZorvaneEditor::openGLRendererReported (const juce::String& rendererName)
{
    noteOpenGLRenderer (rendererName);
    leaveSoftwareRasteriser();
}

void ZorvaneEditor::leaveSoftwareRasteriser()
{
    if (softwareRasteriserName().isEmpty() || openGLContext.getTargetComponent() == nullptr)
        return;

    openGLContext.detach();
    content->forgetShownPixels();
    repaint();
}

void ZorvaneEditor::applyGpuSetting()
{
    const auto enabled = isGpuEnabled();

    // Attached means set to draw this window, whether or not its native context
    // exists yet: that appears only once the window is on screen (and never
    // where OpenGL is missing), and the setting must be able to undo it anyway.
    const auto attached = openGLContext.getTargetComponent() != nullptr;

    if (enabled && ! attached && softwareRasteriserName().isEmpty())
    {
        openGLContext.setRenderer (&rendererProbe);
        openGLContext.setComponentPaintingEnabled (true);
        openGLContext.attachTo (*this);
    }
    else if (! enabled && attached)
    {
        openGLContext.detach();
    }
}
