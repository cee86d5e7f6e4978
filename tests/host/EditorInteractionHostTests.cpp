#include "HostFixture.h"
#include "XPointer.h"
#include "common/HostRecorder.h"

#include <cmath>
#include <functional>
#include <vector>

// The plug-in's own editor open in a host window, operated with the X server's
// pointer, as a user in a DAW would: what reaches the host from a drag, and what
// host automation does to the editor.
namespace
{
    using zvtest::HostRecorder;

    struct HostWindow : public juce::DocumentWindow
    {
        explicit HostWindow (juce::Component& editor)
            : juce::DocumentWindow ("ZORVANE", juce::Colours::black, 0, true)
        {
            setUsingNativeTitleBar (true);
            setContentNonOwned (&editor, true);
            setTopLeftPosition (0, 0);
            setVisible (true);
            toFront (true);
        }
    };

    // The crossover axis of the band display: 20 Hz at x 134, 20 kHz at x 1214.
    float freqToX (float hz) { return 134.0f + std::log10 (hz / 20.0f) / 3.0f * 1080.0f; }

    struct EditorHost : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (pointer.isReady()) << "no X display with the XTEST extension";
            plugin = hosttest::load();
            ASSERT_NE (plugin, nullptr);
            plugin->prepareToPlay (48000.0, 512);

            editor.reset (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            window = std::make_unique<HostWindow> (*editor);
            hosttest::deliverHostMessages (600);
            ASSERT_GT (editor->getWidth(), 0);

            plugin->addListener (&host);
        }

        void TearDown() override
        {
            if (plugin != nullptr)
                plugin->removeListener (&host);
            window.reset();
            editor.reset();
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        juce::AudioProcessorParameter& parameter (const char* id)
        {
            auto* p = hosttest::findParameter (*plugin, id);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        // Design units (1440 x 900) to screen pixels of the open editor.
        juce::Point<int> screen (float x, float y) const
        {
            const float scale = (float) editor->getWidth() / 1440.0f;
            return editor->getScreenPosition() + juce::Point<float> (x * scale, y * scale).roundToInt();
        }

        // Press at a design point, move by (dx, dy) screen pixels in steps, release.
        void drag (juce::Point<float> from, int dx, int dy, int steps = 8)
        {
            const auto start = screen (from.x, from.y);
            pointer.moveTo (start.x, start.y);
            hosttest::deliverHostMessages (80);
            pointer.leftButton (true);
            hosttest::deliverHostMessages (80);

            for (int i = 1; i <= steps; ++i)
            {
                pointer.moveTo (start.x + dx * i / steps, start.y + dy * i / steps);
                hosttest::deliverHostMessages (40);
            }

            pointer.leftButton (false);
            hosttest::deliverHostMessages (250);

            // Off the editor again, so the next press starts from a clean pointer.
            pointer.moveTo (start.x, start.y);
            hosttest::deliverHostMessages (400);
        }

        float scale() const { return (float) editor->getWidth() / 1440.0f; }

        // Delivers messages until the condition holds (at most 3 s), then a little longer
        // so that anything arriving late is seen too.
        void waitFor (const std::function<bool()>& condition)
        {
            for (int waited = 0; waited < 3000 && ! condition(); waited += 20)
                hosttest::deliverHostMessages (20);
            hosttest::deliverHostMessages (200);
        }

        hosttest::XPointer pointer;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<HostWindow> window;
        HostRecorder host;
    };

    const juce::Point<float> inputKnob { 1012.0f, 550.0f };
}

TEST_F (EditorHost, KnobDragReachesTheHostAsOneGestureWithTheValuesInBetween)
{
    auto& input = parameter ("in");
    const float start = input.getValue();
    ASSERT_NEAR (start, 0.5f, 1e-6f);   // 0 dB

    drag (inputKnob, 0, -40);

    const auto events = host.of (input.getParameterIndex());
    ASSERT_GE (events.size(), 5u);
    EXPECT_EQ (events.front().kind, 'b');
    EXPECT_EQ (events.back().kind, 'e');

    std::vector<float> values;
    for (size_t i = 1; i + 1 < events.size(); ++i)
    {
        EXPECT_EQ (events[i].kind, 'v') << i;
        values.push_back (events[i].value);
    }

    // The value rises with the pointer, step by step, to 0.005 per design unit.
    EXPECT_GE (values.size(), 4u);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE (values[i], values[i - 1]);
    EXPECT_GT (values.front(), start);
    EXPECT_NEAR (input.getValue(), start + 0.005f * 40.0f / scale(), 0.01f);
    EXPECT_EQ (host.gestures(), 2);
}

TEST_F (EditorHost, HostAutomationMovesWhatTheEditorShowsWithoutAGesture)
{
    auto& input = parameter ("in");
    auto& x1 = parameter ("x1");
    const juce::Point<float> at300Hz { freqToX (300.0f), 340.0f };

    // Before the automation there is no crossover handle at 300 Hz to grab.
    drag (at300Hz, 40, 0);
    EXPECT_TRUE (host.of (x1.getParameterIndex()).empty());
    host.events.clear();

    // Automation: "in" to -12 dB, "x1" to 300 Hz.
    const float x1At300 = std::pow ((300.0f - 30.0f) / 470.0f, 0.41934633f);
    input.setValue (0.25f);
    x1.setValue (x1At300);
    hosttest::deliverHostMessages (400);
    EXPECT_EQ (host.gestures(), 0);

    // The editor drags from the automated values: the knob from -12 dB ...
    drag (inputKnob, 0, -20);
    auto events = host.of (input.getParameterIndex());
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front().kind, 'b');
    EXPECT_NEAR (input.getValue(), 0.25f + 0.005f * 20.0f / scale(), 0.01f);

    // ... and the crossover handle now sits at 300 Hz, where the press grabs it.
    drag (at300Hz, 30, 0);
    events = host.of (x1.getParameterIndex());
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front().kind, 'b');
    EXPECT_EQ (events.back().kind, 'e');
    EXPECT_GT (x1.getValue(), x1At300);
}

TEST_F (EditorHost, RealDoubleClickResetsAKnobAndEveryGestureIsClosed)
{
    auto& input = parameter ("in");
    input.setValue (0.25f);   // -12 dB, as automation would set it
    hosttest::deliverHostMessages (200);
    host.events.clear();

    const auto at = screen (inputKnob.x, inputKnob.y);
    pointer.moveTo (at.x, at.y);
    hosttest::deliverHostMessages (200);

    // Two clicks back to back: the X server stamps them well inside the double-click time.
    pointer.leftButton (true);
    pointer.leftButton (false);
    pointer.leftButton (true);
    pointer.leftButton (false);
    const auto index = input.getParameterIndex();
    waitFor ([&] { return host.of (index).size() >= 7; });

    EXPECT_NEAR (input.getValue(), input.getDefaultValue(), 1e-6f);

    // Two presses without movement and the reset: begins and ends alternate on "in",
    // and the reset's value comes inside the last gesture.
    const auto events = host.of (input.getParameterIndex());
    ASSERT_EQ (events.size(), 7u);
    const char expected[] = { 'b', 'e', 'b', 'e', 'b', 'v', 'e' };
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ (events[i].kind, expected[i]) << i;
    EXPECT_EQ (host.gestures(), 6);
}

TEST_F (EditorHost, RealWheelNotchesNudgeAKnobInOneGestureEach)
{
    auto& input = parameter ("in");
    const float start = input.getValue();

    const auto at = screen (inputKnob.x, inputKnob.y);
    pointer.moveTo (at.x, at.y);
    hosttest::deliverHostMessages (200);
    host.events.clear();

    pointer.wheel (3);
    const auto index = input.getParameterIndex();
    waitFor ([&] { return host.of (index).size() >= 9; });

    // Each X notch is a wheel step of 50 / 256, and a step moves 0.05 per unit of it.
    EXPECT_NEAR (input.getValue(), start + 3.0f * 50.0f / 256.0f * 0.05f, 0.004f);   // each step snaps to 0.1 dB
    const auto events = host.of (input.getParameterIndex());
    ASSERT_EQ (events.size(), 9u);
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ (events[i].kind, "bve"[i % 3]) << i;
    EXPECT_EQ (host.gestures(), 6);
}
