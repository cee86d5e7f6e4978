#include "processor/ZorvaneProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    const juce::String controlTotal = juce::CharPointer_UTF8 ("VOZ \xc2\xb7 Control total");
    const juce::String maximo = juce::CharPointer_UTF8 ("MASTER \xc2\xb7 M\xc3\xa1ximo");

    float plain (ZorvaneProcessor& p, const juce::String& id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    float defaultOf (ZorvaneProcessor& p, const juce::String& id)
    {
        auto* param = p.parameters.getParameter (id);
        return param->convertFrom0to1 (param->getDefaultValue());
    }

    juce::MemoryBlock save (ZorvaneProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    }

    void load (ZorvaneProcessor& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
    {
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    }

    juce::MemoryBlock pack (const juce::XmlElement& xml)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (xml, blob);
        return blob;
    }

    // Magic, a length field of our choosing, the text and a zero byte.
    juce::MemoryBlock rawBlob (juce::uint32 magic, int lengthField, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt (lengthField);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Everything a state load may change.
    struct Observed
    {
        std::map<juce::String, float> values;
        juce::String ui, presetName;
        bool canUndo;

        bool operator== (const Observed& o) const
        {
            return values == o.values && ui == o.ui && presetName == o.presetName && canUndo == o.canUndo;
        }
    };

    Observed observe (ZorvaneProcessor& p)
    {
        Observed o;
        for (const auto& id : allParameterIDs())
            o.values[id] = plain (p, id);
        o.ui = p.uiState.toXmlString();
        o.presetName = p.presetManager->currentName;
        o.canUndo = p.undoManager.canUndo();
        return o;
    }

    // A processor away from its start state, with something to undo.
    void moveAway (ZorvaneProcessor& p)
    {
        p.presetManager->applyPreset (12);
        p.undoManager.beginNewTransaction();
        p.setPlainValueById ("os", 2.0f);
        p.setPlainValueById ("bypass", 1.0f);
        p.setPlainValueById ("b3_atk", 0.37f);
        p.setPlainValueById ("x2", 1234.0f);
        p.setPlainValueById ("b4_solo", 1.0f);
        p.uiState.setProperty ("sel", 2, nullptr);
        p.uiState.setProperty ("scale", 1.25, nullptr);
        p.parameters.copyState();   // lets the edits reach the undo history
    }

    juce::MemoryBlock dataFile (const char* name)
    {
        juce::MemoryBlock blob;
        juce::File (ZORVANE_TEST_DATA_DIR).getChildFile (name).loadFileAsData (blob);
        return blob;
    }
}

TEST (PluginState, RoundTripRestoresParametersUiAndPresetName)
{
    ZorvaneProcessor a;
    moveAway (a);
    const auto blob = save (a);

    ZorvaneProcessor b;
    load (b, blob);

    for (const auto& id : allParameterIDs())
        EXPECT_EQ (plain (b, id), plain (a, id)) << id;
    EXPECT_EQ ((int) b.uiState["sel"], 2);
    EXPECT_EQ ((double) b.uiState["scale"], 1.25);
    EXPECT_EQ (b.presetManager->currentName, maximo);
    EXPECT_EQ (b.uiState["preset"].toString(), maximo);

    b.parameters.copyState();
    EXPECT_FALSE (b.undoManager.canUndo());
}

TEST (PluginState, BlobLayoutAndOneUiElementLast)
{
    ZorvaneProcessor p;
    save (p);
    p.uiState.setProperty ("sel", 3, nullptr);
    const auto blob = save (p);

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (blob.getSize() - 9));
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    auto xml = xmlOf (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZORVANEPARAMS");
    ASSERT_EQ (xml->getNumChildElements(), 58);

    int uiCount = 0;
    for (auto* child : xml->getChildIterator())
        uiCount += child->getTagName() == "UI" ? 1 : 0;
    EXPECT_EQ (uiCount, 1);

    const auto* ui = xml->getChildElement (57);
    EXPECT_EQ (ui->getTagName(), "UI");
    EXPECT_EQ (ui->getIntAttribute ("sel"), 3);
    EXPECT_EQ (ui->getStringAttribute ("preset"), controlTotal);

    juce::StringArray ids;
    for (int i = 0; i < 57; ++i)
    {
        EXPECT_EQ (xml->getChildElement (i)->getTagName(), "PARAM");
        ids.add (xml->getChildElement (i)->getStringAttribute ("id"));
    }
    ids.sort (false);
    auto expected = allParameterIDs();
    expected.sort (false);
    EXPECT_EQ (ids, expected);

    EXPECT_EQ (p.uiState["preset"].toString(), controlTotal);
}

TEST (PluginState, FreshProcessorSavesOnlyThePresetNameInItsUiElement)
{
    ZorvaneProcessor p;
    auto xml = xmlOf (save (p));
    ASSERT_NE (xml, nullptr);
    auto* ui = xml->getChildByName ("UI");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getNumAttributes(), 1);
    EXPECT_EQ (ui->getStringAttribute ("preset"), controlTotal);
}

TEST (PluginState, ForeignOrDamagedBlobsChangeNothing)
{
    ZorvaneProcessor source;
    const auto good = save (source);
    const auto goodXml = xmlOf (good);

    auto renamed = [&] (const char* tag)
    {
        juce::XmlElement copy (*goodXml);
        copy.setTagName (tag);
        return pack (copy);
    };

    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;

    juce::MemoryBlock random (4096);
    juce::Random rng (1234);
    rng.fillBitsRandomly (random.getData(), random.getSize());

    const juce::String text = goodXml->toString();
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "length zero", rawBlob (0x21324356u, 0, text) },
        { "negative length", rawBlob (0x21324356u, -5, text) },
        { "wrong magic", wrongMagic },
        { "not xml", rawBlob (0x21324356u, 12, "hello world!") },
        { "truncated xml", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "lower-case root", renamed ("zorvaneparams") },
        { "other root", renamed ("VST3PluginState") },
        { "random bytes", random },
        // The framework's reader would loop for ever on this.
        { "instruction then text inside the tree", rawBlob (0x21324356u, 64, "<ZORVANEPARAMS><?x?>b</ZORVANEPARAMS>") },
    };

    ZorvaneProcessor p;
    moveAway (p);
    const auto before = observe (p);
    ASSERT_TRUE (before.canUndo);

    for (auto& [name, blob] : cases)
    {
        load (p, blob);
        EXPECT_TRUE (observe (p) == before) << name;
    }
    p.setStateInformation (nullptr, 0);
    EXPECT_TRUE (observe (p) == before);
}

TEST (PluginState, BlobWithoutUiKeepsTheUiTreeAndItsPresetName)
{
    ZorvaneProcessor source;
    source.presetManager->applyPreset (12);
    auto xml = xmlOf (save (source));
    xml->removeChildElement (xml->getChildByName ("UI"), true);
    const auto blob = pack (*xml);

    // The kept tree has a saved preset name: that becomes current again.
    ZorvaneProcessor p;
    p.uiState.setProperty ("sel", 0, nullptr);
    p.uiState.setProperty ("scale", 0.7, nullptr);
    save (p);
    p.presetManager->currentName = "edited";
    load (p, blob);
    EXPECT_EQ ((int) p.uiState["sel"], 0);
    EXPECT_EQ ((double) p.uiState["scale"], 0.7);
    EXPECT_EQ (p.presetManager->currentName, controlTotal);
    EXPECT_EQ (plain (p, "zorvane"), 82.0f);

    // Never saved: no name in the tree, so the current name stays.
    ZorvaneProcessor q;
    q.presetManager->currentName = "edited";
    load (q, blob);
    EXPECT_EQ (q.presetManager->currentName, "edited");
    EXPECT_EQ (plain (q, "zorvane"), 82.0f);
}

TEST (PluginState, ExtraUiElementsInALoadedBlobAreNotSavedAgain)
{
    ZorvaneProcessor source;
    auto xml = xmlOf (save (source));
    xml->getChildByName ("UI")->setAttribute ("sel", 1);
    for (int sel : { 2, 3 })
    {
        auto* extra = new juce::XmlElement ("UI");
        extra->setAttribute ("sel", sel);
        xml->insertChildElement (extra, sel == 2 ? 3 : 10);
    }

    ZorvaneProcessor p;
    load (p, pack (*xml));
    EXPECT_EQ ((int) p.uiState["sel"], 2);   // the first "UI" in document order

    auto saved = xmlOf (save (p));
    int uiCount = 0;
    for (auto* child : saved->getChildIterator())
        uiCount += child->getTagName() == "UI" ? 1 : 0;
    EXPECT_EQ (uiCount, 1);
    EXPECT_EQ (saved->getChildElement (saved->getNumChildElements() - 1)->getIntAttribute ("sel"), 2);
}

TEST (PluginState, UnknownParamIdsAreIgnoredAndMissingParamsTakeDefaults)
{
    ZorvaneProcessor source;
    source.presetManager->applyPreset (12);
    auto xml = xmlOf (save (source));
    xml->removeChildElement (xml->getChildByAttribute ("id", "zorvane"), true);
    xml->removeChildElement (xml->getChildByAttribute ("id", "b2_thr"), true);
    for (auto* id : { "b5_thr", "Zorvane", "" })
    {
        auto* extra = xml->createNewChildElement ("PARAM");
        extra->setAttribute ("id", id);
        extra->setAttribute ("value", 7.0);
    }

    ZorvaneProcessor p;
    load (p, pack (*xml));
    EXPECT_EQ (plain (p, "zorvane"), defaultOf (p, "zorvane"));
    EXPECT_EQ (plain (p, "b2_thr"), defaultOf (p, "b2_thr"));
    EXPECT_EQ (plain (p, "character"), 2.0f);
    EXPECT_EQ (plain (p, "x3"), plain (source, "x3"));
    EXPECT_EQ (p.presetManager->currentName, maximo);
}

TEST (PluginState, ValuesThatReadAsNonFiniteCountAsMissing)
{
    // Read as the parameter state reads them (a float through juce::var), these are
    // NaN or infinite: the parameter takes its default and the rest of the blob loads.
    const char* badValues[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e300", "1e39",
                                "2.5E9761581421", "-1e+0000000000000000000000123" };
    for (auto* bad : badValues)
    {
        ZorvaneProcessor source;
        source.presetManager->applyPreset (12);
        auto xml = xmlOf (save (source));
        xml->getChildByAttribute ("id", "b1_thr")->setAttribute ("value", bad);
        xml->getChildByAttribute ("id", "mix")->setAttribute ("value", bad);

        // The parameter state reads any child by its "id", whatever its tag.
        auto* stray = xml->createNewChildElement ("OTHER");
        stray->setAttribute ("id", "out");
        stray->setAttribute ("value", bad);

        ZorvaneProcessor p;
        p.setPlainValueById ("b1_thr", -5.0f);
        p.setPlainValueById ("out", 6.0f);
        load (p, pack (*xml));

        EXPECT_EQ (plain (p, "b1_thr"), defaultOf (p, "b1_thr")) << bad;
        EXPECT_EQ (plain (p, "mix"), defaultOf (p, "mix")) << bad;
        EXPECT_EQ (plain (p, "out"), 0.0f) << bad;
        EXPECT_EQ (plain (p, "zorvane"), 82.0f) << bad;
        EXPECT_EQ (p.presetManager->currentName, maximo) << bad;
        for (auto* param : p.getParameters())
            EXPECT_TRUE (std::isfinite (param->getValue())) << bad;
    }
}

TEST (PluginState, ValuesAreReadAsTheFrameworkReadsThem)
{
    // The leading number counts and the rest of the text is ignored; text without
    // one reads as 0. Each result is then held to the parameter's range.
    struct Case { const char* id; const char* text; float expected; };
    const Case cases[] = {
        { "in", "12abc", 12.0f },      { "mix", "5,5", 5.0f },        { "in", "abc", 0.0f },
        { "in", "", 0.0f },            { "in", " ", 0.0f },           { "in", "0x10", 0.0f },
        { "in", "--1", 0.0f },         { "in", "1e", 1.0f },          { "in", ".", 0.0f },
        { "b1_thr", "-12.5", -12.5f }, { "b1_thr", " -12.5 ", -12.5f }, { "b1_thr", "-1.25e1", -12.5f },
        { "b1_thr", "-3", -3.0f },     { "b1_thr", "+0", 0.0f },      { "b1_thr", "-60.", -60.0f },
        { "b1_thr", "-999", -60.0f },  { "b1_thr", "3.4e38", 0.0f },  { "mix", "1e-50", 0.0f },
        { "mix", "5e-9761581421", 0.0f }, { "mix", "5e0000000000001", 50.0f },
    };
    for (const auto& c : cases)
    {
        ZorvaneProcessor source;
        source.presetManager->applyPreset (12);
        auto xml = xmlOf (save (source));
        xml->getChildByAttribute ("id", c.id)->setAttribute ("value", c.text);

        ZorvaneProcessor p;
        load (p, pack (*xml));
        EXPECT_EQ (plain (p, c.id), c.expected) << c.id << " '" << c.text << "'";
        EXPECT_EQ (plain (p, "zorvane"), 82.0f) << c.text;
    }
}

TEST (PluginState, LengthFieldLargerThanTheBlobIsCutToTheBytesPresent)
{
    ZorvaneProcessor source;
    source.presetManager->applyPreset (12);
    auto blob = save (source);
    auto* length = static_cast<juce::uint8*> (blob.getData()) + 4;
    const juce::uint32 huge = 0x7fffff00u;
    std::memcpy (length, &huge, 4);

    ZorvaneProcessor p;
    load (p, blob);
    EXPECT_EQ (plain (p, "zorvane"), 82.0f);
    EXPECT_EQ (p.presetManager->currentName, maximo);
}

TEST (PluginState, StoredBlobsKeepLoading)
{
    const std::pair<const char*, int> cases[] = { { "state-default.bin", 0 }, { "state-preset12.bin", 12 } };
    for (auto& [file, presetIndex] : cases)
    {
        const auto blob = dataFile (file);
        ASSERT_GT (blob.getSize(), 9u) << file;

        ZorvaneProcessor p;
        p.presetManager->applyPreset (5);
        load (p, blob);

        const auto& preset = p.presetManager->factoryPresets[(size_t) presetIndex];
        EXPECT_EQ (p.presetManager->currentName, preset.name) << file;
        for (const auto& [id, value] : preset.values)
            EXPECT_NEAR (plain (p, id), value, 1.0e-4f * juce::jmax (1.0f, std::abs (value))) << file << " " << id;
        EXPECT_EQ (plain (p, "os"), 1.0f);
        EXPECT_EQ (plain (p, "bypass"), 0.0f);
    }
}
