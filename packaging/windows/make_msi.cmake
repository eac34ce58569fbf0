# Makes the Windows Installer package with wixl from the files of the
# Windows zip, so that two builds of one commit give the same file: the
# files carry the release's time, the product code is derived from the
# version (each version its own, as an upgrade needs) and the package code
# from the contents, and wixl and msibuild run at the release's time, which
# the summary's dates take.
# Run with cmake -P, with -D: WIXL, MSIBUILD, FAKETIME, WXS, FILES (the
# files to install, ;-separated, with zadania.ico), VERSION, SUMMARY, EPOCH
# (the release's time, seconds since 1970), OUTPUT; and RELEASE_URL, the
# release address, when it is set.
foreach(variable WIXL MSIBUILD FAKETIME WXS FILES VERSION SUMMARY EPOCH OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_msi.cmake needs -D${variable}=")
  endif()
endforeach()
get_filename_component(output "${OUTPUT}" ABSOLUTE)
set(stage "${output}.files")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(COPY ${FILES} "${WXS}" DESTINATION "${stage}")
set(contents "${VERSION}")
foreach(file IN LISTS FILES WXS)
  get_filename_component(name "${file}" NAME)
  file(SHA256 "${stage}/${name}" hash)
  string(APPEND contents " ${name} ${hash}")
  execute_process(COMMAND touch -d @${EPOCH} "${stage}/${name}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The upgrade code is the same for every version: a newer package replaces
# an older one, and an older one is refused over a newer.
# Windows Installer writes its GUIDs in upper case, and finds the older
# versions by this one.
set(upgrade_code A0BB9C35-9482-4915-8B2C-32340FE03864)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${contents}" TYPE SHA1 UPPER)
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
string(TIMESTAMP release_time "%Y-%m-%d %H:%M:%S" UTC)
# faketime -f without @: the clock stands still at the release's time.
set(at_release_time ${CMAKE_COMMAND} -E env TZ=UTC ${FAKETIME} -f "${release_time}")
get_filename_component(wxs_name "${WXS}" NAME)
execute_process(COMMAND ${at_release_time} ${WIXL} --arch x64 -D Version=${VERSION}
                        -D UpgradeCode=${upgrade_code} -D ProductCode=${product_code}
                        -D "Summary=${SUMMARY}"
                        --output "${output}" ${wxs_name}
                WORKING_DIRECTORY "${stage}" COMMAND_ERROR_IS_FATAL ANY)
# wixl writes the root HKMU as 4, which Windows Installer does not know:
# its number is -1 (HKLM in a per-machine install, HKCU in a per-user one).
execute_process(COMMAND ${at_release_time} ${MSIBUILD} "${output}"
                        -q "UPDATE `Registry` SET `Root`=-1 WHERE `Root`=4"
                COMMAND_ERROR_IS_FATAL ANY)
# zadania.exe is a versioned file, as its version resource says: Windows
# Installer then compares versions to decide whether to replace it, and
# keeps no hash of it (a hash is for unversioned files). wixl writes no
# version. The resource's fixed part starts with the signature FEEF04BD;
# the file version follows the structure's own version, as two
# little-endian words, major.minor and patch.build.
file(READ "${stage}/zadania.exe" exe HEX)
string(FIND "${exe}" "bd04effe" signature)
math(EXPR odd "${signature} % 2")
if(signature EQUAL -1 OR odd)
  message(FATAL_ERROR "make_msi.cmake: zadania.exe has no version resource")
endif()
set(words "")
foreach(offset 16 24)
  math(EXPR at "${signature} + ${offset}")
  string(SUBSTRING "${exe}" ${at} 8 dword)
  foreach(half 4 0)
    string(SUBSTRING "${dword}" ${half} 4 word)
    string(SUBSTRING "${word}" 2 2 high)
    string(SUBSTRING "${word}" 0 2 low)
    math(EXPR number "0x${high}${low}")
    list(APPEND words ${number})
  endforeach()
endforeach()
list(JOIN words "." file_version)
execute_process(COMMAND ${at_release_time} ${MSIBUILD} "${output}"
                        -q "UPDATE `File` SET `Version`='${file_version}', `Language`='1033' WHERE `File`='zadania.exe'"
                        -q "DELETE FROM `MsiFileHash` WHERE `File_`='zadania.exe'"
                COMMAND_ERROR_IS_FATAL ANY)
# With the release address, the installed programs' entry links to it.
if(NOT "${RELEASE_URL}" STREQUAL "")
  execute_process(COMMAND ${at_release_time} ${MSIBUILD} "${output}"
                          -q "INSERT INTO `Property` (`Property`, `Value`) VALUES ('ARPURLINFOABOUT', '${RELEASE_URL}')"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
# wixl makes a new package code each time; msibuild sets it, keeping the
# summary's other fields as wixl wrote them.
execute_process(COMMAND ${at_release_time} ${MSIBUILD} "${output}" -s "zadania ${VERSION}"
                        "the zadania developers" "x64;1033" "{${package_code}}"
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${stage}")
