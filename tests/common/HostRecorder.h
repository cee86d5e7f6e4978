#pragma once

// What the host sees of the parameters: gestures and values, in order.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <vector>

namespace zvtest
{
    struct HostRecorder : public juce::AudioProcessorListener
    {
        struct Event { char kind; int index; float value; };   // 'b'egin, 'v'alue, 'e'nd
        std::vector<Event> events;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { events.push_back ({ 'v', index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0.0f }); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0.0f }); }

        // The events of one parameter.
        std::vector<Event> of (int index) const
        {
            std::vector<Event> result;
            for (const auto& e : events)
                if (e.index == index)
                    result.push_back (e);
            return result;
        }

        int count (char kind) const
        {
            return (int) std::count_if (events.begin(), events.end(), [kind] (const Event& e) { return e.kind == kind; });
        }

        // Gesture begins and ends together.
        int gestures() const
        {
            return (int) std::count_if (events.begin(), events.end(), [] (const Event& e) { return e.kind != 'v'; });
        }
    };
}
