#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// The test rig under Wine: every run has a fresh Wine prefix of its own
// (tests/windows/wine-run.sh), so the user's Documents folder the tests write
// into is a private temporary one.
int main (int argc, char** argv)
{
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
