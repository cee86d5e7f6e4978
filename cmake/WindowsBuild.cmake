# The Windows x64 cross build (scripts/build-windows.sh, with the toolchain in
# cmake/mingw-w64-x86_64.cmake): what differs from the Linux build, all here.
#
# Debian's JUCE modules use the system's zlib, libpng and libjpeg instead of the
# copies JUCE bundles: zlib is Debian's MinGW build, libpng and libjpeg are
# cross-built by the build script into ZORVANE_WINDOWS_PREFIX.

set(ZORVANE_WINDOWS_PREFIX "" CACHE PATH "Prefix holding the cross-built libpng and libjpeg")
foreach(_lib libpng16.a libjpeg.a)
    if(NOT EXISTS "${ZORVANE_WINDOWS_PREFIX}/lib/${_lib}")
        message(FATAL_ERROR "${_lib} not found in ${ZORVANE_WINDOWS_PREFIX}/lib: build with scripts/build-windows.sh")
    endif()
endforeach()
find_library(ZORVANE_MINGW_ZLIB NAMES libz.a z REQUIRED)

add_library(zorvane_windows_image_libs INTERFACE)
target_include_directories(zorvane_windows_image_libs INTERFACE "${ZORVANE_WINDOWS_PREFIX}/include")
target_link_libraries(zorvane_windows_image_libs INTERFACE
    "${ZORVANE_WINDOWS_PREFIX}/lib/libpng16.a"
    "${ZORVANE_WINDOWS_PREFIX}/lib/libjpeg.a"
    "${ZORVANE_MINGW_ZLIB}")

target_link_libraries(zorvane_juce PUBLIC zorvane_windows_image_libs)
target_link_libraries(ZORVANE PRIVATE zorvane_windows_image_libs)

if(ZORVANE_TESTS)
    enable_testing()
    add_subdirectory(tests/windows)
endif()
