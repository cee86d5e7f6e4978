// User preset files: the file format, the reader, listing and stepping, the
// save dialog and the presets menu. Every test has its own empty HOME, so the
// presets folder (Documents/NORVIK/ZORVANE/Presets) is a fresh temporary one.

#include "editor/window/Content.h"
#include "editor/presets/PresetsMenu.h"
#include "processor/ZorvaneProcessor.h"
#include "common/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace
{
    // A plain const char* passed to juce::String is expected to be ASCII. Going through
    // CharPointer_UTF8 decodes the multi-byte characters in literals such as "\xc3\x91", which
    // would otherwise become one character per byte.
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    // IDs that a saved file leaves out and that the reader skips when a file names them. The
    // format test removes these from allParameterIDs() and expects 52 to remain, so adding a
    // parameter means updating that number.
    const juce::StringArray excludedIDs { "bypass", "delta", "os", "dither", "gainmatch" };

    // Runs the message loop on the test's own thread in 10 ms slices until the condition holds or
    // the nominal time is used up. With maxMs = 200 that is at most 20 slices. The condition is
    // called repeatedly, at least twice, so it must tolerate that.
    bool pumpUntil (const std::function<bool()>& done, int maxMs = 5000)
    {
        for (int waited = 0; ! done() && waited < maxMs; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        // Asked once more, so a condition that came true during the very last slice still counts
        // as success.
        return done();
    }

    // A key as the focused dialog or menu receives it.
    bool pressKey (juce::Component& c, int keyCode) { return c.keyPressed (juce::KeyPress (keyCode)); }

    // The plain value a parameter is saved with.
    float savedPlainValue (const juce::RangedAudioParameter& p)
    {
        const auto& range = p.getNormalisableRange();
        // getValue() is normalised, so it is limited to 0..1 before the conversion to plain units,
        // then snapped to the range's legal steps. The result is computed from the parameter
        // itself and not from the raw value that plain() reads, which makes it an independent
        // expectation for the written file.
        return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getValue())));
    }

    // Each test gets a fresh instance of this fixture, so names, values and files do not carry
    // over from one test to the next. Saving goes through the real dialog, with key presses handed
    // to it directly and the message loop pumped by hand, so no operating system focus is needed.
    class UserPresets : public ::testing::Test
    {
    protected:
        // Runs after the test body but before the members are destroyed, so the content and
        // processor that a leftover dialog may refer to still exist here.
        void TearDown() override
        {
            // A dialog a failed test left open.
            while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            {
                // Ending the modal state only marks the dialog as finished. Its callbacks and any
                // deletion follow from the message loop, which is why the loop runs briefly before
                // the next dialog is looked up.
                modal->exitModalState (0);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }
        }

        // Only names the path. It does not create the folder, unlike manager.getPresetsFolder(),
        // so tests can use it to check whether the folder exists.
        juce::File presetsFolder() const { return home.settingsFolder().getChildFile ("Presets"); }

        // Writes the text as UTF-8 into the presets folder. The name may contain a subfolder, as
        // in "sub/inner.qubp", because the parent directory of the final path is what gets
        // created.
        juce::File writeFile (const juce::String& fileName, const juce::String& text) const
        {
            const auto file = presetsFolder().getChildFile (fileName);
            file.getParentDirectory().createDirectory();
            // The two false arguments mean no UTF-16 and no byte-order mark. The nullptr line
            // ending keeps CR and LF as given, where the default would turn them into CR LF.
            EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
            return file;
        }

        // For content that must reach the disk unconverted, such as malformed UTF-8 or a leading
        // byte-order mark. A trip through juce::String could alter those bytes.
        juce::File writeBytes (const juce::String& fileName, const void* data, size_t size) const
        {
            const auto file = presetsFolder().getChildFile (fileName);
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (file.replaceWithData (data, size));
            return file;
        }

        // Reads the live value in plain units. The ID must exist, since getRawParameterValue
        // returns null for an unknown one and the result is dereferenced at once.
        float plain (const juce::String& id) const { return processor.parameters.getRawParameterValue (id)->load(); }
        void set (const juce::String& id, float value) { processor.setPlainValueById (id, value); }

        // A snapshot of every listed parameter, excluded ones too. Comparing two snapshots with ==
        // is exact, so it suits checks that nothing moved, while loaded values are mostly compared
        // with a tolerance.
        std::map<juce::String, float> values() const
        {
            std::map<juce::String, float> all;
            for (const auto& id : allParameterIDs())
                all[id] = plain (id);
            return all;
        }

        // Opens the save dialog, types the text, presses the key and waits until the dialog is gone.
        void saveThroughDialog (const juce::String& typed, int keyCode = juce::KeyPress::returnKey)
        {
            // The SafePointer turns null when the dialog is deleted, and the wait below relies on
            // that. A failed ASSERT in this helper returns from the helper only, so the calling
            // test carries on.
            juce::Component::SafePointer<juce::AlertWindow> dialog (zvui::showSavePresetDialog (content));
            ASSERT_NE (dialog.getComponent(), nullptr);
            // Replaces the whole text, including the current preset name the dialog is prefilled
            // with; false suppresses the change notification.
            dialog->getTextEditor ("name")->setText (typed, false);
            EXPECT_TRUE (pressKey (*dialog, keyCode));
            ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));
        }

        // Keeps the manager's order, so comparing the result with a literal list checks the
        // sorting as well as the contents.
        juce::StringArray userFileNames() const
        {
            juce::StringArray names;
            for (const auto& f : manager.getUserPresetFiles())
                names.add (f.getFileName());
            return names;
        }

        zvtest::ScopedTemporaryHome home;   // first: set before anything looks for a folder
        // Members are built in this order and destroyed in reverse, so the temporary home outlives
        // the processor, and content goes before the processor it refers to.
        ZorvaneProcessor processor;
        PresetManager& manager = *processor.presetManager;
        zvui::Content content { processor };
    };

    // Valid for indices 0 to 13, the factory presets these tests count on. A negative i would
    // become a huge index through the cast.
    juce::String factoryName (const PresetManager& m, int i) { return m.factoryPresets[(size_t) i].name; }
}

//==============================================================================
// The file format

TEST_F (UserPresets, SavedFileIsTheFrameworkWritersTextByteForByte)
{
    // Golden files of two factory presets; ZORVANE_REGENERATE_GOLDEN=1 rewrites them.
    const std::pair<int, const char*> cases[] = { { 0, "preset-voz-control-total.qubp" },
                                                  { 8, "preset-drums-bus-con-pegada.qubp" } };

    for (const auto& [index, goldenName] : cases)
    {
        manager.applyPreset (index);
        // Both cases save to the same Golden.qubp, so the second round also replaces the file left
        // by the first.
        saveThroughDialog ("Golden");
        const auto saved = presetsFolder().getChildFile ("Golden.qubp");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (saved.loadFileAsData (bytes));

        const auto golden = juce::File (ZORVANE_TEST_DATA_DIR).getChildFile (goldenName);
        // The variable only has to exist; its value is not looked at. The golden file is read
        // after this point, so a regenerating run compares the new bytes with themselves and then
        // still runs the structural checks below.
        if (std::getenv ("ZORVANE_REGENERATE_GOLDEN") != nullptr)
            golden.replaceWithData (bytes.getData(), bytes.getSize());

        juce::MemoryBlock expected;
        ASSERT_TRUE (golden.loadFileAsData (expected)) << goldenName;
        // Compares size and contents. It is not fatal, so after a mismatch the checks below go on
        // to show which part of the format moved.
        EXPECT_TRUE (bytes == expected) << goldenName;

        // What the golden file holds, spelled out: the header and an empty line,
        // the root with "product", one "P" per non-excluded parameter in parameter
        // order, two-space indent, CR LF after every line, nothing else.
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
        juce::String expectedStart ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUBPRESET product=\"ZORVANE\">\r\n");
        ASSERT_TRUE (text.startsWith (expectedStart));
        ASSERT_TRUE (text.endsWith ("</QUBPRESET>\r\n"));
        // With every CR LF pair taken out, a remaining CR or LF can only be an unpaired one; -1
        // means none was found.
        EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "a bare CR or LF";

        // Cuts out the part between the root's start and end tags and splits it at LF only. Each
        // line therefore keeps its CR, which the check in the loop expects at the end.
        auto lines = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf (expectedStart, false, false)
                                                        .upToLastOccurrenceOf ("</QUBPRESET>", false, false),
                                                    "\n", "");
        // Drops the empty token left behind the last LF, so what remains is one entry per P line.
        lines.removeEmptyStrings();
        // A copy, since IDs are about to be removed. Removal keeps the order of the rest, so index
        // i here matches line i in the file.
        juce::StringArray expectedIDs (allParameterIDs());
        for (const auto& id : excludedIDs)
            expectedIDs.removeString (id);
        // Both counts are fatal checks, so the loop can index the two lists with the same i.
        ASSERT_EQ (expectedIDs.size(), 52);
        ASSERT_EQ (lines.size(), 52);

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto& id = expectedIDs[i];
            const auto prefix = "  <P id=\"" + id + "\" v=\"";
            ASSERT_TRUE (lines[i].startsWith (prefix) && lines[i].endsWith ("\"/>\r")) << lines[i];
            // Takes what lies between the prefix and the next quote: a line for "mix" ending in
            // v="40.0"/> gives "40.0".
            const auto v = lines[i].fromFirstOccurrenceOf (prefix, false, false).upToFirstOccurrenceOf ("\"", false, false);

            // The framework's double form: whole numbers with one decimal, others
            // with enough digits to give back the same float.
            const auto expectedValue = savedPlainValue (*processor.parameters.getParameter (id));
            // Exact on purpose. The text is parsed as a double and narrowed to float, and it must
            // land on the very float that was saved, with no tolerance.
            EXPECT_EQ ((float) v.getDoubleValue(), expectedValue) << id << " " << v;
            // A whole value such as -12 must be written "-12.0", neither "-12" nor "-12.00".
            if (expectedValue == std::round (expectedValue))
                EXPECT_EQ (v, juce::String ((int) expectedValue) + ".0") << id;
        }
    }
}

// Saves random values from one processor and loads them into a second one. It checks the written
// text first and the loaded parameters second, so a failure shows which side lost precision. The
// seed is fixed, so each run uses the same values.
TEST_F (UserPresets, FileSavedByOneInstanceLoadsExactlyIntoAnother)
{
    // Values away from every round number, the excluded ones included.
    juce::Random random (1913);
    // The random numbers are normalised positions in 0..1, which setValueNotifyingHost expects,
    // not plain values.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());

    // Captured before saving, in the form the writer is expected to use: converted to plain units
    // and snapped.
    std::map<juce::String, float> saved;
    for (const auto& id : allParameterIDs())
        saved[id] = savedPlainValue (*processor.parameters.getParameter (id));

    saveThroughDialog ("Round trip");
    const auto file = presetsFolder().getChildFile ("Round trip.qubp");
    ASSERT_TRUE (file.existsAsFile());

    // Every "v" reads back as exactly the float that was written.
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    int count = 0;
    for (auto* e : xml->getChildIterator())
    {
        ++count;
        EXPECT_EQ ((float) e->getDoubleAttribute ("v"), saved[e->getStringAttribute ("id")]) << e->getStringAttribute ("id");
    }
    // The loop above would pass on a root without children. The count proves that it really
    // compared 52 elements.
    EXPECT_EQ (count, 52);

    // A second processor in its default state, sharing the same temporary home.
    ZorvaneProcessor other;
    auto& otherManager = *other.presetManager;
    // Read before the load, so the last check of this test does not depend on what the default of
    // "bypass" is.
    const auto otherBypass = other.parameters.getParameter ("bypass")->getValue();
    ASSERT_TRUE (otherManager.loadPresetFile (file));
    EXPECT_EQ (otherManager.currentName, "Round trip");

    for (const auto& id : allParameterIDs())
    {
        auto* p = other.parameters.getParameter (id);
        if (excludedIDs.contains (id))
        {
            // The first instance had random values for these too. Finding the defaults here shows
            // that they did not travel through the file.
            EXPECT_EQ (p->getValue(), p->getDefaultValue()) << id;
            continue;
        }

        // The parameter was set to the saved plain value, snapped to its range.
        const auto& range = p->getNormalisableRange();
        // Normalised values are compared exactly, because the same snap and conversion is repeated
        // here on the saved value.
        EXPECT_EQ (p->getValue(), range.convertTo0to1 (range.snapToLegalValue (saved[id]))) << id;
        // The raw value has been to 0..1 and back, so it gets a tolerance: 1e-4 absolute up to a
        // magnitude of 1, and relative above that. A saved 2000 may be off by 0.2.
        EXPECT_NEAR (other.parameters.getRawParameterValue (id)->load(), saved[id],
                     1.0e-4f * juce::jmax (1.0f, std::abs (saved[id]))) << id;
    }
    EXPECT_EQ (other.parameters.getParameter ("bypass")->getValue(), otherBypass);
}

//==============================================================================
// The reader

TEST_F (UserPresets, ReaderCases)
{
    // One file content and its outcome. The text is measured with strlen, so it cannot contain a
    // zero byte. For a file that must not load, changes stays empty, which demands that no
    // parameter moves at all.
    struct Case
    {
        const char* what;
        const char* text;
        bool loads;
        std::map<juce::String, float> changes;   // every other parameter keeps its value
    };

    // Tags match in any letter case, but IDs and attribute names do not: "MIX" is unknown, "ID"
    // leaves the element without an id, and "V" counts as a missing v, giving 0. Values are
    // snapped, so 250 becomes 100 for "mix" and a missing v becomes 30 for "x1". 1e39 is finite as
    // a double but beyond the largest float, about 3.4e38, so it is treated like inf. Only direct
    // children of the root count: the "out" nested inside another P is ignored.
    const Case cases[] = {
        { "root and P in lower case", "<qubpreset><p id=\"mix\" v=\"40\"/><p id=\"b2_thr\" v=\"-12.5\"/></qubpreset>",
          true, { { "mix", 40.0f }, { "b2_thr", -12.5f } } },
        { "mixed case tags, no declaration or product", "<QubPreset><P id=\"mix\" v=\"41\"/></QubPreset>", true, { { "mix", 41.0f } } },
        { "excluded and unknown IDs skipped, the rest applies",
          "<QUBPRESET><P id=\"bypass\" v=\"1\"/><P id=\"os\" v=\"2\"/><P id=\"foo\" v=\"3\"/><P v=\"4\"/>"
          "<P id=\"MIX\" v=\"5\"/><P id=\"out\" v=\"-6\"/></QUBPRESET>",
          true, { { "out", -6.0f } } },
        { "missing v is 0, snapped into the range", "<QUBPRESET><P id=\"x1\"/><P id=\"in\"/></QUBPRESET>",
          true, { { "x1", 30.0f }, { "in", 0.0f } } },
        { "attribute names match exactly", "<QUBPRESET><P ID=\"mix\" v=\"7\"/><P id=\"out\" V=\"7\"/></QUBPRESET>",
          true, { { "out", 0.0f } } },
        { "values snapped to the range", "<QUBPRESET><P id=\"mix\" v=\"250\"/><P id=\"in\" v=\"-99\"/><P id=\"b1_ratio\" v=\"0.5\"/></QUBPRESET>",
          true, { { "mix", 100.0f }, { "in", -24.0f }, { "b1_ratio", 1.0f } } },
        { "a v that is not a finite number leaves the parameter alone",
          "<QUBPRESET><P id=\"mix\" v=\"nan\"/><P id=\"in\" v=\"inf\"/><P id=\"out\" v=\"-inf\"/>"
          "<P id=\"b1_gain\" v=\"1e39\"/><P id=\"b2_gain\" v=\"-1e300\"/><P id=\"x2\" v=\"NaN\"/><P id=\"b3_gain\" v=\"2\"/></QUBPRESET>",
          true, { { "b3_gain", 2.0f } } },
        { "text that is no number reads as 0", "<QUBPRESET><P id=\"b1_gain\" v=\"abc\"/></QUBPRESET>", true, { { "b1_gain", 0.0f } } },
        { "other elements, text and attributes ignored",
          "<QUBPRESET product=\"OTHER\" x=\"1\">text<Q id=\"mix\" v=\"3\"/><P id=\"mix\" v=\"9\" w=\"1\"><P id=\"out\" v=\"2\"/></P></QUBPRESET>",
          true, { { "mix", 9.0f } } },
        { "later elements win", "<QUBPRESET><P id=\"mix\" v=\"9\"/><P id=\"mix\" v=\"19\"/></QUBPRESET>", true, { { "mix", 19.0f } } },
        { "no P at all only renames", "<QUBPRESET product=\"ZORVANE\"/>", true, {} },
        { "a byte-order mark is allowed", "\xef\xbb\xbf<QUBPRESET><P id=\"mix\" v=\"12\"/></QUBPRESET>", true, { { "mix", 12.0f } } },
        { "another root", "<ZORVANEPARAMS><P id=\"mix\" v=\"12\"/></ZORVANEPARAMS>", false, {} },
        { "a root that only starts like it", "<QUBPRESETX><P id=\"mix\" v=\"12\"/></QUBPRESETX>", false, {} },
        { "truncated", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUBPRESET product=\"ZORVANE\">\r\n  <P id=\"mix\" v=\"12\"/>\r\n  <P id=\"in\" v=\"1", false, {} },
        { "unclosed root", "<QUBPRESET><P id=\"mix\" v=\"12\"/>", false, {} },
        { "empty", "", false, {} },
        { "white space only", " \r\n\t", false, {} },
        { "not XML", "mix=12", false, {} },
        { "malformed UTF-8 in an attribute", "<QUBPRESET><P id=\"mix\" v=\"1\xc3\"/><P id=\"in\" v=\"\xff\xfe\"/></QUBPRESET>", false, {} },
        { "a lone continuation byte", "<QUBPRESET><P id=\"mix\" v=\"12\"/>\x80</QUBPRESET>", false, {} },
        { "an instruction followed by text inside the root", "<QUBPRESET><P id=\"mix\" v=\"12\"/><?x?> b</QUBPRESET>", false, {} },
        { "an instruction before the root", "<?xml version=\"1.0\"?>\r\n<?other?>\r\n<QUBPRESET><P id=\"mix\" v=\"12\"/></QUBPRESET>",
          true, { { "mix", 12.0f } } },
        { "a truncated multi-byte character at the end", "<QUBPRESET><P id=\"mix\" v=\"12\"/></QUBPRESET>\xf0\x9f", false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starting values that differ from what the cases write, so both a change and a wrongly
        // applied value show up. "bypass" starts at 0 because one case tries to set it to 1.
        set ("mix", 55.0f);
        set ("in", 3.0f);
        set ("out", -2.0f);
        set ("b1_gain", 4.0f);
        set ("bypass", 0.0f);
        manager.currentName = "before";
        // Taken anew for each case, since they share one processor: "b2_thr" stays at -12.5 after
        // the first case and belongs to the starting point of the later ones.
        const auto before = values();

        const auto file = writeBytes ("Case.qubp", c.text, std::strlen (c.text));
        EXPECT_EQ (manager.loadPresetFile (file), c.loads);
        EXPECT_EQ (manager.currentName, c.loads ? "Case" : "before");

        // Goes through every parameter, not just the named ones. For a rejected file this proves
        // that nothing was applied part-way: the truncated case holds a complete "mix" of 12
        // before the cut, yet "mix" must still be 55.
        for (const auto& [id, value] : before)
        {
            const auto changed = c.changes.find (id);
            // The tolerance covers the conversion to the normalised value and back.
            EXPECT_NEAR (plain (id), changed != c.changes.end() ? changed->second : value, 1.0e-3f) << id;
        }
    }
}

// Preset 8 supplies the file and preset 12 the state it is loaded over, so each parameter can be
// traced to one or the other.
TEST_F (UserPresets, PartialFileChangesOnlyWhatItNames)
{
    // A saved file cut down to its first ten parameters still loads them.
    manager.applyPreset (8);
    saveThroughDialog ("Drums");
    const auto drums = values();

    manager.applyPreset (12);
    const auto before = values();
    auto text = presetsFolder().getChildFile ("Drums.qubp").loadFileAsString();
    auto lines = juce::StringArray::fromLines (text);
    lines.removeRange (13, 42);   // header, empty line, root, ten P lines kept
    const auto file = writeFile ("Part.qubp", lines.joinIntoString ("\r\n"));

    ASSERT_TRUE (manager.loadPresetFile (file));
    EXPECT_EQ (manager.currentName, "Part");
    const auto& ids = allParameterIDs();
    // Relies on the first ten IDs all being saved ones. An excluded ID among them would shift the
    // P lines against the indices, and i < 10 would no longer match the file.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_NEAR (plain (ids[i]), (i < 10 ? drums : before).at (ids[i]), 1.0e-3f) << ids[i];
}

TEST_F (UserPresets, AFileThatVanishedOrIsNoFileLoadsNothing)
{
    set ("mix", 55.0f);
    manager.currentName = "before";
    const auto before = values();

    const auto gone = writeFile ("Gone.qubp", "<QUBPRESET><P id=\"mix\" v=\"12\"/></QUBPRESET>");
    // Taken while the file still exists, as a menu does when it is built. The entry then points to
    // a file that is gone.
    const auto list = manager.getUserPresetFiles();
    ASSERT_EQ (list.size(), 1);
    ASSERT_TRUE (gone.deleteFile());

    EXPECT_FALSE (manager.loadPresetFile (list[0]));
    // A default juce::File has an empty path, and the folder below exists but is no file. Both
    // must be refused like the deleted file, leaving name and values alone.
    EXPECT_FALSE (manager.loadPresetFile (juce::File()));
    EXPECT_FALSE (manager.loadPresetFile (presetsFolder()));
    EXPECT_EQ (manager.currentName, "before");
    EXPECT_EQ (values(), before);

    // Chosen from a menu built before it vanished: the common tail still runs.
    processor.activeAbSlot = 1;
    content.analysisDone = true;
    // The first user item stands for index 0 of the list, the deleted file. The load fails, yet
    // the A/B slot and the analysis flag are reset just as after a successful choice.
    zvui::handlePresetsMenuResult (content, zvui::firstUserPresetItem, list);
    EXPECT_EQ (values(), before);
    EXPECT_EQ (manager.currentName, "before");
    EXPECT_EQ (processor.activeAbSlot, 0);
    EXPECT_FALSE (content.analysisDone);
}

TEST_F (UserPresets, ReaderOpensNothingButTheFile)
{
    // The framework would read an external DTD named by the file from disk;
    // a preset file is read on its own.
    writeFile ("other.dtd", "<!ENTITY m \"77\">");
    // The entity m is defined only in the DTD, so "mix" could become 77 only if that second file
    // had been read.
    const auto file = writeFile ("Ext.qubp", "<!DOCTYPE QUBPRESET SYSTEM \"other.dtd\"><QUBPRESET><P id=\"mix\" v=\"&m;\"/></QUBPRESET>");
    set ("mix", 55.0f);
    // The result is ignored because the test leaves open whether such a file loads or is refused.
    // Only the value 77 would give the DTD away.
    manager.loadPresetFile (file);
    EXPECT_NE (plain ("mix"), 77.0f);
}

//==============================================================================
// Folder and listing

TEST_F (UserPresets, ListHoldsOnlyQubpFilesSortedByPathIgnoringCase)
{
    // Covers mixed-case extensions, a hidden file, an extra dot, a different last extension, no
    // extension at all and a subfolder. In upper case "A.B.QUBP" comes before "A.QUBP", since B
    // precedes Q after the shared "A.".
    for (auto* name : { "b.qubp", "A.QUBP", "c.QuBp", ".hidden.qubp", "a.b.qubp", "_z.qubp", "notes.txt",
                        "x.qubp.bak", "qubp", "sub/inner.qubp" })
        writeFile (name, "<QUBPRESET/>");
    // A directory with a matching extension must not be listed as a preset.
    presetsFolder().getChildFile ("folder.qubp").createDirectory();

    // Upper-case folding puts "_" (0x5f) after the letters; lower-case folding would not.
    EXPECT_EQ (userFileNames(), (juce::StringArray { ".hidden.qubp", "a.b.qubp", "A.QUBP", "b.qubp", "c.QuBp", "_z.qubp" }));

    // Preset names: the file name without its extension.
    const auto files = manager.getUserPresetFiles();
    // Only the last extension is removed, so "a.b.qubp" is named "a.b" and the leading dot of
    // ".hidden" survives.
    EXPECT_EQ (files[0].getFileNameWithoutExtension(), ".hidden");
    EXPECT_EQ (files[1].getFileNameWithoutExtension(), "a.b");

    // Read afresh every time.
    presetsFolder().getChildFile ("b.qubp").deleteFile();
    writeFile ("B2.qubp", "<QUBPRESET/>");
    EXPECT_EQ (userFileNames(), (juce::StringArray { ".hidden.qubp", "a.b.qubp", "A.QUBP", "B2.qubp", "c.QuBp", "_z.qubp" }));
}

TEST_F (UserPresets, PresetsFolderIsCreatedWhenAskedFor)
{
    // Shows that building the processor and the content has not created the folder, so the call
    // below must be what does.
    ASSERT_FALSE (presetsFolder().exists());
    EXPECT_EQ (manager.getPresetsFolder(), presetsFolder());
    EXPECT_TRUE (presetsFolder().isDirectory());
    EXPECT_TRUE (manager.getUserPresetFiles().isEmpty());
}

TEST_F (UserPresets, AFolderThatCannotBeCreatedGivesAnEmptyListAndASilentFailedSave)
{
    // A plain file where the folder should be.
    presetsFolder().getParentDirectory().createDirectory();
    // The name is now taken by a file, so creating a directory there fails. The check at the end
    // makes sure that the failed save has not replaced this file.
    ASSERT_TRUE (presetsFolder().replaceWithText ("in the way"));

    EXPECT_TRUE (manager.getUserPresetFiles().isEmpty());

    manager.currentName = "before";
    saveThroughDialog ("Nuevo");
    EXPECT_EQ (manager.currentName, "before");
    // Zero is the state without a toast. Together with the unchanged name it shows that the failed
    // save did not announce success.
    EXPECT_EQ (content.savedToastUntilMs, 0u);
    EXPECT_TRUE (presetsFolder().existsAsFile());

    // The menu shows no user section; stepping covers the factory presets only.
    const auto menu = zvui::buildPresetsMenu (manager, manager.getUserPresetFiles()); // the iterator keeps a reference
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
        EXPECT_NE (it.getItem().text, "MIS PRESETS");

    // 13 is the last factory preset. With an empty user list one step forward wraps to 0.
    manager.applyPreset (13);
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName, factoryName (manager, 0));
}

//==============================================================================
// Current index and stepping

TEST_F (UserPresets, CurrentIndexSearchesFactoryPresetsFirstAndMatchesExactly)
{
    writeFile ("Mine.qubp", "<QUBPRESET/>");
    // A user file that shares its name with factory preset 2, so that name can be found in both
    // groups.
    writeFile (factoryName (manager, 2) + ".qubp", "<QUBPRESET/>");
    const auto list = manager.getUserPresetFiles();
    ASSERT_EQ (list.size(), 2);
    // Where "Mine" lands depends on how the factory preset's name sorts against it, so its
    // position is looked up instead of assumed.
    const auto mineAt = list[0].getFileName() == "Mine.qubp" ? 0 : 1;

    // Factory presets take 0 to 13 and user files follow from 14 in list order, so "Mine" is 14 or
    // 15 here. -1 means not found; the extension is not part of a preset name.
    const std::pair<juce::String, int> cases[] = {
        { factoryName (manager, 0), 0 },
        { factoryName (manager, 13), 13 },
        { factoryName (manager, 2), 2 },    // a user file of that name too: the factory preset wins
        { "Mine", 14 + mineAt },
        { "mine", -1 },                     // letter case counts
        { "Mine.qubp", -1 },
        { "Default", -1 },
        { "", -1 },
    };

    for (const auto& [name, expected] : cases)
    {
        // Setting the name is enough: the search goes by currentName and not by the parameter
        // values or by what was loaded last.
        manager.currentName = name;
        EXPECT_EQ (manager.findCurrentPresetIndex (list), expected) << name;
    }
}

TEST_F (UserPresets, StepsThroughFactoryThenUserPresetsWithWrapAround)
{
    // The two files carry different "mix" values, so the value shows which one was really loaded,
    // beyond the name.
    writeFile ("u1.qubp", "<QUBPRESET><P id=\"mix\" v=\"11\"/></QUBPRESET>");
    writeFile ("u2.qubp", "<QUBPRESET><P id=\"mix\" v=\"22\"/></QUBPRESET>");
    const auto f = [this] (int i) { return factoryName (manager, i); };

    struct Step { juce::String from; int step; juce::String to; };
    // With two user files the cycle has 16 entries: 0 to 13 factory, 14 "u1", 15 "u2". One step
    // from 15 wraps to 0, and one back from 0 wraps to 15. A name that is not found goes to 0 in
    // either direction, so stepping back from "Default" does not end at "u2".
    const Step cases[] = {
        { "Default", 1, f (0) },   // not found: factory preset 0 either way
        { "Default", -1, f (0) },
        { f (0), 1, f (1) },
        { f (13), 1, "u1" },
        { "u1", 1, "u2" },
        { "u2", 1, f (0) },        // past the last user file: back to the first factory preset
        { f (0), -1, "u2" },       // before the first: the last user file
        { "u2", -1, "u1" },
        { "u1", -1, f (13) },
        { "U1", 1, f (0) },        // letter case differs: not found
    };

    for (const auto& c : cases)
    {
        manager.currentName = c.from;
        // Puts "mix" away from 11 and 22, so a value left by an earlier case cannot pass for a
        // fresh load.
        set ("mix", 55.0f);
        manager.stepPreset (c.step);
        EXPECT_EQ (manager.currentName, c.to) << c.from << " " << c.step;
        if (c.to == "u1" || c.to == "u2")
            EXPECT_EQ (plain ("mix"), c.to == "u1" ? 11.0f : 22.0f);
    }

    // A user file that no longer loads: the step stays where it was.
    presetsFolder().getChildFile ("u1.qubp").replaceWithText ("broken");
    // The next entry after factory preset 13 is the broken "u1". The name must stay, which also
    // shows that the step does not skip ahead to "u2".
    manager.currentName = f (13);
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName, f (13));
}

// The cycle is just the 14 factory presets here: 13 plus one gives 0, and 0 minus one gives 13.
TEST_F (UserPresets, WithoutUserFilesSteppingWrapsOverTheFactoryPresets)
{
    manager.applyPreset (13);
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName, factoryName (manager, 0));
    manager.stepPreset (-1);
    EXPECT_EQ (manager.currentName, factoryName (manager, 13));
}

//==============================================================================
// The save dialog

TEST_F (UserPresets, SaveDialogShowsTheCurrentNameAndItsTwoButtons)
{
    manager.currentName = "Mi voz";
    juce::Component::SafePointer<juce::AlertWindow> dialog (zvui::showSavePresetDialog (content));
    ASSERT_NE (dialog.getComponent(), nullptr);

    EXPECT_EQ (dialog->getName(), "Guardar preset");
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Mi voz");
    // A password character of 0 means that the name is shown as typed.
    EXPECT_FALSE (dialog->getTextEditor ("name")->getPasswordCharacter() != 0);
    EXPECT_EQ (dialog->getNumButtons(), 2);

    EXPECT_EQ (dialog->getDescription(), "Guardar preset. Nombre del preset:");   // title and message

    juce::StringArray buttons;
    // The buttons are read from the dialog's children, so the comparison also fixes their order,
    // with the save button first.
    for (auto* child : dialog->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            buttons.add (b->getButtonText());
    EXPECT_EQ (buttons, (juce::StringArray { "Guardar", "Cancelar" }));

    // Confirming at once saves under the current name.
    EXPECT_TRUE (pressKey (*dialog, juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));
    EXPECT_TRUE (presetsFolder().getChildFile ("Mi voz.qubp").existsAsFile());
}

// Runs typed names through the dialog and checks the file, the current name and the toast
// together: either all three change or none does.
TEST_F (UserPresets, SaveNameRules)
{
    // typed and file are UTF-8. A null file means that nothing may be saved, because the name ends
    // up empty or the dialog is cancelled.
    struct Case { const char* typed; int key; const char* file; };
    const Case cases[] = {
        { "  Mi preset: final  ", juce::KeyPress::returnKey, "Mi preset final" },
        { "a/b\\c*d?e\"f<g>h|i", juce::KeyPress::returnKey, "abcdefghi" },
        { "\xc3\x91u \xc2\xb7 voz", juce::KeyPress::returnKey, "\xc3\x91u \xc2\xb7 voz" },
        { "???", juce::KeyPress::returnKey, nullptr },
        { " \t ", juce::KeyPress::returnKey, nullptr },
        { "", juce::KeyPress::returnKey, nullptr },
        { "Cancelled", juce::KeyPress::escapeKey, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Each case starts without a folder, so the listing can only show its own file and the
        // save has to create the folder again.
        presetsFolder().deleteRecursively();
        manager.currentName = "before";
        content.savedToastUntilMs = 0;

        // Read before the dialog opens. The toast must end 2500 ms after the save, and the save
        // lies between this moment and the check below, which gives the lower and the upper limit.
        const auto start = juce::Time::getMillisecondCounter();
        saveThroughDialog (utf8 (c.typed), c.key);

        if (c.file == nullptr)
        {
            EXPECT_EQ (userFileNames(), juce::StringArray());
            EXPECT_EQ (manager.currentName, "before");
            EXPECT_EQ (content.savedToastUntilMs, 0u);
            continue;
        }

        EXPECT_EQ (userFileNames(), juce::StringArray (utf8 (c.file) + ".qubp"));
        EXPECT_EQ (manager.currentName, utf8 (c.file));
        EXPECT_GE (content.savedToastUntilMs, start + 2500);
        EXPECT_LE (content.savedToastUntilMs, juce::Time::getMillisecondCounter() + 2500);
    }
}

TEST_F (UserPresets, SavingReplacesAFileAndTouchesNothingElse)
{
    // Not a valid preset, so the later check for "<?xml" can only pass once the content has been
    // replaced.
    writeFile ("Mine.qubp", "old");
    set ("mix", 33.0f);
    // copyState() flushes pending parameter changes into the state tree. Without it the change to
    // "mix" could reach the undo history after the clearing below and look like something the save
    // had done.
    processor.parameters.copyState();
    processor.undoManager.clearUndoHistory();
    // Slot 1 and a finished analysis are what a menu choice would reset. Saving must leave both as
    // they are.
    processor.activeAbSlot = 1;
    content.analysisDone = true;
    const auto before = values();

    saveThroughDialog ("Mine");

    EXPECT_TRUE (presetsFolder().getChildFile ("Mine.qubp").loadFileAsString().startsWith ("<?xml"));
    EXPECT_EQ (manager.currentName, "Mine");
    // Flushes once more, so any parameter change made by the save would be in the undo history
    // before canUndo() is asked.
    processor.parameters.copyState();
    EXPECT_EQ (values(), before);
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.activeAbSlot, 1);
    EXPECT_TRUE (content.analysisDone);

    // Saved under a factory preset's name ("·" is a legal file name character): the
    // file exists, but the factory preset is found first.
    saveThroughDialog (factoryName (manager, 0));
    EXPECT_TRUE (presetsFolder().getChildFile (factoryName (manager, 0) + ".qubp").existsAsFile());
    EXPECT_EQ (manager.currentName, factoryName (manager, 0));
    // 0 is the factory preset itself; the user file of the same name would have given 14 or more.
    EXPECT_EQ (manager.findCurrentPresetIndex (manager.getUserPresetFiles()), 0);
}

TEST_F (UserPresets, DialogOfAClosedEditorSavesNothing)
{
    // A second content on the same processor. It can be destroyed on its own while the fixture's
    // processor and manager live on.
    auto other = std::make_unique<zvui::Content> (processor);
    juce::Component::SafePointer<juce::AlertWindow> dialog (zvui::showSavePresetDialog (*other));
    dialog->getTextEditor ("name")->setText ("Late", false);
    // The content goes away while its dialog is still open. The dialog must survive this, accept
    // the key press below and close without saving "Late".
    other.reset();

    EXPECT_TRUE (pressKey (*dialog, juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));
    EXPECT_FALSE (presetsFolder().getChildFile ("Late.qubp").exists());
}

//==============================================================================
// The presets menu

namespace
{
    // One menu item reduced to the properties the tests compare, so a whole menu can be checked as
    // a vector with a single ==.
    struct MenuLine
    {
        int id;
        juce::String text;
        bool ticked, enabled, header, separator;
        bool operator== (const MenuLine& o) const
        {
            return id == o.id && text == o.text && ticked == o.ticked && enabled == o.enabled
                   && header == o.header && separator == o.separator;
        }
    };

    // Found by GoogleTest when a comparison fails, so the message shows readable menu lines
    // instead of raw bytes. Only the unusual states are printed, such as "disabled" and not
    // "enabled".
    std::ostream& operator<< (std::ostream& os, const MenuLine& l)
    {
        return os << l.id << " \"" << l.text << "\"" << (l.ticked ? " ticked" : "") << (l.enabled ? "" : " disabled")
                  << (l.header ? " header" : "") << (l.separator ? " separator" : "");
    }

    // Flattens the top level of a menu in display order. The iterator refers to the menu and does
    // not copy it, so the menu must live for as long as the loop runs.
    std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuLine> lines;
        juce::PopupMenu::MenuItemIterator it (menu);
        while (it.next())
        {
            const auto& item = it.getItem();
            lines.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled, item.isSectionHeader, item.isSeparator });
        }
        return lines;
    }

    // Section headers and separators have the ID 0 and count as enabled, since that is how the
    // items report themselves.
    MenuLine header (const juce::String& text) { return { 0, text, false, true, true, false }; }
    MenuLine item (int id, const juce::String& text, bool ticked = false) { return { id, text, ticked, true, false, false }; }
    MenuLine separator() { return { 0, {}, false, true, false, true }; }
}

TEST_F (UserPresets, MenuListsFactoryPresetsUserFilesAndTheCommands)
{
    // Builds the expected menu from the user names in listing order and the current name. A tick
    // is set wherever the name matches, so two items can be ticked at once.
    const auto expectedMenu = [this] (const juce::StringArray& userNames, const juce::String& current)
    {
        // The literal is split because a hex escape takes in every hex digit that follows; without
        // the break the B of the next letters would be read as part of \x81.
        std::vector<MenuLine> lines { header (utf8 ("DE F\xc3\x81" "BRICA")) };
        // Factory IDs run from 1 to 14, since 0 is the menu's result for being dismissed. User
        // files count from 1000 in list order.
        for (int i = 0; i < 14; ++i)
            lines.push_back (item (1 + i, factoryName (manager, i), factoryName (manager, i) == current));
        if (! userNames.isEmpty())
        {
            lines.push_back (header ("MIS PRESETS"));
            for (int i = 0; i < userNames.size(); ++i)
                lines.push_back (item (1000 + i, userNames[i], userNames[i] == current));
        }
        lines.push_back (separator());
        lines.push_back (item (5000, utf8 ("Guardar preset\xe2\x80\xa6")));
        lines.push_back (item (5001, "Abrir la carpeta de presets"));
        return lines;
    };

    // No user files, a name found nowhere: no user section, nothing ticked.
    manager.currentName = "Default";
    EXPECT_EQ (linesOf (zvui::buildPresetsMenu (manager, manager.getUserPresetFiles())), expectedMenu ({}, "Default"));

    // A user file named like the current factory preset is ticked with it.
    writeFile ("zeta.qubp", "<QUBPRESET/>");
    writeFile (factoryName (manager, 8) + ".qubp", "<QUBPRESET/>");
    writeFile ("Alfa.qubp", "<QUBPRESET/>");
    const auto list = manager.getUserPresetFiles();
    // ID 9 is factory preset 8, because the IDs start at 1.
    zvui::handlePresetsMenuResult (content, 9, list);
    ASSERT_EQ (manager.currentName, factoryName (manager, 8));
    EXPECT_EQ (linesOf (zvui::buildPresetsMenu (manager, list)),
               expectedMenu ({ "Alfa", factoryName (manager, 8), "zeta" }, factoryName (manager, 8)));

    // The same list with a different current name: the tick moves to "zeta" alone, so it depends
    // on the name and not on how the preset was chosen.
    manager.currentName = "zeta";
    EXPECT_EQ (linesOf (zvui::buildPresetsMenu (manager, list)), expectedMenu ({ "Alfa", factoryName (manager, 8), "zeta" }, "zeta"));
}

TEST_F (UserPresets, MenuChoiceAppliesInItsOwnUndoStepThenResetsAbAndTheAnalysis)
{
    manager.applyPreset (3);
    processor.parameters.copyState();
    // Clears what applying preset 3 left behind, after flushing it. The change of "mix" to 12 then
    // gets a transaction of its own, which the undo checks below depend on.
    processor.undoManager.clearUndoHistory();
    processor.undoManager.beginNewTransaction();
    set ("mix", 12.0f);
    processor.parameters.copyState();
    const auto edited = values();

    // Puts slot, analysis flag and problem list into a state that a menu choice has to clear, so a
    // reset that did not happen becomes visible.
    const auto resetMarkers = [this]
    {
        processor.activeAbSlot = 1;
        content.analysisDone = true;
        content.problems.push_back ({ 1000.0f, "Medios 1.0 kHz", "atenuado", 1 });
    };
    const auto expectMarkersCleared = [this]
    {
        EXPECT_EQ (processor.activeAbSlot, 0);
        EXPECT_FALSE (content.analysisDone);
        EXPECT_TRUE (content.problems.empty());
    };

    // The ticked factory preset chosen again is applied again.
    resetMarkers();
    // Kept to prove that going back to slot 0 does not overwrite the contents of slot 1.
    const auto slotB = processor.abSlots[1];
    // ID 4 is factory preset 3, the one whose name is already current. It must be applied again,
    // which "mix" moving away from 12 shows.
    zvui::handlePresetsMenuResult (content, 4, {});
    EXPECT_EQ (manager.currentName, factoryName (manager, 3));
    EXPECT_NE (plain ("mix"), 12.0f);
    expectMarkersCleared();
    EXPECT_TRUE (processor.abSlots[1] == slotB);

    // One undo step takes the preset back off, and only that.
    processor.undoManager.undo();
    // If the preset had joined the transaction of the earlier edit, this single undo would also
    // have taken "mix" back from 12.
    EXPECT_EQ (values(), edited);

    // A user file from the captured list, in its own undo step.
    const auto file = writeFile ("Mine.qubp", "<QUBPRESET><P id=\"mix\" v=\"66\"/></QUBPRESET>");
    resetMarkers();
    zvui::handlePresetsMenuResult (content, 1000, juce::Array<juce::File> { file });
    EXPECT_EQ (manager.currentName, "Mine");
    EXPECT_EQ (plain ("mix"), 66.0f);
    expectMarkersCleared();
    processor.undoManager.undo();
    EXPECT_EQ (plain ("mix"), 12.0f);

    // An ID past the captured list loads nothing, and still resets the markers.
    resetMarkers();
    // 1001 asks for index 1 of a list with one file. It must be turned away by the size of the
    // list, while the markers are reset as for any user item.
    zvui::handlePresetsMenuResult (content, 1001, juce::Array<juce::File> { file });
    EXPECT_EQ (plain ("mix"), 12.0f);
    expectMarkersCleared();

    // Dismissed, or an ID above the commands: nothing at all.
    for (auto result : { 0, -1, 5002, 99999 })
    {
        resetMarkers();
        zvui::handlePresetsMenuResult (content, result, { file });
        EXPECT_EQ (processor.activeAbSlot, 1) << result;
        EXPECT_TRUE (content.analysisDone) << result;
        // No dialog may have opened either: 5002 lies just above the two commands and must not be
        // taken for one of them.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
    EXPECT_EQ (plain ("mix"), 12.0f);
}

TEST_F (UserPresets, MenuSaveCommandOpensTheDialog)
{
    zvui::handlePresetsMenuResult (content, 5000, {});
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Guardar preset");

    // A raw pointer would not show that the dialog has been deleted, so the wait below watches
    // this one.
    juce::Component::SafePointer<juce::AlertWindow> safe (dialog);
    EXPECT_TRUE (pressKey (*dialog, juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return safe == nullptr; }));
    EXPECT_TRUE (manager.getUserPresetFiles().isEmpty());
}

TEST_F (UserPresets, ShownMenuSitsBelowThePresetBoxAndKeepsTheListItOpenedWith)
{
    // The content scaled inside a window, as in the editor.
    juce::Component window;
    window.setBounds (100, 80, 720, 450);
    window.addAndMakeVisible (content);
    content.setTransform (juce::AffineTransform::scale (0.5f));
    window.addToDesktop (0);
    window.setVisible (true);

    // A popup menu is a desktop window of its own, so the first showing desktop component other
    // than the test's window is taken to be the menu.
    const auto findMenuWindow = [&window]() -> juce::Component*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &window && c->isShowing())
                return c;
        return nullptr;
    };

    writeFile ("b.qubp", "<QUBPRESET><P id=\"mix\" v=\"22\"/></QUBPRESET>");
    set ("mix", 55.0f);
    zvui::showPresetsMenu (content);
    juce::Component* menu = nullptr;
    // The condition stores the window it finds, so menu is valid as soon as the wait succeeds.
    ASSERT_TRUE (pumpUntil ([&] { return (menu = findMenuWindow()) != nullptr; }));

    // The preset box (475, 26, 233, 32) at half size inside the window: (337, 93, 117, 16) on screen.
    const auto box = juce::Rectangle<int> (100 + 237, 80 + 13, 117, 16);
    EXPECT_EQ (content.localAreaToGlobal (juce::Rectangle<int> (475, 26, 233, 32)), box);
    const auto menuArea = menu->getScreenBounds();
    // The box ends at 93 + 16 = 109, so the menu's top edge may lie between 107 and 117. The
    // margin allows for the menu's own border.
    EXPECT_GE (menuArea.getY(), box.getBottom() - 2) << menuArea.toString();
    EXPECT_LE (menuArea.getY(), box.getBottom() + 8) << menuArea.toString();
    EXPECT_LE (std::abs (menuArea.getX() - box.getX()), 8) << menuArea.toString();

    // A file that sorts first, added while the menu is open, does not shift the IDs:
    // the fifteenth choice is still "b".
    writeFile ("a.qubp", "<QUBPRESET><P id=\"mix\" v=\"11\"/></QUBPRESET>");
    // Headers cannot be selected with the keys, so 14 presses cover the factory presets and the
    // fifteenth reaches the first user file. Had the folder been read again, that would be "a"
    // with a "mix" of 11.
    for (int i = 0; i < 15; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The choice arrives through the message loop after the key press, so the name has to be
    // waited for.
    ASSERT_TRUE (pumpUntil ([&] { return manager.currentName == "b"; }));
    EXPECT_EQ (plain ("mix"), 22.0f);

    // Closed with the editor still open behind it: nothing happens.
    zvui::showPresetsMenu (content);
    ASSERT_TRUE (pumpUntil ([&] { return findMenuWindow() != nullptr; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return findMenuWindow() == nullptr; }));
    EXPECT_EQ (manager.currentName, "b");

    // content is a fixture member and outlives the local window, so it is detached before the
    // window is destroyed.
    window.removeChildComponent (&content);
}

TEST_F (UserPresets, MenuOfAClosedEditorDoesNothing)
{
    writeFile ("b.qubp", "<QUBPRESET><P id=\"mix\" v=\"22\"/></QUBPRESET>");
    auto other = std::make_unique<zvui::Content> (processor);
    // This content has no parent window, so it goes on the desktop itself to give the menu
    // something on screen to open at.
    other->addToDesktop (0);
    other->setVisible (true);
    zvui::showPresetsMenu (*other);
    // Destroyed while the menu is still pending or open, so the menu's result arrives for a
    // content that no longer exists.
    other.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // The condition is never true, so this simply runs the loop for about 200 ms and gives a late
    // menu callback time to arrive before the check. The false result is expected and ignored.
    pumpUntil ([] { return false; }, 200);
    EXPECT_NE (manager.currentName, "b");
}
