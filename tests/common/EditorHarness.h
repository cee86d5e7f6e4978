#pragma once

// Shared fixture of the editor tests: a processor, a private HOME (so the
// settings and Documents folders are temporary) and, on request, the editor
// window or a bare content component.

#include "TemporaryHome.h"

#include "editor/window/Settings.h"
#include "editor/window/ZorvaneEditor.h"
#include "processor/ZorvaneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zvtest
{
    // A processor with a private HOME. openEditor builds the window the way the
    // host does (createEditor); makeContent builds a content without a window.
    struct EditorHarness
    {
        EditorHarness() = default;

        ~EditorHarness()
        {
            closeEditor();
            content.reset();
        }

        ZorvaneEditor& openEditor()
        {
            editor.reset (static_cast<ZorvaneEditor*> (processor.createEditor()));
            return *editor;
        }

        void closeEditor() { editor.reset(); }

        zvui::Content& makeContent()
        {
            content = std::make_unique<zvui::Content> (processor);
            return *content;
        }

        ScopedTemporaryHome home;   // first: set before anything reads a folder, reset last
        ZorvaneProcessor processor;
        std::unique_ptr<ZorvaneEditor> editor;
        std::unique_ptr<zvui::Content> content;
    };
}
