#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The one place that names parameters and the product's fixed constants.
namespace zv
{
    inline constexpr const char* productName = "ZORVANE";
    inline constexpr const char* vendorName = "PELRO";
    inline constexpr const char* parameterStateType = "ZORVANEPARAMS";
    inline constexpr const char* uiStateType = "UI";

    inline constexpr int numBands = 4;
    inline constexpr int numParameters = 57;
    inline constexpr int numGlobalParameters = 17;
    inline constexpr int paramsPerBand = 10;

    namespace id
    {
        inline constexpr const char* in = "in";
        inline constexpr const char* out = "out";
        inline constexpr const char* mix = "mix";
        inline constexpr const char* ceiling = "ceiling";
        inline constexpr const char* zorvane = "zorvane";
        inline constexpr const char* x1 = "x1";
        inline constexpr const char* x2 = "x2";
        inline constexpr const char* x3 = "x3";
        inline constexpr const char* character = "character";
        inline constexpr const char* stereo = "stereo";
        inline constexpr const char* os = "os";
        inline constexpr const char* source = "source";
        inline constexpr const char* tp = "tp";
        inline constexpr const char* delta = "delta";
        inline constexpr const char* gainmatch = "gainmatch";
        inline constexpr const char* dither = "dither";
        inline constexpr const char* bypass = "bypass";

        // Words of the per-band IDs, in layout order.
        inline constexpr const char* thr = "thr";
        inline constexpr const char* ratio = "ratio";
        inline constexpr const char* range = "range";
        inline constexpr const char* atk = "atk";
        inline constexpr const char* rel = "rel";
        inline constexpr const char* gain = "gain";
        inline constexpr const char* mode = "mode";
        inline constexpr const char* solo = "solo";
        inline constexpr const char* mute = "mute";
        inline constexpr const char* sc = "sc";
    }

    inline constexpr const char* globalIDs[numGlobalParameters] = {
        id::in, id::out, id::mix, id::ceiling, id::zorvane, id::x1, id::x2, id::x3,
        id::character, id::stereo, id::os, id::source, id::tp, id::delta, id::gainmatch,
        id::dither, id::bypass
    };

    inline constexpr const char* bandWords[paramsPerBand] = {
        id::thr, id::ratio, id::range, id::atk, id::rel, id::gain, id::mode, id::solo, id::mute, id::sc
    };

    inline constexpr const char* bandDisplayNames[numBands] = { "LOW", "LOW-MID", "HIGH-MID", "HIGH" };

    // Band modes and choice indices used by the signal chain.
    enum BandMode { modeComp = 0, modeExpand = 1, modeEqDin = 2 };
    enum Character { characterLimpio = 0, characterAnalogico = 1, characterAgresivo = 2 };
    enum StereoMode { stereoLR = 0, stereoMid = 1, stereoSide = 2 };
}

// "b" + (bandIndex + 1) + "_" + word; index 4 and above name no parameter.
juce::String bandParamID (int bandIndex, const juce::String& word);

// All 57 IDs in layout (host) order.
const juce::StringArray& allParameterIDs();
