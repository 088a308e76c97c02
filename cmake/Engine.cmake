# Helpers shared by every folder's CMakeLists.txt.
#
# The engine's folders are shared libraries by default: every test, benchmark and the game then
# load the same copy of each instead of each executable carrying all of them (one link per
# library, small executables, a build folder a fraction of the size). A shared library keeps all
# its object files, so the builders that classes register from static initialisers are there in
# every executable that links it. ENGINE_SHARED_LIBRARIES=OFF gives static libraries, which
# engine_link_all links whole for the same reason (the fuzz build uses them: each target takes
# only the readers it names).

set_property(GLOBAL PROPERTY ENGINE_LIBRARIES "")

if(ENGINE_SHARED_LIBRARIES)
  set(ENGINE_LIBRARY_KIND SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  set(ENGINE_LIBRARY_KIND STATIC)
endif()

# The flags every engine library (and the precompiled header they share) compiles with beyond
# the build's own: ENGINE_LIBRARY_OPTIMIZE.
function(engine_library_options target)
  if(ENGINE_LIBRARY_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${ENGINE_LIBRARY_OPTIMIZE})
  endif()
endfunction()

# The fuzz build instruments the engine's libraries for the fuzzer's coverage; the tests and the
# benchmarks are never fuzzed, so their own sources go without it (quicker to compile).
function(engine_no_fuzz_coverage target)
  if(ENGINE_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# engine_library(<name> [DEPS <targets>...] [EXTERNAL <libs>...] [SUBDIRS <folders>...]
#                [OWN_UNITS <sources>...])
# One library per folder, made of the folder's own .cpp files (not its subfolders, which are
# libraries of their own), and of the SUBDIRS it names: a big library's concerns in folders of
# their own without making each one a library. OWN_UNITS names the sources (relative to the
# folder) that keep a unit of their own when ENGINE_LIBRARY_UNITY_BATCH is set: each repeats a
# file-local name (a constant, a class-data record, a helper) of another source of its library,
# which inside one unit would be defined twice.
function(engine_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTERNAL;SUBDIRS;OWN_UNITS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_SUBDIRS)
    file(GLOB sub_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND sources ${sub_sources})
  endforeach()
  if(sources)
    add_library(${name} ${ENGINE_LIBRARY_KIND} ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_EXTERNAL})
    if(ENGINE_LIBRARY_KIND STREQUAL "SHARED")
      # A library may call one beside it that its DEPS do not name; the executable, which links
      # every library, supplies it when the program loads. A library's calls to its own
      # functions are bound when it is linked (-Bsymbolic-functions), not through its table of
      # exported symbols: nothing replaces an engine function by defining it again elsewhere,
      # and the per-frame paths (an objective's sub-objectives, an action list's actions) call
      # functions of their own library many times an object. Data keeps one copy for the
      # program (a header's inline variable, a function's static).
      target_link_options(${name} PRIVATE "LINKER:--no-as-needed" "LINKER:-Bsymbolic-functions")
    endif()
    engine_library_options(${name})
    engine_precompile_headers(${name} library)
    if(ENGINE_LIBRARY_UNITY_BATCH GREATER 0)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ENGINE_LIBRARY_UNITY_BATCH})
      foreach(source IN LISTS ARG_OWN_UNITS)
        set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endforeach()
    endif()
    set_property(GLOBAL APPEND PROPERTY ENGINE_LIBRARIES ${name})
  else()
    # Headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_EXTERNAL})
  endif()
endfunction()

# Precompiled headers (ENGINE_PRECOMPILED_HEADERS): the standard headers nearly every source
# includes, and the test framework's for the tests, parsed once for the whole build instead of
# once per source. One small target makes each header (cmake/EnginePch.h for the libraries,
# cmake/EngineTestPch.h for the tests) and the others reuse it, so it is built with their flags:
# the libraries' code model, an executable's for the tests. Off by default: a compiler cache
# cannot share a precompiled header between build folders, so it helps cold builds (CI) only.
if(ENGINE_PRECOMPILED_HEADERS)
  # The C library's headers read _REENTRANT, which SDL's flags define for its users: one
  # precompiled header serves every target only when all of them define it.
  add_compile_definitions(_REENTRANT)
  file(WRITE ${CMAKE_BINARY_DIR}/engine_pch.cpp "// Makes the precompiled header.\n")
  add_library(engine_pch_library OBJECT ${CMAKE_BINARY_DIR}/engine_pch.cpp)
  if(ENGINE_LIBRARY_KIND STREQUAL "SHARED")
    set_target_properties(engine_pch_library PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  engine_library_options(engine_pch_library)
  target_precompile_headers(engine_pch_library PRIVATE ${PROJECT_SOURCE_DIR}/cmake/EnginePch.h)
endif()

# engine_precompile_headers(<target> library|test|bench|fuzz)
function(engine_precompile_headers target kind)
  if(NOT ENGINE_PRECOMPILED_HEADERS)
    return()
  endif()
  if(kind STREQUAL "test")
    if(NOT TARGET engine_pch_test)
      file(WRITE ${CMAKE_BINARY_DIR}/engine_pch_test.cpp "// Makes the tests' precompiled header.\n")
      add_executable(engine_pch_test ${CMAKE_BINARY_DIR}/engine_pch_test.cpp)
      target_link_libraries(engine_pch_test PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
      target_compile_definitions(engine_pch_test PRIVATE ENGINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      engine_no_fuzz_coverage(engine_pch_test)
      target_precompile_headers(engine_pch_test PRIVATE ${PROJECT_SOURCE_DIR}/cmake/EngineTestPch.h)
    endif()
    target_precompile_headers(${target} REUSE_FROM engine_pch_test)
  elseif(kind STREQUAL "bench")
    # The benchmarks' own: the tests' header carries the test framework's definitions, which a
    # source that does not include it would then contradict. It holds the benchmark framework
    # and the standard headers most benchmarks add: each benchmark is a program of one source,
    # so nothing else parses them once for several.
    if(NOT TARGET engine_pch_bench)
      file(WRITE ${CMAKE_BINARY_DIR}/engine_pch_bench.cpp "// Makes the benchmarks' precompiled header.\n")
      add_executable(engine_pch_bench ${CMAKE_BINARY_DIR}/engine_pch_bench.cpp)
      target_link_libraries(engine_pch_bench PRIVATE benchmark::benchmark benchmark::benchmark_main)
      engine_no_fuzz_coverage(engine_pch_bench)
      target_precompile_headers(engine_pch_bench PRIVATE ${PROJECT_SOURCE_DIR}/cmake/EngineBenchPch.h)
    endif()
    target_precompile_headers(${target} REUSE_FROM engine_pch_bench)
  elseif(kind STREQUAL "fuzz")
    # The fuzz targets' own: their sources keep the fuzzer's coverage and the build's own
    # optimisation, which neither the libraries' header (-O1) nor the tests' (no coverage) has,
    # and a precompiled header serves only sources compiled with its flags. An executable like
    # them, so that it is compiled as they are.
    if(NOT TARGET engine_pch_fuzz)
      file(WRITE ${CMAKE_BINARY_DIR}/engine_pch_fuzz.cpp
        "// Makes the fuzz targets' precompiled header.\nint main() { return 0; }\n")
      add_executable(engine_pch_fuzz ${CMAKE_BINARY_DIR}/engine_pch_fuzz.cpp)
      target_precompile_headers(engine_pch_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/cmake/EnginePch.h)
    endif()
    target_precompile_headers(${target} REUSE_FROM engine_pch_fuzz)
  else()
    target_precompile_headers(${target} REUSE_FROM engine_pch_library)
  endif()
endfunction()

# Links every engine library into an executable, or only those named:
# engine_link_all(<target> [LIBRARIES <libs>...]).
# Classes register their builders from static initialisers in their own source files; nothing
# else refers to those objects, so a plain static link would drop them: static libraries link
# whole, and shared ones are kept even when the executable calls nothing in them.
function(engine_link_all target)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  get_property(libs GLOBAL PROPERTY ENGINE_LIBRARIES)
  if(ARG_LIBRARIES)
    set(libs ${ARG_LIBRARIES})
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT libs)
    return()
  endif()
  if(ENGINE_LIBRARY_KIND STREQUAL "SHARED")
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
    target_link_libraries(${target} PRIVATE ${libs})
    return()
  endif()
  set(whole "")
  foreach(lib IN LISTS libs)
    list(APPEND whole "$<TARGET_FILE:${lib}>")
  endforeach()
  add_dependencies(${target} ${libs})
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${whole} "LINKER:--no-whole-archive")
  # The normal link afterwards brings in each library's own external dependencies.
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# engine_test(<folder-name> [GAME_RUNS] [GAME_SUITES] [OWN_UNITS]): one test executable per
# source folder, from tests/<folder>/*.cpp. GAME_RUNS marks a program whose tests run the game
# executable: each of its tests is a ctest test of its own (with ENGINE_TEST_SUITES too), costly,
# so started first. GAME_SUITES marks a program whose suites play the game in its own process
# (seconds to a couple of minutes each): they stay one ctest test a suite, of half a game run's
# cost, so that they start after every game run has started and before the quick suites, which
# fill the end of the run. ctest starts tests of equal cost in the order they were added: with
# no cost they started last, and the longest ran alone on two cores for the last 70 s of a
# 1,625 s run (-j4); with the game runs' cost they went first and held back the longest game
# run, which started at 1,230 s instead of 800 s, and the run was past 1,800 s; of half their
# cost the run took 1,570 s, 262 s of it after the last game run against 342 s with no cost.
# OWN_UNITS keeps each source a unit of its own when ENGINE_TEST_UNITY_BATCH is set: a folder
# whose sources each keep file-local helpers by the same names (frame limits, waits, scripts).
function(engine_test name)
  cmake_parse_arguments(ARG "GAME_RUNS;GAME_SUITES;OWN_UNITS" "" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  engine_link_all(test_${name})
  target_link_libraries(test_${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  # The tests that play runs of the game hand their reach reports to the reach test in one
  # folder of the build's tests (tests/support/SharedReachReport.h).
  target_compile_definitions(test_${name} PRIVATE ENGINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                  REACH_RUNS_FOLDER="${CMAKE_BINARY_DIR}/tests/reachruns")
  engine_no_fuzz_coverage(test_${name})
  engine_precompile_headers(test_${name} test)
  if(ENGINE_TEST_UNITY_BATCH GREATER 0 AND NOT ARG_OWN_UNITS)
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ENGINE_TEST_UNITY_BATCH})
  endif()
  # Mesa keeps its compiled shaders below the account's home from the password database, not
  # $HOME, so the tests' own homes did not move it: every run on OpenGL wrote the real home's
  # cache. It is the test home's, shared by the build's tests as the real one was.
  set(environment "TOLVENAR_DOCUMENTS=${CMAKE_BINARY_DIR}/testhome/Documents;TOLVENAR_RUNTIME_DIR=${CMAKE_BINARY_DIR}/testhome/run;TOLVENAR_CACHE_DIR=${CMAKE_BINARY_DIR}/testhome/cache;TOLVENAR_AUDIO=headless;TOLVENAR_GFX=recording;ENGINE_COMPILED_SAMPLE=${CMAKE_BINARY_DIR}/sampledata-compiled;MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/testhome/mesa_shader_cache")
  if(ENGINE_TEST_SUITES)
    # Each suite is one ctest test, one process. Starting a sanitised test program (loading
    # every engine library) costs more than most of its tests, and there are several tests to a
    # suite. ctest lists the program's suites before it runs, when the program is newer than
    # the list (as gtest_discover_tests does in its PRE_TEST mode).
    set(each FALSE)
    set(cost 0)
    if(ARG_GAME_RUNS)
      set(each TRUE)
      set(cost 1000)
    elseif(ARG_GAME_SUITES)
      set(cost 500)
    endif()
    set(suites "${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake")
    set(includeFile "${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake")
    file(GENERATE OUTPUT "${includeFile}" CONTENT
"set(TEST_PROGRAM [==[$<TARGET_FILE:test_${name}>]==])
set(TEST_FILE [==[${suites}]==])
if(NOT EXISTS \"\${TEST_FILE}\" OR \"\${TEST_PROGRAM}\" IS_NEWER_THAN \"\${TEST_FILE}\")
  set(TEST_PREFIX [==[${name}/]==])
  set(TEST_ENVIRONMENT [==[${environment}]==])
  set(TEST_FOLDER [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  set(TEST_EACH ${each})
  set(TEST_COST ${cost})
  include([==[${PROJECT_SOURCE_DIR}/cmake/EngineTestSuites.cmake]==])
endif()
include(\"\${TEST_FILE}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${includeFile}")
    return()
  endif()
  # The variables reach each test through env, which ctest starts in front of the program (the
  # discovery's launcher): its PROPERTIES write a list's items as separate arguments, so an
  # ENVIRONMENT there set only the first variable and the tests used the real home's cache.
  set_target_properties(test_${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${environment}")
  # Listing the tests of a sanitised binary on a busy machine can take longer than the
  # default five seconds; a timeout there fails the whole run without running a test.
  if(ARG_GAME_RUNS)
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES COST 1000)
  elseif(ARG_GAME_SUITES)
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES COST 500)
  else()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
  endif()
endfunction()
