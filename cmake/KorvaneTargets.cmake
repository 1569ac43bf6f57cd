# Shared compile settings for every target of ours.
add_library(korvane_options INTERFACE)
target_compile_options(korvane_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# GCC 12 with optimisation reports -Wrestrict inside libstdc++ wherever "literal" + std::string is inlined
# (GCC bug 105329): a false positive, silenced for that compiler's optimised builds only.
target_compile_options(korvane_options INTERFACE $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict>)
if(KORVANE_WERROR)
  target_compile_options(korvane_options INTERFACE -Werror)
endif()
if(KORVANE_SANITIZE)
  target_compile_options(korvane_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Every test program links the whole client with the sanitizers' data; position-dependent programs and
  # compressed debug sections keep a build folder at about half its size.
  target_link_options(korvane_options INTERFACE -fsanitize=address,undefined -no-pie
    -Wl,--compress-debug-sections=zlib)
endif()

# korvane_library(name SOURCES ... DEPS ...): a static library of ours with its folder's parent on the include path.
function(korvane_library name)
  cmake_parse_arguments(ARG "" "INCLUDE" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(NOT ARG_INCLUDE)
    set(ARG_INCLUDE ${PROJECT_SOURCE_DIR})
  endif()
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
  target_link_libraries(${name} PUBLIC korvane_options ${ARG_DEPS})
endfunction()

# korvane_test(name SOURCES ... DEPS ...): one GoogleTest executable registered with CTest.
function(korvane_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE korvane_options ${ARG_DEPS} korvane_test_main GTest::gtest GTest::gmock)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;KORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# korvane_bench(name SOURCES ... DEPS ...)
function(korvane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE korvane_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# korvane_fuzz(name TARGET fuzz-source DRIVER driver-sources DEPS ... [ARGS ...] [TIMEOUT s]):
# `<name>_replay` runs the fuzz entry over fixed inputs in every build (so CI's sanitizers see it);
# `<name>`, the libFuzzer target, is built only with clang and -DKORVANE_FUZZ=ON.
function(korvane_fuzz name)
  cmake_parse_arguments(ARG "" "TARGET;TIMEOUT" "DRIVER;DEPS;ARGS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name}_replay ${ARG_TARGET} ${ARG_DRIVER})
  target_link_libraries(${name}_replay PRIVATE korvane_options ${ARG_DEPS})
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${ARG_ARGS})
  set_tests_properties(${name}_replay PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(KORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "KORVANE_FUZZ needs clang (configure with CXX=clang++)")
    endif()
    add_executable(${name} ${ARG_TARGET})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE korvane_options ${ARG_DEPS})
  endif()
endfunction()
