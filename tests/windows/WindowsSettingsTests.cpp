// The plug-in's own presets code on Windows: a user preset saved through the
// save dialog lands in the Presets folder inside the Windows user's Documents
// folder, byte for byte the file the Linux build writes, and lists and loads
// from there.

#include "editor/window/Content.h"
#include "editor/presets/PresetsMenu.h"
#include "processor/ZorvaneProcessor.h"
#include "processor/state/PresetManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    bool pumpUntil (const std::function<bool()>& done, int maxMs = 5000)
    {
        for (int waited = 0; ! done() && waited < maxMs; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return done();
    }

    juce::File presetsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
            .getChildFile ("NORVIK").getChildFile ("ZORVANE").getChildFile ("Presets");
    }

    void saveThroughDialog (zvui::Content& content, const juce::String& typed)
    {
        juce::Component::SafePointer<juce::AlertWindow> dialog (zvui::showSavePresetDialog (content));
        ASSERT_NE (dialog.getComponent(), nullptr);
        dialog->getTextEditor ("name")->setText (typed, false);
        juce::Component& asComponent = *dialog;   // keyPressed is public on Component
        EXPECT_TRUE (asComponent.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));
    }
}

TEST (WindowsSettings, SavedUserPresetLandsInDocumentsAndMatchesTheLinuxFile)
{
    ZorvaneProcessor processor;
    auto& manager = *processor.presetManager;
    zvui::Content content { processor };

    EXPECT_EQ (manager.getPresetsFolder().getFullPathName(), presetsFolder().getFullPathName());
    EXPECT_TRUE (presetsFolder().getFullPathName().endsWith ("\\Documents\\NORVIK\\ZORVANE\\Presets"))
        << presetsFolder().getFullPathName();

    manager.applyPreset (0);
    saveThroughDialog (content, "Mi voz");
    const auto saved = presetsFolder().getChildFile ("Mi voz.qubp");
    ASSERT_TRUE (saved.existsAsFile()) << saved.getFullPathName();

    // The same bytes as the golden file the Linux build's test pins (CR LF lines included).
    juce::MemoryBlock bytes, golden;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    ASSERT_TRUE (juce::File (ZORVANE_TEST_DATA_DIR).getChildFile ("preset-voz-control-total.qubp").loadFileAsData (golden));
    EXPECT_TRUE (bytes == golden);

    // Listed from there and loaded back into another instance with the same values.
    ZorvaneProcessor other;
    auto files = other.presetManager->getUserPresetFiles();
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), "Mi voz.qubp");
    ASSERT_TRUE (other.presetManager->loadPresetFile (files[0]));
    for (auto* p : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        ASSERT_NE (withId, nullptr);
        if (manager.isExcluded (withId->paramID))
            continue;
        EXPECT_EQ (other.parameters.getParameter (withId->paramID)->getValue(), p->getValue()) << withId->paramID;
    }
}
