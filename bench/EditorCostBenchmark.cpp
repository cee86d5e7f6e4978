// Editor cost benchmark: hosts the built ZORVANE.vst3 as a DAW does, plays the
// drum loop (or silence) through it in real time from an audio thread of its own,
// shows the plug-in's editor in a top-level window at 60, 100 or 150 % (or shows
// none, or hides it again), and prints the process's CPU time per second of wall
// time. The GPU setting comes from a settings folder of the benchmark's own:
// "software" writes "gpu.txt" = 0, "opengl" leaves the default. Run it on a
// display of its own (bench/editor-cost.sh starts a private Xvfb).
//
// Options: --seconds S (measured per case, default 10), --repeats N (interleaved,
// default 3; medians are printed), --quick (100 % and no editor only), --no-gl,
// --plugin PATH (another build's ZORVANE.vst3, to compare).
//
// The last column is the CPU time of the message thread alone (the editor's ticks
// and paints, and the host's own events): the audio thread's share of the process
// wanders between runs with the machine's load, this one much less, so it is the
// steadier figure for comparing two builds.

#include "DrumLoop.h"
#include "common/PrepareX11.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    enum class Editor { none, shown, hidden };

    struct Case
    {
        Editor editor = Editor::none;
        int percent = 100;
        bool music = true;
        bool openGL = false;
        std::vector<double> results, messageThread;

        std::string name() const
        {
            std::string s = editor == Editor::none ? "no editor         "
                          : (std::to_string (percent) + " %" + (percent < 100 ? " " : "")
                             + (editor == Editor::hidden ? " hidden " : "        ")
                             + (openGL ? "OpenGL  " : "software"));
            return s + (music ? "  music  " : "  silence");
        }
    };

    // The plug-in with the drum loop (or silence) going through it in real time:
    // one block every 512 / 48000 s, paced by the clock as an audio device would.
    struct HostedPlugin
    {
        explicit HostedPlugin (const juce::PluginDescription& description)
        {
            juce::VST3PluginFormat format;
            juce::String error;
            plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
            if (plugin != nullptr)
                plugin->prepareToPlay (sampleRate, blockSize);
        }

        ~HostedPlugin()
        {
            stop();
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        void start (const juce::AudioBuffer<float>& loop, bool music)
        {
            running = true;
            audio = std::thread ([this, &loop, music]
            {
                const auto channels = juce::jmax (2, plugin->getTotalNumInputChannels());
                juce::AudioBuffer<float> buffer (channels, blockSize);
                juce::MidiBuffer midi;
                int position = 0;
                auto next = std::chrono::steady_clock::now();
                const auto period = std::chrono::duration<double> (blockSize / sampleRate);

                while (running)
                {
                    buffer.clear();
                    if (music)
                        for (int c = 0; c < juce::jmin (channels, loop.getNumChannels()); ++c)
                            buffer.copyFrom (c, 0, loop, c, position, blockSize);

                    position = (position + blockSize) % (loop.getNumSamples() - blockSize);
                    plugin->processBlock (buffer, midi);

                    next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                    std::this_thread::sleep_until (next);
                }
            });
        }

        void stop()
        {
            running = false;
            if (audio.joinable())
                audio.join();
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::thread audio;
        std::atomic<bool> running { false };
    };

    struct Measured { double process = -1.0, messageThread = -1.0; };

    Measured measure (const juce::PluginDescription& description, const juce::AudioBuffer<float>& loop,
                      const juce::File& settings, const Case& c, double seconds)
    {
        // The GPU setting is read when the editor opens.
        const auto gpu = settings.getChildFile ("gpu.txt");
        if (c.openGL)
            gpu.deleteFile();
        else
            gpu.replaceWithText ("0");

        HostedPlugin hosted (description);
        if (hosted.plugin == nullptr)
            return {};

        hosted.start (loop, c.music);
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        if (c.editor != Editor::none)
        {
            editor.reset (hosted.plugin->createEditorIfNeeded());
            if (editor == nullptr)
                return {};

            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            runMessageLoop (500);
            editor->setSize (1440 * c.percent / 100, 900 * c.percent / 100);
        }

        // Meters filled, spectra settled, renderer chosen; in silence, until the meters
        // have fallen, the gain-reduction history's 8 s included (the first blocks of a
        // new instance leave a trace in it).
        runMessageLoop (c.music || c.editor == Editor::none ? 3000 : 9000);

        if (c.editor == Editor::hidden)
        {
            editor->setVisible (false);
            runMessageLoop (1000);
        }

        const auto cpu0 = processCpuSeconds();
        const auto thread0 = threadCpuSeconds();
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop ((int) (seconds * 1000.0));
        const auto cpu = processCpuSeconds() - cpu0;
        const auto thread = threadCpuSeconds() - thread0;
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001;

        if (editor != nullptr)
        {
            runMessageLoop (150);   // the window's last X events arrive before it goes
            editor.reset();
        }

        hosted.stop();
        return { 100.0 * cpu / wall, 100.0 * thread / wall };
    }

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : (v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]));
    }
}

int main (int argc, char** argv)
{
    double seconds = 10.0;
    int repeats = 3;
    bool quick = false, withGl = true;
    juce::String pluginPath (ZORVANE_VST3_PATH);

    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)       seconds = std::max (1.0, std::atof (argv[++i]));
        else if (a == "--repeats" && i + 1 < argc)  repeats = std::max (1, std::atoi (argv[++i]));
        else if (a == "--quick")                    quick = true;
        else if (a == "--no-gl")                    withGl = false;
        else if (a == "--plugin" && i + 1 < argc)   pluginPath = argv[++i];
        else
        {
            std::printf ("usage: zorvane_editor_bench [--seconds S] [--repeats N] [--quick] [--no-gl] [--plugin PATH]\n");
            return a == "--help" ? 0 : 2;
        }
    }

    // A settings folder of the benchmark's own: HOME points into a temporary folder.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("zorvane-editor-bench", "", false);
    home.getChildFile ("Documents/NORVIK/ZORVANE").createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);
    zvtest::prepareX11LikeAHost();
    const auto settings = home.getChildFile ("Documents/NORVIK/ZORVANE");

    juce::ScopedJuceInitialiser_GUI gui;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, pluginPath);
    if (found.isEmpty())
    {
        std::printf ("no plug-in at %s\n", pluginPath.toRawUTF8());
        return 1;
    }

    const auto loop = makeDrums (sampleRate, 8.0);

    std::vector<Case> cases;
    for (auto music : { true, false })
        cases.push_back ({ Editor::none, 100, music, false, {} });

    for (auto percent : quick ? std::vector<int> { 100 } : std::vector<int> { 60, 100, 150 })
        for (auto openGL : withGl ? std::vector<bool> { false, true } : std::vector<bool> { false })
            for (auto music : { true, false })
                cases.push_back ({ Editor::shown, percent, music, openGL, {} });

    for (auto music : { true, false })
        cases.push_back ({ Editor::hidden, 100, music, false, {} });

    std::printf ("ZORVANE editor cost: %% of one core (process CPU time per second of wall time), %g s per case, "
                 "median of %d interleaved repeats; drum loop at 48 kHz, 512-sample blocks, in real time\n",
                 seconds, repeats);

    for (int r = 0; r < repeats; ++r)
        for (auto& c : cases)
        {
            const auto measured = measure (*found[0], loop, settings, c, seconds);
            c.results.push_back (measured.process);
            c.messageThread.push_back (measured.messageThread);
            std::fflush (stdout);
        }

    const auto baselineFor = [&cases] (bool music)
    {
        for (const auto& c : cases)
            if (c.editor == Editor::none && c.music == music)
                return median (c.results);
        return 0.0;
    };

    std::printf ("%-34s %8s %8s %14s %16s\n", "case", "median", "min", "editor share", "message thread");
    for (const auto& c : cases)
    {
        const auto m = median (c.results);
        const auto least = *std::min_element (c.results.begin(), c.results.end());
        std::printf ("%-34s %7.1f%% %7.1f%%", c.name().c_str(), m, least);
        if (c.editor != Editor::none)
            std::printf (" %13.1f%%", m - baselineFor (c.music));
        else
            std::printf (" %14s", "");
        std::printf (" %15.1f%%\n", median (c.messageThread));
    }

    std::printf ("OpenGL cases use the default GPU setting: where the context reports a software rasteriser "
                 "(as under Xvfb), the editor paints with the software renderer.\n");

    home.deleteRecursively();
    return 0;
}
