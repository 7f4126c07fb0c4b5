# Helpers for the test and benchmark executables.

include(GoogleTest)

# An executable that links the plug-in's shared code (processor and editor
# classes plus the JUCE modules they were compiled with) and sees the same
# headers and JUCE configuration, without compiling JUCE a second time.
function(korvel_add_plugin_code_executable name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE Korvel)
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:Korvel,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:Korvel,COMPILE_DEFINITIONS>)
    target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:Korvel,COMPILE_OPTIONS>)
endfunction()
