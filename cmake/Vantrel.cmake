include(GoogleTest)
set(_vantrel_cmake_dir ${CMAKE_CURRENT_LIST_DIR})

# lld links the test programs and libraries in a fraction of ld's time
# (scripts/deps.sh installs it); without it the default linker does.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VANTREL_HAVE_LLD)
if(VANTREL_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Test programs spend their build time compiling, not running: they build
# unoptimised without debug information unless asked (a Debug build asks by
# default). Their time runs in the libraries, which keep the build's flags.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(_vantrel_test_debug_default ON)
else()
  set(_vantrel_test_debug_default OFF)
endif()
option(VANTREL_TEST_DEBUG "Build the test programs with debug information (-Og -g)"
       ${_vantrel_test_debug_default})

# Off compiles each test source alone: a source that builds only beside the
# others of its batch (a missing include) shows up then.
option(VANTREL_TEST_UNITY "Build the test programs as unity builds" ON)

# The compile options every test program and the test-support library share;
# they must be the same on both, since the programs reuse the library's
# precompiled header.
function(vantrel_test_options target)
  # Tests reach the inside of the libraries, not only their interface.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/base)
  if(VANTREL_TEST_DEBUG)
    target_compile_options(${target} PRIVATE -Og -g)
  else()
    target_compile_options(${target} PRIVATE -O0 -g0)
  endif()
  target_compile_definitions(${target} PRIVATE VANTREL_PROG_DIR="${PROG_DIR}"
                             VANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# vantrel_test(NAME LIBS ...): one GoogleTest program from every .cpp of a
# tests/ folder and its sub-folders; each test case runs as its own CTest test.
#   FIXTURES: CTest fixtures every test of the program needs (pgscratch: the
#   scratch database server of tests/CMakeLists.txt).
function(vantrel_test name)
  cmake_parse_arguments(T "" "" "LIBS;FIXTURES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # ZorBase's objects linked in start from the program folder, as the library does.
  if(ZorBase_objects IN_LIST T_LIBS)
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/progfolder.cpp ${CMAKE_SOURCE_DIR}/tests/support/bookscheck.cpp
         ${CMAKE_SOURCE_DIR}/tests/support/storedforms.cpp)
  endif()
  # Every test program runs with the screen run-time's transaction check on.
  list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/txncheck.cpp)
  # Every form a program with the screen run-time runs has its layout checked.
  set(screens OFF)
  foreach(lib panelkit ZorBase ZorBase_objects)
    if(lib IN_LIST T_LIBS)
      set(screens ON)
    endif()
  endforeach()
  if(screens)
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/layoutcheck.cpp)
    # Compiled alone: its helpers keep clear of the names of the tests.
    set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/layoutcheck.cpp PROPERTIES
                                SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin)
  # The C++ library comes first: a support object that holds its own copy of a
  # standard-library function (C++20 makes many of them inline) would otherwise
  # be pulled from the archive for it, with everything that object calls.
  target_link_libraries(${name} PRIVATE "-Wl,--push-state,--no-as-needed" stdc++ "-Wl,--pop-state"
                                        vantrel_testsupport ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                                        Threads::Threads)
  # Tests in sub-folders find their folder's headers; quoted includes only.
  target_compile_options(${name} PRIVATE -iquote ${CMAKE_CURRENT_SOURCE_DIR})
  vantrel_test_options(${name})
  target_precompile_headers(${name} REUSE_FROM vantrel_testsupport)
  # A test source spends most of its compile loading headers and instantiating
  # the same GoogleTest templates: compiled eight to a unit, a folder builds in
  # a third of the time. Helpers of a test file therefore live in a namespace
  # of their own, so that sources of one folder never clash.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VANTREL_TEST_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  # Each test is labelled with its program: ctest -L test_posting runs one.
  # Listing the tests may take long on a busy machine or under the sanitizers.
  if(T_FIXTURES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "VANTREL_PROG_DIR=${PROG_DIR}" FIXTURES_REQUIRED "${T_FIXTURES}"
                                    LABELS ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "VANTREL_PROG_DIR=${PROG_DIR}" LABELS ${name})
  endif()
endfunction()

# Every folder below the current one that has a CMakeLists.txt, but those
# named after EXCEPT.
function(vantrel_add_subdirs)
  cmake_parse_arguments(S "" "" "EXCEPT" ${ARGN})
  file(GLOB entries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT entries)
  foreach(e ${entries})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${e}/CMakeLists.txt AND NOT e IN_LIST S_EXCEPT)
      add_subdirectory(${e})
    endif()
  endforeach()
endfunction()

# vantrel_sources(VAR dir...): every .cpp below the given folders (relative to
# the current one), sub-folders included, so that a new folder needs no edit
# of a source list.
function(vantrel_sources var)
  set(globs)
  foreach(d ${ARGN})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
  endforeach()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${globs})
  list(SORT found)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# vantrel_export(target): the shared library exports only what its headers
# mark with its export macro (default visibility); everything else stays
# inside it, the standard library's template instances included (a version
# script of its own, see exports.map.in).
#   LOCAL pattern...: more names kept inside (the library's own copy of a
#   static library's internals).
function(vantrel_export target)
  cmake_parse_arguments(E "" "" "LOCAL" ${ARGN})
  vantrel_export_objects(${target})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  set(extra_local "")
  foreach(p ${E_LOCAL})
    string(APPEND extra_local "    ${p};\n")
  endforeach()
  configure_file(${_vantrel_cmake_dir}/exports.map.in ${map} @ONLY)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  # A call into another library that it does not export fails here, not
  # when the program loads the library.
  target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# vantrel_export_objects(target): the compile half of vantrel_export, for the
# object library a shared library is made from; the same objects linked into
# a test program hide nothing from it.
function(vantrel_export_objects target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                             POSITION_INDEPENDENT_CODE ON)
endfunction()

# The version every program file carries (major minor build revision), read
# from the files by the About box and the report headings.
set(VANTREL_FILE_VERSION 1 0 0 1)
# vantrel_file_version(target): compiles the version mark into the target.
function(vantrel_file_version target)
  list(GET VANTREL_FILE_VERSION 0 VT_MAJOR)
  list(GET VANTREL_FILE_VERSION 1 VT_MINOR)
  list(GET VANTREL_FILE_VERSION 2 VT_BUILD)
  list(GET VANTREL_FILE_VERSION 3 VT_REVISION)
  set(mark ${CMAKE_BINARY_DIR}/fileversion_mark.c)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/fileversion_mark.c.in ${mark} @ONLY)
  target_sources(${target} PRIVATE ${mark})
endfunction()

# vantrel_soname(VAR library-file): the name the loader knows a shared
# library by (its SONAME), for a library that is opened only when first used.
function(vantrel_soname var lib)
  get_filename_component(real ${lib} REALPATH)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${real} OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT dump MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "no SONAME in ${lib}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
