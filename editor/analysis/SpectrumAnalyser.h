#pragma once

#include "processor/dsp/ScopeFifo.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace zvui
{
    // Turns the processor's scope samples into smoothed input and output
    // spectra (dB per FFT bin) and into display points for the spectrum view.
    // Message thread only; everything is sized in the constructor.
    class SpectrumAnalyser
    {
    public:
        static constexpr int fftOrder = 12;
        static constexpr int fftSize = 1 << fftOrder;      // 4096 samples
        static constexpr int numBins = fftSize / 2 + 1;    // 2049 bins, 0 .. Nyquist
        static constexpr int readBufferSize = ScopeFifo::size;

        // Builds the transform, the periodic Hann window and every buffer.
        SpectrumAnalyser();
        ~SpectrumAnalyser();

        // Drains the FIFO into the two rings and, when samples arrived,
        // recomputes both spectra. Returns true once any sample has ever arrived.
        // Takes the waiting samples into the window like pullSamples, without
        // analysing them (while nothing is drawn); the next pull analyses the newest.
        void skipSamples (ScopeFifo& scopeFifo);

        bool pullSamples (ScopeFifo& scopeFifo);

        // Whether the last pull moved any level: false when no sample arrived, or
        // when only zeros arrived and both spectra had already settled on silence
        // (their display points would come out the same).
        bool spectraMoved() const noexcept { return levelsMoved; }

        // Windows the ring's last 4096 samples (oldest first), transforms them
        // and moves each bin's level towards the new one (70 % up, 22 % down).
        void computeSpectrum (const std::vector<float>& ring, std::vector<float>& spectrumDb);

        // One display point per 2 units of a display of the given width on a
        // 20 Hz .. 20 kHz log axis, each clamped to floorDb..ceilingDb, then
        // smoothed. Both lists are resized to the point count.
        void mapToDisplayPoints (float width, double sampleRate, float floorDb, float ceilingDb,
                                 std::vector<float>& inputPoints, std::vector<float>& outputPoints) const;

        // The 4096 real samples are transformed as 2048 complex ones (even samples as
        // the real parts, odd ones as the imaginary parts), and the bins of the real
        // transform are taken apart from that one with the twiddles below: half the
        // work of a complex transform of 4096 points.
        juce::dsp::FFT halfFft { fftOrder - 1 };
        std::vector<float> window;
        std::vector<juce::dsp::Complex<float>> packed, transformed;
        std::vector<juce::dsp::Complex<float>> twiddles;   // exp (-2 pi i k / 4096), k = 0 .. 2048
        std::vector<float> inputReadBuffer;
        std::vector<float> outputReadBuffer;
        std::vector<float> inputSpectrumDb;
        std::vector<float> outputSpectrumDb;
        std::vector<float> inputRing;
        std::vector<float> outputRing;
        int ringWriteIndex = 0;
        bool hasData = false;
        // Zero samples at the newest end of each ring, up to the ring's length.
        int inputZeroRun = 0, outputZeroRun = 0;

    private:
        // Drains the FIFO into the two rings; the number of samples per stream read.
        int readIntoRing (ScopeFifo& scopeFifo);
        // computeSpectrum's step for a ring that holds only zeros; whether any level moved.
        bool settleTowardsSilence (std::vector<float>& spectrumDb);

        bool levelsMoved = false;

        JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
    };

    // Three-point smoothing (1/4, 1/2, 1/4) of the inner points from their old
    // values; the end points and lists of fewer than 3 points stay as they are.
    void smooth3 (std::vector<float>& points) noexcept;
}
