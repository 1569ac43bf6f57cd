# Shared compile settings for every target of ours.
add_library(korvane_options INTERFACE)
# -pipe: the compiler hands its assembly to the assembler in memory, not through a temporary file (a batch's
# assembly under the sanitizers runs to tens of MB, times every job).
target_compile_options(korvane_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter -pipe)
# Relative relocations packed as a bitmap (DT_RELR): the sanitizers' per-check data is mostly pointers, and
# their 24-byte relocation entries made up a third of every shared library and program.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KORVANE_HAVE_PACKED_RELOCS)
if(KORVANE_HAVE_PACKED_RELOCS)
  target_link_options(korvane_options INTERFACE -Wl,-z,pack-relative-relocs)
endif()
# Static libraries as thin archives: they name their objects instead of holding a second copy of them.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
# GCC 12 with optimisation reports -Wrestrict inside libstdc++ wherever "literal" + std::string is inlined
# (GCC bug 105329): a false positive, silenced for that compiler (the sanitizer build is optimised too).
target_compile_options(korvane_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
# GCC 12 at -O2 and above, once it has inlined a std::string copy into a temporary ("+" + std::to_string(n), a
# string member of an aggregate made in place from a literal), reports a copy of 2^63 bytes or more
# (-Wstringop-overflow), or a copy past the string object's own 32 bytes (-Warray-bounds, -Wstringop-overread)
# where the bytes go to or come from the string's heap buffer: false positives of that compiler (the string's
# length check rules the first out; the others mistake the buffer for the object). Silenced for that compiler's
# optimised builds only.
set(gcc12_optimised "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>")
target_compile_options(korvane_options INTERFACE $<${gcc12_optimised}:-Wno-stringop-overflow>
  $<${gcc12_optimised}:-Wno-array-bounds> $<${gcc12_optimised}:-Wno-stringop-overread>)
if(KORVANE_WERROR)
  target_compile_options(korvane_options INTERFACE -Werror)
endif()
if(KORVANE_SANITIZE)
  # Every finding ends the program; the vptr check is recoverable only so that a run that has used up its
  # descriptors on purpose can suppress it (the check probes memory through a pipe); the tests' halt_on_error=1
  # still ends every other run at a vptr finding.
  target_compile_options(korvane_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -fsanitize-recover=vptr)
  # GCC's flow analysis under the sanitizers' instrumentation flags libstdc++'s own <regex> and <functional>
  # as maybe uninitialized (false positives); unoptimised builds never ran that analysis at all.
  target_compile_options(korvane_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  # Line tables are all the sanitizers' reports need; compressed, they keep the build folder small.
  target_compile_options(korvane_options INTERFACE -gz=zlib)
  # No redzones around globals: GCC gives every string literal one, with a descriptor and its relocations (a
  # third of every object). Heap, stack and use-after-scope stay checked, and the clang fuzz build still checks
  # the globals of every decoder.
  target_compile_options(korvane_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:--param=asan-globals=0>)
  target_link_options(korvane_options INTERFACE -fsanitize=address,undefined -Wl,--compress-debug-sections=zlib)
  if(NOT KORVANE_SHARED)
    # Static builds copy the client into every test program; position-dependent code keeps them smaller.
    target_link_options(korvane_options INTERFACE -no-pie)
  endif()
endif()

# Precompiled headers: the system headers nearly every file includes and the generated message schema (2 MB
# of header that most client and server files reach through the player model) are parsed once instead of once
# per file. Each header is 200-250 MB, so they are few: the client's libraries share one (src/CMakeLists.txt),
# the test server has its own, the client's test programs share one (their flags are the same); the engine's
# small libraries and the test server's one-file test programs go without.
option(KORVANE_PCH "Precompile the heavy common headers" ON)
set(KORVANE_PCH_BASE <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string>
  <string_view> <unordered_map> <utility> <vector> <nlohmann/json.hpp> <fmt/format.h> <spdlog/spdlog.h>)
set(KORVANE_PCH_SCHEMA ${KORVANE_PCH_BASE} <proto/ExternalCommonProtocol.pb.h>)

# korvane_pch(target BASE|SCHEMA): the target's own precompiled header.
function(korvane_pch target kind)
  if(KORVANE_PCH)
    target_precompile_headers(${target} PRIVATE ${KORVANE_PCH_${kind}})
  endif()
endfunction()

# korvane_reuse_pch(target from): the target compiles against `from`'s precompiled header.
function(korvane_reuse_pch target from)
  if(KORVANE_PCH AND TARGET ${from})
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# Unity builds: a target's files are compiled in batches of KORVANE_UNITY_BATCH, one compiler run per batch.
# Under the sanitizers most of a file's time goes to the code the headers' inline functions and templates
# generate, once per file; a batch generates it once (a sample of eight feature files: 45 CPU-s as one batch
# against 169 one by one). So file-local names (anonymous namespaces, static functions) must be unique within
# a target: name a helper after what it does there, and fold a real duplicate into a shared header.
option(KORVANE_UNITY "Compile each target's files in batches (unity build)" ON)
set(KORVANE_UNITY_BATCH 8 CACHE STRING "Files per unity batch")
if(KORVANE_UNITY)
  # GCC warns of a class with a member of a file-local type when the class is defined in an included file (a
  # header in other builds); in a batch every file is included, so the warning would hit every .cpp.
  target_compile_options(korvane_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()

# korvane_unity(target): the target compiles in unity batches (when KORVANE_UNITY is on).
function(korvane_unity target)
  if(KORVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVANE_UNITY_BATCH})
  endif()
endfunction()

# korvane_library(name SOURCES ... DEPS ...): a library of ours with the repository on the include path. Shared
# (position-independent) with KORVANE_SHARED, so that every program links the code once instead of copying it;
# a shared library must resolve every symbol from what it links, so a call to a layer above fails to link.
function(korvane_library name)
  cmake_parse_arguments(ARG "" "INCLUDE;PCH" "SOURCES;DEPS" ${ARGN})
  if(KORVANE_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  if(NOT ARG_INCLUDE)
    set(ARG_INCLUDE ${PROJECT_SOURCE_DIR})
  endif()
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
  target_link_libraries(${name} PUBLIC korvane_options ${ARG_DEPS})
  korvane_unity(${name})
  # PCH BASE or SCHEMA: a header of its own; PCH <library>: that library's (same flags, so one header serves).
  if(ARG_PCH MATCHES "^(BASE|SCHEMA)$")
    korvane_pch(${name} ${ARG_PCH})
  elseif(ARG_PCH)
    korvane_reuse_pch(${name} ${ARG_PCH})
  endif()
endfunction()

# korvane_test(name SOURCES ... DEPS ... [PROGRAM program] [ALONE]): GoogleTest cases registered with CTest as
# `name`. With PROGRAM (or a folder's KORVANE_TEST_PROGRAM), the sources join that program, made at its first
# use: one link and one set of unity batches for a whole area; the CTest `name` runs only the tests those files
# define (test_main's --korvane_sources), so a failure still names its entry. ALONE, or neither: `name` is a
# program of its own (for tests that need settings of their own on the program).
function(korvane_test name)
  cmake_parse_arguments(ARG "ALONE" "TIMEOUT;PROGRAM" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_PROGRAM AND NOT ARG_ALONE AND KORVANE_TEST_PROGRAM)
    set(ARG_PROGRAM ${KORVANE_TEST_PROGRAM})
  endif()
  if(ARG_PROGRAM)
    set(program ${ARG_PROGRAM})
    if(NOT TARGET ${program})
      add_executable(${program})
      # Made by whichever folder comes first; kept in one place: build/<preset>/tests/<program>.
      set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
      target_link_libraries(${program} PRIVATE korvane_options korvane_test_main GTest::gtest GTest::gmock)
      korvane_unity(${program})
    endif()
    target_sources(${program} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${ARG_DEPS})
    set(files)
    foreach(source ${ARG_SOURCES})
      get_filename_component(source ${source} ABSOLUTE)
      file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
      list(APPEND files ${source})
    endforeach()
    list(JOIN files ":" files)
    add_test(NAME ${name} COMMAND ${program} --gtest_color=no --korvane_sources=${files})
  else()
    set(program ${name})
    add_executable(${program} ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE korvane_options ${ARG_DEPS} korvane_test_main GTest::gtest GTest::gmock)
    korvane_unity(${program})
    add_test(NAME ${name} COMMAND ${program} --gtest_color=no)
  endif()
  # The client's programs share one precompiled header (tests/CMakeLists.txt).
  get_target_property(reused ${program} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT reused AND ARG_DEPS MATCHES "korvane_(core|net|ui|features|client|test_support|test_client_support)(;|$)")
    korvane_reuse_pch(${program} korvane_pch_client_tests)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;DBUS_SESSION_BUS_ADDRESS=;KORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  # The flows through the real client take minutes: CTest starts them first (a fresh build has no timings of
  # its own yet), so that they do not run on alone at the end.
  if(name MATCHES "e2e")
    set_tests_properties(${name} PROPERTIES COST 100)
  endif()
endfunction()

# korvane_test_entry_name(out prefix file): the CTest name of a test file found by a glob: the file's name without
# its "Test" ending, an underscore between words, in lower case, after prefix (GuideShotE2ETest.cpp -> guide_shot_e2e).
function(korvane_test_entry_name out prefix file)
  get_filename_component(stem ${file} NAME_WE)
  string(REGEX REPLACE "Test$" "" stem ${stem})
  string(REGEX REPLACE "E2E$" "E2e" stem ${stem})
  string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" stem ${stem})
  string(TOLOWER "${prefix}${stem}" name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# korvane_bench(name SOURCES ... DEPS ...)
function(korvane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE korvane_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# korvane_fuzz(name TARGET fuzz-source [DRIVER driver-sources] DEPS ... [CORPUS folders] [ARGS ...] [TIMEOUT s]):
# `<name>_replay` runs the fuzz entry over fixed inputs in every build (so CI's sanitizers see it): with no
# DRIVER, tests/support/FuzzReplay.cpp runs the CORPUS files and damaged copies of them. `<name>`, the
# libFuzzer target, is built only with clang and -DKORVANE_FUZZ=ON; then the CTest `<name>_run` (label
# "fuzz") fuzzes it for KORVANE_FUZZ_SECONDS from the CORPUS (or ARGS) folders.
set(KORVANE_FUZZ_SECONDS 10 CACHE STRING "How long each fuzz target runs in the fuzz build's CTest")
if(KORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KORVANE_FUZZ needs clang (configure with the fuzz preset or CXX=clang++)")
  endif()
  # Everything the fuzz entries reach is instrumented, so libFuzzer sees which branches an input opens.
  target_compile_options(korvane_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined -gz=zlib)
  target_link_options(korvane_options INTERFACE -fsanitize=address,undefined -Wl,--compress-debug-sections=zlib)
  add_custom_target(fuzz_targets)
endif()
function(korvane_fuzz name)
  cmake_parse_arguments(ARG "" "TARGET;TIMEOUT" "DRIVER;DEPS;ARGS;CORPUS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_DRIVER)
    set(ARG_DRIVER ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplay.cpp)
  endif()
  if(NOT ARG_ARGS)
    set(ARG_ARGS ${ARG_CORPUS})
  endif()
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${ARG_ARGS})
  endif()
  set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;DBUS_SESSION_BUS_ADDRESS=;KORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  add_executable(${name}_replay ${ARG_TARGET} ${ARG_DRIVER})
  target_link_libraries(${name}_replay PRIVATE korvane_options ${ARG_DEPS})
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${ARG_ARGS})
  set_tests_properties(${name}_replay PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST 100 ENVIRONMENT "${env}")
  if(KORVANE_FUZZ)
    add_executable(${name} ${ARG_TARGET})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE korvane_options ${ARG_DEPS})
    add_dependencies(fuzz_targets ${name})
    # New inputs go to a folder of the build; the shipped corpus is only read.
    set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
    file(MAKE_DIRECTORY ${found})
    add_test(NAME ${name}_run COMMAND ${name} -max_total_time=${KORVANE_FUZZ_SECONDS} -timeout=10
      -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}-
      ${found} ${ARG_CORPUS})
    math(EXPR run_timeout "${KORVANE_FUZZ_SECONDS} * 3 + 60")
    set_tests_properties(${name}_run PROPERTIES LABELS fuzz TIMEOUT ${run_timeout} ENVIRONMENT "${env}")
  endif()
endfunction()
