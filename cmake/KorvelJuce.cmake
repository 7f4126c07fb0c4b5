# Locates JUCE for the build.
#
# By default JUCE comes from the system package (Debian's juce-modules-source,
# JUCE 7) through find_package. Setting KORVEL_JUCE_DIR to a JUCE source
# checkout (for example JUCE 8) builds against that tree instead.

set(KORVEL_JUCE_DIR "" CACHE PATH "Optional JUCE source checkout to build against instead of the installed JUCE package")

if(KORVEL_JUCE_DIR)
    add_subdirectory("${KORVEL_JUCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
    message(STATUS "Korvel: JUCE from ${KORVEL_JUCE_DIR}")
else()
    find_package(JUCE CONFIG REQUIRED)
    message(STATUS "Korvel: JUCE ${JUCE_VERSION} from the installed package")
endif()
