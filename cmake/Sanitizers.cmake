# Instrumented builds, for every target of the tree, Lua included:
#
#   -DGRIDHOST_SANITIZE=ON  AddressSanitizer and UndefinedBehaviorSanitizer;
#                           any report ends the process with a failure.
#   -DGRIDHOST_FUZZ=ON      the same, plus libFuzzer coverage; builds the fuzz
#                           targets of tests/fuzz (clang only).
#   -DGRIDHOST_THREAD_SANITIZE=ON  ThreadSanitizer: the threads beside the
#                           program's own (the key relay, standard output's
#                           copier, the hang-up watch) and the signal
#                           handlers; any report ends
#                           the process with a failure (TSAN_OPTIONS, as
#                           scripts/test-thread-sanitizer.sh sets them).
#
# Lua raises its errors with _longjmp, which ASan intercepts so that the
# frames jumped over are unpoisoned; nothing is disabled around it. Fake
# stacks for use-after-return are compiled in and switched on at run time
# (ASAN_OPTIONS=detect_stack_use_after_return=1, as scripts/test-sanitizers.sh
# does), so that the same binaries also run without them.

option(GRIDHOST_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(GRIDHOST_FUZZ "Build everything for libFuzzer (clang) and build the fuzz targets" OFF)

if(GRIDHOST_SANITIZE OR GRIDHOST_FUZZ)
    set(_gridhost_sanitizers address,undefined)
    # Every report is fatal, except that signed overflow may be suppressed
    # where it is reviewed (tests/support/ubsan_suppressions.txt);
    # UBSAN_OPTIONS=halt_on_error=1 keeps any other one fatal.
    add_compile_options(
        -fsanitize=${_gridhost_sanitizers}
        -fno-sanitize-recover=all
        -fsanitize-recover=signed-integer-overflow
        -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Kept in the binary, switched on by ASAN_OPTIONS.
        add_compile_options(-fsanitize-address-use-after-return=runtime)
    endif()
    add_link_options(-fsanitize=${_gridhost_sanitizers})
endif()

option(GRIDHOST_THREAD_SANITIZE "Build everything with ThreadSanitizer" OFF)
if(GRIDHOST_THREAD_SANITIZE)
    if(GRIDHOST_SANITIZE OR GRIDHOST_FUZZ)
        message(FATAL_ERROR "ThreadSanitizer does not go with AddressSanitizer")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(GRIDHOST_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "GRIDHOST_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Coverage for everything; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
