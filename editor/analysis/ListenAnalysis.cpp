#include "editor/analysis/ListenAnalysis.h"

#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "processor/ZorvaneProcessor.h"

#include <algorithm>
#include <cmath>

namespace zvui
{
namespace
{
    // Linear raw input peak above which a tick counts (about -50.5 dBFS).
    constexpr float signalGate = 0.003f;
    // Band levels at or below this are not collected.
    constexpr float levelFloorDb = -70.0f;
    constexpr double analysisSeconds = 8.0;
    constexpr int minimumBandLevels = 20;
    constexpr int minimumSpectra = 5;
    constexpr int maximumProblems = 3;

    constexpr const char* sourceNames[4] = { "voz", "instrumento", "drums", "master" };
    // Threshold margin below the loud level of a compressing band, dB, by source.
    constexpr float thresholdMarginDb[4] = { 4.0f, 3.0f, 4.0f, 2.0f };

    enum Source { sourceVoz = 0, sourceInstrumento = 1, sourceDrums = 2, sourceMaster = 3 };

    // Source type 0..3 (voz, instrumento, drums, master) from "source".
    int sourceIndex (const ZorvaneProcessor& processor)
    {
        const auto* raw = processor.parameters.getRawParameterValue (zv::id::source);
        return raw != nullptr ? juce::jlimit (0, 3, (int) raw->load (std::memory_order_relaxed)) : 0;
    }

    // Frequency of display point i of the spectrum view (one point per 2 design units).
    float displayPointFrequency (int i)
    {
        return xToFreq (displayLeft + 2.0f * (float) i);
    }

    juce::String problemFrequencyText (float frequencyHz)
    {
        if (frequencyHz >= 1000.0f)
            return juce::String (frequencyHz / 1000.0f, 1) + " kHz";

        return juce::String (juce::roundToInt (frequencyHz)) + " Hz";
    }

    struct Treatment
    {
        const char* nameWord;   // UTF-8, ends in a space
        const char* action;     // UTF-8
        enum Change { raiseGain, lowerGain, dynamicEq } change;
    };

    Treatment treatmentFor (float frequencyHz, int source)
    {
        static constexpr const char* minusTwoDb = "\xe2\x88\x92" "2 dB";   // U+2212, not a hyphen

        if (frequencyHz < 200.0f)
            return source == sourceDrums ? Treatment { "Kick ", "+ pegada", Treatment::raiseGain }
                                         : Treatment { "Retumbe ", minusTwoDb, Treatment::lowerGain };

        if (frequencyHz < 500.0f)
            return { "Barro ", minusTwoDb, Treatment::lowerGain };

        if (frequencyHz < 1000.0f)
            return source == sourceDrums ? Treatment { "Caja con cart\xc3\xb3n ", minusTwoDb, Treatment::lowerGain }
                                         : Treatment { "Encajonado ", minusTwoDb, Treatment::lowerGain };

        if (frequencyHz < 4500.0f)
            return { "Resonancia ", "din\xc3\xa1mico", Treatment::dynamicEq };

        if (source == sourceVoz)
            return { "Sibilancia ", "de-esser", Treatment::dynamicEq };

        if (source == sourceDrums)
            return { "Hi-hats \xc3\xa1speros ", "din\xc3\xa1mico", Treatment::dynamicEq };

        return { "Brillo \xc3\xa1spero ", "din\xc3\xa1mico", Treatment::dynamicEq };
    }

    // A treatment moves the gain one way only, never past +-6 dB; a gain already
    // beyond that limit is left where it is rather than pulled the opposite way.
    float treatedGain (float gainDb, Treatment::Change change)
    {
        if (change == Treatment::raiseGain)
            return gainDb >= 6.0f ? gainDb : std::min (gainDb + 1.0f, 6.0f);

        return gainDb <= -6.0f ? gainDb : std::max (gainDb - 2.0f, -6.0f);
    }
}

float percentile (std::vector<float> values, float p)
{
    if (values.empty())
        return -30.0f;

    std::sort (values.begin(), values.end());
    const auto last = (int) values.size() - 1;
    // The rank is formed in single precision: 0.9f lies just below 0.9, and only the
    // rounded float product lands on the exact half (15 x 0.9 = 13.5 gives 14).
    const auto index = juce::jlimit (0, last, (int) std::round ((float) last * p));
    return values[(size_t) index];
}

std::vector<float> movingAverage (const std::vector<float>& values, int h)
{
    const auto n = (int) values.size();
    std::vector<float> out ((size_t) n);
    h = std::max (0, h);

    for (int i = 0; i < n; ++i)
    {
        const auto from = std::max (0, i - h);
        const auto to = std::min (n - 1, i + h);
        double sum = 0.0;

        for (int k = from; k <= to; ++k)
            sum += values[(size_t) k];

        out[(size_t) i] = (float) (sum / (double) (to - from + 1));
    }

    return out;
}

void Content::toggleListen()
{
    if (listening)
    {
        listening = false;
        return;
    }

    listening = true;
    analysisDone = false;
    listenSeconds = 0.0;
    problems.clear();
    listenSpectrumSum.assign (inputSpectrum.size(), 0.0f);
    listenSpectrumCount = 0;

    for (auto& levels : listenBandLevels)
        levels.clear();
}

void Content::clearAnalysis()
{
    listening = false;
    analysisDone = false;
    problems.clear();
}

void Content::stepListenAnalysis (double dt)
{
    const auto& meters = processor->meters;
    const auto peak = std::max (meters.inputPeak[0].load (std::memory_order_relaxed),
                                meters.inputPeak[1].load (std::memory_order_relaxed));

    // Silent ticks count nothing: the analysis waits for the signal.
    if (peak > signalGate)
    {
        listenSeconds += dt;

        for (size_t b = 0; b < listenBandLevels.size(); ++b)
        {
            const auto level = meters.bandLevelDb[b].load (std::memory_order_relaxed);

            if (level > levelFloorDb)
                listenBandLevels[b].push_back (level);
        }

        if (! inputSpectrum.empty())
        {
            if (listenSpectrumSum.size() != inputSpectrum.size())
            {
                listenSpectrumSum.assign (inputSpectrum.size(), 0.0f);
                listenSpectrumCount = 0;
            }

            for (size_t i = 0; i < inputSpectrum.size(); ++i)
                listenSpectrumSum[i] += inputSpectrum[i];

            ++listenSpectrumCount;
        }
    }

    if (listenSeconds >= analysisSeconds)
        finishListenAnalysis();
}

void Content::finishListenAnalysis()
{
    listening = false;
    analysisDone = true;

    beginUndoTransaction();

    auto& p = *processor;
    const auto source = sourceIndex (p);
    const auto margin = thresholdMarginDb[source];

    for (int b = 0; b < 4; ++b)
    {
        const auto& levels = listenBandLevels[(size_t) b];

        if ((int) levels.size() < minimumBandLevels)
            continue;

        const auto mode = (int) bandValue (b, zv::id::mode);
        float threshold = 0.0f;

        if (mode == zv::modeEqDin)
            continue;

        if (mode == zv::modeExpand)
        {
            threshold = percentile (levels, 0.3f);
        }
        else
        {
            const auto ratio = std::max (bandValue (b, zv::id::ratio), 1.2f);
            threshold = percentile (levels, 0.9f) - margin / (1.0f - 1.0f / ratio);
        }

        // The band computer adds the drive offset, so the effective threshold lands on the level.
        threshold -= thresholdOffset();
        p.setPlainValueById (bandParamID (b, zv::id::thr), juce::jlimit (-60.0f, 0.0f, threshold));
    }

    detectProblems (source);

    // Record the whole result in this undo step now.
    p.parameters.copyState();
}

void Content::detectProblems (int source)
{
    problems.clear();

    if (listenSpectrumCount < minimumSpectra)
        return;

    source = juce::jlimit (0, 3, source);
    const auto n = (int) listenSpectrumSum.size();
    std::vector<float> average ((size_t) n);

    for (int i = 0; i < n; ++i)
        average[(size_t) i] = listenSpectrumSum[(size_t) i] / (float) listenSpectrumCount;

    const auto local = movingAverage (average, 3);
    const auto broad = movingAverage (average, 30);

    struct Candidate { float frequency, excess; };
    std::vector<Candidate> candidates;

    for (int i = 2; i <= n - 3; ++i)
    {
        const auto f = displayPointFrequency (i);
        const auto excess = local[(size_t) i] - broad[(size_t) i];

        if (f >= 45.0f && f <= 13000.0f && excess > 3.0f
            && local[(size_t) i] >= local[(size_t) i - 1]
            && local[(size_t) i] >= local[(size_t) i + 1]
            && local[(size_t) i] > -80.0f)
            candidates.push_back ({ f, excess });
    }

    std::sort (candidates.begin(), candidates.end(),
               [] (const Candidate& a, const Candidate& b) { return a.excess > b.excess; });

    auto& p = *processor;
    const auto edges = bandEdges (*this);   // 20 Hz, x1, x2, x3, 20 kHz

    for (const auto& candidate : candidates)
    {
        const auto f = candidate.frequency;

        // Closer than 0.6 octave to a problem already found: the same resonance.
        const auto tooClose = std::any_of (problems.begin(), problems.end(), [f] (const ProblemBand& q)
                                           { return std::abs (std::log2 (f / q.frequency)) < 0.6f; });

        if (tooClose)
            continue;

        int band = 0;

        while (band < 3 && f >= edges[(size_t) band + 1])
            ++band;

        const auto treatment = treatmentFor (f, source);

        if (treatment.change == Treatment::dynamicEq)
        {
            p.setPlainValueById (bandParamID (band, zv::id::mode), (float) zv::modeEqDin);
        }
        else
        {
            p.setPlainValueById (bandParamID (band, zv::id::gain),
                                 treatedGain (bandValue (band, zv::id::gain), treatment.change));
        }

        problems.push_back ({ f, utf8Text (treatment.nameWord) + problemFrequencyText (f),
                              utf8Text (treatment.action), band });

        if ((int) problems.size() >= maximumProblems)
            break;
    }
}

juce::String Content::getListenConsoleText() const
{
    const juce::String sourceName (sourceNames[sourceIndex (*processor)]);

    if (listening)
        return "> escuchando " + sourceName + utf8Text ("\xe2\x80\xa6 ")
               + juce::String ((int) (listenSeconds * 100.0 * 0.125))
               + "%\n> midiendo bandas\n> buscando resonancias";

    if (analysisDone)
        return "> fuente: " + sourceName + "\n> " + juce::String ((int) problems.size())
               + " problemas corregidos\n> umbrales ajustados";

    return "> elige la fuente\n> pulsa ESCUCHAR\n> deja sonar 8 s";
}
}
