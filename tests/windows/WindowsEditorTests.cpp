// The plug-in's editor as a Windows host shows it, through the Windows
// ZORVANE.vst3 under Wine: a real top-level window, what it shows on the
// screen at named design points, the host resizing it, and the settings file
// it writes into the Windows user's Documents folder.

#include "HostFixture.h"
#include "ScreenCapture.h"
#include "editor/paint/Palette.h"

#include <cmath>
#include <tuple>

namespace
{
    void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::File documents()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    juce::File settingsFolder()
    {
        return documents().getChildFile ("NORVIK").getChildFile ("ZORVANE");
    }

    juce::String readSettingsFile (const juce::String& name)
    {
        const auto file = settingsFolder().getChildFile (name);
        return file.existsAsFile() ? file.loadFileAsString() : juce::String ("<missing>");
    }

    // The hosted editor in a top-level window with a title bar, as a host shows it.
    struct ShownEditor
    {
        explicit ShownEditor (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
        {
            if (editor != nullptr)
            {
                editor->setTopLeftPosition (60, 60);
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
            }
        }

        ~ShownEditor()
        {
            runMessageLoop (100);
            editor.reset();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    // The editor's area of the screen, read back once it has painted.
    struct Screenshot
    {
        enum class Source { gdi, xScreen };

        Screenshot (juce::Component& c, Source source)
        {
            bounds = c.getScreenBounds();
            const auto [x, y, w, h] = std::make_tuple (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
            pixels = source == Source::gdi ? captureScreenThroughGdi (x, y, w, h)
                                           : captureScreenFromX (x, y, w, h);
        }

        // The pixel that holds a design point (1440 x 900 design units) at a scale.
        juce::Colour at (float scale, float x, float y) const
        {
            const auto px = (int) std::floor (x * scale), py = (int) std::floor (y * scale);
            if (pixels.empty() || px < 0 || py < 0 || px >= bounds.getWidth() || py >= bounds.getHeight())
                return juce::Colours::transparentBlack;
            return juce::Colour ((juce::uint32) pixels[(size_t) py * (size_t) bounds.getWidth() + (size_t) px]);
        }

        juce::Rectangle<int> bounds;
        std::vector<std::uint32_t> pixels;
    };

    ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        const int d = juce::jmax (std::abs (actual.getRed() - expected.getRed()),
                                  std::abs (actual.getGreen() - expected.getGreen()),
                                  std::abs (actual.getBlue() - expected.getBlue()));
        if (d <= tolerance && actual.getAlpha() == 255)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                             << expected.toDisplayString (false) << " (off by " << d << ")";
    }

    std::unique_ptr<juce::AudioPluginInstance> preparedPlugin()
    {
        auto plugin = hosttest::load (48000.0, 512);
        if (plugin != nullptr)
            plugin->prepareToPlay (48000.0, 512);
        return plugin;
    }
}

TEST (WindowsEditor, SettingsLiveInTheWindowsUsersDocumentsFolder)
{
    // Wine's profile folder of the prefix: C:\users\<name>\Documents.
    const auto path = documents().getFullPathName();
    EXPECT_TRUE (path.matchesWildcard ("?:\\users\\*\\Documents", true)) << path;
    EXPECT_TRUE (documents().isDirectory()) << path;
    EXPECT_FALSE (settingsFolder().exists()) << "a fresh prefix holds no settings yet";
}

TEST (WindowsEditor, OpensAt1224By765InARealWindowAndPaintsItsDesign)
{
    // First with the defaults: Wine's OpenGL on Xvfb is Mesa's software
    // rasteriser, so the editor lets go of its context and the software renderer
    // draws on screen. Then with the GPU setting off, read through Wine's GDI and
    // from the X screen: the same design each time.
    using Source = Screenshot::Source;
    struct Case { const char* what; const char* gpuSetting; Source source; };
    const Case cases[] = { { "default setting, OpenGL on a software rasteriser", nullptr, Source::xScreen },
                           { "software renderer through GDI", "0", Source::gdi },
                           { "software renderer on the X screen", "0", Source::xScreen } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.gpuSetting != nullptr)
            ASSERT_TRUE (settingsFolder().getChildFile ("gpu.txt").replaceWithText (c.gpuSetting));

        auto plugin = preparedPlugin();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->hasEditor());

        ShownEditor shown (*plugin);
        ASSERT_NE (shown.editor, nullptr);
        runMessageLoop (1500);

        auto& editor = *shown.editor;
        EXPECT_EQ (editor.getWidth(), 1224);
        EXPECT_EQ (editor.getHeight(), 765);
        EXPECT_TRUE (editor.isShowing());
        ASSERT_NE (editor.getPeer(), nullptr);
        EXPECT_NE (editor.getPeer()->getNativeHandle(), nullptr);
        EXPECT_EQ (readSettingsFile ("size.txt"), "0.850");

        const Screenshot screen (editor, c.source);
        ASSERT_EQ (screen.pixels.size(), (size_t) 1224 * 765) << "the screen could not be read";
        const float s = 0.85f;
        // The second row of pixels (the OpenGL drawable is read without its first).
        const auto topBackground = zvui::Palette::trough.interpolatedWith (zvui::Palette::windowBackground,
                                                                           (std::floor (2.0f * s) + 0.5f) / s / 900.0f);
        EXPECT_TRUE (near (screen.at (s, 700, 2.0f), topBackground, 2)) << "background at the top";
        EXPECT_TRUE (near (screen.at (s, 25, 250), juce::Colour (0xff040405), 2)) << "display panel";
        EXPECT_TRUE (near (screen.at (s, 18.5f, 250), zvui::Palette::panelOutline, 12)) << "display panel edge";
        EXPECT_TRUE (near (screen.at (s, 38, 55), juce::Colour (0xff121015), 2)) << "logo mark hexagon";
        EXPECT_TRUE (near (screen.at (s, 700, 430), zvui::Palette::well, 2)) << "history well";
    }
}

TEST (WindowsEditor, HostResizeTo1000WideGives625HighAndRewritesTheSizeFile)
{
    settingsFolder().createDirectory();
    ASSERT_TRUE (settingsFolder().getChildFile ("gpu.txt").replaceWithText ("1"));   // OpenGL asked for; on screen the software renderer
    auto plugin = preparedPlugin();
    ASSERT_NE (plugin, nullptr);
    {
        ShownEditor shown (*plugin);
        ASSERT_NE (shown.editor, nullptr);
        runMessageLoop (300);

        shown.editor->setSize (1000, 765);
        runMessageLoop (300);
        EXPECT_EQ (shown.editor->getWidth(), 1000);
        EXPECT_EQ (shown.editor->getHeight(), 625);
        EXPECT_EQ (readSettingsFile ("size.txt"), "0.694");

        const Screenshot screen (*shown.editor, Screenshot::Source::xScreen);
        ASSERT_EQ (screen.pixels.size(), (size_t) 1000 * 625);
        const float s = 1000.0f / 1440.0f;
        EXPECT_TRUE (near (screen.at (s, 25, 250), juce::Colour (0xff040405), 2)) << "display panel at the new size";
    }

    // The instance remembers its size for the next editor.
    ShownEditor again (*plugin);
    ASSERT_NE (again.editor, nullptr);
    runMessageLoop (200);
    EXPECT_EQ (again.editor->getWidth(), 1000);
    EXPECT_EQ (again.editor->getHeight(), 625);
}
