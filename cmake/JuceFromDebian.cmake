# Adds Debian's JUCE modules from a private copy inside the build tree.
#
# JUCE 7.0.5's VST3 wrapper copies a channel mapping (which holds a std::vector)
# by value for every input bus on every process call, so the plug-in would
# allocate on the audio thread. The copy made here takes it by reference, as
# later JUCE releases do. Nothing of JUCE is committed to this repository.

set(ZORVANE_JUCE_SYSTEM_MODULES "/usr/share/juce/modules" CACHE PATH "Debian's JUCE modules")
set(ZORVANE_JUCE_CMAKE_DIR "/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5" CACHE PATH "Debian's JUCE CMake helpers")

if(NOT EXISTS "${ZORVANE_JUCE_SYSTEM_MODULES}/juce_core/juce_core.h")
    message(FATAL_ERROR "JUCE modules not found in ${ZORVANE_JUCE_SYSTEM_MODULES}: install juce-modules-source")
endif()

include("${ZORVANE_JUCE_CMAKE_DIR}/LV2_HELPER.cmake")
include("${ZORVANE_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${ZORVANE_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES
        IMPORTED_LOCATION "/usr/lib/x86_64-linux-gnu/juce/juceaide")
endif()

set(ZORVANE_JUCE_MODULES "${CMAKE_BINARY_DIR}/juce-modules")
set(_stamp "${ZORVANE_JUCE_MODULES}/.zorvane-patched")
if(NOT EXISTS "${_stamp}")
    file(REMOVE_RECURSE "${ZORVANE_JUCE_MODULES}")
    file(COPY "${ZORVANE_JUCE_SYSTEM_MODULES}/" DESTINATION "${ZORVANE_JUCE_MODULES}")
    set(_common "${ZORVANE_JUCE_MODULES}/juce_audio_processors/format_types/juce_VST3Common.h")
    file(READ "${_common}" _text)
    set(_old "const auto mapping = map[busIndex];")
    set(_new "const auto& mapping = map[busIndex];")
    string(FIND "${_text}" "${_old}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "juce_VST3Common.h does not hold the expected line '${_old}'")
    endif()
    string(REPLACE "${_old}" "${_new}" _text "${_text}")
    file(WRITE "${_common}" "${_text}")
    file(WRITE "${_stamp}" "patched\n")
endif()

set(JUCE_MODULES_DIR "${ZORVANE_JUCE_MODULES}" CACHE INTERNAL "The path to JUCE modules")

foreach(_m juce_analytics juce_audio_basics juce_audio_devices juce_audio_formats
           juce_audio_plugin_client juce_audio_processors juce_audio_utils juce_core
           juce_cryptography juce_data_structures juce_dsp juce_events juce_graphics
           juce_gui_basics juce_gui_extra juce_opengl)
    juce_add_module("${ZORVANE_JUCE_MODULES}/${_m}" ALIAS_NAMESPACE juce)
endforeach()
