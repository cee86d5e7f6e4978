#include "HostFixture.h"
#include "common/DamagedBlobs.h"

#include <cmath>

// The plug-in's state as a DAW stores it: the host-side wrapper keeps the plug-in
// component's state (our blob followed by the wrapper's own trailer) in base64 inside
// its own XML document.
namespace
{
    const juce::String maximo = juce::CharPointer_UTF8 ("MASTER \xc2\xb7 M\xc3\xa1ximo");
    const char* const trailerMark = "JUCEPrivateData";

    juce::MemoryBlock hostState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock blob;
        plugin.getStateInformation (blob);
        return blob;
    }

    void setHostState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
    {
        plugin.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    juce::MemoryBlock componentState (const juce::MemoryBlock& host)
    {
        juce::MemoryBlock component;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (host.getData(), (int) host.getSize()))
            if (auto* c = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (c->getAllSubText());
        return component;
    }

    juce::MemoryBlock withComponentState (const juce::MemoryBlock& host, const juce::MemoryBlock& component)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (host.getData(), (int) host.getSize());
        auto* c = xml->getChildByName ("IComponent");
        c->deleteAllTextElements();
        c->addTextElement (component.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    // Component state = plug-in blob + 8 zero bytes + private data + its 8-byte size + mark.
    size_t trailerSize (const juce::MemoryBlock& component)
    {
        const auto markSize = std::strlen (trailerMark);
        const auto* bytes = static_cast<const char*> (component.getData());
        if (component.getSize() < markSize + 16
            || std::memcmp (bytes + component.getSize() - markSize, trailerMark, markSize) != 0)
            return 0;

        juce::uint64 privateSize = 0;
        std::memcpy (&privateSize, bytes + component.getSize() - markSize - 8, 8);
        return markSize + 16 + (size_t) privateSize;
    }

    juce::MemoryBlock pluginBlob (const juce::MemoryBlock& component)
    {
        return { component.getData(), component.getSize() - trailerSize (component) };
    }

    juce::MemoryBlock withPluginBlob (const juce::MemoryBlock& host, const juce::MemoryBlock& blob)
    {
        const auto component = componentState (host);
        const auto trailer = trailerSize (component);
        juce::MemoryBlock newComponent (blob);
        newComponent.append (static_cast<const char*> (component.getData()) + component.getSize() - trailer, trailer);
        return withComponentState (host, newComponent);
    }

    std::unique_ptr<juce::XmlElement> savedXml (juce::AudioPluginInstance& plugin)
    {
        const auto blob = pluginBlob (componentState (hostState (plugin)));
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    }

    // The host sees no preset manager: the name travels in the saved UI tree.
    juce::String savedPresetName (juce::AudioPluginInstance& plugin)
    {
        auto xml = savedXml (plugin);
        auto* ui = xml != nullptr ? xml->getChildByName ("UI") : nullptr;
        return ui != nullptr ? ui->getStringAttribute ("preset") : juce::String ("<no UI>");
    }

    std::vector<float> hostedValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    juce::MemoryBlock dataFile (const char* name)
    {
        juce::MemoryBlock blob;
        juce::File (ZORVANE_TEST_DATA_DIR).getChildFile (name).loadFileAsData (blob);
        return blob;
    }

    // An instance on the stored "MASTER · Máximo" state, then moved by host edits.
    std::unique_ptr<juce::AudioPluginInstance> editedInstance()
    {
        auto plugin = hosttest::load();
        if (plugin == nullptr)
            return plugin;

        setHostState (*plugin, withPluginBlob (hostState (*plugin), dataFile ("state-preset12.bin")));

        const std::pair<const char*, float> edits[] = {
            { "b2_thr", 0.45f }, { "x1", 0.3f }, { "os", 1.0f }, { "bypass", 1.0f },
            { "mix", 0.37f }, { "b4_mode", 0.5f }, { "b3_sc", 1.0f }, { "ceiling", 0.25f },
        };
        for (auto& [id, value] : edits)
            if (auto* p = hosttest::findParameter (*plugin, id))
                p->setValueNotifyingHost (value);
        hosttest::deliverHostMessages();
        return plugin;
    }
}

TEST (StateHost, StateOfOneInstanceRestoresAnother)
{
    auto a = editedInstance();
    ASSERT_NE (a, nullptr);
    const auto blob = hostState (*a);
    EXPECT_EQ (savedPresetName (*a), maximo);

    auto b = hosttest::load();
    ASSERT_NE (b, nullptr);
    const auto fresh = hostedValues (*b);
    setHostState (*b, blob);
    hosttest::deliverHostMessages();

    // Let the host re-read a's own values as the plug-in snapped them.
    setHostState (*a, blob);
    hosttest::deliverHostMessages();

    const auto expected = hostedValues (*a);
    EXPECT_EQ (hostedValues (*b), expected);
    EXPECT_NE (fresh, expected);
    EXPECT_EQ (savedPresetName (*b), maximo);

    auto xmlA = savedXml (*a), xmlB = savedXml (*b);
    ASSERT_NE (xmlA, nullptr);
    ASSERT_NE (xmlB, nullptr);
    EXPECT_TRUE (xmlA->isEquivalentTo (xmlB.get(), false));
}

TEST (StateHost, DamagedStatesNeverCrashOrChangeThePlugin)
{
    auto source = editedInstance();
    ASSERT_NE (source, nullptr);
    const auto goodHost = hostState (*source);
    const auto good = pluginBlob (componentState (goodHost));
    ASSERT_GT (good.getSize(), 100u);

    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);
    setHostState (*plugin, goodHost);
    hosttest::deliverHostMessages (10);
    const auto referenceValues = hostedValues (*plugin);
    const auto referenceXml = savedXml (*plugin);
    ASSERT_NE (referenceXml, nullptr);

    juce::Random rng (20261221);
    int rejected = 0;

    for (int round = 0; round < 300; ++round)
    {
        const auto damaged = statetest::damagedCopy (good, rng, round);
        setHostState (*plugin, withPluginBlob (goodHost, damaged));

        if (! statetest::readsAsParameterDocument (damaged))
        {
            ++rejected;
            ASSERT_EQ (hostedValues (*plugin), referenceValues) << "round " << round;
            auto xml = savedXml (*plugin);
            ASSERT_NE (xml, nullptr) << "round " << round;
            ASSERT_TRUE (xml->isEquivalentTo (referenceXml.get(), false)) << "round " << round;
            continue;
        }

        for (auto v : hostedValues (*plugin))
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << "round " << round;
        ASSERT_NE (savedXml (*plugin), nullptr) << "round " << round;
        setHostState (*plugin, goodHost);
    }

    EXPECT_GT (rejected, 200);

    // Still a working plug-in.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->prepareToPlay (48000.0, 512);
    plugin->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    plugin->releaseResources();
}
