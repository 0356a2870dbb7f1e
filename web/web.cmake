# The browser build (scripts/build-web configures it with emcmake). The libraries come from the
# web prefix that script fills; here only the page's program is made.
#
# Output: kickback.js and kickback.wasm, plus kickback.data with the fonts preloaded at the very
# path the desktop reads them from, so the text code needs no web case. The fonts are cut down to
# the letters the game draws (fonttools' subsetter, pyftsubset): whole, they were two fifths of the
# download. scripts/build-web makes the site from these and our own web/index.html (emscripten's
# HTML shell needs a minifier that Debian's package lacks).

set(kb_font_dir /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS ${kb_font_dir}/${font})
        message(FATAL_ERROR "${kb_font_dir}/${font} is missing (Debian package fonts-dejavu-core)")
    endif()
endforeach()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Debian's fonttools (scripts/bootstrap web installs it).
find_program(KB_PYFTSUBSET pyftsubset REQUIRED)
file(GLOB_RECURSE kb_text_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/game/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/game/*.hpp ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.hpp)
set(kb_glyphs ${CMAKE_CURRENT_BINARY_DIR}/fonts/glyphs.txt)
add_custom_command(OUTPUT ${kb_glyphs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fonts
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/web/tools/glyphs.py
            ${CMAKE_CURRENT_SOURCE_DIR}/game ${CMAKE_CURRENT_SOURCE_DIR}/platform > ${kb_glyphs}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/tools/glyphs.py ${kb_text_sources}
    COMMENT "Listing the characters the game draws")
set(kb_fonts)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/fonts/${font})
    # Hinting stays, so FreeType draws the subset exactly as it drew the whole font. The OpenType
    # layout tables go: SDL_ttf without HarfBuzz reads only the old 'kern' table (DejaVu has
    # none), so they were never used. A character of the game's texts that the font lacks (it
    # would be drawn as an empty box) fails the build.
    add_custom_command(OUTPUT ${out}
        COMMAND ${KB_PYFTSUBSET} ${kb_font_dir}/${font} --unicodes-file=${kb_glyphs}
                --no-ignore-missing-unicodes
                --output-file=${out} --layout-features=* --notdef-outline --name-IDs=*
                --drop-tables+=FFTM,GPOS,GSUB,GDEF,MATH
        DEPENDS ${kb_glyphs} ${kb_font_dir}/${font}
        COMMENT "Cutting ${font} down to the game's characters")
    list(APPEND kb_fonts ${out})
endforeach()
add_custom_target(kickback_fonts DEPENDS ${kb_fonts})

# The bot and the playback too: a page opened to check runs plays seeded bot runs and replays
# files (app/web/kickback_web.cpp).
add_executable(kickback app/web/kickback_web.cpp app/launcher/autoplay.cpp
               app/launcher/playback.cpp platform/web/backend_web.cpp
               platform/web/backend_web_threads.cpp platform/web/http_web.cpp)
target_link_libraries(kickback PRIVATE kb_game)
set_target_properties(kickback PROPERTIES SUFFIX ".js")
target_link_options(kickback PRIVATE
    # The daily board's requests (platform/web/http_web.cpp).
    -sFETCH=1
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # SDL's audio calls these runtime helpers from its JavaScript; emscripten keeps only what C
    # code names, so they are asked for here (from a file: CMake mangles the '$' in their names).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/runtime_helpers.json
    # The page asks the game a few questions through these.
    "-sEXPORTED_RUNTIME_METHODS=['ccall']"
    # SHELL: keeps the repeated flag (CMake would merge the two).
    "SHELL:--preload-file ${CMAKE_CURRENT_BINARY_DIR}/fonts/DejaVuSans.ttf@${kb_font_dir}/DejaVuSans.ttf"
    "SHELL:--preload-file ${CMAKE_CURRENT_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf@${kb_font_dir}/DejaVuSans-Bold.ttf")
add_dependencies(kickback kickback_fonts)
set_property(TARGET kickback APPEND PROPERTY LINK_DEPENDS ${kb_fonts})
