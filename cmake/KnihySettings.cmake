# SPDX-License-Identifier: GPL-3.0-or-later
# One INTERFACE target carries the build settings every target of the project shares:
# the language standard, the warnings, the optional sanitizers and the hardening.
if(KNIHY_TSAN AND (KNIHY_SANITIZE OR KNIHY_FUZZ))
    message(FATAL_ERROR "KNIHY_TSAN goes in a build of its own, without KNIHY_SANITIZE and KNIHY_FUZZ")
endif()

add_library(knihy_settings INTERFACE)
target_compile_features(knihy_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

target_compile_options(knihy_settings INTERFACE -Wall -Wextra -Wpedantic)
if(KNIHY_WERROR)
    target_compile_options(knihy_settings INTERFACE -Werror)
endif()

if(KNIHY_FUZZ)
    # Every library is compiled with the fuzzer's coverage hooks and the same
    # sanitizers as the fuzz targets (which KNIHY_SANITIZE then adds nothing
    # to); only the fuzz targets themselves link libFuzzer and its main().
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KNIHY_FUZZ needs clang: configure with CXX=clang++")
    endif()
    target_compile_options(knihy_settings INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_link_options(knihy_settings INTERFACE -fsanitize=address,undefined)
elseif(KNIHY_SANITIZE)
    target_compile_options(knihy_settings INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(knihy_settings INTERFACE -fsanitize=address,undefined)
endif()
if(KNIHY_TSAN)
    # The sort runs on several threads: ThreadSanitizer watches every access
    # they make to the index and the mapped file.
    target_compile_options(knihy_settings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(knihy_settings INTERFACE -fsanitize=thread)
endif()

# Hardened as Debian builds its packages: position-independent executables,
# a stack protector, relocations read-only after start-up and every symbol
# bound at start. _FORTIFY_SOURCE takes optimisation, and the sanitizers
# check the same calls their own way, so it goes only into optimised builds
# without them.
if(WIN32)
    # Windows programs (mingw-w64): relocatable to any address, high-entropy
    # addresses and a non-executable stack and heap (ASLR and DEP), and
    # the Windows API in its UTF-16 form only. The stack protector and
    # _FORTIFY_SOURCE would need libssp, which Debian's mingw-w64 runtime
    # does not ship as a DLL to put beside the program.
    target_compile_definitions(knihy_settings INTERFACE
        UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
    target_link_options(knihy_settings INTERFACE
        -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
    return()
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set_property(TARGET knihy_settings PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
target_compile_options(knihy_settings INTERFACE -fstack-protector-strong)
target_link_options(knihy_settings INTERFACE -Wl,-z,relro,-z,now)
if(NOT (KNIHY_FUZZ OR KNIHY_SANITIZE OR KNIHY_TSAN))
    target_compile_options(knihy_settings INTERFACE
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
