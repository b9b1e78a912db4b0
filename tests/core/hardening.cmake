# Passwords and the console's start against a careless installation (label hardening).
console_test(tst_hardening_core LABEL hardening DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hardening_core.cpp LIBS coreapp)
add_dependencies(tst_hardening_core signal-console pwtool)
# The workbook reader's corpus of damaged files, replayed (the fuzz harness's seeds).
console_test(tst_xlsx_corpus LABEL hardening SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_xlsx_corpus.cpp LIBS coredata)
# The fuzz harness of the workbook reader: built with clang's libFuzzer (and the
# address and undefined-behaviour sanitizers) when clang is present, skipped
# otherwise. It is not a test: tst_xlsx_corpus replays its corpus.
find_program(CONSOLE_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
pkg_check_modules(FUZZ_DEPS QUIET Qt6Core quazip1-qt6)
if(CONSOLE_CLANGXX AND FUZZ_DEPS_FOUND AND NOT DEFINED CONSOLE_CLANG_FUZZER)
  # clang without its fuzzer runtime cannot link the harness: probe once.
  set(probe ${CMAKE_BINARY_DIR}/fuzz_probe)
  file(WRITE ${probe}.cpp "#include <cstddef>\n#include <cstdint>\n"
       "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
  execute_process(COMMAND ${CONSOLE_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(CONSOLE_CLANG_FUZZER ON CACHE BOOL "clang links libFuzzer targets")
  else()
    set(CONSOLE_CLANG_FUZZER OFF CACHE BOOL "clang links libFuzzer targets")
  endif()
endif()
if(CONSOLE_CLANGXX AND FUZZ_DEPS_FOUND AND CONSOLE_CLANG_FUZZER)
  set(fuzz_out ${CONSOLE_BIN_DIR}/fuzz_xlsx_reader)
  set(fuzz_flags -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  add_custom_command(OUTPUT ${fuzz_out}
    COMMAND ${CONSOLE_CLANGXX} ${fuzz_flags} ${FUZZ_DEPS_CFLAGS} -I${CMAKE_SOURCE_DIR}/src
            ${CMAKE_CURRENT_LIST_DIR}/fuzz_xlsx_reader.cpp ${CMAKE_SOURCE_DIR}/src/core/workbook/XlsxReader.cpp
            ${CMAKE_SOURCE_DIR}/src/foundation/XlsxText.cpp -o ${fuzz_out} ${FUZZ_DEPS_LDFLAGS}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_xlsx_reader.cpp ${CMAKE_SOURCE_DIR}/src/core/workbook/XlsxReader.cpp
            ${CMAKE_SOURCE_DIR}/src/core/workbook/XlsxReader.h ${CMAKE_SOURCE_DIR}/src/foundation/XlsxText.cpp
            ${CMAKE_SOURCE_DIR}/src/foundation/XlsxText.h
    COMMENT "fuzz_xlsx_reader (clang, libFuzzer)"
    VERBATIM COMMAND_EXPAND_LISTS)
  add_custom_target(fuzz_xlsx_reader ALL DEPENDS ${fuzz_out})
else()
  message(STATUS "no clang++ with libFuzzer: the fuzz harness of the workbook reader is not built")
endif()
# Files written in place of older ones fail whole when the disk takes only part of
# them: the older file stays (label hardening).
console_test(tst_cut_files LABEL hardening SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cut_files.cpp
             ${CMAKE_SOURCE_DIR}/tests/support/FileSizeLimit.h LIBS core)
# A database server that stops answering (paused) in the windows of each kind: the
# lost connection said within the statement time-out, no stall beyond it, nothing
# half written, the next save after it goes on (a server of its own).
console_test(tst_silent_server LABEL hardening SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_silent_server.cpp
             ${CMAKE_CURRENT_LIST_DIR}/DbResilienceFixture.h LIBS testexampleeditor windowkit core TIMEOUT 400)
# The workbook reader finds parts as the package names them and refuses a package
# that names a part it does not hold; its look at the archive is bounded (label hardening).
console_test(tst_xlsx_package LABEL hardening SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_xlsx_package.cpp
             LIBS coredata QuaZip::QuaZip)
