# One static library per top folder, its sources found under the given folders; EXCLUDE names
# files (relative to the source root) that belong to another target, such as a program's entry.
# Its sources compile in batches (see carteva_unity_build) but for those under a folder named in
# UNITY_EXCLUDE, whose many small files keep file-local names alike (the projections' constants).
function(carteva_add_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LINK;PCH;EXCLUDE;UNITY_EXCLUDE" ${ARGN})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    # A folder whose code has not arrived yet still gives a target to link against.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
  carteva_unity_build(${name})
  foreach(folder IN LISTS ARG_UNITY_EXCLUDE)
    set(alone ${sources})
    list(FILTER alone INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/")
    set_source_files_properties(${alone} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Compiles each header of a library's folder alone, in a source that includes nothing else, without the
# library's precompiled header or batches: a header that builds only on what one of them happened to bring in
# (a name of <cstddef> used unqualified, say) fails the build here rather than in its next new includer.
# The objects are linked nowhere.
function(carteva_check_headers_alone library folder)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  string(REPLACE "/" "_" check "${folder}_headers_alone")
  set(sources)
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "[/.]" "_" stem "${header}")
    set(source ${CMAKE_BINARY_DIR}/generated/headers_alone/${stem}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${check} OBJECT ${sources})
  target_link_libraries(${check} PRIVATE ${library})
  # The library's own definitions too, so that the headers are read as its sources read them.
  target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  # Only the parse matters.
  target_compile_options(${check} PRIVATE -O0 -g0)
endfunction()

# Test sources are compiled without optimisation: two thirds of their compile time went into
# optimising GoogleTest's expansions, while the work they test runs in the optimised libraries. The
# shared precompiled header is made with the same options, or no test source could use it.
function(carteva_test_code_options target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# The precompiled header that every test program shares, made once: GoogleTest and the Qt and
# standard headers that tests include most. Each test program reuses it instead of parsing them
# again in every test source.
function(carteva_add_test_pch)
  set(stub ${CMAKE_BINARY_DIR}/generated/TestPrecompiledHeader.cpp)
  file(WRITE ${stub} "// The object that carries the test programs' precompiled header.\n")
  add_library(carteva_test_pch STATIC ${stub})
  target_link_libraries(carteva_test_pch PUBLIC GTest::gtest Qt6::Widgets)
  carteva_test_code_options(carteva_test_pch)
  target_precompile_headers(carteva_test_pch PRIVATE
      <gtest/gtest.h>
      <QString> <QStringList> <QByteArray> <QFile> <QFileInfo> <QDir> <QTemporaryDir>
      <QRegularExpression> <QImage> <QWidget> <QApplication>
      <algorithm> <cmath> <functional> <limits> <memory> <numbers> <thread> <vector>)
endfunction()

# Compiles a target's sources in batches of CARTEVA_UNITY_BATCH_SIZE, each batch one compilation
# that includes its sources one after the other: the headers, the template instantiations and the
# compiler's start-up are paid once per batch instead of once per file. A source's file-local names
# (anonymous namespaces, statics) must therefore differ from those of every other source of its
# target. A compile error still names the source file and line, below the batch that includes it.
function(carteva_unity_build target)
  if(CARTEVA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${CARTEVA_UNITY_BATCH_SIZE})
    # A fixture class in an anonymous namespace, once its source shares a batch with others, is
    # reported as having "greater visibility" than its test classes; harmless, and only noise here.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# One GoogleTest program per source folder: tests/<folder> becomes test_<folder with _>. With
# WITH_SUBFOLDERS the program also takes the tests of the folders below (but for "probe" programs).
function(carteva_add_test_folder folder)
  cmake_parse_arguments(ARG "WITH_SUBFOLDERS" "" "LINK;LABELS" ${ARGN})
  if(ARG_WITH_SUBFOLDERS)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/probe/")
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${folder}")
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The shared header's usage requirements too: a precompiled header serves only compilations with
  # the same Qt module definitions as its own.
  target_link_libraries(${target} PRIVATE ${ARG_LINK} carteva_test_pch GTest::gtest carteva_test_main)
  target_precompile_headers(${target} REUSE_FROM carteva_test_pch)
  # Says so when a compilation cannot use the shared header (and parses it again instead).
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  carteva_test_code_options(${target})
  carteva_unity_build(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
      CARTEVA_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  carteva_add_test_groups(${target} "${ARG_LABELS}")
endfunction()

# The main of every test program (tests/support/ForkingTestMain.cpp): GoogleTest's, plus running
# each test of a group in a child forked from one loaded program.
function(carteva_add_test_main)
  add_library(carteva_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/ForkingTestMain.cpp)
  target_link_libraries(carteva_test_main PUBLIC GTest::gtest)
endfunction()

# ctest entries for a test program's tests, one per group of at most CARTEVA_TEST_GROUP_SIZE tests
# of one suite, listed from the program each time it is linked (cmake/CartevaTestGroups.cmake).
# Each entry runs in an empty folder of its own under CARTEVA_TEST_WORK_ROOT/<program>.
set(CARTEVA_TEST_GROUP_SIZE 16 CACHE STRING "Most tests of one suite that one ctest entry runs")
set(CARTEVA_TEST_WORK_ROOT ${CMAKE_BINARY_DIR}/test-folders)
function(carteva_add_test_groups target labels)
  set(groups ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D OUTPUT=${groups}
              -D GROUP_SIZE=${CARTEVA_TEST_GROUP_SIZE} -D ENVIRONMENT=QT_QPA_PLATFORM=offscreen
              "-D LABELS=${labels}" -D WORK_ROOT=${CARTEVA_TEST_WORK_ROOT}/${target} -D TIMEOUT=60
              -P ${CMAKE_SOURCE_DIR}/cmake/CartevaTestGroups.cmake
      BYPRODUCTS ${groups}
      VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
       "if(EXISTS [=[${groups}]=])\n  include([=[${groups}]=])\nelse()\n"
       "  add_test([=[${target}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
