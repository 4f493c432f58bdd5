# The web build's libraries: built for the web from Debian's sources by scripts/web-deps into
# QUEMBLY_WEB_DEPS (build-web/deps), plus the header-only ones from Debian's own /usr/include.
# Defines the same target names the desktop build finds, so the rest of the build is shared.
set(QUEMBLY_WEB_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Libraries built for the web (scripts/web-deps)")
if(NOT EXISTS "${QUEMBLY_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${QUEMBLY_WEB_DEPS}: run scripts/web-deps (scripts/web does)")
endif()
set(d "${QUEMBLY_WEB_DEPS}")

# Only the header-only libraries of /usr/include, never the whole folder (glibc's headers are there).
set(QUEMBLY_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${QUEMBLY_WEB_HEADERS}")
foreach(h nlohmann spdlog fmt tweeny stb)
  if(NOT EXISTS "${QUEMBLY_WEB_HEADERS}/${h}")
    file(CREATE_LINK "/usr/include/${h}" "${QUEMBLY_WEB_HEADERS}/${h}" SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS "${QUEMBLY_WEB_HEADERS}/stb_image.h")
  file(CREATE_LINK "/usr/include/stb/stb_image.h" "${QUEMBLY_WEB_HEADERS}/stb_image.h" SYMBOLIC)
endif()

# Every object of the web build: exceptions on (a JSON parse error must not abort the page), tail
# calls for awaiters that hand over a coroutine, fmt from its headers.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_compile_definitions(FMT_HEADER_ONLY QUEMBLY_WEB=1)
# SDL2's folder first: emscripten's own SDL 1 headers would answer <SDL.h> otherwise.
include_directories(BEFORE SYSTEM "${d}/include/SDL2" "${PROJECT_SOURCE_DIR}/cmake/web/include")
include_directories(SYSTEM "${d}/include" "${d}/include/bullet" "${d}/include/freetype2" "${QUEMBLY_WEB_HEADERS}")
add_link_options(-fexceptions)

# Full paths: -lSDL2_mixer would switch on emscripten's own port, which needs a download.
function(quembly_web_lib name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files ${ARGN})
  list(TRANSFORM files PREPEND "${d}/lib/")
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${files}")
endfunction()
quembly_web_lib(SDL2::SDL2 libSDL2.a)
quembly_web_lib(SDL2_mixer::SDL2_mixer libSDL2_mixer.a)
quembly_web_lib(SDL2_ttf::SDL2_ttf libSDL2_ttf.a libfreetype.a)
quembly_web_lib(PkgConfig::SDL2IMAGE libSDL2_image.a)
quembly_web_lib(PkgConfig::BULLET libBulletDynamics.a libBulletCollision.a libLinearMath.a)
quembly_web_lib(PkgConfig::SQLITE libsqlite3.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
add_library(spdlog::spdlog INTERFACE IMPORTED GLOBAL)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
add_library(quembly_web_stb STATIC "${PROJECT_SOURCE_DIR}/cmake/web/StbImplementation.c")
add_library(PkgConfig::STB ALIAS quembly_web_stb)
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::GLES PROPERTIES INTERFACE_LINK_OPTIONS
  "-sUSE_WEBGL2=1;-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2;-sFULL_ES3=0")
add_library(quembly_web_fetch INTERFACE)
target_link_options(quembly_web_fetch INTERFACE -sFETCH=1)

set(QUEMBLY_EXTERNAL_LIBS SDL2::SDL2 SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf PkgConfig::SDL2IMAGE
    PkgConfig::GLES PkgConfig::BULLET PkgConfig::SQLITE PkgConfig::STB quembly_web_fetch)
set(BULLET_INCLUDE_DIRS "")
