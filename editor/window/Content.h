#pragma once

#include "editor/paint/Assets.h"
#include "editor/paint/LayerFrame.h"
#include "editor/paint/SectionLayer.h"
#include "editor/analysis/SpectrumAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ZorvaneProcessor;

namespace zvui
{
    // One problem frequency found by the listen analysis.
    struct ProblemBand
    {
        float frequency = 0.0f;   // peak frequency, Hz
        juce::String name;        // name word followed by the frequency text
        juce::String action;      // what was done to it
        int band = 0;             // band 0..3 that holds it and was treated
    };

    // The editor's only component: draws the whole interface on a fixed
    // 1440 x 900 design surface and handles every pointer event by hit codes.
    // Message thread only.
    class Content : public juce::Component
    {
    public:
        explicit Content (ZorvaneProcessor& processorToUse);
        ~Content() override;

        // Pointer handling (Interaction.cpp).
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

        // The paint pass (PaintPass.cpp).
        void paint (juce::Graphics&) override;
        // The paint pass's own elements: input meters, band gain-reduction bars,
        // their readouts and the scale legend; the eight-second history graph.
        void paintMeterColumn (juce::Graphics&);
        void paintHistory (juce::Graphics&);
        void resized() override;

        // One step of the window's 30 Hz timer; dt in seconds, already clamped to 0..0.1.
        void tick (double dt);
        // The tick of a window that is not on screen: time, meters smoothing and a
        // running listen analysis go on, the spectra are only kept fed, and nothing is
        // drawn; the first tick on screen again repaints everything.
        void tickHidden (double dt);

        //======================================================================
        // Geometry and parameter readers (Geometry.cpp).
        int hitTestCode (juce::Point<float> designPoint) const;
        float bandValue (int band, const juce::String& word) const;
        float thresholdOffset() const;

        // The response curve's points: x of point i of responsePoints across the display.
        static constexpr int responsePoints = 271;
        static float responsePointX (int i) noexcept;

        // Response model of the band display, dB, never below -24 (ResponseModel.cpp).
        float responseAt (float frequencyHz) const;
        // The same for many frequencies at once, reading the parameters once.
        void responseAt (const float* frequenciesHz, float* responsesDb, int count) const;

        // Static layer (StaticLayer.cpp) and section painters, one file each.
        void paintStaticLayer (juce::Graphics&);
        // First step of every paint: renders the static layer again when the
        // physical pixel scale moved by more than 0.01, then copies it back.
        void drawCachedStaticLayer (juce::Graphics&);
        void paintTopBar (juce::Graphics&);
        void paintTopBarControls (juce::Graphics&);   // top bar parts that follow the state and the pointer
        void paintSpectrumDisplay (juce::Graphics&);
        void paintSpectrumGrid (juce::Graphics&);   // grids and selected-band shade, drawn through spectrumGridLayer
        void paintSpectrumMovingParts (juce::Graphics&, LayerFrame*);   // over the grid: on the window, or in the frame
        static std::array<AreaFill, LayerFrame::maxFills> inputAreaFills();
        void paintLoudnessPanel (juce::Graphics&);
        void paintBandStrip (juce::Graphics&);
        void paintBandControls (juce::Graphics&);   // band strip parts that follow parameters and the pointer
        void paintBandMeters (juce::Graphics&);     // band strip parts that follow the meters
        void paintOutputSection (juce::Graphics&);
        void paintOutputControls (juce::Graphics&);   // output section parts that follow parameters and the pointer
        void paintHelp (juce::Graphics&);
        void paintHelpLine (juce::Graphics&);   // the help text and the version, drawn through helpLayer
        void paintValueBubble (juce::Graphics&);

        // Toolkit primitive that reads the content (Toolkit.cpp).
        void drawPillButton (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text,
                             bool on, bool hover, float fontHeight);

        // Edits (Interaction.cpp).
        void selectBand (int band);
        void toggleParameter (const juce::String& paramID);
        void beginParamDrag (const juce::String& paramID);

        // A/B comparison and undo (AbCompare.cpp).
        void switchAbSlot();
        void applySlotState (const juce::ValueTree& slotState);
        // Stores the current settings in the slot that is not active and shows "GUARDADO".
        void copyToOtherAbSlot();
        void undo();
        void redo();
        // Starts the undo step of an edit; pending edits stay in the step they belong to.
        void beginUndoTransaction();

        // Listen analysis (ListenAnalysis.cpp).
        void toggleListen();
        void clearAnalysis();
        void finishListenAnalysis();
        void detectProblems (int source);
        juce::String getListenConsoleText() const;

        //======================================================================
        // Shared state of every editor part, in this order.
        std::function<void (float)> onScaleRequest;
        ZorvaneProcessor* processor = nullptr;
        std::shared_ptr<Assets> assets;
        juce::Image staticLayer;
        float staticLayerScale = -1.0f;
        SpectrumAnalyser analyser;
        std::vector<float> inputSpectrum;
        std::vector<float> outputSpectrum;
        std::vector<float> listenSpectrumSum;
        int listenSpectrumCount = 0;
        std::array<std::vector<float>, 4> listenBandLevels;
        std::vector<ProblemBand> problems;
        bool listening = false;
        bool analysisDone = false;
        double listenSeconds = 0.0;
        double elapsedSeconds = 0.0;
        float shownBandGainReduction[4] { 0.0f, 0.0f, 0.0f, 0.0f };
        int selectedBand = 1;
        int hoverCode = -1;
        int dragCode = -1;
        float dragStartValue = 0.0f;
        float dragStartY = 0.0f;
        juce::String dragParamID;
        juce::Point<float> lastMousePosition;
        juce::uint32 savedToastUntilMs = 0;

        // Section painters: the parts of the top bar, the spectrum display's grid, the
        // band strip, the output section and the help line that change only with the
        // state and the pointer, kept as pixels (SectionLayer.h).
        SectionLayer topBarLayer, spectrumGridLayer, bandStripLayer, outputSectionLayer, helpLayer;
        CachedStroke inputEdgeStroke, outputSpectrumStroke, responseGlowStroke, responseCurveStroke;
        LayerFrame spectrumFrame;   // the spectrum display painted off screen (software renderer)

        //======================================================================
        // Repainting only what changed (RepaintAreas.cpp).

        // The published readings the painters draw, taken once per tick and once at
        // the start of each paint, so that a paint and its bookkeeping agree.
        struct MeterReadings
        {
            float inputPeak[2] {};
            float bandLevelDb[4] {};
            float limiterGainReductionDb = 0.0f;
            float shortTermLufs = -70.0f, integratedLufs = -70.0f, truePeakDb = -100.0f;
            float plrDb = 0.0f, correlation = 1.0f, gainMatchDb = 0.0f;
        };

        // Everything one moving part of the window shows, as words: two parts with
        // equal keys paint the same pixels.
        struct PaintKey
        {
            std::vector<juce::uint32> words;
            bool valid = false;

            void clear() { words.clear(); valid = true; }
            void add (float value);
            void add (int value) { words.push_back ((juce::uint32) value); }
            void add (const juce::String& text);
            bool operator== (const PaintKey& other) const { return valid && other.valid && words == other.words; }
            bool operator!= (const PaintKey& other) const { return ! operator== (other); }
        };

        // The parts, each with its own key; Controls covers the whole window (parameters,
        // selection, pointer, presets, A/B, listen results) and the rest only their areas.
        enum PaintPart { Controls, MeterColumn, SpectrumPart, HistoryPart,
                         ShortTermReadout, IntegratedReadout, TruePeakReadout, PlrReadout, CorrelationMeter,
                         AnalysisConsole, GainMatchReadout, BandMeters,
                         LimiterReadout, ListenDot, SavedToast, HelpLine, numPaintParts };

        // The design areas of the section layers: top bar, spectrum display, band
        // strip, output section and help line, in paint order.
        enum SectionLayerIndex { TopBarLayer, SpectrumGridLayer, BandStripLayer, OutputSectionLayer, HelpLayer };
        static const std::array<juce::Rectangle<float>, 5>& sectionLayerAreas();

        // The design area a part draws into, with a margin for anti-aliased edges.
        static juce::Rectangle<float> paintPartArea (int part);

        // The value bubble of the hovered or dragged control; an empty box when none.
        struct ValueBubble
        {
            juce::String text;
            juce::Rectangle<float> box;
        };
        ValueBubble valueBubble() const;

        MeterReadings readMeters() const;
        using PartSet = std::array<bool, numPaintParts>;
        void computePaintKeys (const MeterReadings&, std::array<PaintKey, numPaintParts>&, bool controlsOnly = false) const;
        void computePaintKeys (const MeterReadings&, std::array<PaintKey, numPaintParts>&, const PartSet& parts) const;   // the rest left empty

        // Asks for a repaint of the parts whose key differs from what the window shows
        // (the whole window the first time); called by the tick.
        void requestRepaints();
        // The next request repaints the whole window (after it was hidden).
        void forgetShownPixels();

        // What the painters draw: the readings taken at the start of the paint in
        // progress, or fresh ones for a painter called on its own.
        MeterReadings drawnReadings() const { return insidePaint ? paintReadings : readMeters(); }
        MeterReadings paintReadings;
        bool insidePaint = false;
        PartSet partsInPaint {};   // the parts the clip of the paint in progress holds
        // What the window shows of each part, and which parts were asked for since the last paint.
        std::array<PaintKey, numPaintParts> shownKeys, currentKeys;
        std::array<bool, numPaintParts> requested {};
        juce::String shownBubbleText;
        juce::Rectangle<float> shownBubbleBox;
        bool bubbleRequested = false, bubbleShownValid = false;
        // The design areas the last request asked for (the whole surface for a full repaint).
        std::vector<juce::Rectangle<float>> lastRepaintAreas;
        // Pointers to every parameter's plain value, in parameter order.
        std::vector<const std::atomic<float>*> parameterValues;

        // The paint pass proper, without the bookkeeping of what the window shows.
        void paintAll (juce::Graphics&);

    private:
        // The listen step of the tick (ListenAnalysis.cpp).
        void stepListenAnalysis (double dt);
        // The half-way step of the shown band gain reduction.
        void followBandGainReduction();
        // Takes the new scope samples and maps the spectra to display points again
        // when the levels or the sample rate moved since the last mapping.
        void updateSpectra();
        double mappedSampleRate = -1.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };
}
