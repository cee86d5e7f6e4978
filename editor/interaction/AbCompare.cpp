#include "editor/window/Content.h"

#include "processor/ZorvaneProcessor.h"

namespace zvui
{
namespace
{
    // Copies the parameter state. The parameter state writes the live values into its
    // tree (and so into the undo history) only here or on its own timer; copying first
    // keeps edits not yet written in the undo step they were made in.
    juce::ValueTree recordAndCopyState (ZorvaneProcessor& processor)
    {
        return processor.parameters.copyState();
    }

    int activeSlotIndex (const ZorvaneProcessor& processor) noexcept
    {
        return processor.activeAbSlot == 1 ? 1 : 0;
    }

    // After an undo or redo: a value on a skewed range comes back from the tree a
    // rounding step off. The tree takes the value the parameter holds now, outside the
    // undo history, so that difference is never recorded as an edit of its own (which
    // would cost the next undo press and throw away the redo steps).
    void settleStateOnParameters (ZorvaneProcessor& processor)
    {
        for (auto child : processor.parameters.state)
        {
            if (auto* raw = processor.parameters.getRawParameterValue (child.getProperty ("id").toString()))
            {
                const auto value = raw->load (std::memory_order_relaxed);

                if ((float) child.getProperty ("value") != value)
                    child.setProperty ("value", value, nullptr);
            }
        }
    }
}

void Content::beginUndoTransaction()
{
    recordAndCopyState (*processor);
    processor->undoManager.beginNewTransaction();
}

void Content::switchAbSlot()
{
    auto& p = *processor;
    const auto active = activeSlotIndex (p);
    const auto other = 1 - active;

    auto current = recordAndCopyState (p);
    p.abSlots[active] = current;

    // The first switch fills both slots, so an empty slot is never loaded.
    if (! p.abSlots[other].isValid())
        p.abSlots[other] = current.createCopy();

    p.undoManager.beginNewTransaction();
    applySlotState (p.abSlots[other]);
    p.activeAbSlot = other;

    // Record the loaded values in this switch's undo step now.
    recordAndCopyState (p);
}

void Content::applySlotState (const juce::ValueTree& slotState)
{
    auto& parameters = processor->parameters;
    auto* bypass = parameters.getParameter (zv::id::bypass);
    const auto bypassOn = bypass != nullptr && bypass->convertFrom0to1 (bypass->getValue()) > 0.5f;

    for (const auto& child : slotState)
    {
        const auto id = child.getProperty ("id").toString();

        if (id.isEmpty() || id == zv::id::bypass)
            continue;

        if (auto* parameter = parameters.getParameter (id))
            setPlainValueWithGesture (*parameter, (float) child.getProperty ("value"));
    }

    // Bypass is the listener's switch, not part of a setting: it stays as it was.
    if (bypass != nullptr)
        setPlainValueWithGesture (*bypass, bypassOn ? 1.0f : 0.0f);
}

void Content::copyToOtherAbSlot()
{
    auto& p = *processor;
    p.abSlots[1 - activeSlotIndex (p)] = recordAndCopyState (p);
    savedToastUntilMs = juce::Time::getMillisecondCounter() + 1500;
}

void Content::undo()
{
    // Pending edits first join their own step, so undo takes back the latest edit.
    recordAndCopyState (*processor);
    processor->undoManager.undo();
    settleStateOnParameters (*processor);
}

void Content::redo()
{
    recordAndCopyState (*processor);
    processor->undoManager.redo();
    settleStateOnParameters (*processor);
}
}
