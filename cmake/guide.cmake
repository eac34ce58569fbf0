# The user's guide that comes with each download: one shared text, with the
# way to start the program on that platform (windows, linux for the
# standalone download, installed for an installed program), how it ends
# there, the command its examples show, NaN as that platform writes it and
# the name of the licence's file there (for an installed program, left for
# the install to fill in).
function(write_if_changed path content)
  set(old_content "")
  if(EXISTS ${path})
    file(READ ${path} old_content)
  endif()
  if(NOT old_content STREQUAL content)
    file(WRITE ${path} "${content}")
  endif()
endfunction()
function(make_guide platform path)
  set(ZADANIA_GUIDE_COMMAND "zadania")
  set(ZADANIA_GUIDE_EXAMPLES_START "the first line starts the program ($ is the prompt, not
typed)")
  if(platform STREQUAL "windows")
    set(ending end-windows)
    set(ZADANIA_GUIDE_NAN "nan")
    set(ZADANIA_GUIDE_LICENCE "the file LICENSE.txt beside the program")
  elseif(platform STREQUAL "web")
    set(ending end-web)
    set(ZADANIA_GUIDE_EXAMPLES_START "the first line stands for opening the page")
    set(ZADANIA_GUIDE_NAN "nan or -nan, as the device's processor has it")
    set(ZADANIA_GUIDE_LICENCE "the file LICENSE.txt beside index.html, with the notices\nof the parts the page holds")
  else()
    set(ending end-terminal)
    set(ZADANIA_GUIDE_NAN "-nan on x86 processors and nan on the others")
    set(ZADANIA_GUIDE_LICENCE "the file LICENSE in this folder")
    if(platform STREQUAL "linux")
      set(ZADANIA_GUIDE_COMMAND "./zadania")
      set(ZADANIA_GUIDE_NAN "-nan")
    else()
      # Where the licence is installed is known when installing: the
      # install fills it in (cmake/install_documents.cmake.in).
      set(ZADANIA_GUIDE_LICENCE "@ZADANIA_GUIDE_LICENCE@")
    endif()
  endif()
  set(guide "")
  foreach(part intro start-${platform} tasks ${ending} licence)
    set(part_file ${PROJECT_SOURCE_DIR}/doc/guide/${part}.txt)
    file(READ ${part_file} text)
    string(APPEND guide "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${part_file})
  endforeach()
  string(CONFIGURE "${guide}" guide @ONLY)
  if(platform STREQUAL "windows" OR platform STREQUAL "web")
    string(REPLACE "\n" "\r\n" guide "${guide}")  # so that Notepad shows it right
  endif()
  write_if_changed(${path} "${guide}")
endfunction()
