# The web: the program compiled to WebAssembly by Emscripten, in a page with
# a terminal (web/), for a browser that cannot start a console program. The
# release is a zip of one folder: index.html (the program, the terminal and
# the styles in one file, which works from a folder as from a web server),
# the guide and the licence with the notices of the parts the page holds.
# Two builds of the same program: WebAssembly, and for a browser that has
# none (V8 without its JIT, as a browser policy that blocks the JIT runs
# it; Firefox with WebAssembly off; Lockdown Mode) the same program as
# plain JavaScript, which the page starts only there.
set(program_link_options
  # Standard input and the key are read from the page: a read waits for it
  # without blocking it (Asyncify), the imports that wait named in full.
  --js-library=${CMAKE_CURRENT_SOURCE_DIR}/web/terminal_io.js
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=[\"wasi_snapshot_preview1.fd_read\",\"env.zadania_read_key\"]"
  # A module the page makes afresh for each run, and starts itself, so that
  # it learns when main returns and with what.
  -sMODULARIZE=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=[\"ccall\"]"
  # No code made at run time, so that a site's Content-Security-Policy
  # need not allow eval.
  -sDYNAMIC_EXECUTION=0
  # No file system: the standard streams are the page's (web/terminal_io.js).
  -sFILESYSTEM=0 -sENVIRONMENT=web)
# The standard streams of the C runtime, which the page serves.
target_sources(zadania_core PRIVATE console/streams_web.cpp)
foreach(program zadania zadania_without_webassembly zadania_site)
  add_executable(${program} frontend/main.cpp console/key_web.cpp)
  target_link_libraries(${program} PRIVATE zadania_core)
  set_target_properties(${program} PROPERTIES SUFFIX .js)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS
               ${CMAKE_CURRENT_SOURCE_DIR}/web/terminal_io.js)
  target_link_options(${program} PRIVATE ${program_link_options})
endforeach()
# The page's program holds its WebAssembly in the script itself: a separate
# .wasm is refused from file://. The site form's has it in a file of its
# own, which the site's policy lets it fetch from the site.
target_link_options(zadania PRIVATE -sEXPORT_NAME=createZadania -sSINGLE_FILE=1)
target_link_options(zadania_without_webassembly PRIVATE
                    -sEXPORT_NAME=createZadaniaWithoutWebAssembly -sWASM=0 -sSINGLE_FILE=1)
target_link_options(zadania_site PRIVATE -sEXPORT_NAME=createZadania)
set(site_program_dir ${CMAKE_CURRENT_BINARY_DIR}/site-program)
set_target_properties(zadania_site PROPERTIES OUTPUT_NAME zadania
                      RUNTIME_OUTPUT_DIRECTORY ${site_program_dir})
# At -O1 and above emcc runs its JavaScript optimiser under Node, which
# finds Debian's acorn only with NODE_PATH when Node is not Debian's own.
if(EXISTS /usr/share/nodejs/acorn)
  set_property(TARGET zadania zadania_without_webassembly zadania_site PROPERTY RULE_LAUNCH_LINK
               "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()

# The page, made by web/build-page.mjs from the program, xterm.js (from
# node_modules, installed by `npm ci` in the project's folder) and the page's own
# script and styles.
find_program(NODE NAMES node nodejs REQUIRED)
set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(xterm_dir ${CMAKE_CURRENT_SOURCE_DIR}/node_modules/@xterm)
if(NOT EXISTS ${xterm_dir}/xterm/lib/xterm.mjs OR NOT EXISTS ${xterm_dir}/addon-fit/lib/addon-fit.mjs)
  message(FATAL_ERROR "The page needs xterm.js: run 'npm ci' in the project's folder first.")
endif()
set(release zadania-${PROJECT_VERSION}-web)
set(page ${CMAKE_CURRENT_BINARY_DIR}/index.html)
set(policy ${CMAKE_CURRENT_BINARY_DIR}/content-security-policy.txt)
# The site form: a folder of its own files (see web/build-page.mjs), with
# the icon in the sizes a home screen takes.
set(site_dir ${CMAKE_CURRENT_BINARY_DIR}/site)
find_icon_tools(icons_made REQUIRED TOOLS rsvg-convert:librsvg2-bin)
set(site_icons "")
foreach(size 180 192 512)
  add_icon_png(${size})
  list(APPEND site_icons ${CMAKE_CURRENT_BINARY_DIR}/zadania-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${page} ${policy} ${site_dir}/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${site_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${site_program_dir}/zadania.wasm ${site_dir}/zadania.wasm
  COMMAND ${CMAKE_COMMAND} -E copy zadania-180.png ${site_dir}/icon-180.png
  COMMAND ${CMAKE_COMMAND} -E copy zadania-192.png ${site_dir}/icon-192.png
  COMMAND ${CMAKE_COMMAND} -E copy zadania-512.png ${site_dir}/icon-512.png
  COMMAND ${NODE} ${web_dir}/build-page.mjs $<TARGET_FILE:zadania>
          $<TARGET_FILE:zadania_without_webassembly> ${page} ${policy} ${PROJECT_VERSION}
          $<TARGET_FILE:zadania_site> ${site_dir}
  DEPENDS zadania zadania_without_webassembly zadania_site ${site_icons}
          ${web_dir}/build-page.mjs ${web_dir}/page.html ${web_dir}/site.html
          ${web_dir}/body.html ${web_dir}/service_worker.js
          ${web_dir}/loading.js ${web_dir}/transcript.js ${web_dir}/screen.js ${web_dir}/line.js
          ${web_dir}/run.js ${web_dir}/input_sources.js ${web_dir}/page.js
          ${web_dir}/page.css ${xterm_dir}/xterm/lib/xterm.mjs ${xterm_dir}/xterm/css/xterm.css
          ${xterm_dir}/addon-fit/lib/addon-fit.mjs ${ZADANIA_ICON_SVG}
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${page} ${policy} ${site_dir}/index.html)

# The guide, and the licence with the notices of what index.html holds:
# xterm.js and its fit add-on, Emscripten's runtime and its C library.
make_guide(web ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
set(musl_notice ${EMSCRIPTEN_ROOT_PATH}/system/lib/libc/musl/COPYRIGHT)
set(notices "")
foreach(part LICENSE node_modules/@xterm/xterm/LICENSE node_modules/@xterm/addon-fit/LICENSE
             web/emscripten-notice.txt ${musl_notice})
  file(READ ${part} text)
  if(notices STREQUAL "")
    set(notices "${text}")
  else()
    string(APPEND notices "\n\n----------------------------------------------------------------------\n\n")
    if(part MATCHES "xterm/LICENSE$")
      string(APPEND notices "Bundled in index.html: xterm.js\n\n")
    elseif(part MATCHES "addon-fit/LICENSE$")
      string(APPEND notices "Bundled in index.html: xterm.js's fit add-on\n\n")
    endif()
    string(APPEND notices "${text}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${part})
endforeach()
string(REPLACE "\n" "\r\n" notices "${notices}")  # so that Notepad shows it right
write_if_changed(${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt "${notices}")

install(FILES ${page} ${policy} ${CMAKE_CURRENT_BINARY_DIR}/README.txt
              ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
        DESTINATION .)
install(DIRECTORY ${site_dir}/ DESTINATION site)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${release})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/normalize_zip.cmake
                             ${CMAKE_CURRENT_SOURCE_DIR}/packaging/write_checksums.cmake)
