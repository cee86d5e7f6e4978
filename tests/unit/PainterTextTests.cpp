// Texts and value rules of the section painters, checked without painting.

#include "editor/paint/Formatting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    juce::String u8 (const char* text) { return juce::String::fromUTF8 (text); }

    struct TextCase
    {
        juce::String actual;
        const char* expected;   // UTF-8
    };

    void expectTexts (std::initializer_list<TextCase> cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (c.actual, u8 (c.expected)) << "expected " << c.expected;
    }
}

TEST (PainterText, FixedDecimalsKeepTheSignOfSmallNegativesAndWholeNumbersRoundHalvesAway)
{
    expectTexts ({
        { zvui::fixedDecimals (-0.04, 1), "-0.0" },
        { zvui::fixedDecimals (0.04, 1), "0.0" },
        { zvui::fixedDecimals (2.44, 1), "2.4" },
        { zvui::fixedDecimals (1.0, 2), "1.00" },
        { zvui::wholeNumber (999.6), "1000" },
        { zvui::wholeNumber (2.5), "3" },
        { zvui::wholeNumber (-2.5), "-3" },
        { zvui::wholeNumber (0.5), "1" },
        { zvui::wholeNumber (49.4), "49" },
    });
}

TEST (PainterText, TopBarReadouts)
{
    expectTexts ({
        { zvui::latencyReadoutText (72, 48000.0), "LATENCIA 1.5 ms" },
        { zvui::latencyReadoutText (0, 48000.0), "LATENCIA 0.0 ms" },
        { zvui::latencyReadoutText (72, 0.0), "LATENCIA 72000.0 ms" },   // rate 0 counts as 1
        { zvui::latencyReadoutText (135, 44100.0), "LATENCIA 3.1 ms" },
        { zvui::oversamplingReadoutText (0.0f), "OVERSAMPLING 1X" },
        { zvui::oversamplingReadoutText (1.0f), "OVERSAMPLING 2X" },
        { zvui::oversamplingReadoutText (2.0f), "OVERSAMPLING 4X" },
        { zvui::oversamplingReadoutText (1.9f), "OVERSAMPLING 2X" },   // truncated, not rounded
    });
}

TEST (PainterText, ListenDotPulsesBetween89And255)
{
    int lowest = 255, highest = 0;

    for (int i = 0; i < 2000; ++i)
    {
        const auto alpha = (int) zvui::listenDotAlpha (i * 0.001);   // two seconds, more than one period
        lowest = std::min (lowest, alpha);
        highest = std::max (highest, alpha);
    }

    EXPECT_EQ (lowest, 89);
    EXPECT_EQ (highest, 255);

    // At t = 0 the sine is 0: a = 0.675, alpha 172; a quarter period later it peaks.
    EXPECT_EQ (zvui::listenDotAlpha (0.0), 172);
    EXPECT_EQ (zvui::listenDotAlpha (juce::MathConstants<double>::halfPi / 5.5), 255);
    EXPECT_EQ (zvui::listenDotAlpha (3.0 * juce::MathConstants<double>::halfPi / 5.5), 89);
}

TEST (PainterText, FrequencyTextsOfPlatesAndBandRanges)
{
    expectTexts ({
        { zvui::crossoverPlateText (999.6f), "1000 Hz" },
        { zvui::crossoverPlateText (1000.0f), "1.0k" },
        { zvui::crossoverPlateText (120.0f), "120 Hz" },
        { zvui::crossoverPlateText (5200.0f), "5.2k" },
        { zvui::crossoverPlateText (120.5f), "121 Hz" },
        { zvui::bandEdgeText (999.6f), "1000" },
        { zvui::bandEdgeText (1000.0f), "1.0k" },
        { zvui::bandRangeText (20.0f, 120.0f), "20\xe2\x80\x93" "120 Hz" },
        { zvui::bandRangeText (120.0f, 900.0f), "120\xe2\x80\x93" "900 Hz" },
        { zvui::bandRangeText (900.0f, 5200.0f), "900\xe2\x80\x93" "5.2k Hz" },
        { zvui::bandRangeText (5200.0f, 20000.0f), "5.2k\xe2\x80\x93" "20.0k Hz" },
    });

    // The dash is one U+2013 character, not a hyphen.
    EXPECT_EQ (zvui::bandRangeText (5200.0f, 20000.0f)[4], (juce::juce_wchar) 0x2013);
}

TEST (PainterText, BandTimesAndGainReduction)
{
    expectTexts ({
        { zvui::bandTimeText (5.0f), "5.00 ms" },
        { zvui::bandTimeText (25.0f), "25.0 ms" },
        { zvui::bandTimeText (9.999f), "10.00 ms" },   // below 10: two decimals even when it rounds up
        { zvui::bandTimeText (10.0f), "10.0 ms" },
        { zvui::bandGainReductionText (0.0f), "0.0 dB" },
        { zvui::bandGainReductionText (0.04f), "0.0 dB" },
        { zvui::bandGainReductionText (0.05f), "0.1 dB" },   // not above 0.05: no sign
        { zvui::bandGainReductionText (3.26f), "\xe2\x88\x92" "3.3 dB" },
        { zvui::levelGridText (0), "0" },
        { zvui::levelGridText (-18), "-18" },
    });

    EXPECT_EQ (zvui::bandGainReductionText (3.26f)[0], (juce::juce_wchar) 0x2212);
}

TEST (PainterText, BandBarsClampToTheirTracks)
{
    EXPECT_FLOAT_EQ (zvui::bandLevelFraction (-100.0f), 0.0f);
    EXPECT_FLOAT_EQ (zvui::bandLevelFraction (-60.0f), 0.0f);
    EXPECT_FLOAT_EQ (zvui::bandLevelFraction (-30.0f), 0.5f);
    EXPECT_FLOAT_EQ (zvui::bandLevelFraction (3.0f), 1.0f);

    EXPECT_FLOAT_EQ (zvui::thresholdMarkFraction (-70.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (zvui::thresholdMarkFraction (-20.0f, 0.0f), 40.0f / 60.0f);
    EXPECT_FLOAT_EQ (zvui::thresholdMarkFraction (-20.0f, -12.0f), 28.0f / 60.0f);   // moves with the amount
    EXPECT_FLOAT_EQ (zvui::thresholdMarkFraction (5.0f, 0.0f), 1.0f);

    EXPECT_FLOAT_EQ (zvui::gainReductionFraction (0.0f, 12.0f), 0.0f);
    EXPECT_FLOAT_EQ (zvui::gainReductionFraction (3.0f, 12.0f), 0.25f);
    EXPECT_FLOAT_EQ (zvui::gainReductionFraction (12.0f, 12.0f), 1.0f);
    EXPECT_FLOAT_EQ (zvui::gainReductionFraction (20.0f, 12.0f), 1.0f);
    EXPECT_FLOAT_EQ (zvui::gainReductionFraction (0.5f, 0.2f), 0.5f);   // range below 1 dB counts as 1
}

TEST (PainterText, LoudnessPanelReadouts)
{
    expectTexts ({
        { zvui::shortTermLoudnessText (-70.0f), "--.-" },
        { zvui::shortTermLoudnessText (-69.0f), "--.-" },
        { zvui::shortTermLoudnessText (-68.96f), "-69.0" },
        { zvui::shortTermLoudnessText (-14.04f), "-14.0" },
        { zvui::integratedLoudnessText (-70.0f), "integrado --.-" },
        { zvui::integratedLoudnessText (-9.25f), "integrado -9.2" },
        { zvui::truePeakText (-100.0f), "--" },
        { zvui::truePeakText (-99.0f), "--" },
        { zvui::truePeakText (0.3f), "+0.3" },
        { zvui::truePeakText (0.0f), "0.0" },
        { zvui::truePeakText (-0.04f), "-0.0" },
        { zvui::truePeakText (-0.06f), "-0.1" },
        { zvui::plrText (0.0f), "0.0 dB" },
        { zvui::correlationText (1.0f), "1.00" },
        { zvui::correlationText (-0.004f), "-0.00" },
        { zvui::gainMatchText (0.0f), "GAIN MATCH 0.0 dB" },
        { zvui::gainMatchText (-3.2f), "GAIN MATCH -3.2 dB" },
    });

    EXPECT_TRUE (zvui::truePeakIsOver (0.3f));
    EXPECT_TRUE (zvui::truePeakIsOver (0.0f));
    EXPECT_TRUE (zvui::truePeakIsOver (-0.04f));
    EXPECT_FALSE (zvui::truePeakIsOver (-0.06f));
    EXPECT_FALSE (zvui::truePeakIsOver (-100.0f));
}

TEST (PainterText, CorrelationBarGrowsFromTheCentre)
{
    EXPECT_EQ (zvui::correlationBarBounds (1.0f), juce::Rectangle<float> (1318.0f, 268.0f, 82.0f, 6.0f));
    EXPECT_EQ (zvui::correlationBarBounds (-1.0f), juce::Rectangle<float> (1236.0f, 268.0f, 82.0f, 6.0f));
    EXPECT_EQ (zvui::correlationBarBounds (0.0f).getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (zvui::correlationBarBounds (-0.5f).getX(), 1277.0f);
}

TEST (PainterText, OutputSectionReadouts)
{
    expectTexts ({
        { zvui::amountValueText (50.0f), "50%" },
        { zvui::amountValueText (0.0f), "0%" },
        { zvui::amountValueText (100.0f), "100%" },
        { zvui::amountValueText (62.5f), "63%" },
        { zvui::limiterReadoutText (2.44f), "LIMITADOR -2.4 dB" },
    });

    EXPECT_FALSE (zvui::limiterReadoutVisible (false, 6.0f));
    EXPECT_FALSE (zvui::limiterReadoutVisible (true, 0.1f));
    EXPECT_TRUE (zvui::limiterReadoutVisible (true, 0.11f));
}

TEST (PainterText, HelpLineRotatesEverySixSeconds)
{
    const struct { double seconds; int index; } cases[] = {
        { 0.0, 0 }, { 5.99, 0 }, { 6.0, 1 }, { 11.9, 1 }, { 12.0, 2 }, { 17.99, 2 }, { 18.0, 0 }, { 60.0, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (zvui::helpTextIndex (c.seconds), c.index) << c.seconds;

    expectTexts ({
        { zvui::helpText (0), "Arrastra los cortes blancos para mover las bandas \xc2\xb7 "
                              "Arrastra un n\xc3\xbamero para subir o bajar esa banda" },
        { zvui::helpText (1), "La zona rosa de arriba es lo que ZORVANE est\xc3\xa1 bajando en vivo \xc2\xb7 "
                              "La l\xc3\xadnea punteada es el umbral: arr\xc3\xa1strala" },
        { zvui::helpText (2), "Doble clic en una perilla = valor inicial \xc2\xb7 Shift + arrastrar = ajuste fino \xc2\xb7 "
                              "Clic en TRUE PEAK reinicia los picos" },
        { zvui::versionText(), "v1.0.0" },
    });

    // The accents are single characters, not stray bytes of a mis-decoded literal.
    EXPECT_TRUE (zvui::helpText (1).contains (juce::String::charToString ((juce::juce_wchar) 0xe1)));
}

TEST (PainterText, ValueBubbleStaysOnTheSurface)
{
    using R = juce::Rectangle<float>;

    // Centred on the anchor when there is room: width = text + 18, top = v - 11.
    EXPECT_EQ (zvui::valueBubbleBounds (700.0f, 400.0f, 82.0f), R (650.0f, 389.0f, 100.0f, 22.0f));
    // Pointer above the window: held at the top; beyond the right edge: ends at 1440.
    EXPECT_EQ (zvui::valueBubbleBounds (1500.0f, -20.0f, 82.0f), R (1340.0f, 0.0f, 100.0f, 22.0f));
    // Beyond the left edge: starts at 0; below the bottom: held at 878.
    EXPECT_EQ (zvui::valueBubbleBounds (-30.0f, 950.0f, 82.0f), R (0.0f, 878.0f, 100.0f, 22.0f));
    // A text wider than the surface starts at 0 and is cut to 1440.
    EXPECT_EQ (zvui::valueBubbleBounds (720.0f, 400.0f, 1500.0f), R (0.0f, 389.0f, 1440.0f, 22.0f));
}

TEST (PainterText, ProblemMarkersStayInsideTheDisplay)
{
    using R = juce::Rectangle<float>;

    EXPECT_EQ (zvui::problemMarkerBounds (150.0f, 100.0f, 0), R (142.0f, 162.0f, 130.0f, 22.0f));
    EXPECT_EQ (zvui::problemMarkerBounds (600.0f, 100.0f, 1), R (540.0f, 190.0f, 130.0f, 22.0f));
    // Near the top end the box is moved left so it ends 8 inside the display (x 1206).
    const auto right = zvui::problemMarkerBounds (1140.0f, 130.0f, 2);
    EXPECT_FLOAT_EQ (right.getRight(), 1206.0f);
    EXPECT_FLOAT_EQ (right.getY(), 218.0f);
}
