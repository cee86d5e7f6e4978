#include "common/EditorHarness.h"

#include "editor/window/MainMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using zvtest::EditorHarness;

namespace
{
    juce::Rectangle<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

    double uiScaleOf (const ZorvaneProcessor& p) { return p.uiState.getProperty ("scale", -1.0); }

    void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Saves the processor's state, sets the UI "scale" attribute of the saved XML
    // to the given text and loads the blob again, as a host reopening a project does.
    void loadStateWithUiScaleText (ZorvaneProcessor& processor, const juce::String& text)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);
        auto* ui = xml->getChildByName ("UI");
        ASSERT_NE (ui, nullptr);
        ui->setAttribute ("scale", text);

        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);
        processor.setStateInformation (edited.getData(), (int) edited.getSize());
    }
}

//==============================================================================
// Opening size: UI "scale" first, then "size.txt", then 0.85; clamped to 0.6..1.5.

TEST (EditorWindow, FirstOpeningIs1224By765AndWritesTheScaleBothWays)
{
    EditorHarness h;
    ASSERT_FALSE (h.processor.uiState.hasProperty ("scale"));

    auto& editor = h.openEditor();

    EXPECT_EQ (sizeOf (editor), juce::Rectangle<int> (1224, 765));
    EXPECT_FLOAT_EQ (editor.scale, 0.85f);
    EXPECT_TRUE (editor.initialised);
    EXPECT_EQ (h.home.readSettingsFile ("size.txt"), "0.850");
    EXPECT_NEAR (uiScaleOf (h.processor), 0.85, 1e-6);

    // The content stays on its design surface and is scaled as a whole.
    auto& content = *editor.content;
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1440, 900));
    EXPECT_EQ (content.getTransform(), juce::AffineTransform::scale (0.85f));
    EXPECT_EQ (content.getParentComponent(), &editor);
    EXPECT_TRUE (content.isVisible());
    EXPECT_TRUE (content.isOpaque());
}

TEST (EditorWindow, OpeningScaleFollowsTheUiStateThenSizeFileThenDefault)
{
    struct Case
    {
        const char* what;
        std::optional<juce::var> uiScale;         // none: no property
        std::optional<juce::String> sizeFile;     // none: no file
        int width, height;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    const Case cases[] = {
        { "state 0.25 counts as missing, size.txt 1.2", juce::var (0.25), juce::String ("1.2"), 1728, 1080 },
        { "state 0.3 is taken, then clamped", juce::var (0.3), juce::String ("1.2"), 864, 540 },
        { "state 1.0", juce::var (1.0), juce::String ("1.2"), 1440, 900 },
        { "state 1.15", juce::var (1.15), std::nullopt, 1656, 1035 },
        { "state 2 clamped", juce::var (2.0), std::nullopt, 2160, 1350 },
        { "state text 0.9 (as loaded)", juce::var ("0.9"), std::nullopt, 1296, 810 },
        { "state text abc reads 0", juce::var ("abc"), juce::String ("0.7"), 1008, 630 },
        { "state NaN counts as missing", juce::var (nan), juce::String ("1.2"), 1728, 1080 },
        { "state text nan counts as missing", juce::var ("nan"), juce::String ("1.2"), 1728, 1080 },
        { "state infinity counts as missing", juce::var (inf), juce::String ("0.7"), 1008, 630 },
        { "state text -inf counts as missing", juce::var ("-inf"), std::nullopt, 1224, 765 },
        { "state text with a ten-digit exponent is infinite: missing", juce::var ("1e9999999999"), juce::String ("1.2"), 1728, 1080 },
        { "state text with a ten-digit negative exponent is 0: missing", juce::var ("1e-9999999999"), juce::String ("0.7"), 1008, 630 },
        { "state text 1.2e0", juce::var ("1.2e0"), std::nullopt, 1728, 1080 },
        { "size.txt abc", std::nullopt, juce::String ("abc"), 1224, 765 },
        { "size.txt 0", std::nullopt, juce::String ("0"), 1224, 765 },
        { "size.txt empty", std::nullopt, juce::String(), 1224, 765 },
        { "size.txt 0.29 counts as missing", std::nullopt, juce::String ("0.29"), 1224, 765 },
        { "size.txt 0.3 clamped", std::nullopt, juce::String ("0.3"), 864, 540 },
        { "size.txt 3 clamped", std::nullopt, juce::String ("3"), 2160, 1350 },
        { "size.txt nan", std::nullopt, juce::String ("nan"), 1224, 765 },
        { "size.txt inf", std::nullopt, juce::String ("inf"), 1224, 765 },
        { "size.txt leading spaces and trailing letters", std::nullopt, juce::String ("  0.9xyz"), 1296, 810 },
        { "size.txt with CR LF", std::nullopt, juce::String ("1.000\r\n"), 1440, 900 },
        { "size.txt 0.694 (a host-made size)", std::nullopt, juce::String ("0.694"), 999, 625 },
        { "size.txt with a ten-digit exponent is infinite, as inf", std::nullopt, juce::String ("1e9999999999"), 1224, 765 },
        { "size.txt with a ten-digit negative exponent", std::nullopt, juce::String ("1e-9999999999"), 1224, 765 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorHarness h;

        if (c.uiScale.has_value())
            h.processor.uiState.setProperty ("scale", *c.uiScale, nullptr);
        if (c.sizeFile.has_value())
            h.home.writeSettingsFile ("size.txt", *c.sizeFile);

        auto& editor = h.openEditor();

        EXPECT_EQ (sizeOf (editor), juce::Rectangle<int> (c.width, c.height));

        // Whatever it opened with, the window's own scale is stored again.
        const auto scale = (float) c.width / 1440.0f;
        EXPECT_FLOAT_EQ (editor.scale, scale);
        EXPECT_EQ (h.home.readSettingsFile ("size.txt"), juce::String (scale, 3));
        EXPECT_NEAR (uiScaleOf (h.processor), scale, 1e-6);
    }
}

TEST (EditorWindow, SizeFileAsAFolderReadsAsMissing)
{
    EditorHarness h;
    h.home.settingsFile ("size.txt").createDirectory();

    auto& editor = h.openEditor();

    EXPECT_EQ (sizeOf (editor), juce::Rectangle<int> (1224, 765));
    EXPECT_NEAR (uiScaleOf (h.processor), 0.85, 1e-6);   // the file write fails quietly
}

TEST (EditorWindow, NonFiniteScaleInALoadedStateFallsBackToTheSizeFile)
{
    for (auto* text : { "nan", "NaN", "inf", "-inf", "1e999" })
    {
        SCOPED_TRACE (text);
        EditorHarness h;
        loadStateWithUiScaleText (h.processor, text);
        h.home.writeSettingsFile ("size.txt", "1.2");

        EXPECT_EQ (sizeOf (h.openEditor()), juce::Rectangle<int> (1728, 1080));
    }
}

TEST (EditorWindow, ScaleTravelsWithThePluginState)
{
    EditorHarness first;
    first.openEditor().setScale (1.15f);
    juce::MemoryBlock blob;
    first.processor.getStateInformation (blob);
    first.closeEditor();

    EditorHarness second;
    second.home.writeSettingsFile ("size.txt", "0.6");
    second.processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (sizeOf (second.openEditor()), juce::Rectangle<int> (1656, 1035));
}

TEST (EditorWindow, DeclaresResizeLimitsAndTheFixedAspectRatio)
{
    EditorHarness h;
    auto& editor = h.openEditor();

    EXPECT_TRUE (editor.isResizable());
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 864);
    EXPECT_EQ (constrainer->getMinimumHeight(), 540);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2160);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1350);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.6);

    // The resize corner sits above the content.
    juce::Component* corner = nullptr;
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;
    ASSERT_NE (corner, nullptr);
    EXPECT_GT (editor.getIndexOfChildComponent (corner), editor.getIndexOfChildComponent (editor.content.get()));
}

TEST (EditorWindow, HostResizeKeepsTheAspectRatioAndStoresTheScale)
{
    struct Case { int requestedWidth; int width, height; const char* sizeText; };
    const Case cases[] = {
        { 1000, 1000, 625, "0.694" },
        { 1440, 1440, 900, "1.000" },
        { 500, 864, 540, "0.600" },      // under the lower limit
        { 3000, 2160, 1350, "1.500" },   // over the upper limit
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requestedWidth);
        EditorHarness h;
        auto& editor = h.openEditor();

        // A host or the corner dragging the right edge only.
        editor.setBoundsConstrained (editor.getBounds().withWidth (c.requestedWidth));

        EXPECT_EQ (sizeOf (editor), juce::Rectangle<int> (c.width, c.height));
        EXPECT_FLOAT_EQ (editor.scale, (float) c.width / 1440.0f);
        EXPECT_EQ (editor.content->getTransform(), juce::AffineTransform::scale ((float) c.width / 1440.0f));
        EXPECT_EQ (h.home.readSettingsFile ("size.txt"), c.sizeText);
        EXPECT_NEAR (uiScaleOf (h.processor), (double) c.width / 1440.0, 1e-6);
    }
}

TEST (EditorWindow, AWindowWithoutWidthStoresNothing)
{
    EditorHarness h;
    auto& editor = h.openEditor();
    h.home.settingsFile ("size.txt").deleteFile();
    h.processor.uiState.setProperty ("scale", 0.77, nullptr);

    editor.setSize (0, 0);

    EXPECT_EQ (h.home.readSettingsFile ("size.txt"), "<missing>");
    EXPECT_NEAR (uiScaleOf (h.processor), 0.77, 1e-9);
}

TEST (EditorWindow, AnInvalidUiTreeIsLeftAloneButTheSizeFileIsStillWritten)
{
    EditorHarness h;
    h.processor.uiState = juce::ValueTree();

    auto& editor = h.openEditor();
    editor.setScale (1.0f);

    EXPECT_FALSE (h.processor.uiState.isValid());
    EXPECT_EQ (h.home.readSettingsFile ("size.txt"), "1.000");
}

//==============================================================================
// Window sizes from the main menu.

TEST (EditorWindow, SizeItemsResizeTheWindowAndStoreTheScale)
{
    struct Case { int id; int width, height; const char* sizeText; };
    const Case cases[] = {
        { 160, 864, 540, "0.600" },   { 170, 1008, 630, "0.700" }, { 180, 1152, 720, "0.800" },
        { 190, 1296, 810, "0.900" },  { 200, 1440, 900, "1.000" }, { 215, 1656, 1035, "1.150" },
        { 101, 864, 540, "0.600" },   // 0.01 clamped up
        { 299, 2160, 1350, "1.500" }, // 1.99 clamped down
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EditorHarness h;
        h.processor.uiState.setProperty ("scale", 1.0, nullptr);
        auto& editor = h.openEditor();
        editor.setTopLeftPosition (30, 40);

        handleMainMenuResult (*editor.content, c.id);

        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, c.width, c.height));
        EXPECT_EQ (h.home.readSettingsFile ("size.txt"), c.sizeText);
        EXPECT_NEAR (uiScaleOf (h.processor), (double) c.width / 1440.0, 1e-6);
    }
}

TEST (EditorWindow, ChoosingTheCurrentSizeWritesNothing)
{
    EditorHarness h;
    h.processor.uiState.setProperty ("scale", 0.8, nullptr);
    auto& editor = h.openEditor();
    ASSERT_EQ (sizeOf (editor), juce::Rectangle<int> (1152, 720));

    h.home.settingsFile ("size.txt").deleteFile();
    h.processor.uiState.setProperty ("scale", 0.5, nullptr);   // marker

    handleMainMenuResult (*editor.content, 180);

    EXPECT_EQ (sizeOf (editor), juce::Rectangle<int> (1152, 720));
    EXPECT_EQ (h.home.readSettingsFile ("size.txt"), "<missing>");
    EXPECT_NEAR (uiScaleOf (h.processor), 0.5, 1e-9);
}

TEST (EditorWindow, IdsOutsideTheSizeRangeDoNotResize)
{
    for (int id : { 0, 1, 5, 100, 300, -160 })
    {
        SCOPED_TRACE (id);
        EditorHarness h;
        h.home.writeSettingsFile ("gpu.txt", "0");
        auto& editor = h.openEditor();
        const auto before = editor.getBounds();
        h.home.settingsFile ("size.txt").deleteFile();

        handleMainMenuResult (*editor.content, id);

        EXPECT_EQ (editor.getBounds(), before);
        EXPECT_EQ (h.home.readSettingsFile ("size.txt"), "<missing>");
        EXPECT_EQ (h.home.readSettingsFile ("gpu.txt"), "0");
    }
}

TEST (EditorWindow, SizeItemsWithoutAWindowDoNothing)
{
    EditorHarness h;
    auto& content = h.makeContent();
    ASSERT_FALSE (content.onScaleRequest);

    handleMainMenuResult (content, 200);

    EXPECT_EQ (sizeOf (content), juce::Rectangle<int> (1440, 900));
    EXPECT_EQ (h.home.readSettingsFile ("size.txt"), "<missing>");
}

//==============================================================================
// Timer.

TEST (EditorWindow, TickTimeIsClampedToZeroToOneTenthOfASecond)
{
    const std::pair<double, double> cases[] = {
        { 0.0, 0.0 }, { 0.033, 0.033 }, { 0.1, 0.1 }, { 0.1000001, 0.1 }, { 2.0, 0.1 },
        { -0.001, 0.0 }, { -3600.0, 0.0 },
    };

    for (auto [elapsed, expected] : cases)
        EXPECT_DOUBLE_EQ (ZorvaneEditor::clampTickSeconds (elapsed), expected) << elapsed;
}

TEST (EditorWindow, TimerRunsAt30HzAndHandsTheContentTheClampedTime)
{
    EditorHarness h;
    auto& editor = h.openEditor();
    auto& content = *editor.content;

    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 33);

    // A two-second stall of the message thread.
    content.elapsedSeconds = 0.0;
    editor.lastTickSeconds = ZorvaneEditor::clockSeconds() - 2.0;
    editor.timerCallback();
    EXPECT_DOUBLE_EQ (content.elapsedSeconds, 0.1);

    // A clock that stepped backwards.
    editor.lastTickSeconds = ZorvaneEditor::clockSeconds() + 100.0;
    editor.timerCallback();
    EXPECT_DOUBLE_EQ (content.elapsedSeconds, 0.1);

    // Each tick stores the clock it read, so the next one measures from there.
    const auto before = ZorvaneEditor::clockSeconds();
    editor.timerCallback();
    const auto after = ZorvaneEditor::clockSeconds();
    EXPECT_GE (editor.lastTickSeconds, before);
    EXPECT_LE (editor.lastTickSeconds, after);
    EXPECT_GE (content.elapsedSeconds, 0.1);
    EXPECT_LE (content.elapsedSeconds, 0.1 + (after - before) + 0.01);

    // The running timer ticks the content on its own.
    const auto elapsed = content.elapsedSeconds;
    runMessageLoop (200);
    EXPECT_GT (content.elapsedSeconds, elapsed);
    EXPECT_LE (content.elapsedSeconds, elapsed + 0.3);
}

TEST (EditorWindow, AnEditorInsideAHostWindowThatIsHiddenTicksWithoutDrawing)
{
    // As a host shows a plug-in: the editor's own window inside one of the host's.
    EditorHarness h;
    auto& editor = h.openEditor();
    juce::Component host;
    host.setBounds (0, 0, 1300, 800);
    host.addToDesktop (0);
    host.setVisible (true);
    editor.addToDesktop (0, host.getWindowHandle());
    editor.setVisible (true);

    const auto waitFor = [&] (bool onScreen)
    {
        for (int i = 0; i < 150 && editor.isOnScreen() != onScreen; ++i)
            runMessageLoop (20);
        return editor.isOnScreen() == onScreen;
    };

    ASSERT_TRUE (waitFor (true));
    editor.timerCallback();

    // The host hides its window (a closed plug-in window): the editor's own stays
    // mapped, so only the host window's state tells that nothing shows.
    host.setVisible (false);
    ASSERT_TRUE (editor.isVisible());
    ASSERT_TRUE (waitFor (false));

    for (int i = 0; i < 3; ++i)
    {
        editor.content->lastRepaintAreas.clear();
        editor.timerCallback();
        EXPECT_TRUE (editor.content->lastRepaintAreas.empty());
    }

    // Shown again: the first tick asks for the whole surface.
    host.setVisible (true);
    ASSERT_TRUE (waitFor (true));
    editor.timerCallback();
    ASSERT_EQ (editor.content->lastRepaintAreas.size(), 1u);
    EXPECT_EQ (editor.content->lastRepaintAreas[0], juce::Rectangle<float> (0.0f, 0.0f, 1440.0f, 900.0f));

    editor.removeFromDesktop();
}

//==============================================================================
// Settings files.

TEST (Settings, FolderIsDocumentsNorvikZorvaneAndIsCreated)
{
    zvtest::ScopedTemporaryHome home;
    ASSERT_FALSE (home.settingsFolder().exists());

    const auto folder = getSettingsFolder();

    EXPECT_EQ (folder, home.home().getChildFile ("Documents").getChildFile ("NORVIK").getChildFile ("ZORVANE"));
    EXPECT_TRUE (folder.isDirectory());
}

TEST (Settings, FolderFollowsTheUserDirsDocumentsEntry)
{
    zvtest::ScopedTemporaryHome home;
    const auto documents = home.home().getChildFile ("Dokumente");
    documents.createDirectory();
    home.home().getChildFile (".config").createDirectory();
    home.home().getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");

    EXPECT_EQ (getSettingsFolder(), documents.getChildFile ("NORVIK/ZORVANE"));
}

TEST (Settings, GpuFileIsOnUnlessItsTrimmedTextIsZero)
{
    struct Case { const char* what; std::optional<juce::String> text; bool enabled; };
    const Case cases[] = {
        { "missing", std::nullopt, true },
        { "0", juce::String ("0"), false },
        { " 0 ", juce::String (" 0 "), false },
        { "0 CR LF", juce::String ("0\r\n"), false },
        { "tab 0 LF", juce::String ("\t0\n"), false },
        { "1", juce::String ("1"), true },
        { "empty", juce::String(), true },
        { "00", juce::String ("00"), true },
        { "off", juce::String ("off"), true },
        { "0.0", juce::String ("0.0"), true },
        { "0 0", juce::String ("0 0"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zvtest::ScopedTemporaryHome home;
        if (c.text.has_value())
            home.writeSettingsFile ("gpu.txt", *c.text);

        EXPECT_EQ (isGpuEnabled(), c.enabled);
    }
}

TEST (Settings, GpuFileAsAFolderMeansOn)
{
    zvtest::ScopedTemporaryHome home;
    home.settingsFile ("gpu.txt").createDirectory();
    home.settingsFile ("gpu.txt").getChildFile ("0").replaceWithText ("0");

    EXPECT_TRUE (isGpuEnabled());

    setGpuEnabled (false);   // cannot replace a folder: fails quietly
    EXPECT_TRUE (isGpuEnabled());
}

TEST (Settings, GpuWriterWritesOneCharacterAndIsReadOnEveryCall)
{
    zvtest::ScopedTemporaryHome home;

    setGpuEnabled (false);
    EXPECT_EQ (home.readSettingsFile ("gpu.txt"), "0");
    EXPECT_EQ (home.settingsFile ("gpu.txt").getSize(), 1);
    EXPECT_FALSE (isGpuEnabled());

    setGpuEnabled (true);
    EXPECT_EQ (home.readSettingsFile ("gpu.txt"), "1");
    EXPECT_TRUE (isGpuEnabled());

    home.writeSettingsFile ("gpu.txt", " 0\r\n");   // changed behind its back
    EXPECT_FALSE (isGpuEnabled());
}

TEST (Settings, SizeFileHoldsThreeDecimalsWithoutLineBreak)
{
    zvtest::ScopedTemporaryHome home;
    const std::pair<float, const char*> cases[] = {
        { 0.85f, "0.850" }, { 1.0f, "1.000" }, { 1000.0f / 1440.0f, "0.694" }, { 0.6f, "0.600" },
        { 1.5f, "1.500" }, { 1.15f, "1.150" }, { 0.0015f, "0.002" },
    };

    for (auto [scale, text] : cases)
    {
        writeSizeSetting (scale);
        EXPECT_EQ (home.readSettingsFile ("size.txt"), text) << scale;
        EXPECT_EQ (home.settingsFile ("size.txt").getSize(), (juce::int64) std::strlen (text));
        EXPECT_NEAR (readSizeSetting(), juce::String (text).getDoubleValue(), 1e-12);
    }

    // Rewritten whole through a temporary file: no other file is left behind.
    EXPECT_EQ (home.settingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

//==============================================================================
// GPU switch.

TEST (EditorWindow, OpenGlContextFollowsTheGpuFile)
{
    {
        EditorHarness h;
        auto& editor = h.openEditor();
        EXPECT_TRUE (editor.openGLContext.getTargetComponent() != nullptr);
        EXPECT_EQ (editor.openGLContext.getTargetComponent(), &editor);
    }
    {
        EditorHarness h;
        h.home.writeSettingsFile ("gpu.txt", "0\r\n");
        EXPECT_FALSE (h.openEditor().openGLContext.getTargetComponent() != nullptr);
    }
}

TEST (EditorWindow, GpuItemTogglesTheFileAndTheContext)
{
    EditorHarness h;
    auto& editor = h.openEditor();
    ASSERT_TRUE (editor.openGLContext.getTargetComponent() != nullptr);

    handleMainMenuResult (*editor.content, 4);
    EXPECT_EQ (h.home.readSettingsFile ("gpu.txt"), "0");
    EXPECT_FALSE (editor.openGLContext.getTargetComponent() != nullptr);

    handleMainMenuResult (*editor.content, 4);
    EXPECT_EQ (h.home.readSettingsFile ("gpu.txt"), "1");
    EXPECT_TRUE (editor.openGLContext.getTargetComponent() != nullptr);
    EXPECT_EQ (editor.openGLContext.getTargetComponent(), &editor);
}

TEST (EditorWindow, GpuItemSwitchesALiveOpenGlContextOnAShownWindow)
{
    EditorHarness h;
    auto& editor = h.openEditor();
    editor.addToDesktop (0);
    editor.setVisible (true);

    // The context reports its renderer once it exists; a software rasteriser (as on
    // a display without a GPU) detaches it again at once.
    for (int i = 0; i < 150 && ! editor.openGLContext.isAttached() && ZorvaneEditor::softwareRasteriserFound().isEmpty(); ++i)
        runMessageLoop (20);
    // The renderer is read on the context's own thread just after it exists.
    for (int i = 0; i < 50 && ZorvaneEditor::softwareRasteriserFound().isEmpty(); ++i)
        runMessageLoop (20);

    if (ZorvaneEditor::softwareRasteriserFound().isNotEmpty())
    {
        // The editor lets go of the context on its next tick, which a loaded
        // machine may deliver late.
        for (int i = 0; i < 150 && editor.openGLContext.getTargetComponent() != nullptr; ++i)
            runMessageLoop (20);
        EXPECT_EQ (editor.openGLContext.getTargetComponent(), nullptr);
        EXPECT_FALSE (gpuMenuItem().enabled);

        // The item cannot bring the rasteriser back.
        editor.applyGpuSetting();
        EXPECT_EQ (editor.openGLContext.getTargetComponent(), nullptr);
        return;
    }

    const auto waitForNativeContext = [&] (bool wanted)
    {
        for (int i = 0; i < 150 && editor.openGLContext.isAttached() != wanted; ++i)
            runMessageLoop (20);
        return editor.openGLContext.isAttached() == wanted;
    };

    ASSERT_TRUE (waitForNativeContext (true)) << "no OpenGL on this display";

    handleMainMenuResult (*editor.content, 4);
    EXPECT_FALSE (editor.openGLContext.isAttached());
    EXPECT_EQ (editor.openGLContext.getTargetComponent(), nullptr);
    runMessageLoop (100);   // the window goes on painting without it

    handleMainMenuResult (*editor.content, 4);
    EXPECT_TRUE (waitForNativeContext (true));
    EXPECT_EQ (editor.openGLContext.getTargetComponent(), &editor);
}

TEST (EditorWindow, SoftwareRasterisersAreToldFromHardwareDrivers)
{
    const struct { const char* renderer; bool software; } cases[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "softpipe", true },
        { "Mesa swrast", true },
        { "Software Rasterizer", true },
        { "GDI Generic Software Rasterizer", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "NVIDIA GeForce RTX 3060/PCIe/SSE2", false },
        { "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZorvaneEditor::isSoftwareRasteriser (c.renderer), c.software) << c.renderer;
}

TEST (EditorWindow, ASoftwareRasteriserDetachesTheContextAndTheGpuItemSaysSo)
{
    EditorHarness h;
    auto& editor = h.openEditor();
    ASSERT_EQ (editor.openGLContext.getTargetComponent(), &editor);

    auto item = gpuMenuItem();
    EXPECT_EQ (item.text, zvui::utf8Text ("Aceleración gráfica (GPU)"));
    EXPECT_TRUE (item.enabled);
    EXPECT_TRUE (item.ticked);

    // A hardware driver changes nothing.
    editor.openGLRendererReported ("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
    EXPECT_EQ (editor.openGLContext.getTargetComponent(), &editor);
    EXPECT_TRUE (ZorvaneEditor::softwareRasteriserFound().isEmpty());

    editor.openGLRendererReported ("llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ (editor.openGLContext.getTargetComponent(), nullptr);
    EXPECT_EQ (ZorvaneEditor::softwareRasteriserFound(), "llvmpipe");

    item = gpuMenuItem();
    EXPECT_EQ (item.text, zvui::utf8Text ("Aceleración gráfica (GPU): no disponible (llvmpipe)"));
    EXPECT_FALSE (item.enabled);
    EXPECT_FALSE (item.ticked);

    // The setting stays as it was, and no later editor of this process attaches a context.
    EXPECT_TRUE (isGpuEnabled());
    editor.applyGpuSetting();
    EXPECT_EQ (editor.openGLContext.getTargetComponent(), nullptr);
    h.closeEditor();
    EXPECT_EQ (h.openEditor().openGLContext.getTargetComponent(), nullptr);
}

TEST (EditorWindow, ApplyingAnUnchangedSettingChangesNothing)
{
    EditorHarness h;
    auto& editor = h.openEditor();
    editor.applyGpuSetting();
    EXPECT_TRUE (editor.openGLContext.getTargetComponent() != nullptr);

    h.home.writeSettingsFile ("gpu.txt", "0");
    editor.applyGpuSetting();
    editor.applyGpuSetting();
    EXPECT_FALSE (editor.openGLContext.getTargetComponent() != nullptr);
}

TEST (EditorWindow, GpuItemWithoutAWindowOnlyWritesTheFile)
{
    EditorHarness h;
    auto& content = h.makeContent();

    handleMainMenuResult (content, 4);
    EXPECT_EQ (h.home.readSettingsFile ("gpu.txt"), "0");
    handleMainMenuResult (content, 4);
    EXPECT_EQ (h.home.readSettingsFile ("gpu.txt"), "1");
}

//==============================================================================
// Main menu.

TEST (MainMenu, ItemsIdsAndTicks)
{
    for (const bool gpuOn : { true, false })
    {
        SCOPED_TRACE (gpuOn);
        zvtest::ScopedTemporaryHome home;
        if (! gpuOn)
            home.writeSettingsFile ("gpu.txt", "0");

        const auto menu = buildMainMenu();
        juce::PopupMenu::MenuItemIterator it (menu);

        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().text, zvui::utf8Text ("Tamaño de la ventana"));
        EXPECT_EQ (it.getItem().itemID, 0);
        EXPECT_TRUE (it.getItem().isEnabled);
        EXPECT_FALSE (it.getItem().isTicked);
        ASSERT_NE (it.getItem().subMenu, nullptr);

        {
            const std::pair<const char*, int> sizes[] = {
                { "60 %", 160 }, { "70 %", 170 }, { "80 %", 180 }, { "90 %", 190 }, { "100 %", 200 }, { "115 %", 215 },
            };
            juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu);
            for (auto [label, id] : sizes)
            {
                ASSERT_TRUE (sub.next());
                EXPECT_EQ (sub.getItem().text, label);
                EXPECT_EQ (sub.getItem().itemID, id);
                EXPECT_TRUE (sub.getItem().isEnabled);
                EXPECT_FALSE (sub.getItem().isTicked);
            }
            EXPECT_FALSE (sub.next());
        }

        ASSERT_TRUE (it.next());
        EXPECT_TRUE (it.getItem().isSeparator);

        const std::tuple<juce::String, int, bool> items[] = {
            { "Abrir la carpeta de presets", 2, false },
            { zvui::utf8Text ("Aceleración gráfica (GPU)"), 4, gpuOn },
            { "Acerca de ZORVANE", 3, false },
        };
        for (auto& [text, id, ticked] : items)
        {
            ASSERT_TRUE (it.next());
            EXPECT_EQ (it.getItem().text, text);
            EXPECT_EQ (it.getItem().itemID, id);
            EXPECT_TRUE (it.getItem().isEnabled);
            EXPECT_EQ (it.getItem().isTicked, ticked);
            EXPECT_EQ (it.getItem().subMenu, nullptr);
        }
        EXPECT_FALSE (it.next());
    }
}

TEST (MainMenu, AboutTextHasFourLines)
{
    const auto lines = juce::StringArray::fromLines (getAboutText());

    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], zvui::utf8Text ("ZORVANE 1.0.0 · Norvik"));
    EXPECT_EQ (lines[1], zvui::utf8Text ("Dinámica multibanda, EQ dinámico y limitador true peak."));
    EXPECT_EQ (lines[2], "");
    EXPECT_TRUE (lines[3].isNotEmpty());
    EXPECT_FALSE (getAboutText().containsChar ('\r'));
}

TEST (MainMenu, AboutItemShowsAnInformationBoxWithOneOkButton)
{
    EditorHarness h;
    h.home.writeSettingsFile ("gpu.txt", "0");
    auto& editor = h.openEditor();

    handleMainMenuResult (*editor.content, 3);
    runMessageLoop (50);

    auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "ZORVANE");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::InfoIcon);
    ASSERT_EQ (box->getNumButtons(), 1);

    juce::StringArray buttonTexts;
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            buttonTexts.add (button->getButtonText());
    EXPECT_EQ (buttonTexts, juce::StringArray ("OK"));

    box->exitModalState (0);
    runMessageLoop (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (MainMenu, AboutBoxOutlivesTheEditor)
{
    EditorHarness h;
    h.home.writeSettingsFile ("gpu.txt", "0");
    handleMainMenuResult (*h.openEditor().content, 3);
    runMessageLoop (50);

    h.closeEditor();
    runMessageLoop (50);

    auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    box->repaint();
    runMessageLoop (50);
    box->exitModalState (0);
    runMessageLoop (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (MainMenu, PresetsFolderItemCreatesTheFolderAndHandsItToTheShell)
{
    EditorHarness h;

    // A stand-in for the desktop's opener that records what it was given.
    const auto bin = h.home.home().getChildFile ("bin");
    bin.createDirectory();
    const auto record = h.home.home().getChildFile ("opened.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + record.getFullPathName() + "'\n", false, false, "\n");
    opener.setExecutePermission (true);

    const juce::String oldPath (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    auto& content = h.makeContent();
    handleMainMenuResult (content, 2);

    for (int i = 0; i < 100 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (20);
    juce::Thread::sleep (20);
    setenv ("PATH", oldPath.toRawUTF8(), 1);

    const auto presets = h.home.settingsFolder().getChildFile ("Presets");
    EXPECT_TRUE (presets.isDirectory());
    EXPECT_EQ (record.loadFileAsString(), presets.getFullPathName());
}

TEST (MainMenu, ChoicesArrivingAfterTheEditorClosedDoNothing)
{
    EditorHarness h;
    h.processor.uiState.setProperty ("scale", 1.0, nullptr);
    auto& editor = h.openEditor();
    const auto callback = makeMainMenuCallback (*editor.content);
    h.closeEditor();

    h.home.settingsFile ("size.txt").deleteFile();
    h.processor.uiState.setProperty ("scale", 0.5, nullptr);

    for (int id : { 215, 4, 3, 0 })
        callback (id);
    runMessageLoop (50);

    EXPECT_EQ (h.home.readSettingsFile ("size.txt"), "<missing>");
    EXPECT_EQ (h.home.readSettingsFile ("gpu.txt"), "<missing>");
    EXPECT_NEAR (uiScaleOf (h.processor), 0.5, 1e-9);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (MainMenu, CallbackActsWhileTheEditorIsOpen)
{
    EditorHarness h;
    auto& editor = h.openEditor();
    makeMainMenuCallback (*editor.content) (200);
    EXPECT_EQ (sizeOf (editor), juce::Rectangle<int> (1440, 900));
}

TEST (MainMenu, OpensAtTheMenuButtonAtAnyScale)
{
    for (const auto percent : { 60, 100 })
    {
        SCOPED_TRACE (percent);
        EditorHarness h;
        h.home.writeSettingsFile ("gpu.txt", "0");
        h.processor.uiState.setProperty ("scale", percent / 100.0, nullptr);
        auto& editor = h.openEditor();
        editor.setTopLeftPosition (50, 60);
        editor.addToDesktop (0);
        editor.setVisible (true);
        editor.toFront (true);   // the menu closes itself while no window of the process is active
        for (int i = 0; i < 100 && ! juce::Process::isForegroundProcess(); ++i)
            runMessageLoop (20);
        ASSERT_TRUE (juce::Process::isForegroundProcess());

        const auto s = percent / 100.0f;
        const juce::Rectangle<float> button (50 + 1388 * s, 60 + 25 * s, 34 * s, 34 * s);

        showMainMenu (*editor.content);

        juce::Component* menuWindow = nullptr;
        for (int attempt = 0; attempt < 100 && menuWindow == nullptr; ++attempt)
        {
            runMessageLoop (20);
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &editor && c->isShowing())
                    menuWindow = c;
        }
        ASSERT_NE (menuWindow, nullptr);

        // Left-aligned with the button, just below it.
        const auto menuArea = menuWindow->getScreenBounds().toFloat();
        EXPECT_NEAR (menuArea.getX(), button.getX(), 2.0f);
        EXPECT_NEAR (menuArea.getY(), button.getBottom(), 2.0f);

        // Dismissed while the editor closes: nothing happens.
        h.closeEditor();
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        runMessageLoop (100);
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    }
}

//==============================================================================
// Several editors.

TEST (EditorWindow, TwoEditorsOfOneProcessorAtOnce)
{
    EditorHarness h;
    h.home.writeSettingsFile ("gpu.txt", "0");
    h.openEditor();
    std::unique_ptr<ZorvaneEditor> second (static_cast<ZorvaneEditor*> (h.processor.createEditor()));

    EXPECT_EQ (h.editor->content->assets, second->content->assets);
    EXPECT_EQ (sizeOf (*second), juce::Rectangle<int> (1224, 765));

    second->setScale (1.0f);
    EXPECT_NEAR (uiScaleOf (h.processor), 1.0, 1e-6);
    handleMainMenuResult (*h.editor->content, 160);
    EXPECT_NEAR (uiScaleOf (h.processor), 0.6, 1e-6);
    EXPECT_EQ (sizeOf (*second), juce::Rectangle<int> (1440, 900));

    h.editor->timerCallback();
    second->timerCallback();

    // Either may close first.
    const std::weak_ptr<zvui::Assets> assets = second->content->assets;
    h.closeEditor();
    EXPECT_FALSE (assets.expired());
    second->timerCallback();
    second.reset();
    EXPECT_TRUE (assets.expired());
}

TEST (EditorWindow, ReopeningUsesTheScaleTheLastEditorLeft)
{
    EditorHarness h;
    h.openEditor().setBoundsConstrained ({ 0, 0, 1000, 625 });
    h.closeEditor();

    EXPECT_EQ (sizeOf (h.openEditor()), juce::Rectangle<int> (1000, 625));
}

//==============================================================================
// A window of another shape than the design's shows all of it.

TEST (EditorWindow, AWindowOfAnotherShapeFitsTheWholeDesignCentred)
{
    const struct { int width, height; float scale; int x, y; } cases[] = {
        { 1224, 765, 0.85f, 0, 0 },                       // the design's shape: as ever
        { 1225, 765, 1225.0f / 1440.0f, 0, 0 },           // a pixel of rounding: the width's scale
        { 999, 625, 999.0f / 1440.0f, 0, 0 },
        { 2300, 1154, 1154.0f / 900.0f, 226, 0 },         // wider than the design
        { 2000, 900, 1.0f, 280, 0 },
        { 1440, 1200, 1.0f, 0, 150 },                     // taller than the design
        { 864, 900, 0.6f, 0, 180 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EditorHarness h;
        auto& editor = h.openEditor();
        editor.setSize (c.width, c.height);   // as a host that ignores the constraints

        EXPECT_FLOAT_EQ (editor.scale, c.scale);
        EXPECT_EQ (editor.content->getTransform(),
                   juce::AffineTransform::scale (c.scale).translated ((float) c.x, (float) c.y));
        EXPECT_EQ (editor.content->getBounds(), juce::Rectangle<int> (0, 0, 1440, 900));
        EXPECT_EQ (h.home.readSettingsFile ("size.txt"), juce::String (c.scale, 3));
        EXPECT_NEAR (uiScaleOf (h.processor), c.scale, 1e-6);

        // The design lies inside the window (to the pixel of rounding a window of the
        // design's shape always had).
        const auto area = editor.getLocalArea (editor.content.get(), editor.content->getLocalBounds());
        EXPECT_TRUE (editor.getLocalBounds().expanded (1).contains (area)) << area.toString();
    }
}

TEST (EditorWindow, TheBackgroundColourShowsAroundAFittedDesign)
{
    EditorHarness h;
    auto& editor = h.openEditor();
    editor.setSize (2000, 900);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const juce::Colour background (0xff0b0a0d);

    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (279, 450), juce::Point<int> (1720, 450), juce::Point<int> (1999, 450) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), background) << p.toString();

    // The content begins right after the band on the left: the design's own top-left
    // corner is its gradient, not the window's colour.
    EXPECT_NE (image.getPixelAt (281, 2), background);
}
