#include "editor/window/MainMenu.h"

#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "editor/window/Settings.h"
#include "editor/window/ZorvaneEditor.h"
#include "processor/ZorvaneProcessor.h"

namespace
{
    enum MainMenuId
    {
        openPresetsFolderId = 2,
        aboutId = 3,
        gpuSwitchId = 4,
        firstSizeId = 101,   // 100 + size percentage
        lastSizeId = 299
    };

    constexpr int sizePercentages[] = { 60, 70, 80, 90, 100, 115 };

    void showAboutBox (zvui::Content& content)
    {
        juce::AlertWindow::showAsync (zvcompat::makeOptionsOk (juce::MessageBoxIconType::InfoIcon, "ZORVANE",
                                                               getAboutText(), "OK", &content),
                                      nullptr);
    }

    void toggleGpu (zvui::Content& content)
    {
        setGpuEnabled (! isGpuEnabled());

        if (auto* editor = content.findParentComponentOfClass<ZorvaneEditor>())
            editor->applyGpuSetting();
    }
}

GpuMenuItem gpuMenuItem()
{
    // Once an OpenGL context reported a software rasteriser, the editor paints with
    // the software renderer whatever "gpu.txt" says: the item says so and cannot
    // be ticked.
    const auto software = ZorvaneEditor::softwareRasteriserFound();
    if (software.isNotEmpty())
        return { zvui::utf8Text ("Aceleración gráfica (GPU): no disponible (") + software + ")", false, false };

    return { zvui::utf8Text ("Aceleración gráfica (GPU)"), true, isGpuEnabled() };
}

juce::PopupMenu buildMainMenu()
{
    juce::PopupMenu sizes;
    for (auto percent : sizePercentages)
        sizes.addItem (percent + 100, juce::String (percent) + " %", true, false);

    juce::PopupMenu menu;
    menu.addSubMenu (zvui::utf8Text ("Tamaño de la ventana"), sizes);
    menu.addSeparator();
    menu.addItem (openPresetsFolderId, "Abrir la carpeta de presets", true, false);
    const auto gpu = gpuMenuItem();
    menu.addItem (gpuSwitchId, gpu.text, gpu.enabled, gpu.ticked);
    menu.addItem (aboutId, "Acerca de ZORVANE", true, false);
    return menu;
}

std::function<void (int)> makeMainMenuCallback (zvui::Content& content)
{
    // The menu may outlive the editor; its choice must then do nothing.
    return [safeContent = juce::Component::SafePointer<zvui::Content> (&content)] (int resultId)
    {
        if (auto* c = safeContent.getComponent())
            handleMainMenuResult (*c, resultId);
    };
}

void showMainMenu (zvui::Content& content)
{
    // The button's design rectangle through the content's transform, so the menu
    // opens at the button at any window scale.
    const auto buttonArea = zvui::mainMenuButtonBounds().toNearestInt();
    const auto options = juce::PopupMenu::Options().withTargetScreenArea (content.localAreaToGlobal (buttonArea));
    buildMainMenu().showMenuAsync (options, makeMainMenuCallback (content));
}

void handleMainMenuResult (zvui::Content& content, int resultId)
{
    if (resultId >= firstSizeId && resultId <= lastSizeId)
    {
        if (content.onScaleRequest)
            content.onScaleRequest ((float) (resultId - 100) / 100.0f);
        return;
    }

    switch (resultId)
    {
        case openPresetsFolderId:
            content.processor->presetManager->getPresetsFolder().startAsProcess();
            break;

        case aboutId:
            showAboutBox (content);
            break;

        case gpuSwitchId:
            toggleGpu (content);
            break;

        default:
            break;
    }
}

juce::String getAboutText()
{
    return zvui::utf8Text ("ZORVANE 1.0.0 · Norvik\n"
                           "Dinámica multibanda, EQ dinámico y limitador true peak.\n"
                           "\n"
                           "www.norvik.example");
}
