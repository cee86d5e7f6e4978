// Installing ZORVANE.vst3 as a Windows user does (the bundle copied into
// C:\Program Files\Common Files\VST3) and scanning as a Windows host does:
// the search of the default VST3 folders finds the one module inside the
// bundle, and it describes ZORVANE.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

TEST (WindowsScan, TheBundleInTheCommonVst3FolderIsFoundAndDescribed)
{
    const auto common = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                            .getChildFile ("Common Files").getChildFile ("VST3");
    EXPECT_TRUE (common.getFullPathName().equalsIgnoreCase ("C:\\Program Files\\Common Files\\VST3")) << common.getFullPathName();
    ASSERT_TRUE (common.createDirectory());

    const juce::File bundle (ZORVANE_VST3_BUNDLE_PATH);
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    const auto installed = common.getChildFile ("ZORVANE.vst3");
    ASSERT_TRUE (bundle.copyDirectoryTo (installed));

    juce::VST3PluginFormat format;
    const auto found = format.searchPathsForPlugins (format.getDefaultLocationsToSearch(), true, false);
    ASSERT_EQ (found.size(), 1) << found.joinIntoString (", ");
    EXPECT_EQ (found[0], installed.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile ("ZORVANE.vst3").getFullPathName());

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, found[0]);
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "ZORVANE");
    EXPECT_EQ (types[0]->manufacturerName, "PELRO");
    EXPECT_EQ (types[0]->category, "Fx|Dynamics");
}
