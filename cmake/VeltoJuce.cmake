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
