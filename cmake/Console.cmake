# Shared helpers of the console's build.

# Unity builds: the sources of each library are compiled in batches of
# CONSOLE_UNITY_BATCH files, one compiler run per batch, so the Qt headers are
# read once per batch instead of once per file (on the two-core test machine a
# batch of six core files takes 14 s of CPU time in one run and 37 s in six).
# -DCMAKE_UNITY_BUILD=OFF compiles file by file (an edit then recompiles one
# file, not its batch). A file that cannot share its batch (a name at file
# scope clashing with another file's) sets SKIP_UNITY_BUILD_INCLUSION.
# There is no precompiled header: loading the 300 MB one of the whole Qt
# modules cost each file more system time than it saved in parsing.
option(CMAKE_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(CONSOLE_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${CONSOLE_UNITY_BATCH})

# The LLVM linker when the compiler can use it: it links the hundred test
# programs against the static libraries several times faster than GNU ld.
# -DCONSOLE_LINKER=bfd (or gold, mold) chooses another; empty: the default.
if(NOT DEFINED CONSOLE_LINKER)
  find_program(CONSOLE_LLD ld.lld)
  if(CONSOLE_LLD)
    set(CONSOLE_LINKER lld)
  else()
    set(CONSOLE_LINKER "")
  endif()
  set(CONSOLE_LINKER "${CONSOLE_LINKER}" CACHE STRING "Linker of the programs (-fuse-ld=), empty: the compiler's default")
endif()
if(CONSOLE_LINKER)
  add_link_options(-fuse-ld=${CONSOLE_LINKER})
endif()

# console_library(name SOURCES ... LIBS ...): one library per subsystem folder.
function(console_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# console_unity_alone(dir): run once at the end of the top folder. In every
# target of dir and the folders below it, a source file that opens a namespace
# at file scope (using namespace X;) is compiled alone: in a unity batch the
# directive would reach the files after it, whose names then clash with X's.
function(console_unity_alone dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(srcdir ${target} SOURCE_DIR)
    foreach(src ${sources})
      if(src MATCHES "\\.cpp$" AND NOT src MATCHES "^\\$<")
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${srcdir})
        if(EXISTS ${path})
          file(STRINGS ${path} opens REGEX "^using namespace [A-Za-z_]")
          list(FILTER opens EXCLUDE REGEX "^using namespace (std|Qt)(::|;)")
          if(opens)
            set_source_files_properties(${path} TARGET_DIRECTORY ${target}
                                        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    console_unity_alone(${sub})
  endforeach()
endfunction()

# label_tests: the test programs whose label matches CONSOLE_TEST_LABELS, a regular
# expression (scripts/test builds only these in its AddressSanitizer build).
set(CONSOLE_TEST_LABELS "" CACHE STRING "Labels (regular expression) of the test programs of label_tests")
if(NOT TARGET label_tests)
  add_custom_target(label_tests)
endif()

# console_test(name LABEL label SOURCES ... LIBS ... [DB]): a Qt Test program
# registered with CTest. DB tests get the private MariaDB of the test fixture.
function(console_test name)
  cmake_parse_arguments(ARG "DB" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CONSOLE_BIN_DIR})
  target_link_libraries(${name} PRIVATE testsupport Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CONSOLE_BIN_DIR})
  set(env "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;LC_ALL=C.UTF-8;SC_TEST_DB_DIR=${CMAKE_BINARY_DIR}/testdb;SC_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "${env}")
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
  if(ARG_DB)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED mariadb)
  endif()
  add_dependencies(${name} console_runtime_files)
  if(NOT CONSOLE_TEST_LABELS STREQUAL "" AND ARG_LABEL MATCHES "^(${CONSOLE_TEST_LABELS})$")
    add_dependencies(label_tests ${name})
  endif()
endfunction()
