# Linux: the default build is what a distribution builds (dynamic,
# position-independent, hardened); ZADANIA_LINK_STATIC makes the standalone
# program of the Linux download. Installed with its manual page and guide,
# packaged as a .deb or the standalone tar.gz.

# Hardened the usual way: stack protector, checked string functions
# (unless the builder chose its own level), full RELRO.
list(APPEND project_compile_flags -fstack-protector-strong -Wformat -Werror=format-security)
# _FORTIFY_SOURCE works only where the compiler optimises: it is added
# for the build types whose last -O (the builder's, then the type's own)
# optimises, and left out at -O0, where a builder (Debian's noopt) leaves
# it out on purpose.
if(NOT builder_compile_flags MATCHES "_FORTIFY_SOURCE")
  set(optimising_types "")
  foreach(type IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
    string(TOUPPER "${type}" type_upper)
    string(REGEX MATCHALL "(^| )-O[^ ]*" levels " ${builder_compile_flags} ${CMAKE_CXX_FLAGS_${type_upper}}")
    list(POP_BACK levels last_level)
    if(last_level AND NOT last_level MATCHES "-O0$")
      list(APPEND optimising_types ${type})
    endif()
  endforeach()
  if(optimising_types)
    list(JOIN optimising_types "," optimising_types)
    add_compile_definitions($<$<CONFIG:${optimising_types}>:_FORTIFY_SOURCE=2>)
  endif()
endif()

# GNU ld's own flags, where the linker is GNU ld (or one that speaks its
# language, as gold, lld and mold do): full RELRO, and no library linked
# that the program does not use.
list(APPEND project_link_flags -Wl,-z,relro -Wl,-z,now -Wl,--as-needed)
# 32-bit ARM's exception ABI has every C++ function's unwind entry name
# libgcc's unwinder routines, which would otherwise load libgcc_s.so.1 for a
# program that never unwinds: they are linked in, so that the program needs
# the C library alone there too (elsewhere this links nothing).
list(APPEND project_link_flags -static-libgcc)
# On a 32-bit processor, file offsets of 64 bits, as Debian builds its
# packages there (lintian asks for it); the program itself opens only the
# terminal.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()

# The standard streams through their descriptors (write(2), poll).
target_sources(zadania_core PRIVATE console/streams_linux.cpp)
add_executable(zadania frontend/main.cpp console/key_linux.cpp)
target_link_libraries(zadania PRIVATE zadania_core)
# A standalone program for the Linux download: it runs on any Linux of its
# processor without installing anything, and starts fastest (the dynamic
# loader's work is about 40 times the instructions of the dialogue).
option(ZADANIA_LINK_STATIC "Link zadania statically" OFF)
if(ZADANIA_LINK_STATIC)
  set_target_properties(zadania PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_options(zadania PRIVATE -static)
endif()

# The manual page names the installed guide, which is where the install puts
# it: the build's page takes the prefix configured, and the install writes
# the page again for the prefix it installs under (cmake --install --prefix).
set(ZADANIA_INSTALLED_GUIDE "@ZADANIA_INSTALLED_GUIDE@")
configure_file(doc/zadania.1.in zadania.1.in @ONLY)
set(ZADANIA_INSTALLED_GUIDE ${CMAKE_INSTALL_FULL_DOCDIR}/README.txt)
configure_file(${CMAKE_CURRENT_BINARY_DIR}/zadania.1.in zadania.1 @ONLY)

# The changelog of the Debian package and the releases of the AppStream
# metadata, both made from CHANGELOG.md.
include(cmake/changelog.cmake)
read_changelog(debian_changelog ZADANIA_APPSTREAM_RELEASES ZADANIA_RPM_CHANGELOG)
write_if_changed(${CMAKE_CURRENT_BINARY_DIR}/changelog "${debian_changelog}")

# The licence's place, chosen by whoever builds: the documentation folder
# (the default), another folder (Fedora's and Arch's share/licenses/zadania),
# or none, for a distribution that keeps the licence its own way (Debian's
# copyright file). The installed guide names the file where it is.
if(ZADANIA_DEBIAN_PACKAGE)
  set(default_licence_dir "")  # the package's copyright file holds it
else()
  set(default_licence_dir ${CMAKE_INSTALL_DOCDIR})
endif()
set(ZADANIA_LICENSE_DIR "${default_licence_dir}" CACHE STRING
    "Where the install puts LICENSE: a folder under the prefix or an absolute one; empty: not installed")

# Installed: the program, its manual page, the guide, the changelog and the
# licence; the menu entry, its icon and the AppStream metadata. The Debian
# package has the licence in Debian's machine-readable form and the
# changelog in Debian's.
install(TARGETS zadania RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (--strip, the packages) also drops the compiler's
# notes, as Debian's dh_strip does.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zadania\")
endif()")
# The guide's template: the install fills in where the licence is.
make_guide(installed ${CMAKE_CURRENT_BINARY_DIR}/README.txt.in)
# gzip -n keeps the file's name and time out of the archive.
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT changelog.gz
                   COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog > changelog.gz
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
                   VERBATIM)
add_custom_target(compressed_documents ALL DEPENDS changelog.gz)
# The manual page and the guide, written for the prefix the install puts
# them under. In the Debian package a guide over 4 KB is compressed, as
# Debian's policy wants (the package check holds it to that).
configure_file(cmake/install_documents.cmake.in install_documents.cmake @ONLY)
install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/install_documents.cmake)
if(ZADANIA_DEBIAN_PACKAGE)
  install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
if(NOT ZADANIA_LICENSE_DIR STREQUAL "")
  install(FILES LICENSE DESTINATION ${ZADANIA_LICENSE_DIR})
endif()

# The menu entry (a terminal program, under Education and Math), the icon
# it shows in the sizes menus look for (the drawing itself where they
# cannot be made), and what a software centre shows.
find_icon_tools(icons_made TOOLS rsvg-convert:librsvg2-bin)
if(icons_made)
  set(icon_files "")
  foreach(size 48 64 128 256)
    add_icon_png(${size})
    list(APPEND icon_files zadania-${size}.png)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zadania-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zadania.png)
  endforeach()
  add_custom_target(icons ALL DEPENDS ${icon_files})
endif()
install(FILES ${ZADANIA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(ZADANIA_APP_ID invalid.zadania.zadania)
configure_file(packaging/linux/${ZADANIA_APP_ID}.desktop.in ${ZADANIA_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ZADANIA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
capitalised("${ZADANIA_SUMMARY}" ZADANIA_APPSTREAM_SUMMARY)
if(ZADANIA_RELEASE_URL STREQUAL "")
  set(ZADANIA_APPSTREAM_URL "")
else()
  set(ZADANIA_APPSTREAM_URL "\n  <url type=\"homepage\">${ZADANIA_RELEASE_URL}</url>")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZADANIA_RELEASE_URL})
endif()
string(REPLACE "\n" " " ZADANIA_APPSTREAM_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
configure_file(packaging/linux/${ZADANIA_APP_ID}.metainfo.xml.in ${ZADANIA_APP_ID}.metainfo.xml @ONLY)

# The distributions' recipes, Fedora's (for rpmbuild) and Arch's PKGBUILD, with the
# version and the texts filled in, for the source release.
if(ZADANIA_RELEASE_URL STREQUAL "")
  set(ZADANIA_RPM_URL "")
  set(ZADANIA_RPM_SOURCE "zadania-%{version}.tar.gz")
  set(ZADANIA_PKGBUILD_URL "")
  set(ZADANIA_PKGBUILD_SOURCE "zadania-$pkgver.tar.gz")
else()
  set(ZADANIA_RPM_URL "URL:            ${ZADANIA_RELEASE_URL}\n")
  set(ZADANIA_RPM_SOURCE "%{url}/zadania-%{version}.tar.gz")
  set(ZADANIA_PKGBUILD_URL "url='${ZADANIA_RELEASE_URL}'\n")
  set(ZADANIA_PKGBUILD_SOURCE "${ZADANIA_RELEASE_URL}/zadania-$pkgver.tar.gz")
endif()
configure_file(packaging/fedora/zadania.spec.in packaging/zadania.spec @ONLY)
configure_file(packaging/arch/PKGBUILD.in packaging/PKGBUILD @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ZADANIA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The standalone Linux download: one folder zadania-VERSION/ with the
# static, stripped program, its manual page, the guide and the licence,
# in a tar.gz that is the same file whoever builds it, wherever and when.
if(ZADANIA_LINK_STATIC)
  set(release zadania-${PROJECT_VERSION})
  set(release_dir ${CMAKE_CURRENT_BINARY_DIR}/linux-release/${release})
  if(NOT ZADANIA_DOWNLOAD_PROCESSOR)  # set by the cross toolchain (cmake/linux-cross.cmake)
    set(ZADANIA_DOWNLOAD_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(archive ${release}-linux-${ZADANIA_DOWNLOAD_PROCESSOR}.tar.gz)
  make_guide(linux ${CMAKE_CURRENT_BINARY_DIR}/linux-README.txt)
  find_program(TAR tar REQUIRED)
  add_custom_command(
    OUTPUT ${archive}
    BYPRODUCTS SHA256SUMS
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${release_dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${release_dir}
    COMMAND ${CMAKE_STRIP} --strip-all --remove-section=.comment --remove-section=.note
            -o ${release_dir}/zadania $<TARGET_FILE:zadania>
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/zadania.1
            ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${release_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/linux-README.txt
            ${release_dir}/README.txt
    COMMAND ${TAR} --sort=name --owner=0 --group=0 --numeric-owner --format=gnu
            --mtime=@${ZADANIA_RELEASE_EPOCH} --mode=u+rwX,go=rX,go-w
            -C ${CMAKE_CURRENT_BINARY_DIR}/linux-release -cf ${release}.tar ${release}
    COMMAND ${GZIP} -9n -f ${release}.tar
    COMMAND ${CMAKE_COMMAND} -E rename ${release}.tar.gz ${archive}
    COMMAND ${CMAKE_COMMAND} -DFILES=${CMAKE_CURRENT_BINARY_DIR}/${archive}
            "-DOPENPGP_KEY=${ZADANIA_OPENPGP_KEY}" "-DGPG=${GPG}" -DEPOCH=${ZADANIA_RELEASE_EPOCH}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/write_checksums.cmake
    DEPENDS zadania ${CMAKE_CURRENT_BINARY_DIR}/zadania.1 ${CMAKE_CURRENT_BINARY_DIR}/linux-README.txt
            ${CMAKE_CURRENT_SOURCE_DIR}/packaging/write_checksums.cmake
            LICENSE
    VERBATIM)
  add_custom_target(linux_archive DEPENDS ${archive})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/write_checksums.cmake)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zadania developers <developers@zadania.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
if(NOT ZADANIA_LINK_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends: computed from the libraries linked
endif()
# Cross-built, the package is of the target's processor, not of the machine
# that builds it; dpkg-shlibdeps then reads the target's C library of
# Debian's multiarch (libc6:ARCH, installed beside the machine's own).
if(CMAKE_CROSSCOMPILING AND ZADANIA_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZADANIA_DEBIAN_ARCHITECTURE})
endif()
