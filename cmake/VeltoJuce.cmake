# Settings every JUCE-based target of the project shares.

# The Debian JUCE source has no bundled zlib/libpng/libjpeg, FLAC or Ogg: use the system's.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELTO_SYSTEM_IMAGE_LIBS REQUIRED IMPORTED_TARGET zlib libpng libjpeg)

function(velto_juce_settings target)
    target_compile_definitions(${target} PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
    target_link_libraries(${target} PUBLIC PkgConfig::VELTO_SYSTEM_IMAGE_LIBS)
endfunction()

# velto_add_plugin_juce (name plugin modules...): the JUCE modules the plug-in ships, compiled once
# into a static library of their own. The plug-in's shared code, the kit and the update check link
# it, and so do their tests, which therefore run on the JUCE objects the bundles carry without
# linking the plug-in. The modules are compiled with the shared code's own definitions (read right
# after juce_add_plugin), so they are the objects the shared code used to compile itself; what links
# the library sees JUCE's configuration (the module list and the JUCE_ options), not the plug-in's
# identity macros, so the kit and the update check cannot come to depend on them.
function(velto_add_plugin_juce name plugin)
    add_library(${name} STATIC)
    target_link_libraries(${name} PRIVATE juce::juce_audio_plugin_client ${ARGN})
    get_target_property(plugin_definitions ${plugin} COMPILE_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${plugin_definitions})
    velto_juce_settings(${name})
    set_target_properties(${name} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
    target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        "$<FILTER:$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>,EXCLUDE,^(JucePlugin_|JUCE_SHARED_CODE|JUCE_STANDALONE_APPLICATION)>")

    # juce_add_plugin links the modules into the shared code itself, which would compile them a
    # second time there; the shared code takes them from this library instead.
    get_target_property(plugin_links ${plugin} LINK_LIBRARIES)
    list(REMOVE_ITEM plugin_links juce::juce_audio_plugin_client)
    set_property(TARGET ${plugin} PROPERTY LINK_LIBRARIES ${plugin_links})
    target_link_libraries(${plugin} PUBLIC ${name})
endfunction()
