#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Runs every test with the JUCE message system up and HOME pointed at a
// private temporary folder, so nothing is written into a real user's Documents.
int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zorvane-test-home-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
