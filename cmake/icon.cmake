# The program's icon, drawn once in packaging/icon/zadania.svg and made at
# build time into the pictures each platform shows: PNGs of given sizes
# (rsvg-convert) and, for Windows, an .ico holding several of them
# (icotool). A build without those tools has the drawing alone (Linux) or no
# icon (Windows), and says so; a release build (ZADANIA_RELEASE_TOOLS, which
# the release presets set) stops instead.
set(ZADANIA_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icon/zadania.svg)

# Whether the tools are here: each found, or said missing once. REQUIRED:
# stop when one is missing, whatever the build.
function(find_icon_tools result)
  cmake_parse_arguments(PARSE_ARGV 1 arg "REQUIRED" "" "TOOLS")
  set(missing "")
  foreach(tool_and_package IN LISTS arg_TOOLS)
    string(REPLACE ":" ";" pair "${tool_and_package}")
    list(GET pair 0 tool)
    list(GET pair 1 package)
    string(MAKE_C_IDENTIFIER "${tool}" variable)
    string(TOUPPER "${variable}" variable)
    find_program(${variable} ${tool})
    if(NOT ${variable})
      list(APPEND missing "${tool} (Debian: ${package})")
    endif()
  endforeach()
  if(missing STREQUAL "")
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  list(JOIN missing ", " missing)
  if(arg_REQUIRED OR ZADANIA_RELEASE_TOOLS)
    message(FATAL_ERROR "The icon is made with ${missing}: install it.")
  endif()
  message(STATUS "The icon's pictures are made with ${missing}, which this machine lacks: "
                 "this build has none.")
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# zadania-<size>.png in the build folder, <size> pixels square; call after
# find_icon_tools has found rsvg-convert.
function(add_icon_png size)
  add_custom_command(OUTPUT zadania-${size}.png
                     COMMAND ${RSVG_CONVERT} --width=${size} --height=${size}
                             --output=zadania-${size}.png ${ZADANIA_ICON_SVG}
                     DEPENDS ${ZADANIA_ICON_SVG}
                     VERBATIM)
endfunction()

# zadania.ico: 16, 32 and 48 pixels for lists and the title bar, 256 (kept
# as PNG, as Windows expects at that size) for large icons; call after
# find_icon_tools has found rsvg-convert and icotool.
function(add_icon_ico)
  foreach(size 16 32 48 256)
    add_icon_png(${size})
  endforeach()
  add_custom_command(OUTPUT zadania.ico
                     COMMAND ${ICOTOOL} --create --output=zadania.ico zadania-16.png
                             zadania-32.png zadania-48.png --raw=zadania-256.png
                     DEPENDS zadania-16.png zadania-32.png zadania-48.png zadania-256.png
                     VERBATIM)
endfunction()
