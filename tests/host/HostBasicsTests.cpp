#include "HostFixture.h"

#include "../../processor/state/ParameterIDs.h"

namespace
{
    juce::String idOf (juce::AudioProcessorParameter* p)
    {
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        return withId != nullptr ? withId->getParameterID() : juce::String();
    }

    // The VST3 wrapper publishes each parameter under the 31-bit hash of its string ID.
    juce::String vstIdOf (const juce::String& id)
    {
        return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    }
}

TEST (Host, FindsOnePluginByTheVendorInTheDynamicsCategory)
{
    ASSERT_TRUE (hosttest::bundle().exists()) << hosttest::bundle().getFullPathName();
    juce::VST3PluginFormat format;
    auto types = hosttest::describe (format);
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types[0];
    EXPECT_EQ (d.name, "ZORVANE");
    EXPECT_EQ (d.manufacturerName, "PELRO");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_TRUE (d.category.contains ("Fx"));
    EXPECT_TRUE (d.category.contains ("Dynamics"));
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Host, SeesTheFiftySevenParametersInLayoutOrderWithTheirTexts)
{
    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);

    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), zv::numParameters);

    for (int i = 0; i < zv::numGlobalParameters; ++i)
        EXPECT_EQ (idOf (params[i]), vstIdOf (zv::globalIDs[i])) << i;
    for (int band = 0; band < zv::numBands; ++band)
        for (int k = 0; k < zv::paramsPerBand; ++k)
            EXPECT_EQ (idOf (params[zv::numGlobalParameters + band * zv::paramsPerBand + k]),
                       vstIdOf ("b" + juce::String (band + 1) + "_" + zv::bandWords[k]));

    const std::pair<int, const char*> names[] = { { 0, "Entrada" }, { 4, "ZORVANE" }, { 8, "Caracter" },
                                                  { 16, "Bypass" }, { 18, "LOW Ratio" }, { 56, "HIGH Sidechain" } };
    for (auto& [index, name] : names)
        EXPECT_EQ (params[index]->getName (100), juce::String (name)) << index;

    for (auto* p : params)
        EXPECT_TRUE (p->isAutomatable()) << p->getName (100);

    // Value texts as the host shows them.
    const std::tuple<const char*, float, juce::String> texts[] = {
        { "x3", 0.5f, "5.20 kHz" }, { "x1", 0.5f, "120 Hz" }, { "os", 0.5f, "2X" }, { "in", 0.5f, "0.0 dB" },
        { "mix", 1.0f, "100 %" }, { "b1_atk", 0.5f, "10 ms" }, { "b2_ratio", 1.0f, "20.0:1" },
        { "character", 0.5f, juce::String (juce::CharPointer_UTF8 ("Anal\xc3\xb3gico")) },
        { "b4_mode", 1.0f, "EQ DIN" },
    };
    for (auto& [id, normalised, text] : texts)
    {
        auto* p = hosttest::findParameter (*plugin, id);
        ASSERT_NE (p, nullptr) << id;
        EXPECT_EQ (p->getText (normalised, 100), text) << id;
    }
}

TEST (Host, UsesTheBypassParameterAsTheHostBypass)
{
    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, hosttest::findParameter (*plugin, "bypass"));
    EXPECT_EQ (bypass->getName (100), "Bypass");
}

TEST (Host, OffersOneProgramAndNoMidi)
{
    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);
    // The VST3 wrapper publishes a program list only for more than one program,
    // so a host sees no program list; the plug-in itself offers one, "ZORVANE".
    EXPECT_EQ (plugin->getNumPrograms(), 0);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST (Host, NegotiatesTheMainBusesAndTheOptionalSidechain)
{
    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);

    auto* sidechain = plugin->getBus (true, 1);
    EXPECT_EQ (sidechain->getName(), "Sidechain");
    EXPECT_FALSE (sidechain->isEnabled());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);

    using Set = juce::AudioChannelSet;
    const auto layout = [] (Set in, Set side, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (side);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::disabled(), Set::stereo())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::disabled(), Set::mono())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::stereo())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono(), Set::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::disabled(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::disabled(), Set::stereo())));

    // Apply what a DAW would: mono/mono, then stereo with the sidechain on.
    EXPECT_TRUE (plugin->setBusesLayout (layout (Set::mono(), Set::disabled(), Set::mono())));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_TRUE (plugin->setBusesLayout (layout (Set::stereo(), Set::stereo(), Set::stereo())));
    EXPECT_TRUE (plugin->getBus (true, 1)->isEnabled());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 4);
    EXPECT_FALSE (plugin->setBusesLayout (layout (Set::stereo(), Set::disabled(), Set::mono())));
}

TEST (Host, ReportsTheLatencyAndProcessesBlocksWithoutFault)
{
    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    hosttest::deliverHostMessages();
    // "os" starts at 2X: the lookahead of 72 samples plus the oversampler's latency.
    EXPECT_GT (plugin->getLatencySamples(), 72);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (1);
    for (int block = 0; block < 50; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
    plugin->releaseResources();
}
