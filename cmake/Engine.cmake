# Helpers shared by every folder's CMakeLists.txt.

set_property(GLOBAL PROPERTY ENGINE_LIBRARIES "")

# engine_library(<name> [DEPS <targets>...] [EXTERNAL <libs>...])
# One static library per folder, made of the folder's own .cpp files (not its subfolders).
function(engine_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTERNAL" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_EXTERNAL})
    set_property(GLOBAL APPEND PROPERTY ENGINE_LIBRARIES ${name})
  else()
    # Headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_EXTERNAL})
  endif()
endfunction()

# Links every engine library whole into an executable. Classes register their builders
# from static initialisers in their own source files; nothing else refers to those
# objects, so a plain static link would drop them.
# engine_link_all(<target> [LIBRARIES <libs>...]): every library, or only those named.
function(engine_link_all target)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  get_property(libs GLOBAL PROPERTY ENGINE_LIBRARIES)
  if(ARG_LIBRARIES)
    set(libs ${ARG_LIBRARIES})
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set(whole "")
  foreach(lib IN LISTS libs)
    list(APPEND whole "$<TARGET_FILE:${lib}>")
  endforeach()
  if(whole)
    add_dependencies(${target} ${libs})
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${whole} "LINKER:--no-whole-archive")
    # The normal link afterwards brings in each library's own external dependencies.
    target_link_libraries(${target} PRIVATE ${libs})
  endif()
endfunction()

# engine_test(<folder-name>): one test executable per source folder, from tests/<folder>/*.cpp.
function(engine_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  engine_link_all(test_${name})
  target_link_libraries(test_${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE ENGINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Listing the tests of a sanitised binary on a busy machine can take longer than the
  # default five seconds; a timeout there fails the whole run without running a test.
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "TOLVENAR_DOCUMENTS=${CMAKE_BINARY_DIR}/testhome/Documents;TOLVENAR_RUNTIME_DIR=${CMAKE_BINARY_DIR}/testhome/run;TOLVENAR_CACHE_DIR=${CMAKE_BINARY_DIR}/testhome/cache;TOLVENAR_AUDIO=headless;TOLVENAR_GFX=recording")
endfunction()
