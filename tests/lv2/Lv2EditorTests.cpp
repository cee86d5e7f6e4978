// ZORVANE.lv2's editor as an LV2 host shows it: the plug-in's own X11 window
// embedded in the host's, opened at the first-opening size, painted as the
// VST3's editor paints, resized by the host and reopened.

#include "Lv2Fixture.h"
#include "XScreen.h"
#include "common/TemporaryHome.h"

#include <set>

namespace
{
    void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // The hosted editor in a top-level window of its own at (x, y). Closing lets
    // the window's last X events arrive first, as a DAW's event loop would.
    struct ShownEditor
    {
        ShownEditor (juce::AudioPluginInstance& plugin, int x, int y)
            : editor (plugin.createEditorIfNeeded())
        {
            if (editor != nullptr)
            {
                editor->setTopLeftPosition (x, y);
                editor->addToDesktop (0);
                editor->setVisible (true);
            }
        }

        ~ShownEditor()
        {
            if (editor != nullptr)
            {
                runMessageLoop (150);
                editor.reset();
            }
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    int channelDistance (std::uint32_t a, std::uint32_t b)
    {
        int worst = 0;
        for (int shift : { 0, 8, 16 })
            worst = juce::jmax (worst, std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)));
        return worst;
    }

    int distinctColours (const lv2test::ScreenPixels& pixels)
    {
        std::set<std::uint32_t> colours (pixels.rgb.begin(), pixels.rgb.end());
        return (int) colours.size();
    }

    // What the editor's window shows on the screen once painting has settled:
    // painted, and the same in two reads a quarter of a second apart (a slow
    // build paints its first frame late).
    lv2test::ScreenPixels shot (juce::AudioProcessorEditor& editor)
    {
        lv2test::ScreenPixels last;
        for (int attempt = 0; attempt < 80; ++attempt)
        {
            runMessageLoop (250);
            const auto at = editor.getScreenPosition();
            auto now = lv2test::readScreen (at.x, at.y, editor.getWidth(), editor.getHeight());
            if (! now.isEmpty() && now.rgb == last.rgb && distinctColours (now) > 200)
                return now;
            last = std::move (now);
        }
        return last;
    }
}

TEST (Lv2Editor, OpensAt1224By765AndPaintsWhatTheVst3EditorPaints)
{
    zvtest::ScopedTemporaryHome home;
    home.writeSettingsFile ("gpu.txt", "0");   // both drawn by the software renderer
    lv2test::movePointerTo (1900, 1060);       // nothing hovered

    lv2test::ScreenPixels lv2Pixels, vst3Pixels;
    {
        auto lv2 = lv2test::loadLv2();
        ASSERT_TRUE (lv2);
        lv2->prepareToPlay (48000.0, 512);
        ShownEditor shown (*lv2, 60, 50);
        ASSERT_NE (shown.editor, nullptr);
        runMessageLoop (200);

        EXPECT_EQ (shown.editor->getWidth(), 1224);
        EXPECT_EQ (shown.editor->getHeight(), 765);
        EXPECT_TRUE (shown.editor->isShowing());
        EXPECT_EQ (home.readSettingsFile ("size.txt"), "0.850");
        lv2Pixels = shot (*shown.editor);
    }

    {
        auto vst3 = lv2test::loadVst3();
        ASSERT_TRUE (vst3);
        vst3->prepareToPlay (48000.0, 512);
        ShownEditor shown (*vst3, 60, 50);
        ASSERT_NE (shown.editor, nullptr);
        runMessageLoop (200);
        ASSERT_EQ (shown.editor->getWidth(), 1224);
        vst3Pixels = shot (*shown.editor);
    }

    ASSERT_FALSE (lv2Pixels.isEmpty());
    ASSERT_EQ (lv2Pixels.rgb.size(), vst3Pixels.rgb.size());

    // Painted, not an empty or single-colour window.
    EXPECT_GT (distinctColours (lv2Pixels), 200);

    // Probes across the window (corners, centre, the top bar, the band strip)
    // and the window as a whole match the VST3's editor.
    const std::pair<int, int> probes[] = { { 5, 5 }, { 1218, 5 }, { 5, 759 }, { 1218, 759 }, { 612, 382 },
                                           { 300, 40 }, { 1000, 40 }, { 200, 600 }, { 900, 650 } };
    for (auto [x, y] : probes)
        EXPECT_LE (channelDistance (lv2Pixels.at (x, y), vst3Pixels.at (x, y)), 2) << x << ", " << y;

    size_t differing = 0;
    for (size_t i = 0; i < lv2Pixels.rgb.size(); ++i)
        differing += channelDistance (lv2Pixels.rgb[i], vst3Pixels.rgb[i]) > 8 ? 1 : 0;
    EXPECT_LT ((double) differing / (double) lv2Pixels.rgb.size(), 0.005) << differing << " pixels differ";
}

TEST (Lv2Editor, HostResizeKeepsTheShapeAndTheNextEditorOpensAtTheNewSize)
{
    zvtest::ScopedTemporaryHome home;
    home.writeSettingsFile ("gpu.txt", "0");
    auto lv2 = lv2test::loadLv2();
    ASSERT_TRUE (lv2);
    lv2->prepareToPlay (48000.0, 512);

    {
        ShownEditor shown (*lv2, 40, 40);
        ASSERT_NE (shown.editor, nullptr);
        runMessageLoop (200);
        // The plug-in's window takes the width and keeps its shape (JUCE's LV2
        // hosting keeps its own frame at the size it asked for, and does not
        // follow the plug-in's answer to a resize of its own).
        shown.editor->setSize (1000, 765);
        runMessageLoop (300);
        EXPECT_EQ (shown.editor->getWidth(), 1000);
        EXPECT_EQ (home.readSettingsFile ("size.txt"), "0.694");
    }

    for (int i = 0; i < 5; ++i)
    {
        ShownEditor shown (*lv2, 40 + i, 40);
        ASSERT_NE (shown.editor, nullptr);
        runMessageLoop (200);
        EXPECT_EQ (shown.editor->getWidth(), 1000) << i;
        EXPECT_EQ (shown.editor->getHeight(), 625) << i;
    }
    lv2->releaseResources();
}
