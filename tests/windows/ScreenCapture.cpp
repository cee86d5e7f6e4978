#include "ScreenCapture.h"

#include <windows.h>

#include <cstdio>
#include <string>

std::vector<std::uint32_t> captureScreenThroughGdi (int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    HDC screen = GetDC (nullptr);
    if (screen == nullptr)
        return pixels;

    HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

    if (bitmap != nullptr && bits != nullptr)
    {
        auto* old = SelectObject (memory, bitmap);
        if (BitBlt (memory, 0, 0, width, height, screen, x, y, SRCCOPY))
        {
            const auto* source = static_cast<const std::uint32_t*> (bits);
            pixels.assign (source, source + (size_t) width * (size_t) height);
            for (auto& p : pixels)
                p |= 0xff000000u;
        }
        SelectObject (memory, old);
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return pixels;
}

namespace
{
    // Runs capture-x.sh with the arguments (ending with the file to write)
    // and reads the RGB pixels it writes.
    std::vector<std::uint32_t> runCaptureScript (const std::string& arguments, int width, int height)
    {
        std::vector<std::uint32_t> pixels;
        const auto expectedBytes = (size_t) width * (size_t) height * 3;

        const auto unixFile = "/tmp/zorvane-capture-" + std::to_string (GetCurrentProcessId()) + "-"
                              + std::to_string (GetTickCount()) + ".rgb";
        // Wine shows the Unix root as drive Z: and starts Unix programs too.
        std::string commandLine = "Z:\\bin\\sh " ZORVANE_CAPTURE_SCRIPT " " + arguments + " " + unixFile;

        STARTUPINFOA startup {};
        startup.cb = sizeof (startup);
        PROCESS_INFORMATION process {};
        if (! CreateProcessA (nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return pixels;
        CloseHandle (process.hThread);
        CloseHandle (process.hProcess);

        std::string windowsFile = "Z:" + unixFile;
        for (auto& c : windowsFile)
            if (c == '/')
                c = '\\';

        for (int waited = 0; waited < 15000; waited += 50)
        {
            if (auto* f = std::fopen (windowsFile.c_str(), "rb"))
            {
                std::vector<unsigned char> bytes (expectedBytes);
                const auto read = std::fread (bytes.data(), 1, bytes.size(), f);
                std::fclose (f);
                DeleteFileA (windowsFile.c_str());
                if (read != expectedBytes)
                    return pixels;

                pixels.resize ((size_t) width * (size_t) height);
                for (size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = 0xff000000u | ((std::uint32_t) bytes[3 * i] << 16)
                                | ((std::uint32_t) bytes[3 * i + 1] << 8) | bytes[3 * i + 2];
                return pixels;
            }
            Sleep (50);
        }
        return pixels;
    }
}

std::vector<std::uint32_t> captureScreenFromX (int x, int y, int width, int height)
{
    return runCaptureScript ("screen " + std::to_string (x) + " " + std::to_string (y) + " "
                             + std::to_string (width) + " " + std::to_string (height), width, height);
}
