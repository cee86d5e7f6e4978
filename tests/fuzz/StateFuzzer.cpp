// Feeds arbitrary bytes to setStateInformation: it must never crash, hang or
// leave a parameter non-finite or out of range, and the processor must keep
// producing finite audio from the state it ends up with.

#include "FuzzSupport.h"
#include "processor/state/XmlText.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& p = zvfuzz::world().processor;
    p.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));
    zvfuzz::checkProcessor ("state fuzzer");
    return 0;
}

#if ! ZORVANE_LIBFUZZER
// Without libFuzzer: besides the format-blind mutations, the length field
// changed and number texts in the XML replaced by hostile ones.
namespace
{
    juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
    {
        juce::MemoryBlock m (seed);
        auto* bytes = static_cast<std::uint8_t*> (m.getData());
        const auto size = (int) m.getSize();

        switch (random.nextInt (3))
        {
            case 0: // the 32-bit length field after the magic
                if (size >= 8)
                {
                    const std::int32_t lengths[] = { 0, -1, 1, size, size * 4, std::numeric_limits<std::int32_t>::max(),
                                                     std::numeric_limits<std::int32_t>::min(), random.nextInt() };
                    const auto value = lengths[random.nextInt ((int) std::size (lengths))];
                    std::memcpy (bytes + 4, &value, sizeof (value));
                }
                break;
            case 1: // hostile value texts
            {
                const char* texts[] = { "nan", "-nan", "inf", "-inf", "1e39", "-1e39", "1e-45", "", "-", "0x7f",
                                        "99999999999999999999", "3.4028236e38", " 1", "1,5" };
                const auto* textStart = (const char*) bytes + juce::jmin (8, size);
                const auto textBytes = juce::jmax (0, size - 9);
                // The framework's XML reader must not see malformed UTF-8 here either.
                if (! zv::isValidUtf8Text (textStart, textBytes))
                    break;
                auto text = juce::String::fromUTF8 (textStart, textBytes);
                for (int i = 0, n = 1 + random.nextInt (6); i < n; ++i)
                {
                    const auto at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), "value=\"");
                    if (at < 0)
                        break;
                    const auto end = text.indexOfChar (at + 7, '"');
                    if (end < 0)
                        break;
                    text = text.replaceSection (at + 7, end - at - 7, texts[random.nextInt ((int) std::size (texts))]);
                }
                m.reset();
                if (auto xml = zv::parseUtf8Xml (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()))
                    juce::AudioProcessor::copyXmlToBinary (*xml, m);
                else
                    m.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
                break;
            }
            default:
                return zvfuzz::mutateBytes (seed, random);
        }
        return m;
    }
}

int main (int argc, char** argv)
{
    return zvfuzz::runMutationDriver (argc, argv, "state fuzzer", "*", mutate, 0xf22);
}
#endif
