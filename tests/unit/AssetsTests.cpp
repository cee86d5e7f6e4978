#include "editor/paint/Assets.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    juce::File resourcesFolder()
    {
        return juce::File (ZORVANE_TEST_DATA_DIR).getParentDirectory().getSiblingFile ("resources");
    }
}

TEST (Assets, EveryResourceNameGivesTheCommittedFile)
{
    const std::pair<const char*, const char*> cases[] = {
        { "JuraLight_ttf", "Jura-Light.ttf" },
        { "JuraMedium_ttf", "Jura-Medium.ttf" },
        { "GeistMonoRegular_ttf", "GeistMono-Regular.ttf" },
        { "nk_png", "nk.png" },
        { "pelro_png", "pelro.png" },
    };

    for (auto& [name, fileName] : cases)
    {
        juce::MemoryBlock expected;
        ASSERT_TRUE (resourcesFolder().getChildFile (fileName).loadFileAsData (expected)) << fileName;

        int size = -1;
        const auto* data = zvui::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        ASSERT_EQ ((size_t) size, expected.getSize()) << name;
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0) << name;
    }
}

TEST (Assets, UnknownNamesGiveNullAndSizeZero)
{
    // "nk_poH" has the same string hash as "nk_png".
    const char* cases[] = { nullptr, "", "Jura-Light.ttf", "nk_poH", "nk_png ", "NK_PNG", "JuraLight" };

    for (auto* name : cases)
    {
        int size = 12345;
        EXPECT_EQ (zvui::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0) << (name != nullptr ? name : "(null)");
    }

    EXPECT_EQ (zvui::typefaceFromResource ("nk_poH"), nullptr);
    EXPECT_FALSE (zvui::imageFromResource (nullptr).isValid());
}

TEST (Assets, TypefacesLoadWithTheirFamilyAndStyle)
{
    zvui::Assets assets;
    const std::tuple<juce::Typeface*, const char*, const char*> cases[] = {
        { assets.lightTypeface.get(), "Jura", "Light" },
        { assets.mediumTypeface.get(), "Jura", "Medium" },
        { assets.monoTypeface.get(), "Geist Mono", "Regular" },
    };

    for (auto& [typeface, family, style] : cases)
    {
        ASSERT_NE (typeface, nullptr) << family << " " << style;
        EXPECT_EQ (typeface->getName(), family);
        EXPECT_EQ (typeface->getStyle(), style);
        // Real outlines, not an empty fallback.
        EXPECT_GT (typeface->getStringWidth ("0123 ZORVANE"), 1.0f) << family << " " << style;
    }
}

TEST (Assets, LogosDecodeWithTheirSizesAndAlpha)
{
    zvui::Assets assets;
    const std::tuple<juce::Image*, int, int> cases[] = {
        { &assets.companyLogo, 800, 331 },
        { &assets.makerLogo, 900, 349 },
    };

    for (auto& [image, width, height] : cases)
    {
        ASSERT_TRUE (image->isValid());
        EXPECT_EQ (image->getWidth(), width);
        EXPECT_EQ (image->getHeight(), height);
        EXPECT_TRUE (image->hasAlphaChannel());
        // Transparent background, something opaque drawn on it.
        EXPECT_EQ (image->getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image->getPixelAt (width - 1, height - 1).getAlpha(), 0);
    }

    const juce::Image::BitmapData pixels (assets.companyLogo, juce::Image::BitmapData::readOnly);
    int opaque = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            opaque += pixels.getPixelColour (x, y).getAlpha() == 255 ? 1 : 0;
    EXPECT_GT (opaque, 800 * 331 / 10);
}

TEST (Assets, FontsUseTheEmbeddedTypefacesAtTheGivenHeight)
{
    zvui::Assets assets;

    const auto medium = assets.mediumFont (17.5f);
    EXPECT_EQ (medium.getTypefacePtr(), assets.mediumTypeface);
    EXPECT_FLOAT_EQ (medium.getHeight(), 17.5f);

    const auto mono = assets.monoFont (11.0f);
    EXPECT_EQ (mono.getTypefacePtr(), assets.monoTypeface);
    EXPECT_FLOAT_EQ (mono.getHeight(), 11.0f);
}

TEST (Assets, FontOfAMissingTypefaceFallsBackToTheDefaultFont)
{
    zvui::Assets assets;
    assets.mediumTypeface = nullptr;
    assets.monoTypeface = nullptr;

    EXPECT_FLOAT_EQ (assets.mediumFont (12.0f).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (assets.monoFont (9.0f).getHeight(), 9.0f);
}

TEST (Assets, SharesTakenTogetherAreOneObjectAndANewOneFollowsTheLast)
{
    std::weak_ptr<zvui::Assets> first;
    {
        const auto a = zvui::getSharedAssets();
        const auto b = zvui::getSharedAssets();
        ASSERT_NE (a, nullptr);
        EXPECT_EQ (a.get(), b.get());
        first = a;
    }
    EXPECT_TRUE (first.expired());

    const auto again = zvui::getSharedAssets();
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (first.expired());
    EXPECT_NE (again->mediumTypeface, nullptr);
}

TEST (Assets, ConcurrentCallersGetOneInstance)
{
    constexpr int numThreads = 6;
    std::vector<std::shared_ptr<zvui::Assets>> shares (numThreads);
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&, i]
        {
            while (! go.load())
                std::this_thread::yield();
            shares[(size_t) i] = zvui::getSharedAssets();
        });

    go = true;
    for (auto& t : threads)
        t.join();

    for (auto& share : shares)
        EXPECT_EQ (share.get(), shares.front().get());
}

TEST (Assets, Utf8TextDecodesLiterals)
{
    EXPECT_TRUE (zvui::utf8Text (nullptr).isEmpty());

    const auto minus = zvui::utf8Text ("\xe2\x88\x92");
    ASSERT_EQ (minus.length(), 1);
    EXPECT_EQ ((int) minus[0], 0x2212);

    const auto word = zvui::utf8Text ("Din\xc3\xa1mica");
    ASSERT_EQ (word.length(), 8);
    EXPECT_EQ ((int) word[3], 0xe1);
}
