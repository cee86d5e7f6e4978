#include "processor/state/ParameterLayout.h"

#include <cmath>

juce::String bandParamID (int bandIndex, const juce::String& word)
{
    return "b" + juce::String (bandIndex + 1) + "_" + word;
}

const juce::StringArray& allParameterIDs()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray result;
        for (auto* id : zv::globalIDs)
            result.add (id);
        for (int band = 0; band < zv::numBands; ++band)
            for (auto* word : zv::bandWords)
                result.add (bandParamID (band, word));
        return result;
    }();
    return ids;
}

namespace
{
    // Fixed notation with d decimals, as juce::String writes a double.
    juce::String fixed (float value, int decimals)
    {
        return juce::String ((double) value, decimals);
    }

    // Round half away from zero in single precision, then truncate.
    juce::String whole (float value)
    {
        return juce::String ((int) std::round (value));
    }
}

juce::String dbText (float value, int)        { return fixed (value, 1) + " dB"; }
juce::String percentText (float value, int)   { return whole (value) + " %"; }
juce::String ratioText (float value, int)     { return fixed (value, 1) + ":1"; }

juce::String frequencyText (float value, int)
{
    if (value >= 1000.0f)
        return fixed (value / 1000.0f, 2) + " kHz";
    return whole (value) + " Hz";
}

juce::String msText (float value, int)
{
    if (value < 10.0f)
        return fixed (value, 2) + " ms";
    return whole (value) + " ms";
}

juce::NormalisableRange<float> rangeWithCentre (float start, float end, float centre)
{
    const float skew = std::log (0.5f) / std::log ((centre - start) / (end - start));
    return { start, end, 0.0f, skew, false };
}

juce::ParameterID makeParameterID (const juce::String& id)
{
    return juce::ParameterID { id, 1 };
}

namespace
{
    using TextFunction = juce::String (*) (float, int);
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    void addFloatParameter (Layout& layout, const juce::String& id, const juce::String& name,
                            juce::NormalisableRange<float> range, float defaultValue, TextFunction text)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            makeParameterID (id), name, range, defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [text] (float v, int maxLength) { return text (v, maxLength); })));
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::String& id, const juce::String& name,
                                                                     const juce::StringArray& texts, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (makeParameterID (id), name, texts, defaultIndex);
    }

    std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& id, const juce::String& name,
                                                                 bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (makeParameterID (id), name, defaultValue);
    }

    juce::NormalisableRange<float> stepped (float start, float end, float interval)
    {
        return { start, end, interval, 1.0f };
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout()
{
    using namespace zv;
    Layout layout;

    addFloatParameter (layout, id::in, "Entrada", stepped (-24.0f, 24.0f, 0.1f), 0.0f, dbText);
    addFloatParameter (layout, id::out, "Salida", stepped (-24.0f, 24.0f, 0.1f), 0.0f, dbText);
    addFloatParameter (layout, id::mix, "Mezcla", stepped (0.0f, 100.0f, 1.0f), 100.0f, percentText);
    addFloatParameter (layout, id::ceiling, "Techo", stepped (-12.0f, 0.0f, 0.1f), -1.0f, dbText);
    addFloatParameter (layout, id::zorvane, "ZORVANE", stepped (0.0f, 100.0f, 1.0f), 50.0f, percentText);
    addFloatParameter (layout, id::x1, "Cruce 1", rangeWithCentre (30.0f, 500.0f, 120.0f), 120.0f, frequencyText);
    addFloatParameter (layout, id::x2, "Cruce 2", rangeWithCentre (200.0f, 4000.0f, 900.0f), 900.0f, frequencyText);
    addFloatParameter (layout, id::x3, "Cruce 3", rangeWithCentre (1500.0f, 16000.0f, 5200.0f), 5200.0f, frequencyText);
    layout.add (makeChoiceParameter (id::character, "Caracter", juce::StringArray { juce::String ("Limpio"), juce::String (juce::CharPointer_UTF8 ("Anal\xc3\xb3gico")), juce::String ("Agresivo") }, 1));
    layout.add (makeChoiceParameter (id::stereo, "Estereo", { "L/R", "Mid", "Side" }, 0));
    layout.add (makeChoiceParameter (id::os, "Oversampling", { "1X", "2X", "4X" }, 1));
    layout.add (makeChoiceParameter (id::source, "Fuente", { "Voz", "Instrumento", "Drums", "Master" }, 0));
    layout.add (makeBoolParameter (id::tp, "Limitador true peak", true));
    layout.add (makeBoolParameter (id::delta, "Delta", false));
    layout.add (makeBoolParameter (id::gainmatch, "Gain match", false));
    layout.add (makeBoolParameter (id::dither, "Dither", false));
    layout.add (makeBoolParameter (id::bypass, "Bypass", false));

    for (int band = 0; band < numBands; ++band)
    {
        const juce::String prefix = juce::String (bandDisplayNames[band]) + " ";
        const auto bid = [band] (const char* word) { return bandParamID (band, word); };

        addFloatParameter (layout, bid (id::thr), prefix + "Umbral", stepped (-60.0f, 0.0f, 0.1f), -24.0f, dbText);
        addFloatParameter (layout, bid (id::ratio), prefix + "Ratio", rangeWithCentre (1.0f, 20.0f, 4.0f), 3.0f, ratioText);
        addFloatParameter (layout, bid (id::range), prefix + "Rango", stepped (0.0f, 24.0f, 0.1f), 10.0f, dbText);
        addFloatParameter (layout, bid (id::atk), prefix + "Ataque", rangeWithCentre (0.1f, 200.0f, 10.0f), 10.0f, msText);
        addFloatParameter (layout, bid (id::rel), prefix + "Release", rangeWithCentre (5.0f, 2000.0f, 150.0f), 120.0f, msText);
        addFloatParameter (layout, bid (id::gain), prefix + "Ganancia", stepped (-12.0f, 12.0f, 0.1f), 0.0f, dbText);
        layout.add (makeChoiceParameter (bid (id::mode), prefix + "Modo", { "COMP", "EXPAND", "EQ DIN" }, 0));
        layout.add (makeBoolParameter (bid (id::solo), prefix + "Solo", false));
        layout.add (makeBoolParameter (bid (id::mute), prefix + "Mute", false));
        layout.add (makeBoolParameter (bid (id::sc), prefix + "Sidechain", false));
    }

    return layout;
}
