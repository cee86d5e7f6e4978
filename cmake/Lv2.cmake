# The LV2 bundle's manifest and descriptions (manifest.ttl, dsp.ttl, ui.ttl) are
# written after the link by JUCE's juce_lv2_helper, which loads the built
# ZORVANE.so and asks it. The helper is built here from the same private module
# copy as the plug-in, under the name JUCE's plug-in functions look for, so
# they neither build a second one nor reach for a copy outside the build.

set(ZORVANE_LV2_URI "https://pelro.audio/plugins/zorvane")

if(NOT TARGET juce_lv2_helper)
    add_executable(juce_lv2_helper
        "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp")
    target_compile_features(juce_lv2_helper PRIVATE cxx_std_17)
    set_target_properties(juce_lv2_helper PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
    find_package(Threads REQUIRED)
    target_link_libraries(juce_lv2_helper PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
endif()
