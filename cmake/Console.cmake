# Shared helpers of the console's build.

# Unity builds: the sources of each library are compiled in batches of
# CONSOLE_UNITY_BATCH files, one compiler run per batch, so the Qt headers are
# read once per batch instead of once per file (on the two-core test machine a
# batch of six core files takes 14 s of CPU time in one run and 37 s in six).
# The batches are written by console_unity_batches (below) rather than by
# CMake's own UNITY_BUILD, whose batch files name each source by its absolute
# path: a clone in another folder would then miss every batch in the compile
# cache. -DCMAKE_UNITY_BUILD=OFF compiles file by file (an edit then
# recompiles one file, not its batch).
# There is no precompiled header: loading the 300 MB one of the whole Qt
# modules cost each file more system time than it saved in parsing.
option(CMAKE_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(CONSOLE_UNITY ${CMAKE_UNITY_BUILD})
set(CMAKE_UNITY_BUILD OFF)
set(CONSOLE_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")

# Qt's test library defines the test's source and build folders on every test
# file's command line; those absolute paths make a clone in another folder miss
# the compile cache for every test. Their only user, QFINDTESTDATA, is not used
# here.
if(TARGET Qt6::Test)
  get_target_property(qt_test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER qt_test_defs EXCLUDE REGEX "^QT_TESTCASE_")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_defs}")
endif()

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

# console_unity_batches(dir): run once at the end of the top folder. Every
# target of dir and the folders below it with two or more C++ sources gets them
# compiled in batches: build/<folder>/<target>_unity/unity_<n>.cpp includes
# its sources by paths relative to itself, the same in every clone. Compiled
# alone: a file that opens a namespace at file scope (using namespace X;), as
# in a batch the directive would reach the files after it, and a file that
# includes its own moc output.
function(console_unity_batches dir)
  if(NOT CONSOLE_UNITY)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(srcdir ${target} SOURCE_DIR)
    get_target_property(bindir ${target} BINARY_DIR)
    set(batched "")
    foreach(src ${sources})
      if(src MATCHES "\\.cpp$" AND NOT src MATCHES "^\\$<")
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${srcdir})
        if(EXISTS ${path})
          file(STRINGS ${path} alone REGEX "^(using namespace [A-Za-z_]|#include \".*\\.moc\")")
          list(FILTER alone EXCLUDE REGEX "^using namespace (std|Qt)(::|;)")
          if(NOT alone)
            list(APPEND batched ${path})
          endif()
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES batched)
    list(LENGTH batched count)
    if(count LESS 2)
      continue()
    endif()
    set(unitydir ${bindir}/${target}_unity)
    set(n 0)
    set(content "")
    set(inbatch 0)
    set(unityfiles "")
    foreach(path ${batched})
      file(RELATIVE_PATH rel ${unitydir} ${path})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR inbatch "${inbatch} + 1")
      set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      if(inbatch EQUAL CONSOLE_UNITY_BATCH)
        console_write_if_changed(${unitydir}/unity_${n}.cpp "${content}")
        list(APPEND unityfiles ${unitydir}/unity_${n}.cpp)
        math(EXPR n "${n} + 1")
        set(content "")
        set(inbatch 0)
      endif()
    endforeach()
    if(inbatch GREATER 0)
      console_write_if_changed(${unitydir}/unity_${n}.cpp "${content}")
      list(APPEND unityfiles ${unitydir}/unity_${n}.cpp)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY SOURCES ${unityfiles})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    console_unity_batches(${sub})
  endforeach()
endfunction()

# Writes file only when its content changes (an unchanged batch is not rebuilt).
function(console_write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

# label_tests: the test programs whose label matches CONSOLE_TEST_LABELS, a regular
# expression (scripts/test builds only these in its AddressSanitizer build).
set(CONSOLE_TEST_LABELS "" CACHE STRING "Labels (regular expression) of the test programs of label_tests")
if(NOT TARGET label_tests)
  add_custom_target(label_tests)
endif()

# Test programs are compiled without optimisation: they spend their time waiting
# on sockets, the database and the event loop, and at -O1 a test file takes a
# third longer to compile (the libraries they test keep the build's flags).
set(CONSOLE_TEST_CXX_FLAGS "-O0" CACHE STRING "Compiler flags added to the test programs' own sources")
set(CONSOLE_TEST_TIMEOUT_FACTOR 3 CACHE STRING
    "How many times its time limit on an idle machine a test may take (a loaded machine runs it slower)")

# The Qt headers that nearly every test program reads (Qt Test, widgets, SQL,
# sockets) are parsed once into a precompiled header that the test programs
# with widgets share (about a third of a test file's compile time is spent
# parsing them). Its holder is a program of its own with the flags of a test
# program; GCC uses the header only where the flags and the Qt modules' macros
# match and otherwise reads the headers as text (CMake adds -Winvalid-pch,
# which says so).
# -DCONSOLE_TEST_PCH=OFF: no shared header.
option(CONSOLE_TEST_PCH "Test programs share one precompiled header of the Qt headers" ON)

# console_widget_path(target out): out lists each link "<target> -> Qt6::Widgets"
# (or WebEngineWidgets) found by walking target's link libraries and those of
# the console's libraries it links; empty when it brings in no widget library.
function(console_widget_path target out)
  set(seen "")
  set(todo "${target}")
  set(found "")
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    foreach(l ${libs})
      if(l MATCHES "^Qt6?::(Widgets|WebEngineWidgets)$")
        list(APPEND found "${t} -> ${l}")
      elseif(TARGET ${l})
        get_target_property(imported ${l} IMPORTED)
        if(NOT imported)
          list(APPEND todo ${l})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The holder of the test programs' precompiled header (made on first use).
function(console_test_pch_holder)
  if(TARGET console_test_pch)
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/console_test_pch/main.cpp)
  console_write_if_changed(${src} "int main() { return 0; }\n")
  add_executable(console_test_pch ${src})
  set_target_properties(console_test_pch PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/console_test_pch AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(console_test_pch PRIVATE testsupport Qt6::Test Qt6::Widgets Qt6::Sql Qt6::Network)
  target_compile_options(console_test_pch PRIVATE ${CONSOLE_TEST_CXX_FLAGS})
  target_precompile_headers(console_test_pch PRIVATE
    <QTest> <QSignalSpy> <QApplication> <QAction> <QCheckBox> <QComboBox> <QDateEdit>
    <QDialog> <QHeaderView> <QLabel> <QLineEdit> <QMainWindow> <QPushButton> <QSpinBox>
    <QTabWidget> <QTableView> <QTableWidget> <QTimeEdit> <QToolButton>
    <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord> <QTcpServer> <QTcpSocket>
    <QDir> <QElapsedTimer> <QFile> <QJsonArray> <QJsonDocument> <QJsonObject> <QPointer>
    <QProcess> <QRegularExpression> <QTemporaryDir> <QThread> <QTimer> <QUrl>
    <functional> <memory>)
endfunction()

# console_test_moc(target sources...): the meta-object code of a test program.
# A test file declares its test class and includes "<its name>.moc" at its end.
# Qt's automatic moc would read every Qt header the file reaches (a second or
# more per file on a loaded machine, for 170 programs) and compile a collection
# file of its own per program. moc needs only the console's own headers, to know
# which argument types are objects, so here it reads those alone and writes the
# one file the test includes: the same code as the automatic moc's. A file
# without such a class gets an empty one.
function(console_test_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  set(mocdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  foreach(src ${ARGN})
    get_filename_component(path ${src} ABSOLUTE)
    if(NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(stem ${path} NAME_WE)
    set(out ${mocdir}/${stem}.moc)
    add_custom_command(OUTPUT ${out}
      COMMAND Qt6::moc -nn -I${CMAKE_SOURCE_DIR}/src -I${CMAKE_SOURCE_DIR}/tests/support
              --output-dep-file --dep-file-path ${out}.d ${path} -o ${out}
      DEPENDS ${path} Qt6::moc
      DEPFILE ${out}.d
      COMMENT "moc ${stem}.moc"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
  target_include_directories(${target} PRIVATE ${mocdir})
endfunction()

# console_test(name LABEL label SOURCES ... LIBS ... [DB]): a Qt Test program (LABEL may
# name several labels)
# registered with CTest. DB tests get the private MariaDB of the test fixture.
function(console_test name)
  cmake_parse_arguments(ARG "DB" "TIMEOUT" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CONSOLE_BIN_DIR})
  target_link_libraries(${name} PRIVATE testsupport Qt6::Test ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${CONSOLE_TEST_CXX_FLAGS})
  console_test_moc(${name} ${ARG_SOURCES})
  if(CONSOLE_TEST_PCH)
    console_widget_path(${name} widgets)
    if(widgets)
      console_test_pch_holder()
      target_precompile_headers(${name} REUSE_FROM console_test_pch)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CONSOLE_BIN_DIR})
  # Windows come up on the screen (and no larger): the tests' screen is an operator's,
  # 1920 x 1080, not the platform's 800 x 600.
  set(env "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/support/offscreen-screen.json;QTWEBENGINE_DISABLE_SANDBOX=1;LC_ALL=C.UTF-8;SC_TEST_DB_DIR=${CMAKE_BINARY_DIR}/testdb;SC_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  # A crash ends the program as a crash at once: Qt Test's crash handler would start
  # a debugger for a stack dump by fork() from the signal handler, which deadlocks
  # when the crash came while another thread held a lock fork() takes (the browser
  # runtime's threads mostly do), and the run then ends only at its time limit.
  string(APPEND env ";QTEST_DISABLE_STACK_DUMP=1")
  # TIMEOUT is what the program may take alone on an idle machine (300 s unless
  # told); on two busy cores beside other tests it takes several times that, so
  # ctest and Qt Test's watchdog (one test function) allow
  # CONSOLE_TEST_TIMEOUT_FACTOR times it: a hang still ends the run.
  set(limit 300)
  if(ARG_TIMEOUT)
    set(limit ${ARG_TIMEOUT})
  endif()
  math(EXPR limit "${limit} * ${CONSOLE_TEST_TIMEOUT_FACTOR}")
  string(APPEND env ";QTEST_FUNCTION_TIMEOUT=${limit}000")
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "${env}" TIMEOUT ${limit})
  if(ARG_DB)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED mariadb)
  endif()
  add_dependencies(${name} console_runtime_files)
  # A test may carry several labels (LABEL hardening netreaders): any one of them chooses it.
  if(NOT CONSOLE_TEST_LABELS STREQUAL "")
    foreach(label ${ARG_LABEL})
      if(label MATCHES "^(${CONSOLE_TEST_LABELS})$")
        add_dependencies(label_tests ${name})
        break()
      endif()
    endforeach()
  endif()
endfunction()
