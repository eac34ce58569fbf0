# Run by cpack after it has made the Windows zip. The zip's members carry
# the builder's user and group ids (the Info-ZIP Unix extra field), so two
# builders would make two different files; strip-nondeterminism sets them
# to 0 and every member's time to the release's.
find_program(STRIP_NONDETERMINISM strip-nondeterminism)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  if(NOT STRIP_NONDETERMINISM)
    message(WARNING "strip-nondeterminism is missing: ${package} keeps its builder's user and group ids")
    continue()
  endif()
  execute_process(COMMAND ${STRIP_NONDETERMINISM} --type zip --timestamp $ENV{SOURCE_DATE_EPOCH}
                          ${package}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip-nondeterminism failed on ${package}")
  endif()
endforeach()
