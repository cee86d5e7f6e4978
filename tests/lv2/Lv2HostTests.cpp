// ZORVANE.lv2 as an LV2 host meets it: description, buses, the parameters
// with their names, ranges, defaults and enumerations, latency, bypass through
// the host's enable port, and the same sound as ZORVANE.vst3.

#include "Lv2Fixture.h"

#include "processor/ZorvaneProcessor.h"

#include <algorithm>
#include <cmath>

using lv2test::byName;

namespace
{
    // The plug-in's own parameters as the processor declares them.
    std::vector<juce::RangedAudioParameter*> declaredParameters (ZorvaneProcessor& processor)
    {
        std::vector<juce::RangedAudioParameter*> result;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                result.push_back (ranged);
        return result;
    }

    // The hosted parameters besides the one JUCE's hosting makes of the enable port.
    std::vector<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& plugin)
    {
        std::vector<juce::AudioProcessorParameter*> result;
        for (auto* p : plugin.getParameters())
            if (p != plugin.getBypassParameter())
                result.push_back (p);
        return result;
    }

    // JUCE 7.0.5's LV2 hosting reads an entry's UTF-8 label one byte per character.
    juce::String fromHostLabel (const juce::String& label)
    {
        juce::MemoryOutputStream bytes;
        for (auto p = label.getCharPointer(); ! p.isEmpty();)
            bytes.writeByte ((char) p.getAndAdvance());
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize());
    }

    float plainOf (juce::AudioProcessorParameter& hosted, float normalised)
    {
        return hosted.getText (normalised, 1024).getFloatValue();
    }

    int impulsePosition (const juce::AudioBuffer<float>& output, int channel)
    {
        int best = -1;
        float bestValue = 0.0f;
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (std::abs (output.getSample (channel, i)) > bestValue)
            {
                bestValue = std::abs (output.getSample (channel, i));
                best = i;
            }
        return best;
    }

    // Settings whose plain values are exact in both hosts' normalised forms.
    struct Setting { const char* name; float plain, minimum, maximum; };
    const Setting edits[] = {
        { "Mezcla", 75.0f, 0.0f, 100.0f },     { "ZORVANE", 80.0f, 0.0f, 100.0f },
        { "Techo", -3.0f, -12.0f, 0.0f },      { "LOW-MID Umbral", -30.0f, -60.0f, 0.0f },
        { "Caracter", 2.0f, 0.0f, 2.0f },      { "HIGH Modo", 1.0f, 0.0f, 2.0f },
        { "Salida", -6.0f, -24.0f, 24.0f },    { "Oversampling", 2.0f, 0.0f, 2.0f },
    };

    // The same settings through the VST3, where each is the normalised value of its plain one.
    void applyToVst3 (juce::AudioPluginInstance& vst3, const Setting& s)
    {
        auto* p = byName (vst3, s.name);
        ASSERT_NE (p, nullptr) << s.name;
        p->setValueNotifyingHost ((s.plain - s.minimum) / (s.maximum - s.minimum));
    }
}

TEST (Lv2Host, FindsThePluginByItsUriWithTheVendorAndStereoBuses)
{
    ASSERT_TRUE (lv2test::bundle().getChildFile ("manifest.ttl").existsAsFile()) << lv2test::bundle().getFullPathName();
    auto hosted = lv2test::loadLv2();
    ASSERT_TRUE (hosted);

    const auto d = hosted->getPluginDescription();
    EXPECT_EQ (d.name, "ZORVANE");
    EXPECT_EQ (d.manufacturerName, "PELRO");
    EXPECT_EQ (d.fileOrIdentifier, lv2test::uri());
    EXPECT_FALSE (d.isInstrument);
    EXPECT_FALSE (hosted->acceptsMidi());
    EXPECT_FALSE (hosted->producesMidi());
    EXPECT_TRUE (hosted->hasEditor());

    // Main stereo in and out; the sidechain as its own stereo input, optional.
    ASSERT_EQ (hosted->getBusCount (true), 2);
    ASSERT_EQ (hosted->getBusCount (false), 1);
    EXPECT_EQ (hosted->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (hosted->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (hosted->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (hosted->getBus (true, 0)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (hosted->getBus (true, 1)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (hosted->getBus (false, 0)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
}

TEST (Lv2Host, PublishesEveryParameterWithItsNameRangeDefaultAndEntries)
{
    ZorvaneProcessor processor;
    const auto declared = declaredParameters (processor);
    ASSERT_EQ (declared.size(), 57u);

    auto hosted = lv2test::loadLv2();
    ASSERT_TRUE (hosted);
    const auto published = pluginParameters (*hosted);
    ASSERT_EQ (published.size(), declared.size());

    // LV2 hosts list parameters in an order of their own; each is found by its name.
    for (const auto* ownParameter : declared)
    {
        const auto& own = *ownParameter;
        const auto& range = own.getNormalisableRange();
        SCOPED_TRACE (own.getName (1024));

        const auto found = std::find_if (published.begin(), published.end(),
                                         [&] (auto* p) { return p->getName (1024) == own.getName (1024); });
        ASSERT_NE (found, published.end());
        auto& host = **found;
        EXPECT_TRUE (host.isAutomatable());

        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&own))
        {
            // The entries, each at its index in plain units (k of 0..n-1), and the default entry.
            const auto labels = host.getAllValueStrings();
            const int n = choice->choices.size();
            ASSERT_EQ (labels.size(), n);
            EXPECT_EQ (host.getNumSteps(), n);
            for (int k = 0; k < n; ++k)
            {
                EXPECT_EQ (fromHostLabel (labels[k]), choice->choices[k]);
                EXPECT_FLOAT_EQ (host.getValueForText (labels[k]), (float) k / (float) (n - 1));
            }
            EXPECT_EQ (fromHostLabel (host.getText (host.getDefaultValue(), 1024)), own.getText (own.getDefaultValue(), 1024));
        }
        else if (dynamic_cast<const juce::AudioParameterBool*> (&own) != nullptr)
        {
            EXPECT_TRUE (host.isBoolean());
            EXPECT_EQ (host.getDefaultValue(), own.getDefaultValue());
        }
        else
        {
            EXPECT_FLOAT_EQ (plainOf (host, 0.0f), range.start);
            EXPECT_FLOAT_EQ (plainOf (host, 1.0f), range.end);
            EXPECT_NEAR (plainOf (host, host.getDefaultValue()), own.convertFrom0to1 (own.getDefaultValue()),
                         1e-6f * (range.end - range.start));
        }
    }

    // The host's own bypass switch is the enable port, named for what it does.
    ASSERT_NE (hosted->getBypassParameter(), nullptr);
    EXPECT_EQ (hosted->getBypassParameter()->getName (100), "Bypass");
    EXPECT_EQ (hosted->getBypassParameter()->getValue(), 0.0f);
}

TEST (Lv2Host, ParametersSetByNameReachThePluginInPlainUnits)
{
    auto hosted = lv2test::loadLv2();
    ASSERT_TRUE (hosted);
    hosted->prepareToPlay (48000.0, 512);

    // Name, plain value to set, range, the parameter's ID and the plain value the plug-in keeps.
    struct Case { const char* name; float plain, minimum, maximum; const char* id; double kept; };
    const Case cases[] = {
        { "LOW-MID Ataque", 25.0f, 0.1f, 200.0f, "b2_atk", 25.0 },
        { "Cruce 1", 120.0f, 30.0f, 500.0f, "x1", 120.0 },
        { "Entrada", 3.14159f, -24.0f, 24.0f, "in", 3.1 },            // snapped to its 0.1 steps
        { "Caracter", 2.0f, 0.0f, 2.0f, "character", 2.0 },           // the third entry, "Agresivo"
        { "Fuente", 3.0f, 0.0f, 3.0f, "source", 3.0 },
        { "HIGH Sidechain", 1.0f, 0.0f, 1.0f, "b4_sc", 1.0 },
    };

    for (const auto& c : cases)
        lv2test::setPlain (*hosted, c.name, c.plain, c.minimum, c.maximum);

    lv2test::processSilence (*hosted, 2);
    lv2test::deliverHostMessages();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (lv2test::savedValue (*hosted, c.id), c.kept, 1e-3);
        // The host reads back what the plug-in kept.
        EXPECT_NEAR (byName (*hosted, c.name)->getValue(), (c.kept - c.minimum) / (c.maximum - c.minimum), 1e-5);
    }

    // An entry chosen by its label lands on that entry.
    auto* character = byName (*hosted, "Caracter");
    ASSERT_EQ (fromHostLabel (character->getAllValueStrings()[1]), juce::String (juce::CharPointer_UTF8 ("Anal\xc3\xb3gico")));
    character->setValueNotifyingHost (character->getValueForText (character->getAllValueStrings()[1]));
    lv2test::processSilence (*hosted, 1);
    EXPECT_EQ (lv2test::savedValue (*hosted, "character"), 1.0);
    hosted->releaseResources();
}

TEST (Lv2Host, ReportedLatencyIsTheMeasuredDelayAtEveryOversampling)
{
    for (int os : { 0, 1, 2 })
    {
        SCOPED_TRACE (os);
        auto hosted = lv2test::loadLv2();
        ASSERT_TRUE (hosted);
        lv2test::setPlain (*hosted, "Oversampling", (float) os, 0.0f, 2.0f);
        lv2test::setPlain (*hosted, "Mezcla", 0.0f, 0.0f, 100.0f);   // the dry path, delayed to match the wet one
        hosted->prepareToPlay (48000.0, 512);
        lv2test::processSilence (*hosted, 100);   // the mix ramp ends
        lv2test::deliverHostMessages();

        juce::AudioBuffer<float> impulse (2, 4096);
        impulse.clear();
        impulse.setSample (0, 100, 0.5f);
        impulse.setSample (1, 100, 0.5f);
        const auto out = lv2test::render (*hosted, impulse);

        const int reported = hosted->getLatencySamples();
        EXPECT_GE (reported, 72);
        EXPECT_EQ (impulsePosition (out, 0) - 100, reported);
        EXPECT_EQ (impulsePosition (out, 1) - 100, reported);
        hosted->releaseResources();
    }
}

TEST (Lv2Host, BypassFromTheHostsEnablePortOrThePluginsOwnSwitchPassesTheInputBitForBit)
{
    auto hosted = lv2test::loadLv2();
    ASSERT_TRUE (hosted);
    hosted->prepareToPlay (48000.0, 512);
    lv2test::processSilence (*hosted, 2);
    const int latency = hosted->getLatencySamples();
    ASSERT_GT (latency, 0);

    auto* enablePort = hosted->getBypassParameter();   // the host's bypass: the inverted enable port
    ASSERT_NE (enablePort, nullptr);
    const auto published = pluginParameters (*hosted);
    const auto own = std::find_if (published.begin(), published.end(), [] (auto* p) { return p->getName (1024) == "Bypass"; });
    ASSERT_NE (own, published.end());   // the plug-in's "bypass", as its editor's switch sets it
    auto* ownSwitch = *own;

    // Each step changes one of the two; the later change decides.
    struct Step { const char* what; juce::AudioProcessorParameter* parameter; float value; bool bypassed; };
    const Step steps[] = {
        { "host's bypass on", enablePort, 1.0f, true },
        { "host's bypass off", enablePort, 0.0f, false },
        { "plug-in's switch on, host's enabled", ownSwitch, 1.0f, true },
        { "plug-in's switch off", ownSwitch, 0.0f, false },
        { "host's bypass on again", enablePort, 1.0f, true },
        { "plug-in's switch off while the host's bypass is on", ownSwitch, 0.0f, false },
    };

    const auto input = lv2test::testSignal (24000);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.parameter->setValueNotifyingHost (step.value);
        const auto out = lv2test::render (*hosted, input);
        EXPECT_EQ (lv2test::savedValue (*hosted, "bypass"), step.bypassed ? 1.0 : 0.0);

        // After the 30 ms fade: bypassed, the raw input delayed by the reported latency.
        int differing = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 4800; i < out.getNumSamples(); ++i)
                differing += out.getSample (c, i) != input.getSample (c, i - latency) ? 1 : 0;
        if (step.bypassed)
            EXPECT_EQ (differing, 0);
        else
            EXPECT_GT (differing, 10000);
    }
    hosted->releaseResources();
}

TEST (Lv2Host, RendersWhatTheVst3RendersForTheSameInputAndSettings)
{
    const auto input = lv2test::testSignal (3 * 48000);

    for (bool edited : { false, true })
    {
        SCOPED_TRACE (edited ? "edited settings" : "start settings");
        auto lv2 = lv2test::loadLv2();
        auto vst3 = lv2test::loadVst3();
        ASSERT_TRUE (lv2);
        ASSERT_TRUE (vst3);

        if (edited)
            for (const auto& s : edits)
            {
                lv2test::setPlain (*lv2, s.name, s.plain, s.minimum, s.maximum);
                applyToVst3 (*vst3, s);
            }

        // An LV2 host's settings reach the plug-in with its first block, after the
        // ramps of the gains started from their previous values; a second of
        // silence lets those ramps end in both.
        for (auto* p : { lv2.plugin.get(), vst3.plugin.get() })
        {
            p->prepareToPlay (48000.0, 512);
            lv2test::processSilence (*p, 100);
        }
        lv2test::deliverHostMessages();
        ASSERT_EQ (lv2->getLatencySamples(), vst3->getLatencySamples());

        const auto a = lv2test::render (*lv2, input);
        const auto b = lv2test::render (*vst3, input);

        float worst = 0.0f, peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                worst = juce::jmax (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
                peak = juce::jmax (peak, std::abs (b.getSample (c, i)));
            }
        EXPECT_LE (worst, 1e-6f);
        EXPECT_GT (peak, 0.05f);   // something came out

        lv2->releaseResources();
        vst3->releaseResources();
    }
}

TEST (Lv2Host, TheHostSeesTheValuesThePluginStartsWithNotTheDeclaredDefaults)
{
    // A new instance holds the first factory preset; LV2 hosts start from the
    // declared defaults until the plug-in tells them otherwise.
    ZorvaneProcessor processor;
    auto hosted = lv2test::loadLv2();
    ASSERT_TRUE (hosted);
    hosted->prepareToPlay (48000.0, 512);
    lv2test::processSilence (*hosted, 1);
    lv2test::deliverHostMessages();

    int differingFromDefault = 0;
    for (auto* own : declaredParameters (processor))
    {
        SCOPED_TRACE (own->getName (1024));
        const auto published = pluginParameters (*hosted);
        const auto found = std::find_if (published.begin(), published.end(),
                                         [&] (auto* p) { return p->getName (1024) == own->getName (1024); });
        ASSERT_NE (found, published.end());

        const auto& range = own->getNormalisableRange();
        const float hostPlain = range.start + (*found)->getValue() * (range.end - range.start);
        EXPECT_NEAR (hostPlain, own->convertFrom0to1 (own->getValue()), 1e-5f * (range.end - range.start));
        differingFromDefault += own->getValue() != own->getDefaultValue() ? 1 : 0;
    }
    EXPECT_GT (differingFromDefault, 10);
    hosted->releaseResources();
}

TEST (Lv2Host, TheSidechainPortsKeyTheBandsWhenConnectedAndReadSilenceWhenNot)
{
    // Band 1 listens to the sidechain with a low threshold: a loud key pulls its
    // level down, a silent (or unconnected) one leaves it alone.
    const auto input = lv2test::testSignal (48000);
    juce::AudioBuffer<float> key (2, input.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < key.getNumSamples(); ++i)
            key.setSample (c, i, 0.9f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * i / 48000.0));

    const auto renderWith = [&] (bool connectSidechain, bool loudKey)
    {
        auto hosted = lv2test::loadLv2();
        EXPECT_TRUE (hosted);
        if (! hosted)
            return juce::AudioBuffer<float>();

        auto layout = hosted->getBusesLayout();
        layout.inputBuses.getReference (1) = connectSidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        EXPECT_TRUE (hosted->setBusesLayout (layout));
        EXPECT_EQ (hosted->getTotalNumInputChannels(), connectSidechain ? 4 : 2);

        lv2test::setPlain (*hosted, "LOW Sidechain", 1.0f, 0.0f, 1.0f);
        lv2test::setPlain (*hosted, "LOW Umbral", -50.0f, -60.0f, 0.0f);
        lv2test::setPlain (*hosted, "LOW Ratio", 20.0f, 1.0f, 20.0f);
        hosted->prepareToPlay (48000.0, 512);
        lv2test::processSilence (*hosted, 100);

        juce::AudioBuffer<float> output (2, input.getNumSamples());
        juce::AudioBuffer<float> block (hosted->getTotalNumInputChannels(), 512);
        juce::MidiBuffer midi;
        for (int start = 0; start + 512 <= input.getNumSamples(); start += 512)
        {
            block.clear();
            for (int c = 0; c < 2; ++c)
            {
                block.copyFrom (c, 0, input, c, start, 512);
                if (connectSidechain && loudKey)
                    block.copyFrom (2 + c, 0, key, c, start, 512);
            }
            hosted->processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, block, c, 0, 512);
        }
        hosted->releaseResources();
        return output;
    };

    const auto energy = [] (const juce::AudioBuffer<float>& b)
    {
        double sum = 0.0;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 24000; i < b.getNumSamples(); ++i)
                sum += (double) b.getSample (c, i) * b.getSample (c, i);
        return sum;
    };

    const auto keyed = renderWith (true, true);
    const auto silentKey = renderWith (true, false);
    const auto unconnected = renderWith (false, false);

    for (const auto* b : { &keyed, &silentKey, &unconnected })
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b->getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (b->getSample (c, i)));

    EXPECT_LT (energy (keyed), 0.8 * energy (silentKey));
    // Unconnected ports are silence: the same as a connected silent key.
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < unconnected.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (unconnected.getSample (c, i) - silentKey.getSample (c, i)));
    EXPECT_LE (worst, 1e-6f);
}
