# A JUCE build for hosting plug-ins, separate from the JUCE that is compiled
# into the plug-in itself. The host tests load Korvel.vst3 the way a host
# does, so they need JUCE's VST3 hosting (JUCE_PLUGINHOST_VST3), which the
# plug-in's own build leaves off.
#
# JUCE's module sources are compiled once, into the static library
# KorvelHostJuce. Its include directories and compile definitions (its own and
# those of the JUCE modules it links privately) are re-exported as interface
# properties, so an executable that links it sees the same JUCE configuration
# without compiling the modules a second time.

include_guard(GLOBAL)

add_library(KorvelHostJuce STATIC)

target_link_libraries(KorvelHostJuce
    PRIVATE
        juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags)

# Debian's JUCE package builds juce_graphics against the system libpng and
# libjpeg and links them only into targets made by juce_add_* functions.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(KorvelHostJuce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

target_compile_definitions(KorvelHostJuce PRIVATE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_AU=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_PLUGINHOST_ARA=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    # The view tests run the host's message loop for a while (runDispatchLoopUntil).
    JUCE_MODAL_LOOPS_PERMITTED=1)

target_include_directories(KorvelHostJuce INTERFACE
    $<TARGET_PROPERTY:KorvelHostJuce,INCLUDE_DIRECTORIES>)
target_compile_definitions(KorvelHostJuce INTERFACE
    $<TARGET_PROPERTY:KorvelHostJuce,COMPILE_DEFINITIONS>)
