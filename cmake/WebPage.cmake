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
  "--preload-file=${PROJECT_SOURCE_DIR}/assets/fonts/DejaVuSans.ttf@${PROJECT_SOURCE_DIR}/assets/fonts/DejaVuSans.ttf"
  "--preload-file=${PROJECT_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf@${PROJECT_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf")
target_link_options(quembly PRIVATE ${QUEMBLY_WEB_FLAGS})
set_property(TARGET quembly APPEND PROPERTY LINK_DEPENDS
  "${PROJECT_SOURCE_DIR}/assets/Levels.txt" "${PROJECT_SOURCE_DIR}/web/index.html")
add_custom_command(TARGET quembly POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PROJECT_SOURCE_DIR}/web/index.html" "${CMAKE_BINARY_DIR}/index.html")
