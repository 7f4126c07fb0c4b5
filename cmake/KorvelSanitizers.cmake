# Builds everything, JUCE included, with a sanitizer. The flags are added to
# every target of the project through the directory's compile and link options,
# so the JUCE module sources compiled into the shared code, the plug-in bundle
# and the test executables all agree (ASan and TSan both need that).
#
#   KORVEL_SANITIZE=address  AddressSanitizer + LeakSanitizer + UndefinedBehaviorSanitizer,
#                            any undefined-behaviour report aborts (gcc or clang)
#   KORVEL_SANITIZE=thread   ThreadSanitizer; also builds the stress test (tests/stress)
#   KORVEL_SANITIZE=fuzzer   as "address", plus libFuzzer coverage; builds the
#                            fuzz targets (fuzz/). Needs clang.
#
# The sanitizers are meant for a build type without -O3, e.g.
#   -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g"
# (scripts/sanitizers.sh, scripts/fuzz.sh and scripts/stress.sh do this).

set(KORVEL_SANITIZE "" CACHE STRING "Sanitizer build: empty, address, thread or fuzzer")
set_property(CACHE KORVEL_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

if(KORVEL_SANITIZE STREQUAL "")
    return()
endif()

if(KORVEL_SANITIZE STREQUAL "address")
    set(_korvel_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(KORVEL_SANITIZE STREQUAL "thread")
    set(_korvel_sanitize_flags -fsanitize=thread)
elseif(KORVEL_SANITIZE STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KORVEL_SANITIZE=fuzzer needs clang (configure with CC=clang CXX=clang++)")
    endif()
    # fuzzer-no-link instruments for coverage; only the fuzz executables link
    # libFuzzer's main (fuzz/CMakeLists.txt adds -fsanitize=fuzzer there).
    set(_korvel_sanitize_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
else()
    message(FATAL_ERROR "KORVEL_SANITIZE must be empty, address, thread or fuzzer, not '${KORVEL_SANITIZE}'")
endif()

add_compile_options(${_korvel_sanitize_flags} -fno-omit-frame-pointer)
add_link_options(${_korvel_sanitize_flags})

# The report files passed to the sanitizers at run time (scripts set
# ASAN_OPTIONS etc. from them).
set(KORVEL_SANITIZER_DIR "${CMAKE_CURRENT_LIST_DIR}/../sanitizers" CACHE INTERNAL "Suppression files for the sanitizers")

message(STATUS "Korvel: sanitizer build '${KORVEL_SANITIZE}' (${_korvel_sanitize_flags})")
