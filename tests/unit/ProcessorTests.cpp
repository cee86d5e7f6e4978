#include "processor/ZorvaneProcessor.h"

#include <gtest/gtest.h>

namespace
{
    float plain (ZorvaneProcessor& p, const juce::String& id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    struct GestureRecorder : juce::AudioProcessorListener
    {
        int begins = 0, ends = 0, changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
    };
}

TEST (Processor, SetPlainValueByIdSnapsToTheParameterRange)
{
    ZorvaneProcessor p;
    const std::tuple<const char*, float, float> cases[] = {
        { "b2_ratio", 25.0f, 20.0f }, { "in", 3.14159f, 3.1f }, { "character", 1.6f, 2.0f },
        { "mix", 49.6f, 50.0f }, { "ceiling", -30.0f, -12.0f }, { "x1", 1.0f, 30.0f },
        { "bypass", 0.7f, 1.0f }, { "os", -3.0f, 0.0f }, { "b4_atk", 0.37f, 0.37f },
    };
    for (auto& [id, value, expected] : cases)
    {
        p.setPlainValueById (id, value);
        EXPECT_NEAR (plain (p, id), expected, 1.0e-4f) << id;
    }
}

TEST (Processor, SetPlainValueByIdIgnoresUnknownIdsAndNonFiniteValues)
{
    ZorvaneProcessor p;
    GestureRecorder rec;
    p.addListener (&rec);
    const auto before = plain (p, "b1_thr");
    const auto x3Before = plain (p, "x3");

    p.setPlainValueById (bandParamID (4, "thr"), -10.0f);
    p.setPlainValueById ("nonsense", 1.0f);
    p.setPlainValueById ("b1_thr", std::numeric_limits<float>::quiet_NaN());
    p.setPlainValueById ("b1_thr", -std::numeric_limits<float>::quiet_NaN());
    p.setPlainValueById ("b1_thr", std::numeric_limits<float>::infinity());
    p.setPlainValueById ("x3", -std::numeric_limits<float>::infinity());

    EXPECT_EQ (plain (p, "b1_thr"), before);
    EXPECT_EQ (plain (p, "x3"), x3Before);
    EXPECT_EQ (rec.begins + rec.ends + rec.changes, 0);

    p.setPlainValueById ("b1_thr", -10.0f);
    EXPECT_EQ (rec.begins, 1);
    EXPECT_EQ (rec.ends, 1);
    EXPECT_GE (rec.changes, 1);
    p.removeListener (&rec);
}

TEST (Processor, FixedAnswersToTheHost)
{
    ZorvaneProcessor p;
    EXPECT_EQ (p.getName(), "ZORVANE");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "ZORVANE");
    EXPECT_EQ (p.getProgramName (5), "ZORVANE");
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBypassParameter(), p.parameters.getParameter ("bypass"));
}

TEST (Processor, DeclaresInputOutputAndDisabledSidechainBuses)
{
    ZorvaneProcessor p;
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
    EXPECT_EQ (p.getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
}

TEST (Processor, BusLayoutRules)
{
    ZorvaneProcessor p;
    using Set = juce::AudioChannelSet;
    const auto none = Set::disabled();
    struct Case { std::vector<Set> ins; std::vector<Set> outs; bool ok; };
    const Case cases[] = {
        { { Set::mono() }, { Set::mono() }, true },
        { { Set::stereo() }, { Set::stereo() }, true },
        { { Set::stereo() }, { Set::mono() }, false },
        { { Set::mono() }, { Set::stereo() }, false },
        { { Set::stereo() }, {}, false },
        { {}, {}, false },
        { { Set::create5point1() }, { Set::create5point1() }, false },
        { { Set::stereo(), none }, { Set::stereo() }, true },
        { { Set::stereo(), Set::mono() }, { Set::stereo() }, true },
        { { Set::stereo(), Set::stereo() }, { Set::stereo() }, true },
        { { Set::stereo(), Set::create5point1() }, { Set::stereo() }, false },
        { { Set::stereo(), Set::stereo(), Set::create5point1() }, { Set::stereo() }, true },
        { { Set::mono(), Set::mono(), Set::discreteChannels (7) }, { Set::mono() }, true },
        { { Set::stereo(), Set::create5point1(), Set::stereo() }, { Set::stereo() }, false },
        { { Set::stereo(), Set::stereo() }, { Set::mono() }, false },
    };
    int index = 0;
    for (auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (auto& s : c.ins) layout.inputBuses.add (s);
        for (auto& s : c.outs) layout.outputBuses.add (s);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.ok) << "case " << index;
        ++index;
    }

    // As a host negotiates it: the sidechain can be switched on in mono or stereo.
    EXPECT_TRUE (p.getBus (true, 1)->setCurrentLayout (juce::AudioChannelSet::mono()));
    EXPECT_TRUE (p.getBus (true, 1)->setCurrentLayout (juce::AudioChannelSet::stereo()));
    EXPECT_FALSE (p.getBus (true, 1)->setCurrentLayout (juce::AudioChannelSet::create5point1()));
}

TEST (Processor, LatencyFollowsTheLookaheadAndOversampling)
{
    // Lookahead, and the delay of the peak guard after the limiter.
    const std::tuple<double, int, int> rates[] = { { 44100.0, 66, 74 }, { 48000.0, 72, 78 }, { 96000.0, 144, 126 },
                                                   { 192000.0, 288, 222 }, { 4000.0, 8, 38 } };
    for (auto& [rate, lookahead, guard] : rates)
    {
        ZorvaneProcessor p;
        p.setPlainValueById ("os", 0.0f);
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.lookaheadSamples, lookahead) << rate;
        EXPECT_EQ (p.getLatencySamples(), lookahead + guard) << rate;

        p.setOversamplingFactor (1);
        const int os2 = (int) std::round (p.oversampling2x->getLatencyInSamples());
        EXPECT_EQ (p.getLatencySamples(), lookahead + guard + os2);
        p.setOversamplingFactor (2);
        const int os4 = (int) std::round (p.oversampling4x->getLatencyInSamples());
        EXPECT_EQ (p.getLatencySamples(), lookahead + guard + os4);
        EXPECT_GT (os4, os2);
    }
}

TEST (Processor, PrepareKeepsAtLeastSixteenSamplesPerBlock)
{
    ZorvaneProcessor p;
    EXPECT_EQ (p.currentSampleRate, 48000.0);
    EXPECT_EQ (p.maxBlockSize, 512);
    p.prepareToPlay (44100.0, 8);
    EXPECT_EQ (p.maxBlockSize, 16);
    EXPECT_EQ (p.currentSampleRate, 44100.0);
}

TEST (Processor, ComparisonSlotsStartEmptyAndStayOutOfTheSavedState)
{
    ZorvaneProcessor p;
    EXPECT_FALSE (p.abSlots[0].isValid());
    EXPECT_FALSE (p.abSlots[1].isValid());
    EXPECT_EQ (p.activeAbSlot, 0);
    EXPECT_TRUE (p.uiState.hasType ("UI"));

    p.abSlots[0] = p.parameters.copyState();
    p.abSlots[1] = p.parameters.copyState();
    p.activeAbSlot = 1;

    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasTagName ("PARAM") || child->hasTagName ("UI")) << child->getTagName();
}

TEST (Processor, ABlockBeforePrepareToPlayIsLeftUntouched)
{
    ZorvaneProcessor p;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    juce::AudioBuffer<float> original (buffer);

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));

    // Once prepared, the same block is processed (delayed by the latency).
    p.prepareToPlay (48000.0, 256);
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
}
