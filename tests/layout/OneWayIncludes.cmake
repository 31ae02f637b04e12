# Fails when an include points the wrong way between our source folders. From
# the bottom up: metafile/ uses nothing of ours, rtf/ uses only metafile/,
# platform/ uses both, a subsystem (editor/, browser/, htmledit/, photos/,
# tools/) uses only itself and those three, and the web engine and print
# modules (webengine/, printing/) only themselves and platform/. app/ and
# program/ may use them all.
# Run as: cmake -DSOURCE_DIR=<tree> -P OneWayIncludes.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "Pass -DSOURCE_DIR=<the folder that holds app/, editor/, ...>")
endif()

set(our_folders app program editor browser htmledit photos tools webengine printing platform rtf metafile)
set(subsystems editor browser htmledit photos tools)
set(allowed_metafile metafile)
set(allowed_rtf rtf metafile)
set(allowed_platform platform rtf metafile)
set(allowed_webengine webengine platform)
set(allowed_printing printing platform)
foreach(subsystem IN LISTS subsystems)
    set(allowed_${subsystem} ${subsystem} platform rtf metafile)
endforeach()

set(include_line "^[ \t]*#[ \t]*include[ \t]*[\"<]([A-Za-z]+)/([^\">]*)[\">]")
set(offences "")
foreach(folder metafile rtf platform webengine printing ${subsystems})
    file(GLOB files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    foreach(file IN LISTS files)
        file(STRINGS ${file} includes REGEX "${include_line}")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "${include_line}" matched "${line}")
            set(target ${CMAKE_MATCH_1})
            set(header ${CMAKE_MATCH_2})
            if(target IN_LIST our_folders AND NOT target IN_LIST allowed_${folder})
                file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
                string(APPEND offences "\n  ${name} includes ${target}/${header}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(offences)
    message(FATAL_ERROR "Includes that point the wrong way:${offences}")
endif()
message(STATUS "Includes point one way")
