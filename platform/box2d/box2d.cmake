# Box2D 2.4.1, compiled here from Debian's source package for the desktop and the browser alike:
# the one target `kb_box2d` both builds link. A run replays on another platform only if every
# step rounds the same there, and a library built elsewhere promises nothing about its last bit.
#
# The source is Debian's, as Debian patched it (scripts/debian-source fetches it into
# build/sources; scripts/bootstrap and a configure that finds it missing both call it). Our build
# changes three things, at configure time, into the build tree, and fails if Debian's text is not
# as expected:
#   - its rotations (b2Rot, and the revolute joint's debug drawing) and b2Atan2 call our maths
#     (platform/maths/maths.hpp) instead of the C library's sinf, cosf and atan2f, which differ
#     in the last bit between glibc, musl and the phones' libraries;
#   - b2_timer.cpp is replaced by a timer that does nothing (platform/box2d/b2_timer.cpp): its
#     profile is never read, and its gettimeofday calls, a dozen a step, were a tenth of a bot
#     session;
#   - the rope (b2_rope.cpp, which calls expf) is left out: nothing here uses it.
set(kb_box2d_default ${CMAKE_CURRENT_SOURCE_DIR}/build/sources/box2d-2.4.1)
set(KB_BOX2D_SOURCE ${kb_box2d_default} CACHE PATH "Debian's Box2D 2.4.1 source, unpacked")
if(NOT EXISTS ${KB_BOX2D_SOURCE}/include/box2d/box2d.h AND KB_BOX2D_SOURCE STREQUAL kb_box2d_default)
    message(STATUS "Fetching Debian's source of Box2D into build/sources")
    execute_process(COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/debian-source
                            ${CMAKE_CURRENT_SOURCE_DIR}/build/sources box2d
                    RESULT_VARIABLE kb_fetch)
endif()
if(NOT EXISTS ${KB_BOX2D_SOURCE}/include/box2d/box2d.h)
    message(FATAL_ERROR "Box2D's source is missing at ${KB_BOX2D_SOURCE}: scripts/bootstrap "
                        "fetches Debian's (source package box2d) into build/sources")
endif()
file(STRINGS ${KB_BOX2D_SOURCE}/CMakeLists.txt kb_box2d_project REGEX "^project\\(box2d")
if(NOT kb_box2d_project MATCHES "VERSION 2\\.4\\.1")
    message(FATAL_ERROR "${KB_BOX2D_SOURCE} is not Box2D 2.4.1 (${kb_box2d_project})")
endif()

set(kb_box2d_out ${CMAKE_BINARY_DIR}/box2d)
# Replaces every `from` in the variable `var` by `to`; Debian's text must hold it.
function(kb_box2d_replace var from to)
    string(FIND "${${var}}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Box2D's source does not hold the text our build patches: ${from}")
    endif()
    string(REPLACE "${from}" "${to}" text "${${var}}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()
# Writes a file only when its text changed, so a configure rebuilds nothing needlessly.
function(kb_box2d_write path text)
    file(WRITE ${path}.new "${text}")
    configure_file(${path}.new ${path} COPYONLY)
    file(REMOVE ${path}.new)
endfunction()

# The headers, into the build tree (they include each other by their folder), b2_math.h patched.
file(GLOB kb_box2d_headers ${KB_BOX2D_SOURCE}/include/box2d/*.h)
foreach(header ${kb_box2d_headers})
    get_filename_component(name ${header} NAME)
    file(READ ${header} text)
    if(name STREQUAL "b2_math.h")
        kb_box2d_replace(text "#include <math.h>\n"
                         "#include <math.h>\n\n#include \"platform/maths/maths.hpp\"\n")
        kb_box2d_replace(text "#define\tb2Atan2(y, x)\tatan2f(y, x)"
                         "#define\tb2Atan2(y, x)\tkb::Atan2(y, x)")
        kb_box2d_replace(text "s = sinf(angle);\n\t\tc = cosf(angle);" "kb::SinCos(angle, s, c);")
    endif()
    kb_box2d_write(${kb_box2d_out}/include/box2d/${name} "${text}")
endforeach()

set(kb_box2d_sources)
foreach(dir collision common dynamics)
    file(GLOB srcs ${KB_BOX2D_SOURCE}/src/${dir}/*.cpp)
    list(APPEND kb_box2d_sources ${srcs})
endforeach()
list(REMOVE_ITEM kb_box2d_sources ${KB_BOX2D_SOURCE}/src/common/b2_timer.cpp
     ${KB_BOX2D_SOURCE}/src/dynamics/b2_revolute_joint.cpp)
file(READ ${KB_BOX2D_SOURCE}/src/dynamics/b2_revolute_joint.cpp text)
kb_box2d_replace(text "cosf(" "kb::Cos(")
kb_box2d_replace(text "sinf(" "kb::Sin(")
kb_box2d_write(${kb_box2d_out}/src/dynamics/b2_revolute_joint.cpp "${text}")
list(APPEND kb_box2d_sources ${kb_box2d_out}/src/dynamics/b2_revolute_joint.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/box2d/b2_timer.cpp)
# What scripts/check-maths reads: every file of Box2D that our build compiles or includes.
list(JOIN kb_box2d_sources "\n" kb_box2d_list)
file(GLOB kb_box2d_built_headers ${kb_box2d_out}/include/box2d/*.h)
list(JOIN kb_box2d_built_headers "\n" kb_box2d_header_list)
kb_box2d_write(${kb_box2d_out}/files.txt "${kb_box2d_list}\n${kb_box2d_header_list}\n")

add_library(kb_box2d STATIC ${kb_box2d_sources})
# SYSTEM: Box2D's headers are not ours to hold to our warnings, as Debian's were not.
target_include_directories(kb_box2d SYSTEM PUBLIC ${kb_box2d_out}/include)
target_include_directories(kb_box2d PRIVATE ${KB_BOX2D_SOURCE}/src)
target_link_libraries(kb_box2d PUBLIC kb_maths)
# Debian's code as it is: its warnings are upstream's business, not this build's.
target_compile_options(kb_box2d PRIVATE -w)
