# Adds Debian's JUCE modules from a private copy inside the build tree.
#
# JUCE 7.0.5's VST3 wrapper copies a channel mapping (which holds a std::vector)
# by value for every input bus on every process call, so the plug-in would
# allocate on the audio thread. The copy made here takes it by reference, as
# later JUCE releases do.
#
# Its LV2 client describes each parameter in plain units (default, minimum and
# maximum of the range) and takes plain values from the host, but writes the
# values of a choice's enumeration as normalised 0..1: a host choosing the third
# of three entries would send 1, which is the second. The copy writes the plain
# value of each entry. The same client copies every input port into the
# processor's buffer without looking whether the host connected it, and the
# sidechain's ports are optional ones that hosts may leave unconnected; the copy
# reads silence from an unconnected port. And a host starts from the declared
# defaults of the parameters, while the processor starts from its first factory
# preset: the copy sends every parameter's value with the first block. Last,
# the client sets the bypass parameter from the host's enable port on every
# block, so the editor's own bypass switch and a host's automation of the
# parameter were undone at the next block; the copy passes on changes of the
# port only, and the later change wins.
#
# On Linux the window's peer clears every area it repaints to transparent black
# before painting into it, even for an opaque component that paints every pixel
# of its area itself; the copy clears only where the component is not opaque or
# the window is semi-transparent.
#
# The software renderer draws an RGB image onto an ARGB one (an opaque layer
# into a Linux window) one pixel at a time; the copy converts four pixels at a
# time with SSE2 (cmake/framework/OpaqueRowCopy.h), to the same bytes.
# Nothing of JUCE is committed to this repository.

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
# Replaces one exact piece of text in a file of the copy, or stops the configure.
function(_zorvane_patch_module_file relative old new)
    set(_file "${ZORVANE_JUCE_MODULES}/${relative}")
    file(READ "${_file}" _text)
    string(FIND "${_text}" "${old}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "${relative} does not hold the expected text '${old}'")
    endif()
    string(REPLACE "${old}" "${new}" _text "${_text}")
    file(WRITE "${_file}" "${_text}")
endfunction()

set(_stamp "${ZORVANE_JUCE_MODULES}/.zorvane-patched")
set(_stamp_text "patched: vst3 mapping by reference, lv2 enumeration values in plain units, lv2 unconnected inputs, lv2 start values sent, lv2 enable port changes only, opaque repaints not cleared first, rgb rows onto argb by four\n")
file(READ "${CMAKE_CURRENT_LIST_DIR}/framework/OpaqueRowCopy.h" _opaque_row_copy)
file(SHA1 "${CMAKE_CURRENT_LIST_DIR}/framework/OpaqueRowCopy.h" _opaque_row_copy_hash)
string(APPEND _stamp_text "${_opaque_row_copy_hash}\n")
set(_stamp_found "")
if(EXISTS "${_stamp}")
    file(READ "${_stamp}" _stamp_found)
endif()
if(NOT _stamp_found STREQUAL _stamp_text)
    file(REMOVE_RECURSE "${ZORVANE_JUCE_MODULES}")
    file(COPY "${ZORVANE_JUCE_SYSTEM_MODULES}/" DESTINATION "${ZORVANE_JUCE_MODULES}")
    _zorvane_patch_module_file("juce_audio_processors/format_types/juce_VST3Common.h"
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];")
    _zorvane_patch_module_file("juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
        "\"\\t\\trdf:value \" << value << \" ;\\n\""
        "\"\\t\\trdf:value \" << (rangedParam != nullptr ? rangedParam->convertFrom0to1 (value) : value) << \" ;\\n\"")
    _zorvane_patch_module_file("juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
        "            if (auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param))\n            {\n                os << \"\\tlv2:default \""
        "            const auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param);\n\n            if (rangedParam != nullptr)\n            {\n                os << \"\\tlv2:default \"")
    _zorvane_patch_module_file("juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
        "            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());"
        "            if (const auto* input = ports.getBufferForAudioInput (i))\n                audio.copyFrom (i, 0, input, audio.getNumSamples());\n            else\n                audio.clear (i, 0, audio.getNumSamples());")
    _zorvane_patch_module_file("juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
        "        processor.addListener (this);\n    }\n\n    ~ParameterStorage() override"
        "        processor.addListener (this);\n\n        for (auto* param : legacyParameters)\n            stateCache.setValueAndBits ((size_t) param->getParameterIndex(), param->getValue(), newClientValue);\n    }\n\n    ~ParameterStorage() override")
    _zorvane_patch_module_file("juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
        "                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);"
        "                    if (isEnabled != lastEnabledPortValue)\n                        param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);\n\n                    lastEnabledPortValue = isEnabled;")
    _zorvane_patch_module_file("juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
        "    lv2_shared::PatchSetHelper patchSetHelper { mapFeature, JucePlugin_LV2URI };\n    PlayHead playHead;"
        "    lv2_shared::PatchSetHelper patchSetHelper { mapFeature, JucePlugin_LV2URI };\n    bool lastEnabledPortValue = true;\n    PlayHead playHead;")
    _zorvane_patch_module_file("juce_gui_basics/native/juce_linux_Windowing.cpp"
        "                if (XWindowSystem::getInstance()->canUseARGBImages())\n                    for (auto& i : originalRepaintRegion)"
        "                if (XWindowSystem::getInstance()->canUseARGBImages()\n                     && (isSemiTransparentWindow || ! peer.getComponent().isOpaque()))\n                    for (auto& i : originalRepaintRegion)")
    _zorvane_patch_module_file("juce_graphics/native/juce_RenderingHelpers.h"
        "namespace juce\n{\n\nJUCE_BEGIN_IGNORE_WARNINGS_MSVC (4127)"
        "#if defined (__SSE2__) || defined (_M_X64)\n #include <emmintrin.h>\n#endif\n\nnamespace juce\n{\n\nJUCE_BEGIN_IGNORE_WARNINGS_MSVC (4127)")
    _zorvane_patch_module_file("juce_graphics/native/juce_RenderingHelpers.h"
        "    /** Fills an edge-table with a non-transformed image. */"
        "${_opaque_row_copy}    /** Fills an edge-table with a non-transformed image. */")
    _zorvane_patch_module_file("juce_graphics/native/juce_RenderingHelpers.h"
        "                memcpy ((void*) dest, src, (size_t) (width * srcStride));"
        "                memcpy ((void*) dest, src, (size_t) (width * srcStride));\n            }\n            else if (srcStride == 3 && destStride == 4\n                      && srcData.pixelFormat  == Image::RGB\n                      && destData.pixelFormat == Image::ARGB)\n            {\n                copyRGBRowToARGB ((uint8*) (void*) dest, (const uint8*) (const void*) src, width);")
    file(WRITE "${_stamp}" "${_stamp_text}")
endif()

set(JUCE_MODULES_DIR "${ZORVANE_JUCE_MODULES}" CACHE INTERNAL "The path to JUCE modules")

foreach(_m juce_analytics juce_audio_basics juce_audio_devices juce_audio_formats
           juce_audio_plugin_client juce_audio_processors juce_audio_utils juce_core
           juce_cryptography juce_data_structures juce_dsp juce_events juce_graphics
           juce_gui_basics juce_gui_extra juce_opengl)
    juce_add_module("${ZORVANE_JUCE_MODULES}/${_m}" ALIAS_NAMESPACE juce)
endforeach()
