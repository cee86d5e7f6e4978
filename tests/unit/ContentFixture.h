#pragma once

#include "editor/window/Content.h"
#include "processor/ZorvaneProcessor.h"

#include <gtest/gtest.h>

// A processor with an editor content on it and no window: the content's
// methods and its tick are driven directly. HOME already points at the test
// run's own temporary folder (TestMain.cpp).
struct ContentFixture : ::testing::Test
{
    float plain (const juce::String& id) const
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    void set (const juce::String& id, float value) { processor.setPlainValueById (id, value); }

    // An edit as the user makes it: its own undo step, then the value.
    void edit (const juce::String& id, float value)
    {
        content.beginUndoTransaction();
        set (id, value);
    }

    // A press and release at a design point, as the framework hands them to the content.
    void click (juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event { juce::Desktop::getInstance().getMainMouseSource(), p,
                                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                       juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                       juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                       juce::MouseInputSource::defaultTiltY, &content, &content, now, p, now, 1, false };
        content.mouseDown (event);
        content.mouseUp (event);
    }

    ZorvaneProcessor processor;
    zvui::Content content { processor };
};
