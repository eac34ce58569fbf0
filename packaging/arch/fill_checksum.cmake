# Writes the PKGBUILD that goes with a source release: the build's
# packaging/PKGBUILD with the release's SHA-256 in place of SKIP, as
# updpkgsums would write it, so that makepkg checks the tarball it is given,
# from the release address or beside it.
# Run with cmake -P, with -D: PKGBUILD (the build's), TARBALL, OUTPUT.
foreach(variable PKGBUILD TARBALL OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "fill_checksum.cmake needs -D${variable}=")
  endif()
endforeach()
file(READ "${PKGBUILD}" recipe)
file(SHA256 "${TARBALL}" hash)
string(REPLACE "sha256sums=('SKIP')" "sha256sums=('${hash}')" filled "${recipe}")
if(filled STREQUAL recipe)
  message(FATAL_ERROR "${PKGBUILD} has no sha256sums=('SKIP') line to fill in")
endif()
file(WRITE "${OUTPUT}" "${filled}")
