# Builds every target with the sanitizers named in QUILLON_SANITIZE (a list
# such as "address;undefined" or "thread"). Only clang's runtimes carry
# libFuzzer as well, so tools/test.sh and tools/fuzz.sh configure with clang.
set(QUILLON_SANITIZE "" CACHE STRING
    "Sanitizers for every target, e.g. address;undefined or thread")
# Coverage feedback for libFuzzer in every library, so a fuzz target sees
# the branches of the code it feeds, not only its own.
# With clang the fuzz targets are libFuzzer programs; other compilers get a
# driver that only replays inputs.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(libfuzzer_default ON)
else()
  set(libfuzzer_default OFF)
endif()
option(QUILLON_LIBFUZZER "Link the fuzz targets with libFuzzer" ${libfuzzer_default})
option(QUILLON_FUZZ_COVERAGE "Instrument all code for libFuzzer" OFF)

if(QUILLON_SANITIZE)
  list(JOIN QUILLON_SANITIZE "," sanitizers)
  # A finding stops the test at once: a report that only scrolls by in the
  # log of a passing test is easily missed.
  add_compile_options(-fsanitize=${sanitizers} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${sanitizers} -fno-sanitize-recover=all)
endif()
if(QUILLON_FUZZ_COVERAGE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
