    //==============================================================================
    // Inserted into the build's copy of the framework (cmake/JuceFromDebian.cmake).
    // An RGB image drawn onto an ARGB one at full opacity: each pixel becomes its
    // blue, green and red bytes with an alpha of 0xff, as PixelARGB::set (PixelRGB)
    // makes it. Four pixels at a time where the byte layouts allow it: windows on
    // Linux paint into ARGB images, and most of what the editor draws into them are
    // copies of its own RGB layers.
    inline void copyRGBRowToARGB (uint8* dest, const uint8* src, int width) noexcept
    {
        int i = 0;

       #if defined (__SSE2__) || defined (_M_X64)
        if (PixelRGB::indexB == 0 && PixelRGB::indexG == 1 && PixelRGB::indexR == 2
             && PixelARGB::indexB == 0 && PixelARGB::indexG == 1 && PixelARGB::indexR == 2 && PixelARGB::indexA == 3)
        {
            const auto lane0 = _mm_setr_epi32 (0x00ffffff, 0, 0, 0);
            const auto lane1 = _mm_setr_epi32 (0, 0x00ffffff, 0, 0);
            const auto lane2 = _mm_setr_epi32 (0, 0, 0x00ffffff, 0);
            const auto lane3 = _mm_setr_epi32 (0, 0, 0, 0x00ffffff);
            const auto alpha = _mm_set1_epi32 ((int) 0xff000000);

            // Each step reads 16 bytes and uses 12 of them (four pixels), so it stops
            // while the read still lies inside the row.
            for (; i + 6 <= width; i += 4)
            {
                const auto x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 3 * i));
                const auto low  = _mm_or_si128 (_mm_and_si128 (x, lane0), _mm_and_si128 (_mm_slli_si128 (x, 1), lane1));
                const auto high = _mm_or_si128 (_mm_and_si128 (_mm_slli_si128 (x, 2), lane2), _mm_and_si128 (_mm_slli_si128 (x, 3), lane3));
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + 4 * i), _mm_or_si128 (_mm_or_si128 (low, high), alpha));
            }
        }
       #endif

        for (; i < width; ++i)
            reinterpret_cast<PixelARGB*> (dest + 4 * i)->set (*reinterpret_cast<const PixelRGB*> (src + 3 * i));
    }

