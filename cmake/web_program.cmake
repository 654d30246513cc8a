# The browser build's program: grimpaw.js and grimpaw.wasm, the game's data packed in
# grimpaw.data (and the runs' music in music.data), the fonts in fonts/ (a small face per language and the whole collection), and
# the page (tools/web/). `cmake --install`
# copies the static files into one folder (PREFIX/share/grimpaw-web by default).
set(GRIMPAW_WEB_SOUND_DIR "" CACHE PATH "Folder of the game's sounds as Ogg Vorbis (made by tools/web/build)")
set(_web "${CMAKE_BINARY_DIR}/web")
file(MAKE_DIRECTORY ${_web})
set_target_properties(grimpaw PROPERTIES OUTPUT_NAME grimpaw SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${_web})
target_compile_options(grimpaw_platform PRIVATE -fexceptions)
foreach(lib IN LISTS GRIMPAW_GAME_LIBRARIES)
  target_compile_options(${lib} PRIVATE -fexceptions)
endforeach()
target_compile_options(grimpaw PRIVATE -fexceptions)
# (SHELL: keeps CMake from folding the repeated option into one.)
set(_pack
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/art@/assets/art"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/scenes@/assets/scenes")
# The sounds: the effects and the title's music before the start; the runs' music (1.3 MB, not
# needed before a run) in music.data, fetched after the title (tools/web/pre.js).
set(_later_music)
if(GRIMPAW_WEB_SOUND_DIR)
  file(GLOB _sounds RELATIVE ${CMAKE_SOURCE_DIR}/assets/sound ${CMAKE_SOURCE_DIR}/assets/sound/*.sfx)
  foreach(f ${_sounds})
    string(REGEX REPLACE "[.]sfx$" ".ogg" f ${f})
    if(f MATCHES "^music_mode")
      list(APPEND _later_music "${GRIMPAW_WEB_SOUND_DIR}/${f}@/assets/sound/${f}")
    else()
      list(APPEND _pack "SHELL:--preload-file ${GRIMPAW_WEB_SOUND_DIR}/${f}@/assets/sound/${f}")
    endif()
  endforeach()
endif()
target_link_options(grimpaw PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,addRunDependency,removeRunDependency
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/platform/web/web_library.js"
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/tools/web/pre.js"
  ${_pack})
set_property(TARGET grimpaw APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/tools/web/pre.js" "${CMAKE_SOURCE_DIR}/platform/web/web_library.js")

# The fonts, fetched beside the program into its file system (tools/web/pre.js): the small
# faces (tools/web/font_subsets.py: every character of the game's texts, one file per face of
# the collection), the current language's before the title, and Noto Sans CJK (Debian's
# fonts-noto-cjk) whole after it, for what players type and the board's names.
set(GRIMPAW_WEB_FONT "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc" CACHE FILEPATH "The CJK font collection")
# Debian's python3-fonttools belongs to Debian's own Python.
find_program(GRIMPAW_FONTTOOLS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT GRIMPAW_FONTTOOLS_PYTHON)
  find_program(GRIMPAW_FONTTOOLS_PYTHON python3 REQUIRED)
endif()
set(_text_dirs assets/scenes state run strawdoll frontend results ranking ads replay app platform)
set(_text_globs)
foreach(d ${_text_dirs})
  list(APPEND _text_globs ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.h ${CMAKE_SOURCE_DIR}/${d}/*.json)
endforeach()
file(GLOB_RECURSE _text_files CONFIGURE_DEPENDS ${_text_globs})
set(_small_fonts ${_web}/fonts/JP.otf ${_web}/fonts/KR.otf ${_web}/fonts/SC.otf ${_web}/fonts/TC.otf)
add_custom_command(OUTPUT ${_small_fonts}
  COMMAND ${GRIMPAW_FONTTOOLS_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/font_subsets.py ${GRIMPAW_WEB_FONT}
          ${_web}/fonts ${_text_dirs}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${GRIMPAW_WEB_FONT} ${CMAKE_SOURCE_DIR}/tools/web/font_subsets.py ${_text_files}
  COMMENT "Making the small faces of the game's texts"
  VERBATIM)
add_custom_command(OUTPUT ${_web}/fonts/NotoSansCJK-Bold.ttc
  COMMAND ${CMAKE_COMMAND} -E copy ${GRIMPAW_WEB_FONT} ${_web}/fonts/NotoSansCJK-Bold.ttc
  DEPENDS ${GRIMPAW_WEB_FONT}
  VERBATIM)
add_custom_target(grimpaw_web_fonts ALL DEPENDS ${_small_fonts} ${_web}/fonts/NotoSansCJK-Bold.ttc)
add_dependencies(grimpaw grimpaw_web_fonts)

if(_later_music)
  set(_music_files)
  set(_music_names)
  foreach(m ${_later_music})
    string(REGEX REPLACE "@.*" "" m ${m})
    list(APPEND _music_files ${m})
    get_filename_component(n ${m} NAME_WE)
    list(APPEND _music_names ${n})
  endforeach()
  # The scene data names them before they are there (platform/storage/assets.cpp).
  list(JOIN _music_names "," _music_names)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/storage/assets.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "GRIMPAW_WEB_LATER_CLIPS=\"${_music_names}\"")
  add_custom_command(OUTPUT ${_web}/music.data ${_web}/music.js
    COMMAND ${GRIMPAW_FONTTOOLS_PYTHON} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${_web}/music.data
            --preload ${_later_music} --js-output=${_web}/music.js
    DEPENDS ${_music_files}
    COMMENT "Packing the runs' music for the browser"
    VERBATIM)
  add_custom_target(grimpaw_web_music ALL DEPENDS ${_web}/music.data ${_web}/music.js)
  add_dependencies(grimpaw grimpaw_web_music)
endif()

# The page beside the program.
foreach(f index.html shell.js phone.js manifest.webmanifest)
  configure_file(${CMAKE_SOURCE_DIR}/tools/web/${f} ${_web}/${f} COPYONLY)
endforeach()
# The build's identity: a digest of the module, for the replays (platform/web/build_id_web.cpp).
add_custom_command(TARGET grimpaw POST_BUILD
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/web/build_id.sh ${_web}
  VERBATIM)

include(GNUInstallDirs)
install(DIRECTORY ${_web}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/grimpaw-web
  PATTERN "*.map" EXCLUDE)
