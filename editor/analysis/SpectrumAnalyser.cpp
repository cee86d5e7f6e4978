#include "editor/analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace zvui
{
namespace
{
    constexpr float startLevelDb = -120.0f;
    constexpr float riseFactor = 0.7f;
    constexpr float fallFactor = 0.22f;
    constexpr float powerFloor = 1.0e-14f;   // -140 dB

    // Squared magnitude to level: a full-scale sine centred on a bin has
    // |X|^2 = (4096 / 4)^2 under the Hann window, which becomes 1 (0 dB).
    constexpr float powerScale = 1.0f / 4096.0f / 256.0f;
}

SpectrumAnalyser::SpectrumAnalyser()
    : window ((size_t) fftSize),
      packed ((size_t) fftSize / 2),
      transformed ((size_t) fftSize / 2),
      twiddles ((size_t) numBins),
      inputReadBuffer ((size_t) readBufferSize, 0.0f),
      outputReadBuffer ((size_t) readBufferSize, 0.0f),
      inputSpectrumDb ((size_t) numBins, startLevelDb),
      outputSpectrumDb ((size_t) numBins, startLevelDb),
      inputRing ((size_t) fftSize, 0.0f),
      outputRing ((size_t) fftSize, 0.0f)
{
    // Periodic Hann window (first value 0, no repeated end point).
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos ((float) i * 6.2831855f / (float) fftSize);

    for (int k = 0; k < numBins; ++k)
    {
        const auto phase = -2.0 * juce::MathConstants<double>::pi * (double) k / (double) fftSize;
        twiddles[(size_t) k] = { (float) std::cos (phase), (float) std::sin (phase) };
    }
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

int SpectrumAnalyser::readIntoRing (ScopeFifo& scopeFifo)
{
    const auto numRead = scopeFifo.read (inputReadBuffer.data(), outputReadBuffer.data(), readBufferSize);

    for (int i = 0; i < numRead; ++i)
    {
        const auto in = inputReadBuffer[(size_t) i];
        const auto out = outputReadBuffer[(size_t) i];
        inputRing[(size_t) ringWriteIndex] = in;
        outputRing[(size_t) ringWriteIndex] = out;
        ringWriteIndex = (ringWriteIndex + 1) & (fftSize - 1);

        inputZeroRun = in == 0.0f ? juce::jmin (inputZeroRun + 1, fftSize) : 0;
        outputZeroRun = out == 0.0f ? juce::jmin (outputZeroRun + 1, fftSize) : 0;
    }

    return numRead;
}

void SpectrumAnalyser::skipSamples (ScopeFifo& scopeFifo)
{
    readIntoRing (scopeFifo);
}

bool SpectrumAnalyser::pullSamples (ScopeFifo& scopeFifo)
{
    const auto numRead = readIntoRing (scopeFifo);
    levelsMoved = false;

    if (numRead > 0)
    {
        // A window of zeros transforms to zeros: its levels are known without the transform.
        if (inputZeroRun >= fftSize)
            levelsMoved = settleTowardsSilence (inputSpectrumDb);
        else
        {
            computeSpectrum (inputRing, inputSpectrumDb);
            levelsMoved = true;
        }

        if (outputZeroRun >= fftSize)
            levelsMoved = settleTowardsSilence (outputSpectrumDb) || levelsMoved;
        else
        {
            computeSpectrum (outputRing, outputSpectrumDb);
            levelsMoved = true;
        }

        hasData = true;
    }

    return hasData;
}

void SpectrumAnalyser::computeSpectrum (const std::vector<float>& ring, std::vector<float>& spectrumDb)
{
    jassert (ring.size() == (size_t) fftSize && spectrumDb.size() == (size_t) numBins);

    for (int m = 0; m < fftSize / 2; ++m)
    {
        const auto n = 2 * m;
        packed[(size_t) m] = { ring[(size_t) ((ringWriteIndex + n) & (fftSize - 1))] * window[(size_t) n],
                               ring[(size_t) ((ringWriteIndex + n + 1) & (fftSize - 1))] * window[(size_t) n + 1] };
    }

    halfFft.perform (packed.data(), transformed.data(), false);

    constexpr int half = fftSize / 2;
    for (int k = 0; k < numBins; ++k)
    {
        // Bin k of the even samples' transform and of the odd samples' transform, from
        // bins k and 2048 - k of the packed one; the real transform's bin is their sum
        // with the odd one turned by the twiddle.
        const auto z = transformed[(size_t) (k & (half - 1))];
        const auto mirrored = transformed[(size_t) ((half - k) & (half - 1))];
        const auto zr = z.real(), zi = z.imag(), mr = mirrored.real(), mi = -mirrored.imag();
        const auto evenRe = 0.5f * (zr + mr), evenIm = 0.5f * (zi + mi);
        const auto oddRe = 0.5f * (zi - mi), oddIm = -0.5f * (zr - mr);   // (z - conj (mirrored)) / 2i
        const auto tr = twiddles[(size_t) k].real(), ti = twiddles[(size_t) k].imag();
        const auto re = evenRe + tr * oddRe - ti * oddIm;
        const auto im = evenIm + tr * oddIm + ti * oddRe;
        const auto power = (re * re + im * im) * powerScale + powerFloor;
        const auto levelDb = 10.0f * std::log10 (power);

        auto& smoothed = spectrumDb[(size_t) k];
        smoothed += (levelDb - smoothed) * (levelDb > smoothed ? riseFactor : fallFactor);
    }
}

bool SpectrumAnalyser::settleTowardsSilence (std::vector<float>& spectrumDb)
{
    // What computeSpectrum gives every bin of an all-zero window. The steps end
    // once every level sits where a further step leaves it.
    const auto re = 0.0f, im = 0.0f;
    const auto power = (re * re + im * im) * powerScale + powerFloor;
    const auto levelDb = 10.0f * std::log10 (power);
    auto moved = false;

    for (auto& smoothed : spectrumDb)
    {
        const auto before = smoothed;
        smoothed += (levelDb - smoothed) * (levelDb > smoothed ? riseFactor : fallFactor);
        moved = moved || smoothed != before;
    }

    return moved;
}

void SpectrumAnalyser::mapToDisplayPoints (float width, double sampleRate, float floorDb, float ceilingDb,
                                           std::vector<float>& inputPoints, std::vector<float>& outputPoints) const
{
    // No display to map onto: nothing to show (and no size from a negative width).
    if (! (width > 0.0f) || ! std::isfinite (width) || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
    {
        inputPoints.clear();
        outputPoints.clear();
        return;
    }

    const auto count = 1 - (int) std::trunc (width * -0.5f);
    inputPoints.resize ((size_t) count, floorDb);
    outputPoints.resize ((size_t) count, floorDb);

    const auto binWidthHz = (float) sampleRate * (1.0f / (float) fftSize);
    constexpr float lastBin = (float) (numBins - 1);

    const auto clampToRange = [floorDb, ceilingDb] (float v)
    {
        if (v < floorDb)
            return floorDb;

        return v > ceilingDb ? ceilingDb : v;
    };

    for (int i = 0; i < count; ++i)
    {
        const auto x = 2.0f * (float) i;
        const auto lo = 20.0f * std::pow (1000.0f, std::max (x - 1.0f, 0.0f) / width) / binWidthHz;
        const auto hi = 20.0f * std::pow (1000.0f, (x + 1.0f) / width) / binWidthHz;

        float inputValue, outputValue;

        if (hi - lo < 1.0f)
        {
            // Narrower than a bin: interpolate at the point's centre.
            const auto c = juce::jlimit (0.0f, lastBin, (lo + hi) * 0.5f);
            const auto k = (int) c;
            const auto k1 = std::min (k + 1, numBins - 1);
            const auto f = c - (float) k;
            inputValue = (1.0f - f) * inputSpectrumDb[(size_t) k] + f * inputSpectrumDb[(size_t) k1];
            outputValue = (1.0f - f) * outputSpectrumDb[(size_t) k] + f * outputSpectrumDb[(size_t) k1];
        }
        else
        {
            // Wider: the loudest bin it covers.
            const auto a = (int) juce::jlimit (0.0f, lastBin, std::trunc (lo));
            const auto b = (int) juce::jlimit (0.0f, lastBin, std::ceil (hi));
            inputValue = outputValue = -200.0f;

            for (int k = a; k <= b; ++k)
            {
                inputValue = std::max (inputValue, inputSpectrumDb[(size_t) k]);
                outputValue = std::max (outputValue, outputSpectrumDb[(size_t) k]);
            }
        }

        inputPoints[(size_t) i] = clampToRange (inputValue);
        outputPoints[(size_t) i] = clampToRange (outputValue);
    }

    smooth3 (inputPoints);
    smooth3 (outputPoints);
}

void smooth3 (std::vector<float>& points) noexcept
{
    const auto n = points.size();

    if (n < 3)
        return;

    // Walks with the old left and centre values, so each point is computed
    // from the values before the pass (no copy of the list needed).
    auto previous = points[0];

    for (size_t i = 1; i + 1 < n; ++i)
    {
        const auto current = points[i];
        points[i] = 0.25f * previous + 0.5f * current + 0.25f * points[i + 1];
        previous = current;
    }
}
}
