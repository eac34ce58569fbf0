# Windows: zadania.exe, cross-compiled with mingw-w64 (cmake/mingw-w64-x86_64.cmake),
# standalone, with its icon and a version resource; the release is a zip
# with the guide and the licence, and a Windows Installer package of the same.
enable_language(RC)
find_icon_tools(icons_made TOOLS rsvg-convert:librsvg2-bin icotool:icoutils)
if(icons_made)
  add_icon_ico()
  set(ZADANIA_ICON_ICO ${CMAKE_CURRENT_BINARY_DIR}/zadania.ico)
  set(ZADANIA_ICON_RESOURCE "1 ICON \"${ZADANIA_ICON_ICO}\"")
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/version.rc PROPERTIES
                              OBJECT_DEPENDS ${ZADANIA_ICON_ICO})
else()
  set(ZADANIA_ICON_RESOURCE "// (no icon: this build could not make it)")
endif()
configure_file(packaging/windows/version.rc.in version.rc @ONLY)
# The standard streams of the C runtime, whose text mode writes CR LF, with
# the system's own causes of a failure.
target_sources(zadania_core PRIVATE console/streams_windows.cpp)
add_executable(zadania frontend/main.cpp console/key_windows.cpp
                       ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
target_link_libraries(zadania PRIVATE zadania_core)
# Standalone: no libstdc++, libgcc or winpthread DLL beside the executable.
# No link time in the header: two builds of one commit are the same file.
target_link_options(zadania PRIVATE -static -Wl,--no-insert-timestamp)
# Stripped once built, so that the zip and the Installer package carry the
# same file (cpack strips nothing here); then signed, when the build signs.
# strip writes the header's time stamp: the release's, not the build's.
set(CPACK_STRIP_FILES OFF)
add_custom_command(TARGET zadania POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZADANIA_RELEASE_EPOCH}
                           ${CMAKE_STRIP} $<TARGET_FILE:zadania>
                   VERBATIM)
if(ZADANIA_AUTHENTICODE)
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  # A pkcs11: URI separates its attributes with ;, which a CMake list would
  # split: each is written as $<SEMICOLON>, made ; only in the command.
  string(REPLACE ";" "$<SEMICOLON>" signing_key "${ZADANIA_SIGNING_KEY}")
  # sha256, the digest Windows requires.
  set(authenticode_sign ${OSSLSIGNCODE} sign -certs ${ZADANIA_SIGNING_CERTIFICATE}
                        -key ${signing_key} -h sha256 -n zadania)
  if(ZADANIA_SIGNING_KEY MATCHES "^pkcs11:")
    list(APPEND authenticode_sign -pkcs11module ${ZADANIA_SIGNING_PKCS11_MODULE})
  endif()
  if(NOT ZADANIA_SIGNING_KEY_PASSWORD_FILE STREQUAL "")
    list(APPEND authenticode_sign -readpass ${ZADANIA_SIGNING_KEY_PASSWORD_FILE})
  endif()
  # A timestamp server's countersignature keeps the signature valid after
  # the certificate expires. Without one the signing time is the
  # release's, so that a signed build, too, is the same file each time.
  if(NOT ZADANIA_SIGNING_TIMESTAMP_URL STREQUAL "")
    string(REPLACE ";" "$<SEMICOLON>" timestamp_url "${ZADANIA_SIGNING_TIMESTAMP_URL}")
    list(APPEND authenticode_sign -ts ${timestamp_url})
  else()
    list(APPEND authenticode_sign -time ${ZADANIA_RELEASE_EPOCH})
  endif()
  add_custom_command(TARGET zadania POST_BUILD
                     COMMAND ${authenticode_sign} -in $<TARGET_FILE:zadania>
                             -out $<TARGET_FILE:zadania>.signed
                     COMMAND ${CMAKE_COMMAND} -E rename $<TARGET_FILE:zadania>.signed
                             $<TARGET_FILE:zadania>
                     VERBATIM)
endif()

# The Windows zip holds the program, the guide and the licence, the texts
# with CR LF line ends.
install(TARGETS zadania RUNTIME DESTINATION .)
make_guide(windows ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
file(READ LICENSE licence)
string(REPLACE "\n" "\r\n" licence "${licence}")
write_if_changed(${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt "${licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME zadania-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# SHA256SUMS beside the zip, with the Installer package's line.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/normalize_zip.cmake
                             ${CMAKE_CURRENT_SOURCE_DIR}/packaging/write_checksums.cmake)
set(CPACK_ZADANIA_CHECKSUMMED_FILES ${CMAKE_CURRENT_BINARY_DIR}/zadania-${PROJECT_VERSION}-win64.msi)

# The Windows Installer package, beside the zip, for schools that install
# on many PCs at once: wixl (msitools) builds it from the zip's files, at
# the release's time under faketime (packaging/windows/make_msi.cmake). A
# build without those tools (or the icon) makes the zip alone, and says so;
# a release build stops.
find_program(WIXL wixl)
find_program(MSIBUILD msibuild)
find_program(FAKETIME faketime)
if(NOT WIXL OR NOT MSIBUILD OR NOT FAKETIME OR NOT icons_made)
  set(why "The Windows Installer package needs wixl, msibuild and faketime "
          "(Debian: wixl msitools faketime) and the icon")
  if(ZADANIA_RELEASE_TOOLS)
    message(FATAL_ERROR "${why}.")
  endif()
  message(STATUS "${why}: this build makes the zip alone.")
  return()
endif()
set(msi zadania-${PROJECT_VERSION}-win64.msi)
set(msi_files $<TARGET_FILE:zadania> ${CMAKE_CURRENT_BINARY_DIR}/README.txt
              ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/zadania.ico)
set(msi_sources ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows)
set(msi_signing "")
if(ZADANIA_AUTHENTICODE)
  set(msi_signing COMMAND ${authenticode_sign} -in ${msi} -out ${msi}.signed
                  COMMAND ${CMAKE_COMMAND} -E rename ${msi}.signed ${msi})
endif()
add_custom_command(
  OUTPUT ${msi}
  COMMAND ${CMAKE_COMMAND} -DWIXL=${WIXL} -DMSIBUILD=${MSIBUILD} -DFAKETIME=${FAKETIME}
          -DWXS=${msi_sources}/zadania.wxs "-DFILES=${msi_files}" -DVERSION=${PROJECT_VERSION}
          "-DSUMMARY=${ZADANIA_SUMMARY}" -DEPOCH=${ZADANIA_RELEASE_EPOCH}
          -DRELEASE_URL=${ZADANIA_RELEASE_URL} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${msi} -P ${msi_sources}/make_msi.cmake
  ${msi_signing}
  DEPENDS zadania ${msi_files} ${msi_sources}/zadania.wxs ${msi_sources}/make_msi.cmake
  VERBATIM)
add_custom_target(msi ALL DEPENDS ${msi})

# With the release address, the winget manifests of the package found
# there, in a folder of their own.
if(NOT ZADANIA_RELEASE_URL STREQUAL "")
  find_program(MSIINFO msiinfo REQUIRED)
  set(winget_folder ${CMAKE_CURRENT_BINARY_DIR}/zadania-${PROJECT_VERSION}-winget)
  set(winget_manifest ${winget_folder}/zadania.zadania.yaml ${winget_folder}/zadania.zadania.installer.yaml
                      ${winget_folder}/zadania.zadania.locale.en-US.yaml)
  add_custom_command(
    OUTPUT ${winget_manifest}
    COMMAND ${CMAKE_COMMAND} -DMSIINFO=${MSIINFO} -DMSI=${CMAKE_CURRENT_BINARY_DIR}/${msi}
            -DRELEASE_URL=${ZADANIA_RELEASE_URL} "-DSUMMARY=${ZADANIA_SUMMARY}"
            -DOUTPUT=${winget_folder}
            -P ${msi_sources}/make_winget_manifest.cmake
    DEPENDS ${msi} ${msi_sources}/make_winget_manifest.cmake
    VERBATIM)
  add_custom_target(winget_manifest ALL DEPENDS ${winget_manifest})
  # The package is made by its own target first: a target that lists
  # another's output carries its own copy of that rule, which a parallel
  # build would run at the same time as the other's, both writing one file.
  add_dependencies(winget_manifest msi)
endif()
