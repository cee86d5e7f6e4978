// Benchmark: cost of ZORVANE in-process and through its VST3, and of a peer
// chain (multiband compressor + limiter, LV2), on the same deterministic
// signals. Repeats are interleaved over all cases so machine noise spreads
// evenly; medians and minima are reported.

#include "processor/ZorvaneProcessor.h"
#include "common/AllocationCounter.h"
#include "common/AllocationCounterImpl.h"
#include "DrumLoop.h"

#if __has_include("processor/state/PresetManager.h")
 #include "processor/state/PresetManager.h"
 #define ZORVANE_BENCH_HAS_PRESETS 1
#else
 // With 0, makeConfiguredProcessor skips applyPreset while the preset number stays in each case
 // and its label, so the rows for presets 0 and 12 then measure the same settings.
 #define ZORVANE_BENCH_HAS_PRESETS 0
#endif

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    //==========================================================================
    // Signals: four channels each (main L/R, sidechain L/R).

    juce::AudioBuffer<float> makeNoise (double rate, double seconds)
    {
        // Rounded to whole samples: 20 s at 48000 Hz gives 960000 samples per channel, and twice
        // that at 96000 Hz.
        const auto n = (int) std::lround (rate * seconds);
        juce::AudioBuffer<float> b (4, n);
        // The fixed seed restarts the same sequence on each call, so results from separate runs of
        // the program refer to identical input.
        juce::Random random (0x5eed);
        for (int c = 0; c < 4; ++c)
        {
            // nextFloat lies in [0, 1), so 2x - 1 spans [-1, 1) and the main pair stays within
            // ±0.5, the sidechain pair within ±0.25. The channels are filled one after another
            // from one generator, which keeps them different from each other.
            const auto peak = c < 2 ? 0.5f : 0.25f;
            auto* d = b.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                d[i] = peak * (2.0f * random.nextFloat() - 1.0f);
        }
        return b;
    }


    //==========================================================================
    struct Case
    {
        int signal = 0;          // 0 noise, 1 drums
        double rate = 48000.0;
        int block = 512;
        // Serves three purposes: 1 << os is the factor shown in labels (2 gives 4X), the number
        // itself is the plain value of the "os" parameter, and it indexes the limiter's
        // oversampling names in runPeer. A new choice has to be carried through all of these.
        int os = 1;              // 0 1X, 1 2X, 2 4X
        int preset = 0;          // factory preset index
        int channels = 2;        // main bus channels
        bool sidechain = false;

        std::string label() const
        {
            char text[128];
            std::snprintf (text, sizeof (text), "%-5s %6.0f Hz %4d %dX preset %2d %-6s sc %s",
                           signal == 0 ? "noise" : "drums", rate, block, 1 << os, preset,
                           channels == 2 ? "stereo" : "mono", sidechain ? "on " : "off");
            return text;
        }

        // The peer only runs stereo without a sidechain; one peer run serves
        // every preset.
        std::string peerKey() const
        {
            char text[64];
            std::snprintf (text, sizeof (text), "%d/%.0f/%d/%d", signal, rate, block, os);
            return text;
        }
    };

    struct RunResult
    {
        double cpuSeconds = 0.0;
        double worstBlockFraction = 0.0;    // wall clock: includes preemption by other work
        double worstBlockCpuFraction = 0.0; // CPU time of the process during the block
        long allocations = 0;
        // Stays false in the default result that a run returns when setup fails. Series::collect
        // drops such results, so their zero times do not pull a median or minimum down.
        bool ok = false;
    };

    // The sidechain is either stereo or disabled, also beside a mono main bus, so a mono case with
    // sidechain has three input channels. The second input bus is listed even when unused, which
    // keeps the number of buses the same for all cases.
    juce::AudioProcessor::BusesLayout layoutFor (const Case& c)
    {
        juce::AudioProcessor::BusesLayout layout;
        const auto main = c.channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        layout.inputBuses.add (main);
        layout.inputBuses.add (c.sidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
        layout.outputBuses.add (main);
        return layout;
    }

    // Takes the value in the parameter's own units and converts it to the 0 to 1 range that the
    // notification expects. An ID that does not exist is skipped without a message.
    void setPlain (ZorvaneProcessor& p, const juce::String& id, float value)
    {
        if (auto* param = p.parameters.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // A processor set up for the case: factory preset, "os", dither off so
    // that runs are deterministic.
    std::unique_ptr<ZorvaneProcessor> makeConfiguredProcessor (const Case& c)
    {
        auto p = std::make_unique<ZorvaneProcessor>();
       #if ZORVANE_BENCH_HAS_PRESETS
        // The preset comes first, so that the "os" and "dither" settings below override whatever
        // it sets for them. In the opposite order a preset could undo the case's oversampling
        // choice.
        p->presetManager->applyPreset (c.preset);
       #endif
        setPlain (*p, "os", (float) c.os);
        setPlain (*p, "dither", 0.0f);
        return p;
    }

    // Feeds the signal block by block; the copy into the host buffer is not timed.
    template <typename ProcessFn>
    RunResult runBlocks (const juce::AudioBuffer<float>& signal, const Case& c, int mainChannels,
                         int sidechainChannels, ProcessFn&& process)
    {
        RunResult result;
        const auto total = signal.getNumSamples();
        // The host buffer holds the main channels first and the sidechain directly after them. The
        // signal keeps its sidechain at channels 2 and 3, so with a mono main bus signal channel 2
        // goes to host channel 1.
        const auto channels = mainChannels + sidechainChannels;
        juce::AudioBuffer<float> host (channels, c.block);
        juce::MidiBuffer midi;
        // The time a block has to be finished in: 512 samples at 48 kHz last about 10.67 ms, 64
        // samples about 1.33 ms.
        const auto blockSeconds = c.block / c.rate;
        std::clock_t cpu = 0;

        // Only whole blocks are processed and a shorter remainder is dropped. At 48 kHz, 20 s make
        // exactly 1875 blocks of 512, while 0.5 s make 46 blocks and leave 448 samples out.
        for (int start = 0; start + c.block <= total; start += c.block)
        {
            // The input is copied in again for each block because the processor works in place and
            // leaves its output in this buffer.
            for (int ch = 0; ch < mainChannels; ++ch)
                host.copyFrom (ch, 0, signal, ch, start, c.block);
            for (int ch = 0; ch < sidechainChannels; ++ch)
                host.copyFrom (mainChannels + ch, 0, signal, 2 + ch, start, c.block);

            // The wall clock is read first here and last below, so its span encloses the CPU span.
            // Allocation counting is switched on just around the call, which keeps the copying
            // above out of the count.
            const auto wall0 = std::chrono::steady_clock::now();
            const auto cpu0 = std::clock();
            zvtest::startCountingAllocations();
            process (host, midi);
            result.allocations += zvtest::stopCountingAllocations();
            const auto blockCpu = std::clock() - cpu0;
            cpu += blockCpu;
            const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wall0).count();
            // A fraction of 1.0 means that the block took as long to compute as it lasts. For
            // example, 1 ms spent on 64 samples at 48 kHz gives 0.75. Only the largest value of
            // the run is kept.
            result.worstBlockFraction = std::max (result.worstBlockFraction, wall / blockSeconds);
            result.worstBlockCpuFraction = std::max (result.worstBlockCpuFraction,
                                                     (double) blockCpu / CLOCKS_PER_SEC / blockSeconds);
        }

        result.cpuSeconds = (double) cpu / CLOCKS_PER_SEC;
        result.ok = true;
        return result;
    }

    //==========================================================================
    RunResult runInProcess (const Case& c, const juce::AudioBuffer<float>& signal)
    {
        // A new processor for each run, so no filter or envelope state carries over from the
        // previous case. Building and preparing it happens before runBlocks and is therefore not
        // part of the measured time.
        auto p = makeConfiguredProcessor (c);
        // The layout has to be settled before prepareToPlay. If it is refused, the empty result is
        // returned with ok still false and the run counts as failed.
        if (! p->setBusesLayout (layoutFor (c)))
            return {};

        p->prepareToPlay (c.rate, c.block);
        return runBlocks (signal, c, c.channels, c.sidechain ? 2 : 0,
                          [&] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { p->processBlock (b, m); });
    }

    struct Hosts
    {
        juce::AudioPluginFormatManager formats;
        juce::PluginDescription zorvane, compressor, limiter;
        // These flags tell whether the descriptions above have been filled in by the search in
        // main; the hosted and peer runs are started only where the matching flag is set.
        bool haveZorvane = false, havePeer = false;
        juce::String peerProblem;
    };

    std::unique_ptr<juce::AudioPluginInstance> instantiate (Hosts& hosts, const juce::PluginDescription& d,
                                                            double rate, int block)
    {
        juce::String error;
        // The instance is null on failure and the reason lands in error. It is printed here, so
        // callers just test for null and return an empty result.
        auto instance = hosts.formats.createPluginInstance (d, rate, block, error);
        if (instance == nullptr)
            std::printf ("  could not instantiate %s: %s\n", d.name.toRawUTF8(), error.toRawUTF8());
        return instance;
    }

    RunResult runHosted (Hosts& hosts, const Case& c, const juce::AudioBuffer<float>& signal)
    {
        auto instance = instantiate (hosts, hosts.zorvane, c.rate, c.block);
        if (instance == nullptr || ! instance->setBusesLayout (layoutFor (c)))
            return {};

        juce::MemoryBlock state;
        makeConfiguredProcessor (c)->getStateInformation (state);
        instance->setStateInformation (state.getData(), (int) state.getSize());

        // The oversampling choice as host automation sets it (the wrapper
        // publishes each parameter under the 31-bit hash of its string ID).
        const auto osId = juce::String ((juce::uint32) juce::String ("os").hashCode() & 0x7fffffffu);
        // A hosted parameter takes a normalised value, so the choices 0, 1 and 2 become 0.0, 0.5
        // and 1.0; a fourth choice would need another divisor. The cast is needed because
        // getParameterID belongs to the hosted parameter type and not to the general one.
        for (auto* param : instance->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
                if (hosted->getParameterID() == osId)
                    param->setValueNotifyingHost ((float) c.os / 2.0f);
        instance->setRateAndBufferSizeDetails (c.rate, c.block);
        instance->prepareToPlay (c.rate, c.block);

        // JUCE's VST3 host grows its channel-pointer lists on the first
        // process call; one silent block keeps that host-side cost out.
        {
            // The same channel count as the host buffer in runBlocks, so the lists grown here are
            // already large enough for the timed blocks.
            juce::AudioBuffer<float> warmUp (c.channels + (c.sidechain ? 2 : 0), c.block);
            warmUp.clear();
            juce::MidiBuffer midi;
            instance->processBlock (warmUp, midi);
        }

        // Let the wrapper's latency and parameter messages reach the host, as a
        // DAW's event loop would; the latency then shows the oversampling choice.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        if (std::getenv ("ZORVANE_BENCH_DEBUG") != nullptr)
            std::printf ("  hosted latency %d for %s\n", instance->getLatencySamples(), c.label().c_str());

        // The instance is released after the measurement has returned, so the cost of shutting it
        // down is not in the result.
        auto result = runBlocks (signal, c, c.channels, c.sidechain ? 2 : 0,
                                 [&] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { instance->processBlock (b, m); });
        instance->releaseResources();
        return result;
    }

    bool setPeerParameter (juce::AudioPluginInstance& p, const juce::String& symbol, const juce::String& valueText)
    {
        // The LV2 symbol is matched with the prefix "sym:" in front of it. If no parameter fits,
        // the message below is printed and the parameter keeps the value it had; runPeer goes on
        // with its remaining settings.
        for (auto* param : p.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
                if (hosted->getParameterID() == "sym:" + symbol)
                {
                    // The parameter itself turns the text into its normalised value, so choice
                    // names such as "Classic" and plain numbers such as "3" can go through the
                    // same call.
                    param->setValueNotifyingHost (param->getValueForText (valueText));
                    return true;
                }

        std::printf ("  peer parameter %s not found\n", symbol.toRawUTF8());
        return false;
    }

    // Multiband compressor: four bands, each at -24 dB, 3:1, 10/100 ms, in
    // "Classic" mode. Limiter: ceiling -1 dB, no gain boost, no automatic level
    // regulation, oversampling matching ZORVANE's choice.
    RunResult runPeer (Hosts& hosts, const Case& c, const juce::AudioBuffer<float>& signal)
    {
        auto comp = instantiate (hosts, hosts.compressor, c.rate, c.block);
        auto lim = instantiate (hosts, hosts.limiter, c.rate, c.block);
        if (comp == nullptr || lim == nullptr)
            return {};

        // The threshold is passed as a linear gain: 10^(-24/20) is about 0.063096. The limiter's
        // ceiling below is converted the same way, and -1 dB becomes about 0.891251.
        const auto threshold = juce::String (std::pow (10.0, -24.0 / 20.0), 6);
        setPeerParameter (*comp, "mode", "Classic");
        const char* splits[] = { "120", "1000", "5000" };
        // Three active split points make four bands. For i = 2, "cbe_2" is set to 1 and "sf_2" to
        // 1000; for i = 4 to 7 the split is switched off and its frequency left alone. Splits are
        // numbered from 1 but bands from 0, as the next loop shows.
        for (int i = 1; i <= 7; ++i)
        {
            setPeerParameter (*comp, "cbe_" + juce::String (i), i <= 3 ? "1" : "0");
            if (i <= 3)
                setPeerParameter (*comp, "sf_" + juce::String (i), splits[i - 1]);
        }
        for (int band = 0; band < 4; ++band)
        {
            const auto s = "_" + juce::String (band);
            setPeerParameter (*comp, "ce" + s, "1");
            setPeerParameter (*comp, "cm" + s, "Down");
            setPeerParameter (*comp, "al" + s, threshold);
            setPeerParameter (*comp, "cr" + s, "3");
            setPeerParameter (*comp, "at" + s, "10");
            setPeerParameter (*comp, "rt" + s, "100");
        }

        // Indexed by Case::os, so the order has to stay 1X, 2X, 4X.
        const char* oversampling[] = { "None", "Full x2(2L)", "Full x4(2L)" };
        setPeerParameter (*lim, "th", juce::String (std::pow (10.0, -1.0 / 20.0), 6));
        setPeerParameter (*lim, "boost", "0");
        setPeerParameter (*lim, "alr", "0");
        setPeerParameter (*lim, "ovs", oversampling[c.os]);

        // Both plug-ins are prepared only after their settings are in place. One silent block
        // through each keeps the cost of a first call out of the timed run.
        for (auto* p : { comp.get(), lim.get() })
        {
            p->setRateAndBufferSizeDetails (c.rate, c.block);
            p->prepareToPlay (c.rate, c.block);

            juce::AudioBuffer<float> warmUp (2, c.block);
            warmUp.clear();
            juce::MidiBuffer midi;
            p->processBlock (warmUp, midi);
        }

        // The compressor writes its output into b and the limiter reads it from there, so their
        // order matters. Both calls fall within one timed block, and the result is the cost of the
        // whole chain.
        auto result = runBlocks (signal, c, 2, 0, [&] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m)
        {
            comp->processBlock (b, m);
            lim->processBlock (b, m);
        });
        comp->releaseResources();
        lim->releaseResources();
        return result;
    }

    //==========================================================================
    struct Series
    {
        std::vector<RunResult> runs;

        // The pointer to member selects which double of RunResult is gathered, so one function
        // serves all the statistics. The ascending order is what the median, minimum and maximum
        // below rely on.
        std::vector<double> collect (double RunResult::* field) const
        {
            std::vector<double> v;
            for (auto& r : runs)
                if (r.ok)
                    v.push_back (r.*field);
            std::sort (v.begin(), v.end());
            return v;
        }

        double median (double RunResult::* field) const
        {
            auto v = collect (field);
            if (v.empty())
                return 0.0;
            // With three values m is 1 and v[1] is the middle one. With four values m is 2 and the
            // result is the mean of v[1] and v[2]. The empty case has to be caught before this,
            // since there is no element to read.
            const auto m = v.size() / 2;
            return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
        }

        double minimum (double RunResult::* field) const
        {
            auto v = collect (field);
            return v.empty() ? 0.0 : v.front();
        }

        double maximum (double RunResult::* field) const
        {
            auto v = collect (field);
            return v.empty() ? 0.0 : v.back();
        }

        // A sum over all repeats and not a median, so that a single allocation in one repeat still
        // shows. Failed runs add zero.
        long allocations() const
        {
            long total = 0;
            for (auto& r : runs)
                total += r.allocations;
            return total;
        }

        // True as soon as one repeat succeeded; the statistics then rest on the successful repeats
        // alone.
        bool ok() const { return ! collect (&RunResult::cpuSeconds).empty(); }
    };

    void printRow (const char* subject, const Case& c, const Series& s, double audioSeconds)
    {
        if (! s.ok())
        {
            std::printf ("%-7s %s  failed\n", subject, c.label().c_str());
            return;
        }

        // With 20 s of audio and a median of 0.1 s CPU, the row shows RT x200 and 0.5 % of a core.
        // The lower bound of 1e-9 in the divisions avoids dividing by zero when the clock did not
        // advance.
        const auto medCpu = s.median (&RunResult::cpuSeconds);
        const auto minCpu = s.minimum (&RunResult::cpuSeconds);
        std::printf ("%-7s %s  RT x%6.1f (best %6.1f)  core %6.3f %% (min %6.3f %%)  worst block cpu %5.2f %% wall %5.2f %% (max %6.2f %%)  allocs %ld\n",
                     subject, c.label().c_str(),
                     audioSeconds / std::max (medCpu, 1.0e-9), audioSeconds / std::max (minCpu, 1.0e-9),
                     100.0 * medCpu / audioSeconds, 100.0 * minCpu / audioSeconds,
                     100.0 * s.median (&RunResult::worstBlockCpuFraction),
                     100.0 * s.median (&RunResult::worstBlockFraction), 100.0 * s.maximum (&RunResult::worstBlockFraction),
                     s.allocations());
    }

    void usage()
    {
        std::printf ("zorvane_bench [--quick] [--repeats N] [--seconds S] [--no-vst3] [--no-peer] [--os 0|1|2] [--block 512|64]\n"
                     "  --quick    only 48/96 kHz, noise, preset 0, stereo, no sidechain, 512-sample blocks\n"
                     "             (or the blocks that --block names)\n");
    }
}

//==============================================================================
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    bool quick = false, withVst3 = true, withPeer = true;
    int repeats = 3, onlyOs = -1, onlyBlock = -1;
    double seconds = 20.0;

    for (int i = 1; i < argc; ++i)
    {
        const std::string a (argv[i]);
        if (a == "--quick") { quick = true; }
        else if (a == "--no-vst3") { withVst3 = false; }
        else if (a == "--no-peer") { withPeer = false; }
        else if (a == "--os" && i + 1 < argc) { onlyOs = std::atoi (argv[++i]); }
        else if (a == "--block" && i + 1 < argc) { onlyBlock = std::atoi (argv[++i]); }
        else if (a == "--repeats" && i + 1 < argc) { repeats = std::max (1, std::atoi (argv[++i])); }
        else if (a == "--seconds" && i + 1 < argc) { seconds = std::max (0.5, std::atof (argv[++i])); }
        else { usage(); return a == "--help" ? 0 : 2; }
    }
    if (quick && repeats == 3)
        repeats = 5;

    // The allocation counts below mean something only if the counter sees
    // allocations: one vector's worth must show.
    {
        zvtest::startCountingAllocations();
        static std::vector<float>* volatile probe = nullptr;
        probe = new std::vector<float> ((size_t) (argc + 1000));
        delete probe;
        if (zvtest::stopCountingAllocations() < 2)
        {
            std::printf ("the allocation counter does not see allocations\n");
            return 1;
        }
    }

    Hosts hosts;
    hosts.formats.addDefaultFormats();

    for (auto* format : hosts.formats.getFormats())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        if (format->getName() == "VST3" && withVst3)
        {
            format->findAllTypesForFile (found, ZORVANE_VST3_PATH);
            if (! found.isEmpty())
            {
                hosts.zorvane = *found[0];
                hosts.haveZorvane = true;
            }
        }
        else if (format->getName() == "LV2" && withPeer)
        {
            format->findAllTypesForFile (found, "http://lsp-plug.in/plugins/lv2/mb_compressor_stereo");
            format->findAllTypesForFile (found, "http://lsp-plug.in/plugins/lv2/limiter_stereo");
            if (found.size() == 2)
            {
                hosts.compressor = *found[0];
                hosts.limiter = *found[1];
                hosts.havePeer = true;
            }
        }
    }

    std::printf ("ZORVANE benchmark: %.1f s per run, %d interleaved repeats%s\n", seconds, repeats, quick ? " (quick)" : "");
   #if ! ZORVANE_BENCH_HAS_PRESETS
    std::printf ("note: factory presets are not built yet; every case runs the layout defaults\n");
   #endif
    if (withVst3 && ! hosts.haveZorvane)
        std::printf ("note: %s not found or not loadable; hosted runs skipped\n", ZORVANE_VST3_PATH);
    if (withPeer && ! hosts.havePeer)
        std::printf ("note: peer plug-ins (lsp-plugins-lv2: mb_compressor_stereo, limiter_stereo) not found; "
                     "install with 'apt-get install lsp-plugins-lv2'; peer runs and ratios skipped\n");

    // Cases.
    std::vector<Case> cases;
    const int signals[] = { 0, 1 };
    const double rates[] = { 48000.0, 96000.0 };
    const int blocks[] = { 512, 64 };
    const int presets[] = { 0, 12 };
    for (auto sig : signals)
        for (auto rate : rates)
            for (auto block : blocks)
                for (int os = 0; os < 3; ++os)
                    for (auto preset : presets)
                        for (int channels = 2; channels >= 1; --channels)
                            for (int sc = 0; sc < 2; ++sc)
                            {
                                Case c { sig, rate, block, os, preset, channels, sc == 1 };
                                const auto headline = sig == 0 && preset == 0 && channels == 2 && sc == 0
                                                      && (onlyBlock > 0 || block == 512);
                                if ((! quick || headline) && (onlyOs < 0 || os == onlyOs)
                                    && (onlyBlock < 0 || block == onlyBlock))
                                    cases.push_back (c);
                            }

    std::map<double, juce::AudioBuffer<float>> noise, drums;
    for (auto rate : rates)
    {
        noise[rate] = makeNoise (rate, seconds);
        drums[rate] = makeDrums (rate, seconds);
    }
    auto signalFor = [&] (const Case& c) -> const juce::AudioBuffer<float>& { return c.signal == 0 ? noise[c.rate] : drums[c.rate]; };

    std::vector<Series> inProcess (cases.size()), hosted (cases.size());
    std::map<std::string, Series> peer;

    for (int r = 0; r < repeats; ++r)
    {
        std::printf ("repeat %d/%d\n", r + 1, repeats);
        std::fflush (stdout);
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const auto& c = cases[i];
            inProcess[i].runs.push_back (runInProcess (c, signalFor (c)));
            if (hosts.haveZorvane)
                hosted[i].runs.push_back (runHosted (hosts, c, signalFor (c)));

            // One peer run per repeat for each signal, rate, block and choice.
            if (hosts.havePeer && c.channels == 2 && ! c.sidechain && c.preset == 0)
                peer[c.peerKey()].runs.push_back (runPeer (hosts, c, signalFor (c)));
        }
    }

    std::printf ("\nRT = audio seconds per CPU second (median, best); core = %% of one core (median, min);\n"
                 "worst block = longest block as %% of its duration: by CPU time (median of repeats) and by\n"
                 "wall clock (median, max of repeats; the wall clock includes preemption by other programs);\n"
                 "allocs = heap allocations counted inside processBlock over all repeats (hosted runs:\n"
                 "after one silent block in which JUCE's host grows its own channel lists).\n\n");

    long zorvaneAllocations = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        printRow ("process", cases[i], inProcess[i], seconds);
        zorvaneAllocations += inProcess[i].allocations();
        if (hosts.haveZorvane)
        {
            printRow ("vst3", cases[i], hosted[i], seconds);
            zorvaneAllocations += hosted[i].allocations();
        }
    }

    if (hosts.havePeer)
    {
        std::printf ("\nPeer chain (LV2 multiband compressor \"Classic\" + limiter, oversampling None / Full x2(2L) / Full x4(2L)):\n");
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const auto& c = cases[i];
            if (c.channels != 2 || c.sidechain || c.preset != 0)
                continue;

            const auto& p = peer[c.peerKey()];
            printRow ("peer", c, p, seconds);
            const auto peerCpu = p.median (&RunResult::cpuSeconds);
            if (peerCpu > 0.0)
            {
                std::printf ("        ratio ZORVANE/peer: in-process %.3f", inProcess[i].median (&RunResult::cpuSeconds) / peerCpu);
                if (hosts.haveZorvane && hosted[i].ok())
                    std::printf (", vst3 %.3f", hosted[i].median (&RunResult::cpuSeconds) / peerCpu);
                if (c.signal == 0 && c.rate == 48000.0 && c.block == 512)
                    std::printf ("   (target at %dX: at most %.2f)", 1 << c.os, c.os == 0 ? 0.30 : c.os == 1 ? 0.45 : 0.65);
                std::printf ("\n");
            }
        }
    }

    // Growth with the sample rate: cost at 96 kHz over cost at 48 kHz, same case.
    std::printf ("\nCost at 96 kHz / cost at 48 kHz (2.0 = linear):\n");
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        if (c.rate != 48000.0 || c.channels != 2 || c.sidechain || c.preset != 0)
            continue;
        for (size_t j = 0; j < cases.size(); ++j)
        {
            auto d = cases[j];
            if (d.rate == 96000.0 && d.signal == c.signal && d.block == c.block && d.os == c.os
                && d.preset == c.preset && d.channels == c.channels && d.sidechain == c.sidechain)
            {
                const auto base = inProcess[i].median (&RunResult::cpuSeconds);
                if (base > 0.0)
                    std::printf ("  %s  %.2f\n", c.label().c_str(), inProcess[j].median (&RunResult::cpuSeconds) / base);
            }
        }
    }

    std::printf ("\nAllocations inside ZORVANE's processBlock (in-process and hosted): %ld%s\n",
                 zorvaneAllocations, zorvaneAllocations == 0 ? " (as required)" : "  <-- must be 0");
    return 0;
}
