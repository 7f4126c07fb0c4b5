# Uses ccache when it is installed: JUCE's modules are large, and a cached
# rebuild takes seconds instead of minutes.
#
# JUCE expands __DATE__/__TIME__ in juce_core, which ccache caches only with
# time_macros sloppiness. That setting travels in a small launcher script
# written into the build tree, so the launcher stays one path: JUCE 8 passes
# CMAKE_CXX_COMPILER_LAUNCHER on to the child CMake that configures its
# juceaide helper, and a launcher that is a list arrives there split apart.

find_program(KORVEL_CCACHE ccache)

if(KORVEL_CCACHE AND CMAKE_HOST_WIN32)
    # No shell to run the script: ccache alone, which leaves the few sources
    # that expand __DATE__/__TIME__ uncached.
    set(CMAKE_C_COMPILER_LAUNCHER   "${KORVEL_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KORVEL_CCACHE}")
elseif(KORVEL_CCACHE)
    set(KORVEL_CCACHE_LAUNCHER "${CMAKE_BINARY_DIR}/korvel-ccache")
    file(CONFIGURE OUTPUT "${KORVEL_CCACHE_LAUNCHER}" @ONLY CONTENT [[#!/bin/sh
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}time_macros"
exec "@KORVEL_CCACHE@" "$@"
]])
    file(CHMOD "${KORVEL_CCACHE_LAUNCHER}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

    set(CMAKE_C_COMPILER_LAUNCHER   "${KORVEL_CCACHE_LAUNCHER}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KORVEL_CCACHE_LAUNCHER}")
endif()
