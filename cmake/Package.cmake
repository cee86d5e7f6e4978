# The Debian package zorvane_<version>_amd64.deb: the VST3 and LV2 bundles where
# hosts look for them system-wide, the standalone program as /usr/bin/zorvane
# with its desktop entry, icon and manual page, and the copyright file. Built
# with `cmake --build build --target package`; Depends is what dpkg-shlibdeps
# finds for the linked libraries, plus the X libraries the framework opens at
# run time.

set(_pkg "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
set(_staged "${CMAKE_BINARY_DIR}/packaging")

# Documentation files compressed reproducibly (gzip -9n), as Debian wants them.
file(MAKE_DIRECTORY "${_staged}")
foreach(_doc changelog:changelog.gz zorvane.1:zorvane.1.gz)
    string(REPLACE ":" ";" _pair "${_doc}")
    list(GET _pair 0 _in)
    list(GET _pair 1 _out)
    add_custom_command(OUTPUT "${_staged}/${_out}"
        COMMAND gzip -9n -c "${_pkg}/${_in}" > "${_staged}/${_out}"
        DEPENDS "${_pkg}/${_in}" VERBATIM)
    list(APPEND _compressed "${_staged}/${_out}")
endforeach()
add_custom_target(zorvane_package_docs ALL DEPENDS ${_compressed})

# The bundles as the build leaves them, binaries stripped once installed.
install(DIRECTORY "${ZORVANE_VST3_BUNDLE}" DESTINATION lib/vst3
    USE_SOURCE_PERMISSIONS COMPONENT zorvane)
install(DIRECTORY "${ZORVANE_LV2_BUNDLE}" DESTINATION lib/lv2
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    COMPONENT zorvane)
install(PROGRAMS "${ZORVANE_ARTEFACTS}/Standalone/ZORVANE" DESTINATION bin RENAME zorvane
    COMPONENT zorvane)
install(FILES "${_pkg}/zorvane.desktop" DESTINATION share/applications COMPONENT zorvane)
install(FILES "${_pkg}/zorvane.png" DESTINATION share/icons/hicolor/256x256/apps COMPONENT zorvane)
install(FILES "${_pkg}/copyright" DESTINATION share/doc/zorvane COMPONENT zorvane)
install(FILES "${_staged}/changelog.gz" DESTINATION share/doc/zorvane COMPONENT zorvane)
install(FILES "${_staged}/zorvane.1.gz" DESTINATION share/man/man1 COMPONENT zorvane)
install(CODE "
    foreach(_bin lib/vst3/ZORVANE.vst3/Contents/x86_64-linux/ZORVANE.so lib/lv2/ZORVANE.lv2/libZORVANE.so bin/zorvane)
        set(_f \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${_bin}\")
        execute_process(COMMAND strip --strip-unneeded --remove-section=.comment --remove-section=.note \"\${_f}\"
                        RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR \"could not strip \${_f}\")
        endif()
    endforeach()" COMPONENT zorvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VENDOR "PELRO")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "PELRO <packages@pelro.audio>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multiband dynamics, saturation and true-peak limiter (VST3, LV2, standalone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ZORVANE is a stereo audio effect for mixing and mastering: a four-band
compressor, expander or dynamic EQ with an optional sidechain, then drive,
character saturation and an oversampled lookahead true-peak limiter, with
loudness and true-peak meters and a spectrum analyser.
.
This package installs the VST3 plug-in in /usr/lib/vst3, the LV2 plug-in in
/usr/lib/lv2 and the standalone program zorvane.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pelro.audio")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time by the framework, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_ALL zorvane)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
