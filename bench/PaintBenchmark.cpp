// Paint benchmark: milliseconds per full paint of the editor content with the
// static layer cached, and per static-layer render, at physical scales 0.85
// and 1.5, with the software renderer and with the OpenGL renderer. The
// content is fed by the processor running a drum loop first, so the meters,
// history and spectra show moving data.
//
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" (OpenGL through
// Mesa's software rasteriser with LIBGL_ALWAYS_SOFTWARE=1). Options:
// --repeats N (timed paints per case, default 60), --no-gl, --breakdown (time of
// each step of a cached paint).

#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "processor/ZorvaneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_opengl/juce_opengl.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #undef None
 #undef Status
 #undef Bool
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr double frameBudgetMs = 1000.0 / 30.0;

    using Clock = std::chrono::steady_clock;

    double msSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    // Five warm-up paints, then the time of each of `repeats` paints in ms.
    std::vector<double> timeRepeatedPaints (int repeats, const std::function<void()>& paintOnce)
    {
        for (int i = 0; i < 5; ++i)
            paintOnce();

        std::vector<double> times;
        for (int i = 0; i < repeats; ++i)
        {
            const auto start = Clock::now();
            paintOnce();
            times.push_back (msSince (start));
        }
        return times;
    }

    struct Stats
    {
        double median = 0.0, minimum = 0.0;
    };

    Stats statsOf (std::vector<double> samples)
    {
        std::sort (samples.begin(), samples.end());
        return { samples[samples.size() / 2], samples.front() };
    }

    // Eight seconds of a 120 BPM drum loop with a bass line through the processor,
    // then a second of editor ticks: meters, history and spectra hold real data.
    void feed (ZorvaneProcessor& processor, zvui::Content& content)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.inputBuses.add (juce::AudioChannelSet::disabled());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);

        constexpr double rate = 48000.0;
        constexpr int block = 512;
        processor.prepareToPlay (rate, block);

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (0x9a17);
        const auto twoPi = juce::MathConstants<double>::twoPi;
        juce::int64 sample = 0;

        for (int b = 0; b < (int) (8.5 * rate / block); ++b)
        {
            for (int i = 0; i < block; ++i, ++sample)
            {
                const auto t = (double) (sample % 24000) / rate;    // time since the beat
                const auto kick = 0.8 * std::exp (-t * 18.0) * std::sin (twoPi * (50.0 + 90.0 * std::exp (-t * 30.0)) * t);
                const auto hat = (sample % 12000) < 1200 ? 0.15 * (2.0 * random.nextDouble() - 1.0) : 0.0;
                const auto bass = 0.25 * std::sin (twoPi * 55.0 * (double) sample / rate);
                const auto v = (float) (kick + hat + bass);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, 0.9f * v);
            }

            processor.processBlock (buffer, midi);

            if (b % 8 == 0)
                content.tick (1.0 / 30.0);
        }
    }

    //==========================================================================
    // Software renderer: paints into an ARGB image at the physical scale, as the
    // window's peer does.
    struct SoftwareCase
    {
        Stats cached, layer, firstPaint;
    };

    SoftwareCase measureSoftware (zvui::Content& content, float scale, int repeats)
    {
        juce::Image frame (juce::Image::ARGB, juce::roundToInt (1440.0f * scale), juce::roundToInt (900.0f * scale), true,
                           juce::NativeImageType());
        const auto paintOnce = [&]
        {
            juce::Graphics g (frame);
            g.addTransform (juce::AffineTransform::scale (scale));
            content.paint (g);
        };

        SoftwareCase result;
        std::vector<double> layer, first;
        const auto cached = timeRepeatedPaints (repeats, paintOnce);

        for (int i = 0; i < juce::jmax (5, repeats / 4); ++i)
        {
            // The layer alone: a new native RGB image and the whole static surface.
            auto start = Clock::now();
            {
                juce::Image image (juce::Image::RGB, juce::roundToInt (1440.0f * scale), juce::roundToInt (900.0f * scale),
                                   true, juce::NativeImageType());
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                content.paintStaticLayer (g);
            }
            layer.push_back (msSince (start));

            // A paint that finds no layer: render plus the paint itself.
            content.staticLayer = {};
            start = Clock::now();
            paintOnce();
            first.push_back (msSince (start));
        }

        return { statsOf (cached), statsOf (layer), statsOf (first) };
    }

    //==========================================================================
    // OpenGL renderer: paints into a frame buffer through JUCE's OpenGL graphics
    // context on the context's render thread; each paint is followed by glFinish
    // so the time includes the rasterisation.
    class GlBench : public juce::Component, private juce::OpenGLRenderer
    {
    public:
        GlBench (zvui::Content& c, std::vector<float> scalesToRun, int repeatsToRun)
            : content (c), scales (std::move (scalesToRun)), repeats (repeatsToRun)
        {
            setSize (320, 200);
            context.setRenderer (this);
            context.setComponentPaintingEnabled (false);
            context.setContinuousRepainting (true);
        }

        ~GlBench() override { context.detach(); }

        void start() { context.attachTo (*this); }

        std::atomic<bool> done { false };
        std::atomic<bool> failed { false };
        juce::String rendererName;
        std::vector<SoftwareCase> results;

    private:
        void newOpenGLContextCreated() override
        {
            if (const auto* name = reinterpret_cast<const char*> (juce::gl::glGetString (juce::gl::GL_RENDERER)))
                rendererName = name;
        }

        void renderOpenGL() override
        {
            if (done.load())
                return;

            const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
            if (! lock.lockWasGained())
                return;

            for (auto scale : scales)
            {
                juce::OpenGLFrameBuffer target;
                const auto w = juce::roundToInt (1440.0f * scale), h = juce::roundToInt (900.0f * scale);
                if (! target.initialise (context, w, h))
                {
                    failed = true;
                    break;
                }

                const auto paintOnce = [&]
                {
                    {
                        std::unique_ptr<juce::LowLevelGraphicsContext> glContext (juce::createOpenGLGraphicsContext (context, target));
                        juce::Graphics g (*glContext);
                        g.addTransform (juce::AffineTransform::scale (scale));
                        content.paint (g);
                    }
                    juce::gl::glFinish();
                };

                std::vector<double> first;
                content.staticLayer = {};
                const auto cached = timeRepeatedPaints (repeats, paintOnce);

                for (int i = 0; i < juce::jmax (5, repeats / 4); ++i)
                {
                    content.staticLayer = {};
                    const auto start = Clock::now();
                    paintOnce();
                    first.push_back (msSince (start));
                }

                results.push_back ({ statsOf (cached), {}, statsOf (first) });
            }

            done = true;
        }

        void openGLContextClosing() override {}

        zvui::Content& content;
        std::vector<float> scales;
        int repeats;
        juce::OpenGLContext context;
    };

    // Every section painter with all it can show: limiter and gain-match readouts,
    // a band on a missing sidechain, three problem markers, a hovered knob with
    // its value bubble.
    void showEverything (ZorvaneProcessor& processor, zvui::Content& content)
    {
        for (const auto* id : { "tp", "gainmatch", "b3_sc" })
            processor.setPlainValueById (id, 1.0f);

        content.problems.clear();
        for (auto frequency : { 180.0f, 2500.0f, 9000.0f })
        {
            zvui::ProblemBand problem;
            problem.frequency = frequency;
            problem.name = "Resonancia " + juce::String (juce::roundToInt (frequency)) + " Hz";
            problem.action = "-3 dB";
            content.problems.push_back (problem);
        }

        content.hoverCode = zvui::HitCode::bandKnob (1, 0);
    }

    // Where a cached paint spends its time: each step of the paint order alone.
    void printBreakdown (zvui::Content& content, float scale, int repeats)
    {
        juce::Image frame (juce::Image::ARGB, juce::roundToInt (1440.0f * scale), juce::roundToInt (900.0f * scale), true,
                           juce::NativeImageType());
        using Step = void (zvui::Content::*) (juce::Graphics&);
        const std::pair<const char*, Step> steps[] = {
            { "static layer copy", &zvui::Content::drawCachedStaticLayer },
            { "top bar", &zvui::Content::paintTopBar },
            { "meter column", &zvui::Content::paintMeterColumn },
            { "spectrum display", &zvui::Content::paintSpectrumDisplay },
            { "history graph", &zvui::Content::paintHistory },
            { "loudness panel", &zvui::Content::paintLoudnessPanel },
            { "band strip", &zvui::Content::paintBandStrip },
            { "output section", &zvui::Content::paintOutputSection },
            { "help line", &zvui::Content::paintHelp },
            { "value bubble", &zvui::Content::paintValueBubble },
        };

        // The steps run in order on one graphics context, as in a paint, each timed.
        std::vector<std::vector<double>> times (std::size (steps));
        std::vector<double> whole;
        for (int i = 0; i < repeats; ++i)
        {
            juce::Graphics g (frame);
            g.addTransform (juce::AffineTransform::scale (scale));
            const auto paintStart = Clock::now();
            for (size_t k = 0; k < std::size (steps); ++k)
            {
                const auto start = Clock::now();
                (content.*steps[k].second) (g);
                times[k].push_back (msSince (start));
            }
            whole.push_back (msSince (paintStart));
        }

        std::printf ("\nsoftware %.0f %%, steps of a cached paint (median of %d, whole paint %.3f ms):\n",
                     scale * 100.0f, repeats, statsOf (whole).median);
        double painters = 0.0;
        for (size_t k = 0; k < std::size (steps); ++k)
        {
            const auto median = statsOf (times[k]).median;
            std::printf ("  %-20s %7.3f ms\n", steps[k].first, median);
            if (std::strncmp (steps[k].first, "static", 6) != 0 && std::strncmp (steps[k].first, "meter", 5) != 0
                && std::strncmp (steps[k].first, "history", 7) != 0)
                painters += median;
        }
        std::printf ("  %-20s %7.3f ms  (%4.1f %% of the 33 ms frame; the whole paint's share is %4.1f %%, budget 15 %%)\n",
                     "section painters", painters, 100.0 * painters / frameBudgetMs,
                     100.0 * statsOf (whole).median / frameBudgetMs);
    }

    void printRow (const char* renderer, float scale, const char* what, Stats s, bool withBudget)
    {
        std::printf ("%-9s %5.0f %%  %-34s median %7.3f ms  min %7.3f ms", renderer, scale * 100.0f, what, s.median, s.minimum);
        if (withBudget)
            std::printf ("  (%4.1f %% of the 33 ms frame)", 100.0 * s.median / frameBudgetMs);
        std::printf ("\n");
    }
}

int main (int argc, char** argv)
{
    int repeats = 60;
    bool withGl = true;
    bool breakdown = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--repeats" && i + 1 < argc)
            repeats = juce::jmax (5, juce::String (argv[++i]).getIntValue());
        else if (arg == "--no-gl")
            withGl = false;
        else if (arg == "--breakdown")
            breakdown = true;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const std::vector<float> scales { 0.85f, 1.5f };

    ZorvaneProcessor processor;
    zvui::Content content (processor);
    feed (processor, content);
    showEverything (processor, content);

    std::printf ("ZORVANE paint benchmark: %d timed paints per case, frame budget %.1f ms\n\n", repeats, frameBudgetMs);

    for (auto scale : scales)
    {
        const auto r = measureSoftware (content, scale, repeats);
        printRow ("software", scale, "full paint, layer cached", r.cached, true);
        printRow ("software", scale, "static-layer render", r.layer, false);
        printRow ("software", scale, "first paint (render + paint)", r.firstPaint, false);
    }

    if (breakdown)
        for (auto scale : scales)
            printBreakdown (content, scale, repeats);

    if (withGl)
    {
       #if JUCE_LINUX
        // On a bare X server without a window manager the framework reads the
        // window-manager atoms without creating them and the first window fails;
        // intern them first (the connection stays open so they live on).
        static auto* display = XOpenDisplay (nullptr);
        if (display != nullptr)
            for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_CHANGE_STATE", "WM_STATE",
                                "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WORKAREA",
                                "_MOTIF_WM_HINTS" })
                XInternAtom (display, name, 0);
       #endif

        auto bench = std::make_unique<GlBench> (content, scales, repeats);
        bench->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        bench->setVisible (true);
        bench->start();

        const auto deadline = juce::Time::getMillisecondCounter() + 120000;
        while (! bench->done.load() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        if (! bench->done.load() || bench->failed.load())
        {
            std::printf ("\nOpenGL: no usable context (%s)\n", bench->done.load() ? "frame buffer failed" : "timed out");
        }
        else
        {
            std::printf ("\nOpenGL renderer: %s\n", bench->rendererName.toRawUTF8());
            for (size_t i = 0; i < scales.size(); ++i)
            {
                printRow ("OpenGL", scales[i], "full paint, layer cached", bench->results[i].cached, true);
                printRow ("OpenGL", scales[i], "first paint (render + upload)", bench->results[i].firstPaint, false);
            }
        }

        bench.reset();
    }

    return 0;
}
