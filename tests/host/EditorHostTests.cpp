// The plug-in's own editor as a DAW meets it, through the built ZORVANE.vst3:
// created, shown in a real window, resized by the host and closed, while the
// audio thread keeps processing.

#include "HostFixture.h"
#include "common/TemporaryHome.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // A hosted instance whose processBlock runs on its own thread, paced roughly
    // like an audio device, until stop() or destruction.
    struct HostedWithAudio
    {
        HostedWithAudio()
        {
            plugin = hosttest::load (48000.0, 512);
            if (plugin != nullptr)
                plugin->prepareToPlay (48000.0, 512);
        }

        ~HostedWithAudio()
        {
            stopAudio();
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        void startAudio()
        {
            running = true;
            audio = std::thread ([this]
            {
                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                juce::Random random (7);
                while (running)
                {
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < 512; ++i)
                            buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

                    plugin->processBlock (buffer, midi);

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < 512; ++i)
                            if (! std::isfinite (buffer.getSample (c, i)))
                                nonFinite = true;

                    ++blocks;
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            });
        }

        void stopAudio()
        {
            running = false;
            if (audio.joinable())
                audio.join();
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::thread audio;
        std::atomic<bool> running { false }, nonFinite { false };
        std::atomic<int> blocks { 0 };
    };

    // The hosted editor in a top-level window of its own, as a DAW shows it.
    // Closing waits for the X events of its last resize first: JUCE 7.0.5's
    // hosting side queues a call for each ConfigureNotify of the embedded
    // plug-in window without guarding its own lifetime, so this test host must
    // not delete the window while one is still on its way.
    struct ShownEditor
    {
        ShownEditor (juce::AudioPluginInstance& plugin, int x, int y)
            : editor (plugin.createEditorIfNeeded())
        {
            if (editor != nullptr)
            {
                editor->setTopLeftPosition (x, y);
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
            }
        }

        ~ShownEditor() { close(); }

        void close()
        {
            if (editor != nullptr)
            {
                runMessageLoop (150);
                editor.reset();
            }
        }

        juce::AudioProcessorEditor* get() const { return editor.get(); }
        juce::AudioProcessorEditor& operator*() const { return *editor; }
        juce::AudioProcessorEditor* operator->() const { return editor.get(); }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    std::unique_ptr<ShownEditor> openShown (juce::AudioPluginInstance& plugin, int x = 40, int y = 40)
    {
        auto shown = std::make_unique<ShownEditor> (plugin, x, y);
        return shown->get() != nullptr ? std::move (shown) : nullptr;
    }

    // What a host gets back when it asks the editor for a new size.
    juce::Rectangle<int> hostResize (juce::AudioProcessorEditor& editor, int width, int height)
    {
        editor.setSize (width, height);
        runMessageLoop (40);
        return { editor.getWidth(), editor.getHeight() };
    }

    bool hasTheEditorsShape (juce::Rectangle<int> size)
    {
        return size.getWidth() >= 864 && size.getWidth() <= 2160
            && std::abs (size.getWidth() - 1.6 * size.getHeight()) <= 1.6;
    }
}

TEST (EditorWindowHost, OpensAt1224By765AndWritesTheSizeFile)
{
    zvtest::ScopedTemporaryHome home;
    HostedWithAudio hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    ASSERT_TRUE (hosted.plugin->hasEditor());

    auto editor = openShown (*hosted.plugin);
    ASSERT_NE (editor, nullptr);
    runMessageLoop (100);

    EXPECT_EQ ((*editor)->getWidth(), 1224);
    EXPECT_EQ ((*editor)->getHeight(), 765);
    EXPECT_TRUE ((*editor)->isShowing());
    EXPECT_EQ (home.readSettingsFile ("size.txt"), "0.850");
}

TEST (EditorWindowHost, HostResizeTo1000WideGives625HighAndIsRemembered)
{
    zvtest::ScopedTemporaryHome home;
    HostedWithAudio hosted;
    ASSERT_NE (hosted.plugin, nullptr);

    {
        auto editor = openShown (*hosted.plugin);
        ASSERT_NE (editor, nullptr);
        runMessageLoop (50);

        EXPECT_EQ (hostResize (**editor, 1000, 765), juce::Rectangle<int> (1000, 625));
        EXPECT_EQ (home.readSettingsFile ("size.txt"), "0.694");
    }

    // The instance's state carries the scale: the next editor opens at that size
    // even though size.txt now says otherwise.
    home.writeSettingsFile ("size.txt", "1.2");
    auto editor = openShown (*hosted.plugin);
    ASSERT_NE (editor, nullptr);
    runMessageLoop (50);
    EXPECT_EQ ((*editor)->getWidth(), 1000);
    EXPECT_EQ ((*editor)->getHeight(), 625);
}

TEST (EditorWindowHost, ResizeLimitsHoldForTheHost)
{
    zvtest::ScopedTemporaryHome home;
    HostedWithAudio hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    auto editor = openShown (*hosted.plugin);
    ASSERT_NE (editor, nullptr);
    runMessageLoop (50);

    EXPECT_EQ (hostResize (**editor, 400, 300), juce::Rectangle<int> (864, 540));
    EXPECT_EQ (hostResize (**editor, 4000, 2500), juce::Rectangle<int> (2160, 1350));
    EXPECT_TRUE (hasTheEditorsShape (hostResize (**editor, 1440, 700)));
}

TEST (EditorWindowHost, OpenResizeAndCloseAHundredTimesWhileAudioRuns)
{
    zvtest::ScopedTemporaryHome home;
    HostedWithAudio hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    hosted.startAudio();

    const int widths[] = { 900, 1000, 1440, 1800, 2100, 864 };

    for (int i = 0; i < 100; ++i)
    {
        SCOPED_TRACE (i);

        // Every other editor draws through OpenGL.
        home.writeSettingsFile ("gpu.txt", i % 2 == 0 ? "1" : "0");

        auto editor = openShown (*hosted.plugin, 20 + i % 7, 30);
        ASSERT_NE (editor, nullptr);
        runMessageLoop (i % 10 == 0 ? 100 : 30);   // some live through a few ticks

        const auto size = hostResize (**editor, widths[i % 6], 700);
        EXPECT_TRUE (hasTheEditorsShape (size)) << size.toString();

        editor.reset();
    }

    const auto blocksDuring = hosted.blocks.load();
    runMessageLoop (50);
    hosted.stopAudio();

    EXPECT_GT (blocksDuring, 100);
    EXPECT_FALSE (hosted.nonFinite.load());
    EXPECT_EQ (hosted.plugin->getActiveEditor(), nullptr);

    // Still usable afterwards.
    auto editor = openShown (*hosted.plugin);
    ASSERT_NE (editor, nullptr);
    runMessageLoop (30);
    EXPECT_TRUE (hasTheEditorsShape ({ (*editor)->getWidth(), (*editor)->getHeight() }));
}

TEST (EditorWindowHost, TwoInstancesShowTheirEditorsAtOnce)
{
    zvtest::ScopedTemporaryHome home;
    HostedWithAudio first, second;
    ASSERT_NE (first.plugin, nullptr);
    ASSERT_NE (second.plugin, nullptr);
    first.startAudio();
    second.startAudio();

    auto a = openShown (*first.plugin, 10, 10);
    auto b = openShown (*second.plugin, 300, 200);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    runMessageLoop (100);

    EXPECT_EQ (hostResize (**a, 1440, 900), juce::Rectangle<int> (1440, 900));
    EXPECT_EQ ((*b)->getWidth(), 1224);   // the other one keeps its size
    runMessageLoop (50);

    // Either may close first; the other keeps working.
    a.reset();
    runMessageLoop (50);
    EXPECT_EQ (hostResize (**b, 1000, 700), juce::Rectangle<int> (1000, 625));
    b.reset();

    first.stopAudio();
    second.stopAudio();
    EXPECT_FALSE (first.nonFinite.load());
    EXPECT_FALSE (second.nonFinite.load());
}

TEST (EditorWindowHost, ASecondEditorOfOneInstanceIsRefusedWithoutHarm)
{
    // The VST3 wrapper hands out one editor view per instance at a time.
    zvtest::ScopedTemporaryHome home;
    HostedWithAudio hosted;
    ASSERT_NE (hosted.plugin, nullptr);

    auto editor = openShown (*hosted.plugin);
    ASSERT_NE (editor, nullptr);
    runMessageLoop (30);

    std::unique_ptr<juce::AudioProcessorEditor> second (hosted.plugin->createEditor());
    EXPECT_EQ (second, nullptr);
    EXPECT_TRUE ((*editor)->isShowing());

    editor.reset();
    auto again = openShown (*hosted.plugin);
    EXPECT_NE (again, nullptr);
}
