// Repainting only what changed: a window that paints only the areas each tick asks
// for must hold, after any run of states, exactly the pixels of a full repaint.

#include "common/EditorHarness.h"
#include "common/ProcessorHarness.h"

#include "editor/layout/Geometry.h"
#include "editor/window/MainMenu.h"

#include <gtest/gtest.h>

#include <functional>

using zvtest::EditorHarness;

namespace
{
    using Content = zvui::Content;

    // The pixels of a window as the framework keeps them: a full paint when it opens
    // or changes size, then after each tick a paint clipped to the areas asked for,
    // each widened to whole pixels as the framework widens a repaint request.
    struct Window
    {
        Window (Content& c, float s) : content (c) { resize (s); }

        void resize (float s)
        {
            scale = s;
            pixels = blank();
            juce::Graphics g (pixels);
            g.addTransform (juce::AffineTransform::scale (scale));
            content.paint (g);
        }

        juce::Image blank() const
        {
            return { juce::Image::RGB, juce::roundToInt (1440.0f * scale), juce::roundToInt (900.0f * scale), true,
                     juce::SoftwareImageType() };
        }

        void tick()
        {
            content.tick (1.0 / 30.0);

            juce::RectangleList<int> areas;
            for (auto area : content.lastRepaintAreas)
                areas.add ((area.getSmallestIntegerContainer().toFloat() * scale).getSmallestIntegerContainer());

            areas.clipTo (pixels.getBounds());
            if (areas.isEmpty())
                return;

            juce::Graphics g (pixels);
            g.reduceClipRegion (areas);
            g.addTransform (juce::AffineTransform::scale (scale));
            content.paint (g);
        }

        // The whole surface painted at once in the content's present state.
        juce::Image fullRepaint() const
        {
            auto image = blank();
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            content.paintAll (g);
            return image;
        }

        Content& content;
        float scale = 1.0f;
        juce::Image pixels;
    };

    int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int>* where = nullptr)
    {
        int count = 0;
        juce::Rectangle<int> bounds;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                {
                    bounds = count == 0 ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
                    ++count;
                }

        if (where != nullptr)
            *where = bounds;

        return count;
    }

    juce::MouseEvent mouseEvent (Content& content, juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &content, &content, now, p,
                 now, 1, false };
    }

    // Audio through the processor: drum-like bursts over noise, or silence.
    struct Audio
    {
        explicit Audio (ZorvaneProcessor& p) : processor (p)
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
        }

        void play (int blocks, float peak)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;

            for (int i = 0; i < blocks; ++i)
            {
                zvtest::fillNoise (buffer, random, peak * (0.3f + 0.7f * (float) ((counter++ % 8) == 0)));
                processor.processBlock (buffer, midi);
            }
        }

        ZorvaneProcessor& processor;
        juce::Random random { 7 };
        int counter = 0;
    };

    bool isWholeSurface (const std::vector<juce::Rectangle<float>>& areas)
    {
        return areas.size() == 1 && areas[0] == juce::Rectangle<float> (0.0f, 0.0f, 1440.0f, 900.0f);
    }
}

TEST (Repaint, PartialRepaintsEqualAFullRepaintAfterEveryState)
{
    EditorHarness h;
    auto& content = h.makeContent();
    Audio audio (h.processor);
    Window window (content, 1.0f);

    const auto knob = zvui::bandKnobCentre (1, 0);
    const auto edges = std::array<float, 2> { zvui::freqToX (h.processor.parameters.getRawParameterValue ("x1")->load()), 0.0f };

    struct Step
    {
        const char* what;
        std::function<void()> change;
        int ticks;
    };

    const Step steps[] = {
        { "music", [&] { audio.play (3, 0.8f); }, 12 },
        { "hover on a knob", [&] { content.mouseMove (mouseEvent (content, knob)); audio.play (3, 0.8f); }, 3 },
        { "drag the knob", [&]
          {
              const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
              content.mouseDown (mouseEvent (content, knob, left));
              content.mouseDrag (mouseEvent (content, knob.translated (0.0f, -25.0f), left));
              audio.play (3, 0.8f);
          }, 2 },
        { "release", [&]
          {
              content.mouseUp (mouseEvent (content, knob.translated (0.0f, -25.0f)));
              content.mouseMove (mouseEvent (content, { edges[0], 240.0f }));
          }, 2 },
        { "hover nothing", [&] { content.mouseMove (mouseEvent (content, { 700.0f, 470.0f })); audio.play (3, 0.8f); }, 2 },
        { "select band 3", [&] { content.selectBand (3); audio.play (3, 0.8f); }, 2 },
        { "listen", [&] { content.toggleListen(); audio.play (3, 0.8f); }, 1 },
        { "listening", [&] { audio.play (3, 0.8f); }, 10 },
        { "stop listening", [&] { content.toggleListen(); }, 1 },
        { "next preset", [&] { h.processor.presetManager->stepPreset (1); }, 2 },
        { "A/B switch", [&] { content.switchAbSlot(); audio.play (3, 0.8f); }, 2 },
        // The notice after a copy ends with the clock; here it ends at a step of the
        // test's own, so that no reference paint can fall on the other side of it.
        { "copy to the other slot", [&] { content.copyToOtherAbSlot(); content.savedToastUntilMs = 0xffffffffu; }, 2 },
        { "the notice ends", [&] { content.savedToastUntilMs = 0; }, 2 },
        { "host automation", [&] { zvtest::setPlain (h.processor.parameters, "out", -3.0f); audio.play (3, 0.8f); }, 2 },
        { "gain match shown", [&] { content.toggleParameter ("gainmatch"); audio.play (3, 0.8f); }, 3 },
        { "bypass", [&] { content.toggleParameter ("bypass"); audio.play (3, 0.8f); }, 2 },
        { "bypass off, delta", [&] { content.toggleParameter ("bypass"); content.toggleParameter ("delta"); }, 2 },
        { "silence", [&] { content.toggleParameter ("delta"); audio.play (3, 0.0f); }, 20 },
        { "music again", [&] { audio.play (3, 0.8f); }, 5 },
    };

    for (auto scale : { 1.0f, 0.6f, 1.5f, 0.85f })
    {
        SCOPED_TRACE (scale);
        window.resize (scale);

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.what);

            for (int i = 0; i < step.ticks; ++i)
            {
                step.change();
                window.tick();

                juce::Rectangle<int> where;
                ASSERT_EQ (differingPixels (window.pixels, window.fullRepaint(), &where), 0)
                    << "tick " << i << ", differing pixels within " << where.toString();
            }
        }
    }
}

TEST (Repaint, OnlyTheChangedPartsAreAskedFor)
{
    EditorHarness h;
    auto& content = h.makeContent();
    Window window (content, 1.0f);

    // The first tick after the window opened paints everything once more (its
    // first paint showed no tick yet); after that a still window asks for nothing
    // but the listen button's pulsing dot.
    window.tick();
    window.tick();
    for (int i = 0; i < 30; ++i)
    {
        window.tick();
        for (auto area : content.lastRepaintAreas)
            EXPECT_EQ (area, Content::paintPartArea (Content::ListenDot));
    }

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<int> parts;
        bool wholeSurface;
    };

    // In this order: the band gain reduction keeps falling for a while, and a
    // parameter change repaints everything anyway.
    const Case cases[] = {
        { "left input peak", [&] { h.processor.meters.inputPeak[0].store (0.5f); }, { Content::MeterColumn }, false },
        { "a peak below the bar's floor", [&] { h.processor.meters.inputPeak[0].store (1.0e-5f); }, { Content::MeterColumn }, false },
        { "another peak below the floor shows nothing new", [&] { h.processor.meters.inputPeak[0].store (1.0e-6f); }, {}, false },
        { "short-term loudness", [&] { h.processor.meters.shortTermLufs.store (-14.0f); }, { Content::ShortTermReadout }, false },
        { "correlation", [&] { h.processor.meters.correlation.store (-0.5f); }, { Content::CorrelationMeter }, false },
        { "true peak over the ceiling", [&] { h.processor.meters.truePeakDb.store (0.4f); }, { Content::TruePeakReadout }, false },
        { "band level", [&] { h.processor.meters.bandLevelDb[2].store (-20.0f); }, { Content::BandMeters }, false },
        { "limiter reduction", [&] { h.processor.meters.limiterGainReductionDb.store (3.0f); }, { Content::LimiterReadout }, false },
        { "history entry", [&] { h.processor.history.push (6.0f, 0.5f); }, { Content::HistoryPart }, false },
        { "band gain reduction", [&] { h.processor.meters.bandGainReductionDb[0].store (6.0f); },
          { Content::MeterColumn, Content::SpectrumPart, Content::BandMeters }, false },
        { "a parameter", [&] { zvtest::setPlain (h.processor.parameters, "mix", 50.0f); }, {}, true },
        { "the pointer over a knob", [&] { content.mouseMove (mouseEvent (content, zvui::bandKnobCentre (0, 1))); }, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        content.elapsedSeconds = 0.0;   // the dot's pulse and the help line stand still
        window.tick();
        c.change();
        content.elapsedSeconds = 0.0;
        window.tick();

        if (c.wholeSurface)
        {
            EXPECT_TRUE (isWholeSurface (content.lastRepaintAreas));
            continue;
        }

        std::vector<juce::Rectangle<float>> expected, asked;
        for (auto part : c.parts)
            expected.push_back (Content::paintPartArea (part));
        for (auto area : content.lastRepaintAreas)
            if (area != Content::paintPartArea (Content::ListenDot))
                asked.push_back (area);

        EXPECT_EQ (asked, expected);
    }
}

TEST (Repaint, AStillWindowAsksOnlyForThePulsingDotAtEveryScale)
{
    for (auto scale : { 0.6f, 0.85f, 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        EditorHarness h;
        auto& content = h.makeContent();
        Window window (content, scale);
        window.tick();
        window.tick();

        for (int i = 0; i < 10; ++i)
        {
            window.tick();
            for (auto area : content.lastRepaintAreas)
                EXPECT_EQ (area, Content::paintPartArea (Content::ListenDot)) << "tick " << i;
        }
    }
}

TEST (Repaint, AWindowWhereNothingMovesAsksForNothingOnceSettledAtEveryScale)
{
    struct Change
    {
        const char* what;
        std::function<void (zvtest::EditorHarness&, Audio&, Window&)> run;
    };

    // The clock stands still (the listen dot's pulse and the help line are the only
    // parts that move with it), so a settled window has nothing left to ask for.
    const Change changes[] = {
        // Long enough for the meters, the spectra and the eight-second history to fall.
        { "music, then silence", [] (zvtest::EditorHarness&, Audio& audio, Window& window)
          {
              for (int i = 0; i < 30; ++i) { audio.play (3, 0.8f); window.content.elapsedSeconds = 0.0; window.tick(); }
              for (int i = 0; i < 320; ++i) { audio.play (3, 0.0f); window.content.elapsedSeconds = 0.0; window.tick(); }
          } },
        // Parts at both ends of the window at once, with others between them.
        { "the input meter and the loudness readouts", [] (zvtest::EditorHarness& h, Audio&, Window& window)
          {
              h.processor.meters.inputPeak[0].store (0.5f);
              h.processor.meters.shortTermLufs.store (-14.0f);
              h.processor.meters.plrDb.store (9.0f);
              window.content.elapsedSeconds = 0.0;
              window.tick();
          } },
    };

    for (auto scale : { 0.6f, 1.0f, 1.5f })
        for (const auto& change : changes)
        {
            SCOPED_TRACE (testing::Message() << scale << ", " << change.what);
            EditorHarness h;
            auto& content = h.makeContent();
            Audio audio (h.processor);
            Window window (content, scale);
            content.elapsedSeconds = 0.0;
            window.tick();

            change.run (h, audio, window);

            // A few ticks to ask for whatever the change left behind, then none.
            for (int i = 0; i < 4; ++i)
            {
                content.elapsedSeconds = 0.0;
                window.tick();
            }

            for (int i = 0; i < 20; ++i)
            {
                content.elapsedSeconds = 0.0;
                window.tick();
                EXPECT_TRUE (content.lastRepaintAreas.empty()) << "tick " << i << ", " << content.lastRepaintAreas.size() << " areas";
            }

            EXPECT_EQ (differingPixels (window.pixels, window.fullRepaint()), 0);
        }
}

TEST (Repaint, AHiddenWindowAsksForNothingAndIsWhollyRepaintedWhenShown)
{
    EditorHarness h;
    auto& content = h.makeContent();
    Audio audio (h.processor);
    Window window (content, 1.0f);
    window.tick();

    for (int i = 0; i < 10; ++i)
    {
        audio.play (3, 0.8f);
        content.lastRepaintAreas.clear();
        content.tickHidden (1.0 / 30.0);
        EXPECT_TRUE (content.lastRepaintAreas.empty());
    }

    // The time goes on, and the analyser is kept fed: nothing waits in its FIFO.
    EXPECT_NEAR (content.elapsedSeconds, 11.0 / 30.0, 1e-9);
    EXPECT_EQ (h.processor.scopeFifo.getNumReady(), 0);

    window.tick();
    EXPECT_TRUE (isWholeSurface (content.lastRepaintAreas));
    EXPECT_EQ (differingPixels (window.pixels, window.fullRepaint()), 0);
}

TEST (Repaint, APaintOfPartOfAnAreaAsksForAllOfItOnTheNextTick)
{
    EditorHarness h;
    auto& content = h.makeContent();
    Window window (content, 1.0f);
    window.tick();
    window.tick();

    // An exposed strip across the meter column, painted with a new peak; the rest of
    // the column still shows the old one.
    h.processor.meters.inputPeak[1].store (0.9f);
    {
        juce::Graphics g (window.pixels);
        g.reduceClipRegion ({ 0, 200, 1440, 10 });
        content.paint (g);
    }

    window.tick();
    EXPECT_NE (std::find (content.lastRepaintAreas.begin(), content.lastRepaintAreas.end(),
                          Content::paintPartArea (Content::MeterColumn)),
               content.lastRepaintAreas.end());
    EXPECT_EQ (differingPixels (window.pixels, window.fullRepaint()), 0);
}
