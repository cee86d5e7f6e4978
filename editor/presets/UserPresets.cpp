#include "processor/state/PresetManager.h"

#include "editor/window/Content.h"
#include "editor/presets/PresetsMenu.h"
#include "editor/window/Settings.h"
#include "processor/state/XmlText.h"
#include "processor/ZorvaneProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    const char* const presetRootTag = "QUBPRESET";
    const char* const presetParamTag = "P";
    const juce::Identifier productAttribute ("product");
    const juce::Identifier idAttribute ("id");
    const juce::Identifier valueAttribute ("v");

    constexpr int numFactorySteps = 14;

    juce::String presetNameOf (const juce::File& file)
    {
        return file.getFileNameWithoutExtension();
    }

    // The current settings as a preset document: every non-excluded ranged
    // parameter in parameter order, with its plain value.
    std::unique_ptr<juce::XmlElement> createPresetDocument (const PresetManager& manager)
    {
        auto root = std::make_unique<juce::XmlElement> (presetRootTag);
        root->setAttribute (productAttribute, zv::productName);

        for (auto* p : manager.parameters.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            if (ranged == nullptr || manager.isExcluded (ranged->paramID))
                continue;

            const auto& range = ranged->getNormalisableRange();
            const auto plain = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getValue())));

            auto* element = root->createNewChildElement (presetParamTag);
            element->setAttribute (idAttribute, ranged->paramID);
            element->setAttribute (valueAttribute, (double) plain);
        }

        return root;
    }
}

juce::File PresetManager::getPresetsFolder() const
{
    auto folder = getSettingsFolder().getChildFile ("Presets");
    folder.createDirectory();   // a failed creation shows as an empty list
    return folder;
}

juce::Array<juce::File> PresetManager::getUserPresetFiles() const
{
    // The framework's wildcard follows the file system's letter case, so the
    // extension is matched here, ignoring case.
    juce::Array<juce::File> files;
    for (const auto& file : getPresetsFolder().findChildFiles (juce::File::findFiles, false, "*"))
        if (file.getFileName().matchesWildcard ("*.qubp", true))
            files.add (file);

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto& pathA = a.getFullPathName();
        const auto& pathB = b.getFullPathName();
        const auto folded = pathA.compareIgnoreCase (pathB);
        return folded != 0 ? folded < 0 : pathA.compare (pathB) < 0;   // a fixed order for case twins
    });

    return files;
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return false;

    const auto size = (int) juce::jmin (data.getSize(), (size_t) std::numeric_limits<int>::max());
    const auto xml = zv::parseUtf8Xml (static_cast<const char*> (data.getData()), size);

    // Tags compare ignoring case; XmlElement::hasTagName would assert on a case mismatch.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (presetRootTag))
        return false;

    for (auto* element = xml->getFirstChildElement(); element != nullptr; element = element->getNextElement())
    {
        if (! element->getTagName().equalsIgnoreCase (presetParamTag))
            continue;

        auto* parameter = parameters.getParameter (element->getStringAttribute (idAttribute));
        if (parameter == nullptr || isExcluded (parameter->paramID))
            continue;

        // A "v" that is not a finite number (or too large for a float) leaves the parameter as it is.
        const auto value = zv::withBoundedExponents (element->getStringAttribute (valueAttribute, "0")).getDoubleValue();
        if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
            continue;

        setPlainValueWithGesture (*parameter, (float) value);
    }

    currentName = presetNameOf (file);

    // Record the changes in the caller's undo transaction now, as applyPreset does.
    parameters.copyState();
    return true;
}

void PresetManager::stepPreset (int step)
{
    const auto files = getUserPresetFiles();
    const auto count = numFactorySteps + files.size();
    if (count == 0)
        return;

    const auto current = findCurrentPresetIndex (files);
    const auto wanted = current < 0 ? 0 : current + step;
    const auto next = (count + wanted % count) % count;

    if (next < numFactorySteps)
        applyPreset (next);
    else
        loadPresetFile (files[next - numFactorySteps]);
}

int PresetManager::findCurrentPresetIndex (const juce::Array<juce::File>& userFiles) const
{
    for (int i = 0; i < juce::jmin (numFactorySteps, (int) factoryPresets.size()); ++i)
        if (factoryPresets[(size_t) i].name == currentName)
            return i;

    for (int i = 0; i < userFiles.size(); ++i)
        if (presetNameOf (userFiles.getReference (i)) == currentName)
            return numFactorySteps + i;

    return -1;
}

namespace zvui
{
    void savePresetFromDialog (int result, juce::Component::SafePointer<Content> content, juce::AlertWindow* dialog)
    {
        if (content == nullptr || dialog == nullptr || result != 1)
            return;

        const auto typed = dialog->getTextEditorContents ("name").trim();
        if (typed.isEmpty())
            return;

        const auto name = juce::File::createLegalFileName (typed);
        if (name.isEmpty())
            return;

        auto& manager = *content->processor->presetManager;
        const auto document = createPresetDocument (manager);
        const auto file = manager.getPresetsFolder().getChildFile (name + ".qubp");

        // Written through a temporary file, so an existing preset is replaced whole or not at all.
        if (! document->writeTo (file, {}))
            return;

        manager.currentName = name;
        content->savedToastUntilMs = juce::Time::getMillisecondCounter() + 2500;
    }
}
