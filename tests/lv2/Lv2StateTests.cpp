// ZORVANE.lv2's state as an LV2 host keeps it (lilv's state document, with the
// plug-in's blob as a base64 string property): restored into another instance,
// and damaged, empty, truncated or foreign states refused without harm.

#include "Lv2Fixture.h"
#include "common/DamagedBlobs.h"

#include <cmath>

namespace
{
    const juce::String maximo = juce::CharPointer_UTF8 ("MASTER \xc2\xb7 M\xc3\xa1ximo");

    juce::MemoryBlock dataFile (const char* name)
    {
        juce::MemoryBlock blob;
        juce::File (ZORVANE_TEST_DATA_DIR).getChildFile (name).loadFileAsData (blob);
        return blob;
    }

    std::vector<float> hostedValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // The host's values of two instances agree: a value the plug-in sent back
    // went through plain units once more.
    ::testing::AssertionResult sameValues (const std::vector<float>& a, const std::vector<float>& b)
    {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << a.size() << " values against " << b.size();
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > 1e-5f)
                return ::testing::AssertionFailure() << "parameter " << i << ": " << a[i] << " against " << b[i];
        return ::testing::AssertionSuccess();
    }

    juce::String savedPresetName (juce::AudioPluginInstance& plugin)
    {
        auto xml = lv2test::savedXml (plugin);
        auto* ui = xml != nullptr ? xml->getChildByName ("UI") : nullptr;
        return ui != nullptr ? ui->getStringAttribute ("preset") : juce::String ("<no UI>");
    }

    // Lets the instance run so parameter changes travel both ways.
    void settle (juce::AudioPluginInstance& plugin)
    {
        lv2test::processSilence (plugin, 2);
        lv2test::deliverHostMessages();
    }

    // An instance on the stored "MASTER · Máximo" state, then moved by host edits.
    lv2test::Hosted editedInstance()
    {
        auto hosted = lv2test::loadLv2();
        if (! hosted)
            return hosted;
        hosted->prepareToPlay (48000.0, 512);
        settle (*hosted);

        lv2test::setHostState (*hosted, lv2test::withPluginBlob (lv2test::hostState (*hosted), dataFile ("state-preset12.bin")));
        settle (*hosted);

        lv2test::setPlain (*hosted, "LOW-MID Umbral", -33.0f, -60.0f, 0.0f);
        lv2test::setPlain (*hosted, "Cruce 1", 200.0f, 30.0f, 500.0f);
        lv2test::setPlain (*hosted, "HIGH Modo", 2.0f, 0.0f, 2.0f);
        lv2test::setPlain (*hosted, "HIGH-MID Sidechain", 1.0f, 0.0f, 1.0f);
        settle (*hosted);
        return hosted;
    }

    // The host's state with the plug-in's blob replaced by a program number, as a
    // host's preset of the framework's program kind holds it.
    juce::MemoryBlock programmeState (const juce::MemoryBlock& hostState, int programme)
    {
        return lv2test::replaceStateString (hostState,
                                            "<" + lv2test::uri().toStdString() + ":Program> \"" + std::to_string (programme)
                                                + "\"^^<http://www.w3.org/2001/XMLSchema#int>",
                                            true);
    }

    bool allFiniteAndNormalised (juce::AudioPluginInstance& plugin)
    {
        for (auto v : hostedValues (plugin))
            if (! (std::isfinite (v) && v >= 0.0f && v <= 1.0f))
                return false;
        return true;
    }

    // Still processing: finite output, and a signal gets through.
    void expectStillWorking (juce::AudioPluginInstance& plugin)
    {
        const auto input = lv2test::testSignal (24000);
        const auto out = lv2test::render (plugin, input);
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
                peak = juce::jmax (peak, std::abs (out.getSample (c, i)));
            }
        EXPECT_GT (peak, 0.01f);
    }
}

TEST (Lv2State, StateOfOneInstanceRestoresAnother)
{
    auto a = editedInstance();
    ASSERT_TRUE (a);
    ASSERT_EQ (lv2test::savedValue (*a, "character"), 2.0);   // from the stored preset
    ASSERT_EQ (lv2test::savedValue (*a, "b4_mode"), 2.0);     // from the edits
    ASSERT_NEAR (lv2test::savedValue (*a, "x1"), 200.0, 1e-3);
    const auto state = lv2test::hostState (*a);
    EXPECT_EQ (savedPresetName (*a), maximo);

    auto b = lv2test::loadLv2();
    ASSERT_TRUE (b);
    b->prepareToPlay (48000.0, 512);
    settle (*b);
    const auto fresh = hostedValues (*b);

    lv2test::setHostState (*b, state);
    settle (*b);

    EXPECT_TRUE (sameValues (hostedValues (*b), hostedValues (*a)));
    EXPECT_FALSE (sameValues (hostedValues (*b), fresh));
    EXPECT_EQ (savedPresetName (*b), maximo);

    auto xmlA = lv2test::savedXml (*a), xmlB = lv2test::savedXml (*b);
    ASSERT_NE (xmlA, nullptr);
    ASSERT_NE (xmlB, nullptr);
    EXPECT_TRUE (xmlA->isEquivalentTo (xmlB.get(), false));
    b->releaseResources();
    a->releaseResources();
}

TEST (Lv2State, DamagedEmptyTruncatedAndForeignStatesLeaveTheInstanceAsItWas)
{
    auto source = editedInstance();
    ASSERT_TRUE (source);
    const auto goodState = lv2test::hostState (*source);
    const auto good = lv2test::pluginBlob (goodState);
    ASSERT_GT (good.getSize(), 100u);
    const auto goodText = goodState.toString();

    auto plugin = lv2test::loadLv2();
    ASSERT_TRUE (plugin);
    plugin->prepareToPlay (48000.0, 512);
    lv2test::setHostState (*plugin, goodState);
    settle (*plugin);
    const auto referenceValues = hostedValues (*plugin);
    const auto referenceXml = lv2test::savedXml (*plugin);
    ASSERT_NE (referenceXml, nullptr);

    // The plug-in's blob of another plug-in (a preset file's document), of the
    // wrong root, cut short, or not base64 at all; and host documents that are
    // empty, cut short, of another plug-in or not documents at all.
    juce::MemoryBlock foreignRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("QUBPRESET"), foreignRoot);
    juce::MemoryBlock otherPluginsBlob ("VC2!\x10\0\0\0<other plugin/>", 24);

    struct Case { const char* what; juce::MemoryBlock state; };
    const std::vector<Case> cases = {
        { "empty host state", {} },
        { "one byte", juce::MemoryBlock ("@", 1) },
        { "host state cut in half", juce::MemoryBlock (goodText.toRawUTF8(), (size_t) goodText.getNumBytesAsUTF8() / 2) },
        { "not a document", juce::MemoryBlock ("\x01\x02garbage\xff\xfe", 11) },
        { "another plug-in's host state",
          juce::MemoryBlock (goodText.replace (lv2test::uri(), "urn:example:other-plugin").toRawUTF8(),
                             goodText.replace (lv2test::uri(), "urn:example:other-plugin").getNumBytesAsUTF8()) },
        { "empty blob", lv2test::withStateText (goodState, "") },
        { "blob text not base64", lv2test::withStateText (goodState, "@@@@ not base64 $$$$") },
        { "blob cut to 8 bytes", lv2test::withPluginBlob (goodState, juce::MemoryBlock (good.getData(), 8)) },
        { "blob cut in half", lv2test::withPluginBlob (goodState, juce::MemoryBlock (good.getData(), good.getSize() / 2)) },
        { "blob of another root", lv2test::withPluginBlob (goodState, foreignRoot) },
        { "another plug-in's blob", lv2test::withPluginBlob (goodState, otherPluginsBlob) },
        { "a program number out of range", programmeState (goodState, 99) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        lv2test::setHostState (*plugin, c.state);
        settle (*plugin);

        ASSERT_TRUE (allFiniteAndNormalised (*plugin));
        EXPECT_TRUE (sameValues (hostedValues (*plugin), referenceValues));
        auto xml = lv2test::savedXml (*plugin);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->isEquivalentTo (referenceXml.get(), false));
    }

    // Bit flips anywhere in the blob: whatever the plug-in takes is in range,
    // and it takes only what still reads as its own document.
    juce::Random rng (20261229);
    int rejected = 0;
    for (int round = 0; round < 200; ++round)
    {
        const auto damaged = statetest::damagedCopy (good, rng, round);
        lv2test::setHostState (*plugin, lv2test::withPluginBlob (goodState, damaged));
        settle (*plugin);
        ASSERT_TRUE (allFiniteAndNormalised (*plugin)) << "round " << round;

        if (! statetest::readsAsParameterDocument (damaged))
        {
            ++rejected;
            ASSERT_TRUE (sameValues (hostedValues (*plugin), referenceValues)) << "round " << round;
            auto xml = lv2test::savedXml (*plugin);
            ASSERT_NE (xml, nullptr) << "round " << round;
            ASSERT_TRUE (xml->isEquivalentTo (referenceXml.get(), false)) << "round " << round;
        }
        lv2test::setHostState (*plugin, goodState);
        settle (*plugin);
    }
    EXPECT_GT (rejected, 130);

    expectStillWorking (*plugin);
    plugin->releaseResources();
}
