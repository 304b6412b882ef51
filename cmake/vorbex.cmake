# Build helpers shared by every folder: one static library per folder, one test
# program per test folder, the same warnings and character-set flags everywhere.

# Programs link with the system's default linker. Debian's lld 14 was faster,
# but its unwind tables let an exception thrown through the part of a function
# the compiler moves out as cold abort the program instead of reaching its
# handler (a parameter's bad text aborted rather than raising).

# UBSan's null, alignment and object-size checks were a fifth to a third of an
# instrumented library's compile time and add nothing AddressSanitizer misses
# here: it reports a null access itself, its redzones bound every object, and
# x86-64 loads at any alignment (our readers copy packed fields with memcpy).
set(VX_UBSAN_LEFT_OUT -fno-sanitize=null,alignment,object-size)
if(SANITIZE)
  add_compile_options(-fsanitize=address,undefined ${VX_UBSAN_LEFT_OUT} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Instrumented test programs are large; linked position-dependent they
  # start in half the time, having no load-time relocations to apply.
  add_link_options(-fsanitize=address,undefined $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined ${VX_UBSAN_LEFT_OUT} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Most of a file's compile time is the same headers parsed again, so the
# libraries' and test programs' files are compiled eight at a time as one unit
# (or as many as the optional batch size says).
option(VX_UNITY "Compile the libraries' and test programs' files a few at a time as one unit" ON)
function(vx_unity target)
  set(batch 8)
  if(ARGC GREATER 1)
    set(batch ${ARGV1})
  endif()
  if(VX_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # An included file counts as a header, whose anonymous-namespace types
    # GCC would warn about when a class uses them.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Our own code: warnings on, and Czech literals become Windows-1250 bytes (GCC only;
# clang has no such execution charset, which only the fuzz build uses).
function(vx_target_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP1250)
  endif()
endfunction()

# A program marked with vx_static_runtime carries libstdc++, libgcc, ICU and
# bzip2 in itself. The dynamic loader relocates a shared library's pointers
# into pages of each process's own, so the shared libstdc++ and ICU cost a
# short-lived command-line tool more than half its peak memory, and loading
# them is part of every start of the backup program. ICU's data
# comes from its archive too: the shared one, referenced from ICU's archives,
# would be copied whole into every process. The libraries that link these
# name them through VX_STATIC_RUNTIME, which is true while a marked program
# links them. Sanitized builds keep the shared ones, whose allocator the
# sanitizer's runtime takes over. The pointers relocated at each start (the
# vtables and tables of the libraries carried) are listed packed, a few KiB
# instead of 220 KiB that the loader would read through on every start.
set(VX_STATIC_RUNTIME "$<BOOL:$<TARGET_PROPERTY:VX_STATIC_RUNTIME>>")
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VX_HAVE_PACKED_RELOCS)
function(vx_static_runtime target)
  if(NOT SANITIZE AND NOT FUZZ)
    set_target_properties(${target} PROPERTIES VX_STATIC_RUNTIME ON)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    if(VX_HAVE_PACKED_RELOCS)
      target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
  endif()
endfunction()

# A target compiles with the precompiled header of <pch_target>. ccache caches
# such a compile when told that the header's macros and time stamps may be
# taken as they are.
function(vx_reuse_pch target pch_target)
  target_precompile_headers(${target} REUSE_FROM ${pch_target})
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} ${pch_target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()

# The standard headers that a fifth or more of the libraries' units include,
# precompiled once with the libraries' flags and used by every library: about
# a tenth of a unit's compile time, more under the sanitizers, and a fifth of
# the fuzz build's (clang).
option(VX_LIBRARY_PCH "Precompile the common standard headers for the libraries" ON)
function(vx_library_pch target)
  if(NOT VX_LIBRARY_PCH)
    return()
  endif()
  if(NOT TARGET vx_library_pch)
    add_library(vx_library_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/library_pch.cpp)
    vx_target_flags(vx_library_pch)
    target_precompile_headers(vx_library_pch PRIVATE
      <algorithm> <cerrno> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <limits>
      <map> <memory> <string> <string_view> <utility> <vector>)
  endif()
  vx_reuse_pch(${target} vx_library_pch)
endfunction()

# vx_library(<name> [NO_RECURSE] [UNITY_BATCH <n>] [DEPS <targets or libs>...] [SEPARATE <files>...])
# A static library from every .cpp/.c below the current folder (or only in it,
# with NO_RECURSE, when a sub-folder is a library of its own). SEPARATE names
# files compiled alone, whose file-local names or system headers clash with
# their neighbours'; UNITY_BATCH how many of the rest compile as one unit.
function(vx_library name)
  cmake_parse_arguments(A "NO_RECURSE" "UNITY_BATCH" "DEPS;PRIVATE_DEPS;SEPARATE" ${ARGN})
  set(glob GLOB_RECURSE)
  if(A_NO_RECURSE)
    set(glob GLOB)
  endif()
  file(${glob} srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${srcs})
  vx_unity(${name} ${A_UNITY_BATCH})
  set_source_files_properties(${A_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  vx_target_flags(${name})
  vx_library_pch(${name})
endfunction()

# vx_test(<label> DEPS <libs>... [SOURCES <files>] [NAME <exe>] [PROPERTIES <test properties>] [SEPARATE])
# One GoogleTest program (test_<label> by default) from the .cpp files of the
# current folder, registered with CTest under its label. SEPARATE compiles its
# files one by one, for files whose names or headers clash (X11's macros). One label only: the
# discovered tests' properties are a flat list, so a second label would take
# the properties after it apart (a fixture requirement lost with it).
set(VX_TEST_TIMEOUT 300 CACHE STRING "Seconds one test case may run before CTest stops it")

# The flags of test programs' own code. It runs little and compiles long
# (each check a macro's worth of code): optimised builds compile it at -Og,
# a sixth faster than -O1 and a third faster than -O2 (-O0 emits more code
# and was slower); the libraries under test keep the build's level.
# Under the sanitizers the libraries and programs under test carry both; a
# test program's own code keeps AddressSanitizer (the memory it hands them is
# watched all the same) and leaves out UBSan's checks, which were a third of
# its compile time.
function(vx_test_flags target)
  vx_target_flags(${target})
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    target_compile_options(${target} PRIVATE -Og)
  endif()
  if(SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# Every test source parses GoogleTest's header and much of the standard
# library before a line of its own: one precompiled header, built once with
# the test programs' flags, serves them all (a quarter of a test file's
# compile time). GCC's only.
option(VX_TEST_PCH "Precompile GoogleTest's and the common standard headers for the test programs" ON)
function(vx_test_pch target)
  if(NOT VX_TEST_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  if(NOT TARGET vx_test_pch)
    add_library(vx_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/test_pch.cpp)
    target_link_libraries(vx_test_pch PRIVATE GTest::gtest)
    vx_test_flags(vx_test_pch)
    target_precompile_headers(vx_test_pch PRIVATE
      <gtest/gtest.h> <chrono> <filesystem> <fstream> <functional> <map> <string> <thread> <vector>)
  endif()
  vx_reuse_pch(${target} vx_test_pch)
endfunction()

# A test program's own code checks and feeds the libraries; the libraries are
# what the sanitizer build is for. Given the folder of a plain build of the
# same sources (VX_TEST_OBJECTS_FROM), a build links each test program from
# that build's objects of the program's own files, with its own libraries,
# instead of compiling those files again: two thirds of the instrumented
# build's compile time. The libraries' inline code that a test calls may then
# run uninstrumented; whatever depends on the instrumentation is asked of a
# library at run time (TZRowPool::MarksMemory, BuiltWithAddressSanitizer).
set(VX_TEST_OBJECTS_FROM "" CACHE PATH "A plain build folder whose test programs' own objects this build links")
function(vx_test_objects out target)
  file(RELATIVE_PATH folder ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  set(program ${target})
  if(folder)
    set(program ${folder}/${target})
  endif()
  execute_process(COMMAND ${CMAKE_MAKE_PROGRAM} -C ${VX_TEST_OBJECTS_FROM} -t query ${program}
    OUTPUT_VARIABLE query RESULT_VARIABLE failed)
  string(REGEX MATCHALL "[^ \n]*/CMakeFiles/${target}\\.dir/[^ \n]*\\.o" objects "${query}")
  if(failed OR NOT objects)
    message(FATAL_ERROR "${VX_TEST_OBJECTS_FROM} has no objects of ${program}")
  endif()
  list(TRANSFORM objects PREPEND ${VX_TEST_OBJECTS_FROM}/)
  set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

function(vx_test label)
  cmake_parse_arguments(A "SEPARATE" "NAME" "DEPS;SOURCES;PROPERTIES" ${ARGN})
  if(NOT A_NAME)
    set(A_NAME test_${label})
  endif()
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(VX_TEST_OBJECTS_FROM)
    vx_test_objects(objects ${A_NAME})
    add_executable(${A_NAME} ${objects})
    set_target_properties(${A_NAME} PROPERTIES LINKER_LANGUAGE CXX)
  else()
    add_executable(${A_NAME} ${srcs})
    if(NOT A_SEPARATE)
      vx_unity(${A_NAME})
    endif()
    vx_test_flags(${A_NAME})
    vx_test_pch(${A_NAME})
  endif()
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} testsupport testmain GTest::gtest GTest::gmock)
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  # tests_<label> builds the label's programs, so a pass over some labels
  # builds only what it runs.
  if(NOT TARGET tests_${label})
    add_custom_target(tests_${label})
  endif()
  add_dependencies(tests_${label} ${A_NAME})
  # Suites on a MariaDB server (the shared "mariadb" or another of the same
  # making, which server.h finds by its name) create and drop tables of the
  # same names, back up all of its databases or stop it, so their cases never
  # run side by side on it. Each server's cases run one after another for
  # many minutes, longer than the rest of a pass on many cores: a high cost
  # starts the next of them first whenever its server is free, also in a new
  # build folder, where ctest knows no test's time yet.
  list(FIND A_PROPERTIES FIXTURES_REQUIRED at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET A_PROPERTIES ${at} fixture)
    if(fixture MATCHES "^mariadb")
      list(APPEND A_PROPERTIES RESOURCE_LOCK ${fixture} COST 1000)
    endif()
    if(fixture MATCHES "^mariadb_")
      list(APPEND A_PROPERTIES ENVIRONMENT VX_MARIADB_FIXTURE=${fixture})
    endif()
  endif()
  # Display suites share one screen, pointer and keyboard focus: under -j
  # a case would move the pointer or take the focus from another's window.
  if(label MATCHES "x11$" AND NOT "RUN_SERIAL" IN_LIST A_PROPERTIES)
    list(APPEND A_PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(label MATCHES "x11$")
    set_property(GLOBAL APPEND PROPERTY VX_DISPLAY_PROGRAMS ${A_NAME})
  endif()
  # The sanitizer runtime finds where a loaded library's thread-local block
  # begins by a guess (a header 16 bytes before it) that an ordinary heap block
  # at that place in a page also fits; the leak check at exit then scans from
  # a wrong address and its tracer crashes. Not tracking those blocks leaves
  # our own thread-locals scanned and could only report more leaks, not fewer.
  if(SANITIZE)
    list(APPEND A_PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::intercept_tls_get_addr=0")
  endif()
  # Every case has a time limit, so a hang fails within minutes and names
  # itself instead of stalling the whole run.
  if(NOT "TIMEOUT" IN_LIST A_PROPERTIES)
    list(APPEND A_PROPERTIES TIMEOUT ${VX_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${A_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ${A_PROPERTIES})
endfunction()

# vx_server_fixture(<name> [DIR <fixture>] [LABELS <labels>...])
# The CTest fixture <name>: tests/fixtures/<fixture>/start.sh (<name>'s by
# default) before the first test that requires it (FIXTURES_REQUIRED <name>)
# and stop.sh after the last. Each ctest call runs its own server in a folder
# of its own under <build>/<name> (tests/fixtures/run_folder.sh), where the
# tests find it.
function(vx_server_fixture name)
  cmake_parse_arguments(A "" "DIR" "LABELS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${name})
  endif()
  set(fixtures ${PROJECT_SOURCE_DIR}/tests/fixtures)
  foreach(action start stop)
    add_test(NAME ${name}_${action}
      COMMAND ${fixtures}/run_folder.sh ${action} ${fixtures}/${A_DIR} ${PROJECT_BINARY_DIR}/${name})
  endforeach()
  set(labels fixture ${A_LABELS})
  set_tests_properties(${name}_start PROPERTIES FIXTURES_SETUP ${name} LABELS "${labels}")
  set_tests_properties(${name}_stop PROPERTIES FIXTURES_CLEANUP ${name} LABELS "${labels}")
endfunction()
