#include "editor/paint/Assets.h"

#include <BinaryData.h>

#include <cstring>

namespace zvui
{
namespace
{
    struct Resource
    {
        const char* name;
        const char* data;
        int size;
    };

    // Same string hash as the generated lookup, so the names can be switched on.
    constexpr unsigned int hashName (const char* s) noexcept
    {
        unsigned int hash = 0;

        while (*s != 0)
            hash = 31 * hash + (unsigned int) *s++;

        return hash;
    }

    const Resource* findResource (const char* name) noexcept
    {
        static const Resource resources[] =
        {
            { "JuraLight_ttf",        BinaryData::JuraLight_ttf,        BinaryData::JuraLight_ttfSize },
            { "JuraMedium_ttf",       BinaryData::JuraMedium_ttf,       BinaryData::JuraMedium_ttfSize },
            { "GeistMonoRegular_ttf", BinaryData::GeistMonoRegular_ttf, BinaryData::GeistMonoRegular_ttfSize },
            { "nk_png",               BinaryData::nk_png,               BinaryData::nk_pngSize },
            { "pelro_png",            BinaryData::pelro_png,            BinaryData::pelro_pngSize },
        };

        if (name == nullptr)
            return nullptr;

        const Resource* candidate = nullptr;

        switch (hashName (name))
        {
            case hashName ("JuraLight_ttf"):        candidate = &resources[0]; break;
            case hashName ("JuraMedium_ttf"):       candidate = &resources[1]; break;
            case hashName ("GeistMonoRegular_ttf"): candidate = &resources[2]; break;
            case hashName ("nk_png"):               candidate = &resources[3]; break;
            case hashName ("pelro_png"):            candidate = &resources[4]; break;
            default: break;
        }

        // Other names can share a hash value; only the exact name counts.
        if (candidate != nullptr && std::strcmp (candidate->name, name) == 0)
            return candidate;

        return nullptr;
    }

    struct SharedAssetsCache
    {
        juce::SpinLock lock;
        std::weak_ptr<Assets> assets;
    };
}

const char* getNamedResource (const char* resourceName, int& sizeInBytes) noexcept
{
    if (const auto* resource = findResource (resourceName))
    {
        sizeInBytes = resource->size;
        return resource->data;
    }

    sizeInBytes = 0;
    return nullptr;
}

juce::Typeface::Ptr typefaceFromResource (const char* resourceName)
{
    int size = 0;

    if (const auto* data = getNamedResource (resourceName, size))
        return compat::typefaceFromMemory (data, (size_t) size);

    return {};
}

juce::Image imageFromResource (const char* resourceName)
{
    int size = 0;
    const auto* data = getNamedResource (resourceName, size);

    if (data == nullptr || size <= 4)
        return {};

    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::String utf8Text (const char* utf8) noexcept
{
    return utf8 != nullptr ? juce::String::fromUTF8 (utf8) : juce::String();
}

//==============================================================================
Assets::Assets()
    : lightTypeface (typefaceFromResource ("JuraLight_ttf")),
      mediumTypeface (typefaceFromResource ("JuraMedium_ttf")),
      monoTypeface (typefaceFromResource ("GeistMonoRegular_ttf")),
      companyLogo (imageFromResource ("nk_png")),
      makerLogo (imageFromResource ("pelro_png"))
{
}

Assets::~Assets() = default;

juce::Font Assets::mediumFont (float height) const
{
    return juce::FontOptions (mediumTypeface).withHeight (height);
}

juce::Font Assets::monoFont (float height) const
{
    return juce::FontOptions (monoTypeface).withHeight (height);
}

std::shared_ptr<Assets> getSharedAssets()
{
    static SharedAssetsCache cache;

    const juce::SpinLock::ScopedLockType scopedLock (cache.lock);

    if (auto living = cache.assets.lock())
        return living;

    auto created = std::make_shared<Assets>();
    cache.assets = created;
    return created;
}
}
