#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>

#if JUCE_LINUX
 #include "common/PrepareX11.h"

static void prepareX11()
{
    zvtest::prepareX11LikeAHost();

   #if defined (__SANITIZE_ADDRESS__)
    // Mesa's libraries are unloaded before LeakSanitizer reports, which leaves
    // the frames of the driver's own allocations without names; kept loaded,
    // they can be named (and suppressed, see .ci/lsan.supp).
    for (auto* library : { "libGLX_mesa.so.0", "swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
        dlopen (library, RTLD_LAZY | RTLD_NODELETE);
   #endif
}
#endif

// Runs every test with the JUCE message system up and HOME pointed at a
// private temporary folder, so nothing is written into a real user's Documents.
int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zorvane-test-home-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);

   #if JUCE_LINUX
    prepareX11();
   #endif

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
