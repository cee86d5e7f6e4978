#include "editor/paint/Formatting.h"

#include "editor/layout/Geometry.h"

#include <algorithm>
#include <cmath>

namespace zvui
{
    namespace
    {
        // U+2212 MINUS SIGN and U+2013 EN DASH.
        const juce::String minusSign = juce::String::charToString ((juce::juce_wchar) 0x2212);
        const juce::String enDash = juce::String::charToString ((juce::juce_wchar) 0x2013);

        // A frequency as "5.2k" from 1000 Hz up, else as a whole number.
        juce::String frequencyWithK (float frequencyHz, const char* belowKiloSuffix)
        {
            if (frequencyHz >= 1000.0f)
                return fixedDecimals (frequencyHz / 1000.0f, 1) + "k";

            return wholeNumber (frequencyHz) + belowKiloSuffix;
        }

        // Loudness readouts go blank at -69 and below (the meters start at -70).
        juce::String loudnessValueText (float lufs)
        {
            return lufs > -69.0f ? fixedDecimals (lufs, 1) : juce::String ("--.-");
        }
    }

    juce::String fixedDecimals (double value, int decimals)
    {
        return juce::String (value, decimals);
    }

    juce::String wholeNumber (double value)
    {
        return juce::String ((juce::int64) std::round (value));
    }

    //==========================================================================
    juce::String oversamplingReadoutText (float rawOs)
    {
        static const char* const choices[] = { "1X", "2X", "4X" };
        const auto index = juce::jlimit (0, 2, (int) rawOs);
        return juce::String ("OVERSAMPLING ") + choices[index];
    }

    double latencyMilliseconds (int latencySamples, double sampleRate) noexcept
    {
        return (double) latencySamples * 1000.0 / std::max (sampleRate, 1.0);
    }

    juce::String latencyReadoutText (int latencySamples, double sampleRate)
    {
        return "LATENCIA " + fixedDecimals (latencyMilliseconds (latencySamples, sampleRate), 1) + " ms";
    }

    juce::uint8 listenDotAlpha (double elapsedSeconds) noexcept
    {
        const auto t = (float) elapsedSeconds;
        const auto a = (std::sin (t * 5.5f) * 0.5f + 0.5f) * 0.65f + 0.35f;

        if (a <= 0.0f)
            return 0;
        if (a >= 1.0f)
            return 255;
        return (juce::uint8) juce::roundToInt (a * 255.0f);
    }

    //==========================================================================
    juce::String crossoverPlateText (float frequencyHz)   { return frequencyWithK (frequencyHz, " Hz"); }
    juce::String bandEdgeText (float frequencyHz)         { return frequencyWithK (frequencyHz, ""); }

    juce::String bandRangeText (float lowHz, float highHz)
    {
        return bandEdgeText (lowHz) + enDash + bandEdgeText (highHz) + " Hz";
    }

    juce::String bandTimeText (float milliseconds)
    {
        return fixedDecimals (milliseconds, milliseconds < 10.0f ? 2 : 1) + " ms";
    }

    juce::String levelGridText (int levelDb)
    {
        return juce::String (levelDb);
    }

    juce::String bandGainReductionText (float reductionDb)
    {
        const auto number = fixedDecimals (reductionDb, 1) + " dB";
        return reductionDb > 0.05f ? minusSign + number : number;
    }

    float bandLevelFraction (float levelDb) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, (levelDb + 60.0f) / 60.0f);
    }

    float thresholdMarkFraction (float thresholdDb, float thresholdOffsetDb) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, (thresholdDb + thresholdOffsetDb + 60.0f) / 60.0f);
    }

    float gainReductionFraction (float reductionDb, float rangeDb) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, reductionDb / std::max (rangeDb, 1.0f));
    }

    //==========================================================================
    juce::String shortTermLoudnessText (float lufs)   { return loudnessValueText (lufs); }
    juce::String integratedLoudnessText (float lufs)  { return "integrado " + loudnessValueText (lufs); }

    juce::String truePeakText (float truePeakDb)
    {
        if (! (truePeakDb > -99.0f))
            return "--";

        return (truePeakDb > 0.0f ? "+" : "") + fixedDecimals (truePeakDb, 1);
    }

    bool truePeakIsOver (float truePeakDb) noexcept   { return truePeakDb > -0.05f; }

    juce::String plrText (float plrDb)                { return fixedDecimals (plrDb, 1) + " dB"; }
    juce::String correlationText (float correlation)  { return fixedDecimals (correlation, 2); }

    juce::Rectangle<float> correlationBarBounds (float correlation) noexcept
    {
        const auto width = std::abs (correlation) * 82.0f;
        const auto left = correlation >= 0.0f ? 1318.0f : 1318.0f - width;
        return { left, 268.0f, width, 6.0f };
    }

    juce::String gainMatchText (float gainMatchDb)
    {
        return "GAIN MATCH " + fixedDecimals (gainMatchDb, 1) + " dB";
    }

    //==========================================================================
    juce::String amountValueText (float rawAmount)    { return wholeNumber (rawAmount) + "%"; }

    bool limiterReadoutVisible (bool truePeakOn, float limiterReductionDb) noexcept
    {
        return truePeakOn && limiterReductionDb > 0.1f;
    }

    juce::String limiterReadoutText (float limiterReductionDb)
    {
        return "LIMITADOR -" + fixedDecimals (limiterReductionDb, 1) + " dB";
    }

    //==========================================================================
    int helpTextIndex (double elapsedSeconds) noexcept
    {
        const auto period = (juce::int64) (elapsedSeconds / 6.0);
        return (int) (((period % numHelpTexts) + numHelpTexts) % numHelpTexts);
    }

    juce::String helpText (int index)
    {
        static const char* const texts[numHelpTexts] = {
            "Arrastra los cortes blancos para mover las bandas \xc2\xb7 "
            "Arrastra un n\xc3\xbamero para subir o bajar esa banda",
            "La zona rosa de arriba es lo que ZORVANE est\xc3\xa1 bajando en vivo \xc2\xb7 "
            "La l\xc3\xadnea punteada es el umbral: arr\xc3\xa1strala",
            "Doble clic en una perilla = valor inicial \xc2\xb7 Shift + arrastrar = ajuste fino \xc2\xb7 "
            "Clic en TRUE PEAK reinicia los picos"
        };

        return juce::String::fromUTF8 (texts[((index % numHelpTexts) + numHelpTexts) % numHelpTexts]);
    }

    juce::String versionText()   { return "v1.0.0"; }

    juce::Rectangle<float> valueBubbleBounds (float centreX, float centreY, float textWidth) noexcept
    {
        const auto width = textWidth + 18.0f;

        auto left = centreX - width / 2.0f;
        left = left < 0.0f ? 0.0f : std::min (left, std::max (1440.0f - width, 0.0f));

        auto top = centreY - 11.0f;
        top = top < 0.0f ? 0.0f : std::min (top, 878.0f);

        return { left, top, std::min (width, 1440.0f), 22.0f };
    }

    juce::Rectangle<float> problemMarkerBounds (float frequencyX, float textWidth, int index) noexcept
    {
        const auto width = textWidth + 30.0f;
        const auto x0 = frequencyX - 60.0f;
        const auto left = x0 < 142.0f ? 142.0f : std::min (x0, displayLeft + displayWidth - width - 8.0f);
        return { left, 162.0f + 28.0f * (float) index, width, 22.0f };
    }
}
