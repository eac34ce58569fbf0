# Writes SHA256SUMS beside a release's files, one line a file in the form
# that `sha256sum -c SHA256SUMS` checks, the names in order.
# Run by cpack after it has made the packages, before it puts them in their
# folder (CPACK_PACKAGE_DIRECTORY): the packages (CPACK_PACKAGE_FILES), and
# files made by the build that are already in that folder
# (CPACK_ZADANIA_CHECKSUMMED_FILES). Or with cmake -P and -DFILES= (files
# of one folder, ;-separated). With an OpenPGP key (CPACK_ZADANIA_OPENPGP_KEY
# and CPACK_ZADANIA_GPG, or -DOPENPGP_KEY= and -DGPG=), gpg signs it:
# SHA256SUMS.asc, a detached signature, beside it, made at the release's
# time (CPACK_ZADANIA_RELEASE_EPOCH, or -DEPOCH=), so that a deterministic
# signature (RSA, EdDSA) is the same file at each build; or at the key's
# own time, where the key is newer than the release.
if(DEFINED CPACK_PACKAGE_FILES)
  set(OPENPGP_KEY "${CPACK_ZADANIA_OPENPGP_KEY}")
  set(GPG "${CPACK_ZADANIA_GPG}")
  set(EPOCH "${CPACK_ZADANIA_RELEASE_EPOCH}")
  set(folder "${CPACK_PACKAGE_DIRECTORY}")
  set(files ${CPACK_PACKAGE_FILES})
  foreach(file IN LISTS CPACK_ZADANIA_CHECKSUMMED_FILES)
    get_filename_component(file_folder "${file}" DIRECTORY)
    if(file_folder STREQUAL folder AND EXISTS "${file}")
      list(APPEND files "${file}")
    endif()
  endforeach()
elseif(DEFINED FILES)
  set(files ${FILES})
  list(GET files 0 first)
  get_filename_component(folder "${first}" DIRECTORY)
else()
  message(FATAL_ERROR "write_checksums.cmake: run by cpack, or with -DFILES=")
endif()
set(lines "")
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  file(SHA256 "${file}" hash)
  list(APPEND lines "${name}|${hash}")
endforeach()
list(REMOVE_DUPLICATES lines)
list(SORT lines)
set(sums "")
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" parts "${line}")
  list(GET parts 0 name)
  list(GET parts 1 hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${folder}/SHA256SUMS" "${sums}")
file(REMOVE "${folder}/SHA256SUMS.asc")
if(NOT "${OPENPGP_KEY}" STREQUAL "")
  if(NOT EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "write_checksums.cmake: the release's time is '${EPOCH}'")
  endif()
  # gpg refuses a key made after the time it signs at: the newest of the
  # key's own and its subkeys' times (field 6 of --with-colons).
  execute_process(COMMAND ${GPG} --batch --with-colons --list-secret-keys ${OPENPGP_KEY}
                  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  set(signing_time ${EPOCH})
  string(REGEX MATCHALL "(^|\n)(sec|ssb):[^:]*:[^:]*:[^:]*:[^:]*:[0-9]+" keys "${listing}")
  foreach(key IN LISTS keys)
    string(REGEX MATCH "[0-9]+$" created "${key}")
    if(created GREATER signing_time)
      set(signing_time ${created})
    endif()
  endforeach()
  execute_process(COMMAND ${GPG} --batch --yes --faked-system-time ${signing_time}!
                          --local-user ${OPENPGP_KEY} --armor --detach-sign
                          --output "${folder}/SHA256SUMS.asc" "${folder}/SHA256SUMS"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
