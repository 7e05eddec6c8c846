# One INTERFACE target carries the build settings every target of the project shares:
# the language standard, the warnings, and the optional sanitizers.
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
