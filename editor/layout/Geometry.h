#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's one geometry file. Every rectangle, knob centre, hit code and axis
// mapping of the 1440 x 900 design space (floats, y down) lives here, so that what
// the painters draw and what the mouse handlers hit are always the same area.
// A point lies in a rectangle when x <= px < x + width and y <= py < y + height
// (juce::Rectangle<float>::contains). Bands are numbered 0..3 here; parameter IDs
// use band + 1 through bandParamID.
namespace zvui
{
    class Content;

    //==========================================================================
    // Design space.
    inline constexpr float designWidth = 1440.0f;
    inline constexpr float designHeight = 900.0f;

    //==========================================================================
    // Hit codes: plain ints, -1 for nothing. The values below are the first code of
    // each family; the functions give the code of one member.
    namespace HitCode
    {
        inline constexpr int None = -1;

        inline constexpr int BandKnob = 100;        // 100 + 10 band + knob (knob 0..5)
        inline constexpr int InputKnob = 200;
        inline constexpr int MixKnob = 201;
        inline constexpr int OutputKnob = 202;
        inline constexpr int CeilingKnob = 203;
        inline constexpr int AmountKnob = 204;
        inline constexpr int BandMode = 300;        // 300 + 10 band + mode (0 COMP, 1 EXPAND, 2 EQ DIN)
        inline constexpr int BandToggle = 340;      // 340 + 3 band + toggle (0 solo, 1 mute, 2 sc)
        inline constexpr int BandHeader = 380;      // 380 + band
        inline constexpr int Selector = 400;        // 400 + 10 selector + option
        inline constexpr int OutputToggle = 430;    // 430 + toggle (tp, delta, gainmatch, dither)
        inline constexpr int AmountDown = 440;
        inline constexpr int AmountUp = 441;
        inline constexpr int Crossover = 500;       // 500 + crossover 0..2 ("x1".."x3")
        inline constexpr int BandGainHandle = 510;  // 510 + band
        inline constexpr int BandArea = 520;        // 520 + band
        inline constexpr int ThresholdLine = 530;   // 530 + band
        inline constexpr int Undo = 900;
        inline constexpr int Redo = 901;
        inline constexpr int SlotA = 902;
        inline constexpr int SlotB = 903;
        inline constexpr int CopySlot = 904;
        inline constexpr int PreviousPreset = 905;
        inline constexpr int NextPreset = 906;
        inline constexpr int PresetMenu = 907;
        inline constexpr int Source = 910;          // 910 + source button 0..3
        inline constexpr int Listen = 920;
        inline constexpr int Bypass = 921;
        inline constexpr int MainMenu = 922;
        inline constexpr int ResetPeaks = 950;

        constexpr int bandKnob (int band, int knob) noexcept       { return BandKnob + 10 * band + knob; }
        constexpr int bandMode (int band, int mode) noexcept       { return BandMode + 10 * band + mode; }
        constexpr int bandToggle (int band, int toggle) noexcept   { return BandToggle + 3 * band + toggle; }
        constexpr int bandHeader (int band) noexcept               { return BandHeader + band; }
        constexpr int selector (int selectorIndex, int option) noexcept { return Selector + 10 * selectorIndex + option; }
        constexpr int outputToggle (int toggle) noexcept           { return OutputToggle + toggle; }
        constexpr int crossover (int index) noexcept               { return Crossover + index; }
        constexpr int bandGainHandle (int band) noexcept           { return BandGainHandle + band; }
        constexpr int bandArea (int band) noexcept                 { return BandArea + band; }
        constexpr int thresholdLine (int band) noexcept            { return ThresholdLine + band; }
        constexpr int source (int index) noexcept                  { return Source + index; }

        // A band knob: 100..139 with a last digit of at most 5.
        constexpr bool isBandKnob (int code) noexcept { return code >= 100 && code <= 139 && code % 10 <= 5; }
    }

    //==========================================================================
    // Knobs.
    struct KnobInfo
    {
        juce::String paramID;   // empty when the code is no knob
        float centreX = 0.0f;
        float centreY = 0.0f;
        float radius = 0.0f;

        juce::Point<float> centre() const noexcept { return { centreX, centreY }; }
    };

    // Parameter, centre and radius of the knob with this hit code; an empty record
    // for any code that is no knob.
    KnobInfo knobInfoForCode (int code);

    // Band knob words in knob order k = 0..5.
    inline constexpr const char* bandKnobWords[6] = { "thr", "ratio", "range", "atk", "rel", "gain" };

    inline constexpr float bandKnobRadius = 23.0f;
    inline constexpr float outputKnobRadius = 31.0f;   // "in", "mix", "out", "ceiling"
    inline constexpr float amountKnobRadius = 75.0f;   // "zorvane"
    inline constexpr float knobHitMargin = 4.0f;       // a knob hits within radius + this

    //==========================================================================
    // Band strip.
    inline constexpr float bandColumnPitch = 227.5f;
    inline constexpr float bandSubColumnWidth = 195.5f / 3.0f;   // 65.166664

    juce::Rectangle<float> bandColumnBounds (int band);
    juce::Rectangle<float> bandHeaderBounds (int band);
    juce::Rectangle<float> bandModeButtonBounds (int band, int mode);
    juce::Point<float> bandKnobCentre (int band, int knob);
    juce::Rectangle<float> bandToggleBounds (int band, int toggle);

    // Output section.
    juce::Rectangle<float> outputSelectorBounds (int selectorIndex);
    juce::Rectangle<float> outputSelectorOptionBounds (int selectorIndex, int option);
    juce::Rectangle<float> outputToggleBounds (int toggle);
    juce::Rectangle<float> amountDownBounds();
    juce::Rectangle<float> amountUpBounds();

    // IDs of the output selectors (0..2) and output toggles (0..3), by index.
    inline constexpr const char* outputSelectorIDs[3] = { "character", "stereo", "os" };
    inline constexpr const char* outputToggleIDs[4] = { "tp", "delta", "gainmatch", "dither" };

    // Top bar.
    juce::Rectangle<float> topBarButtonBounds (int sourceIndex);   // source buttons 0..3
    juce::Rectangle<float> undoButtonBounds();
    juce::Rectangle<float> redoButtonBounds();
    juce::Rectangle<float> slotAButtonBounds();
    juce::Rectangle<float> slotBButtonBounds();
    juce::Rectangle<float> copySlotButtonBounds();
    juce::Rectangle<float> previousPresetBounds();
    juce::Rectangle<float> nextPresetBounds();
    juce::Rectangle<float> presetBoxBounds();   // holds both arrows; answers only between them
    juce::Rectangle<float> listenButtonBounds();
    juce::Rectangle<float> bypassButtonBounds();
    juce::Rectangle<float> mainMenuButtonBounds();
    juce::Rectangle<float> latencyReadoutBounds();   // oversampling and latency readouts, two rows of 18

    // Upper panel.
    juce::Rectangle<float> upperPanelBounds();     // meters, spectrum display, history, loudness column
    juce::Rectangle<float> spectrumDisplayBounds();
    juce::Rectangle<float> historyStripBounds();
    juce::Rectangle<float> loudnessColumnBounds();
    juce::Rectangle<float> resetPeaksBounds();     // the "TRUE PEAK" and "DINÁMICA" wells

    // Meter column at the left of the upper panel: input bars grow up from
    // meterSpanBottom, band gain-reduction bars hang from meterSpanTop.
    inline constexpr float meterSpanTop = 114.0f;
    inline constexpr float meterSpanBottom = 324.0f;
    inline constexpr float inputMeterBarWidth = 7.0f;
    inline constexpr float gainReductionBarWidth = 6.0f;

    inline float inputMeterBarX (int channel) noexcept  { return 42.0f + 9.0f * (float) channel; }   // 42, 51
    inline float gainReductionBarX (int band) noexcept  { return 80.0f + 7.5f * (float) band; }
    inline juce::Rectangle<float> inputMeterWellBounds() noexcept          { return { 40.0f, 112.0f, 20.0f, 214.0f }; }
    inline juce::Rectangle<float> gainReductionWellBounds() noexcept       { return { 78.0f, 112.0f, 32.0f, 214.0f }; }
    inline juce::Rectangle<float> peakReadoutBounds() noexcept             { return { 30.0f, 340.0f, 40.0f, 12.0f }; }
    inline juce::Rectangle<float> largestReductionReadoutBounds() noexcept { return { 74.0f, 340.0f, 40.0f, 12.0f }; }
    inline juce::Rectangle<float> scaleLegendRowBounds (int row) noexcept  { return { 30.0f, 360.0f + 13.0f * (float) row, 84.0f, 12.0f }; }

    //==========================================================================
    // Axis mappings of the spectrum display.
    inline constexpr float displayLeft = 134.0f;
    inline constexpr float displayTop = 92.0f;
    inline constexpr float displayWidth = 1080.0f;
    inline constexpr float displayHeight = 300.0f;
    inline constexpr float levelAxisTop = 132.0f;     // 0 dB of the level axis (display top + 40)
    inline constexpr float levelAxisFloor = 374.0f;   // -90 dB of the level axis (display top + 282)
    inline constexpr float gainAxisZeroY = 242.0f;    // 0 dB of the gain axis
    inline constexpr float gainAxisUnitsPerDb = 95.0f / 18.0f;   // 5.2777777

    // Grab distances of the display's handles (strictly less than).
    inline constexpr float gainHandleHitRadius = 14.0f;
    inline constexpr float crossoverHitHalfWidth = 7.0f;
    inline constexpr float thresholdHitDistance = 6.0f;

    float freqToX (float frequencyHz);   // log axis, 20 Hz at 134, 20 kHz at 1214; below 20 Hz at 134
    float xToFreq (float x);             // inverse of freqToX, not clamped
    float gainToY (float gainDb);        // band gains and response, 0 dB at 242, not clamped
    float levelToY (float levelDb);      // levels and thresholds, 0 dB at 132, -90 dB at 374, clamped
    float yToLevel (float y);            // inverse of levelToY, not clamped

    //==========================================================================
    // What the display derives from the parameters, shared by the painter and the hit test.

    // Band edges {20, x1, x2, x3, 20000} from the current crossover values.
    std::array<float, 5> bandEdges (const Content&);

    // Geometric centre of band a between its edges.
    float bandCentreFrequency (const std::array<float, 5>& edges, int band);

    // The band gain handle on the response curve.
    juce::Point<float> bandGainHandleCentre (const Content&, const std::array<float, 5>& edges, int band);

    // y of the band's threshold line (threshold + drive offset on the level axis).
    float thresholdLineY (const Content&, int band);

    // Whether the band is in EQ DIN mode (which has no threshold line).
    bool isEqDinBand (const Content&, int band);
}
