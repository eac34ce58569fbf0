# Windows: zadania.exe, cross-compiled with mingw-w64 (cmake/mingw-w64-x86_64.cmake),
# standalone, with a version resource; the release is a zip with the guide
# and the licence.
enable_language(RC)
configure_file(packaging/version.rc.in version.rc @ONLY)
add_executable(zadania frontend/main.cpp console/key_windows.cpp
                       ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
target_link_libraries(zadania PRIVATE zadania_core)
# Standalone: no libstdc++, libgcc or winpthread DLL beside the executable.
# No link time in the header: two builds of one commit are the same file.
target_link_options(zadania PRIVATE -static -Wl,--no-insert-timestamp)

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
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/normalize_zip.cmake)
