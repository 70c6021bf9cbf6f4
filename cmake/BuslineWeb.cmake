# The web build (emcmake cmake, emscripten 3.1.6): the libraries come from the
# sysroot web/deps/build.sh makes, under the same target names the native build
# gets from pkg-config and CMake packages, so the module definitions stay one list.
set(BUSLINE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps" CACHE PATH "Sysroot of the web build's libraries (web/deps/build.sh)")
# The native build's asset folder (authored and generated assets): packed whole into busline.data.
set(BUSLINE_WEB_ASSETS "${CMAKE_SOURCE_DIR}/build/assets" CACHE PATH "Asset folder to pack (the native build's)")
if(NOT EXISTS "${BUSLINE_WEB_DEPS}/.complete")
  message(FATAL_ERROR "No web library sysroot at ${BUSLINE_WEB_DEPS}: run web/deps/build.sh ${BUSLINE_WEB_DEPS} (make web does)")
endif()
if(NOT EXISTS "${BUSLINE_WEB_ASSETS}/Table")
  message(FATAL_ERROR "No built assets at ${BUSLINE_WEB_ASSETS}: build the native target busline_assets first (make web does)")
endif()
set(web_inc "${BUSLINE_WEB_DEPS}/include")
set(web_lib "${BUSLINE_WEB_DEPS}/lib")

function(busline_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS;DEFINES;LINK_OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} SYSTEM INTERFACE "${web_inc}" ${L_INCLUDES})
  foreach(l ${L_LIBS})
    target_link_libraries(${name} INTERFACE "${web_lib}/lib${l}.a")
  endforeach()
  if(L_DEFINES)
    target_compile_definitions(${name} INTERFACE ${L_DEFINES})
  endif()
  if(L_LINK_OPTIONS)
    target_link_options(${name} INTERFACE ${L_LINK_OPTIONS})
  endif()
endfunction()

busline_web_library(PkgConfig::SDL2 INCLUDES "${web_inc}/SDL2" LIBS SDL2)
busline_web_library(PkgConfig::SDL2_MIXER INCLUDES "${web_inc}/SDL2" LIBS SDL2_mixer)
busline_web_library(PkgConfig::BULLET INCLUDES "${web_inc}/bullet" LIBS BulletDynamics BulletCollision LinearMath)
busline_web_library(PkgConfig::SQLITE3 LIBS sqlite3)
busline_web_library(PkgConfig::ZLIB LIBS z)
busline_web_library(PkgConfig::FREETYPE INCLUDES "${web_inc}/freetype2" LIBS freetype)
busline_web_library(PkgConfig::HARFBUZZ INCLUDES "${web_inc}/harfbuzz" LIBS harfbuzz)
# The HMAC of the analytics upload: mbedtls's message digests stand in for libcrypto.
busline_web_library(PkgConfig::LIBCRYPTO LIBS mbedcrypto)
busline_web_library(PkgConfig::GLESV2 LINK_OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Header-only on the web (the desktop links Debian's compiled spdlog and fmt).
busline_web_library(spdlog::spdlog DEFINES SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
busline_web_library(nlohmann_json::nlohmann_json)
busline_web_library(stb LIBS stb)
# The browser has no sockets for cpp-httplib: the services reach HTTP through fetch.
busline_web_library(cpp-httplib)
# No threads: the web build runs everything on the page's main thread.
busline_web_library(Threads::Threads)
set(CLI11_INCLUDE "${web_inc}" CACHE PATH "" FORCE)
set(BUSLINE_ASSET_DIR "/assets")
set(BUSLINE_SOURCE_ASSET_DIR "/assets")

# C++ exceptions are caught (content loaders report errors through them), and the
# coroutines' symmetric transfer needs wasm tail calls.
add_compile_options(-fexceptions -mtail-call)
add_link_options(-fexceptions -mtail-call)
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  # Full DWARF would multiply the download; names in stack traces are enough.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG -g1" CACHE STRING "" FORCE)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG -g1" CACHE STRING "" FORCE)
endif()

# Links the page's module: busline.js + busline.wasm + busline.data (the assets at
# /assets). Linking straight to .html crashes this emscripten; the page is ours.
function(busline_web_executable target)
  set(stage "${CMAKE_BINARY_DIR}/assets")
  set(stamp "${CMAKE_BINARY_DIR}/assets.stamp")
  # One staged folder: emscripten drops a repeated --preload-file.
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${BUSLINE_WEB_ASSETS}/*")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${stage}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${BUSLINE_WEB_ASSETS}" "${stage}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${asset_files}
    COMMENT "Staging the assets for busline.data"
    VERBATIM)
  add_custom_target(busline_web_assets DEPENDS "${stamp}")
  add_dependencies(${target} busline_web_assets)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" LINK_DEPENDS "${stamp};${CMAKE_SOURCE_DIR}/web/pre.js")
  # SDL built outside emscripten's ports calls the first two JS library functions, the
  # renderer's driver-name query the last; the list goes through a file because a '$'
  # does not survive CMake's and Ninja's quoting.
  set(library_funcs "${CMAKE_BINARY_DIR}/library-funcs.json")
  file(WRITE "${library_funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\", \"$stringToNewUTF8\"]\n")
  set(exports _main _busline_status _busline_set_safe_area _busline_exit_status _busline_frame_info)
  list(JOIN exports "," exports)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sTOTAL_STACK=8388608
    -sFETCH=1
    # emscripten_fetch would first look each request up in an IndexedDB cache of its
    # own (a database opened before main): our requests always go to the network and
    # start at once, so a transport can abort any request it has sent.
    -sFETCH_SUPPORT_INDEXEDDB=0
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "SHELL:--preload-file ${stage}@/assets"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "-sEXPORTED_FUNCTIONS=[${exports}]"
    "-sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,UTF8ToString,FS,addRunDependency,removeRunDependency]"
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_funcs}")
endfunction()
