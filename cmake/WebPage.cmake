# The page: quembly.js and quembly.wasm from the game program, quembly.data with the assets it
# loads at run time, and our own index.html (emscripten's page generator needs a minifier that
# Debian does not ship).
set(QUEMBLY_WEB_FLAGS
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web
  -sFETCH=1
  -sFORCE_FILESYSTEM=1
  # Without these SDL cannot open its Web Audio device (it resumes the audio context at the first touch).
  # (read from a file: a dollar sign does not survive the build tool's quoting)
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web/library-funcs.json"
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
  -lidbfs.js
  # The shipped level script and the fonts, where the game looks for them.
  "--preload-file=${PROJECT_SOURCE_DIR}/assets/Levels.txt@${PROJECT_SOURCE_DIR}/assets/Levels.txt"
  "--preload-file=${CMAKE_BINARY_DIR}/fonts@${PROJECT_SOURCE_DIR}/assets/fonts")
target_link_options(quembly PRIVATE ${QUEMBLY_WEB_FLAGS})

# The fonts cut down to the Latin scripts, punctuation and common symbols: the whole of DejaVu is
# three quarters of what the page would download. Texts from servers outside these ranges show
# the font's missing-glyph box.
find_program(QUEMBLY_PYFTSUBSET pyftsubset REQUIRED)
set(QUEMBLY_WEB_FONT_RANGES
  "U+0020-007E,U+00A0-017F,U+2000-206F,U+20A0-20CF,U+2100-215F,U+2190-21FF,U+2200-22FF,U+25A0-25FF,U+2600-26FF,U+2700-27BF,U+FFFD")
set(QUEMBLY_WEB_FONTS "")
foreach(font DejaVuSans DejaVuSans-Bold)
  set(out "${CMAKE_BINARY_DIR}/fonts/${font}.ttf")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/fonts"
    COMMAND ${QUEMBLY_PYFTSUBSET} "${PROJECT_SOURCE_DIR}/assets/fonts/${font}.ttf"
            "--unicodes=${QUEMBLY_WEB_FONT_RANGES}" "--layout-features=*" "--output-file=${out}"
    DEPENDS "${PROJECT_SOURCE_DIR}/assets/fonts/${font}.ttf" VERBATIM)
  list(APPEND QUEMBLY_WEB_FONTS "${out}")
endforeach()
add_custom_target(quembly_web_fonts DEPENDS ${QUEMBLY_WEB_FONTS})
add_dependencies(quembly quembly_web_fonts)
set_property(TARGET quembly APPEND PROPERTY LINK_DEPENDS
  "${PROJECT_SOURCE_DIR}/assets/Levels.txt" ${QUEMBLY_WEB_FONTS})
add_custom_target(quembly_web_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PROJECT_SOURCE_DIR}/web/index.html" "${CMAKE_BINARY_DIR}/index.html")

# The web backends' own checks, run in the browser by tests/web/check.js.
add_executable(web_backends_test tests/web/WebBackends_web.cpp)
target_link_libraries(web_backends_test PRIVATE quembly_platform_net quembly_platform_prefs quembly_platform_engine)
target_link_options(web_backends_test PRIVATE -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFETCH=1)
add_custom_target(quembly_web_backends_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PROJECT_SOURCE_DIR}/tests/web/backends.html"
          "${CMAKE_BINARY_DIR}/backends.html")
