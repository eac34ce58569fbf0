# The program's icon, drawn once in packaging/icon/zadania.svg and made at
# build time into the pictures each platform shows: PNGs of given sizes
# (rsvg-convert) and, for Windows, an .ico holding several of them
# (icotool).
set(ZADANIA_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icon/zadania.svg)

function(find_icon_tool variable name debian_package)
  find_program(${variable} ${name})
  if(NOT ${variable})
    message(FATAL_ERROR "The icon is made with ${name}: install it (Debian: ${debian_package}).")
  endif()
endfunction()

# zadania-<size>.png in the build folder, <size> pixels square.
function(add_icon_png size)
  find_icon_tool(RSVG_CONVERT rsvg-convert librsvg2-bin)
  add_custom_command(OUTPUT zadania-${size}.png
                     COMMAND ${RSVG_CONVERT} --width=${size} --height=${size}
                             --output=zadania-${size}.png ${ZADANIA_ICON_SVG}
                     DEPENDS ${ZADANIA_ICON_SVG}
                     VERBATIM)
endfunction()

# zadania.ico: 16, 32 and 48 pixels for lists and the title bar, 256 (kept
# as PNG, as Windows expects at that size) for large icons.
function(add_icon_ico)
  find_icon_tool(ICOTOOL icotool icoutils)
  foreach(size 16 32 48 256)
    add_icon_png(${size})
  endforeach()
  add_custom_command(OUTPUT zadania.ico
                     COMMAND ${ICOTOOL} --create --output=zadania.ico zadania-16.png
                             zadania-32.png zadania-48.png --raw=zadania-256.png
                     DEPENDS zadania-16.png zadania-32.png zadania-48.png zadania-256.png
                     VERBATIM)
endfunction()
