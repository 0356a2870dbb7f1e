# The browser build (scripts/build-web configures it with emcmake). The libraries come from the
# web prefix that script fills; here only the page's program is made.
#
# Output: kickback.js and kickback.wasm, plus kickback.data with the font preloaded at the very
# path the desktop reads it from, so the text code needs no web case. Our own index.html goes
# beside them (emscripten's HTML shell needs a minifier that Debian's package lacks).

set(kb_font_dir /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS ${kb_font_dir}/${font})
        message(FATAL_ERROR "${kb_font_dir}/${font} is missing (Debian package fonts-dejavu-core)")
    endif()
endforeach()

add_executable(kickback app/web/kickback_web.cpp platform/web/backend_web.cpp
               platform/web/backend_web_threads.cpp)
target_link_libraries(kickback PRIVATE kb_game)
set_target_properties(kickback PROPERTIES SUFFIX ".js")
target_link_options(kickback PRIVATE
    # The browser's persistent storage for the data folder.
    -lidbfs.js
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # SDL's audio calls these runtime helpers from its JavaScript; emscripten keeps only what C
    # code names, so they are asked for here (from a file: CMake mangles the '$' in their names).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/runtime_helpers.json
    # The page asks the game a few questions through these.
    "-sEXPORTED_RUNTIME_METHODS=['ccall']"
    # SHELL: keeps the repeated flag (CMake would merge the two).
    "SHELL:--preload-file ${kb_font_dir}/DejaVuSans.ttf@${kb_font_dir}/DejaVuSans.ttf"
    "SHELL:--preload-file ${kb_font_dir}/DejaVuSans-Bold.ttf@${kb_font_dir}/DejaVuSans-Bold.ttf")
add_custom_command(TARGET kickback POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
            $<TARGET_FILE_DIR:kickback>/index.html)
