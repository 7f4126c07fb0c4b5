# Uses ccache when it is installed: JUCE's modules are large, and a cached
# rebuild takes seconds instead of minutes. time_macros sloppiness is needed
# because JUCE expands __DATE__/__TIME__ in a few places.

find_program(KORVEL_CCACHE ccache)

if(KORVEL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER   "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=time_macros;${KORVEL_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=time_macros;${KORVEL_CCACHE}")
endif()
