# An operator's day at the console (label operatorday): the main window's items,
# trees and place; the map page's double click; every window the console opens, at
# 1920 x 1080 in both languages.
console_test(tst_operator_day LABEL operatorday DB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_operator_day.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWindowTestEnv.h
  LIBS consolewindows mainwindow centrelink core Qt6::Network)
if(TARGET rcsimlib)
  console_test(tst_all_windows LABEL operatorday DB TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_all_windows.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
endif()
# One clock: the live states, the events they cause and the stored rows read one time
# in the centre's zone (label operatorday).
if(TARGET rcsimlib)
  console_test(tst_one_clock LABEL operatorday DB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_one_clock.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
endif()
# Every window the console opens asks once before it drops unsaved edits, and only
# then (label windowkit).
if(TARGET rcsimlib)
  console_test(tst_window_guards LABEL windowkit DB TIMEOUT 600
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_guards.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
  # an edit in every row that can take one (label whatoperatorssee as well)
  set_tests_properties(tst_window_guards PROPERTIES LABELS "windowkit;whatoperatorssee")
endif()
# Every window's Insert: the row it adds is stored, or the save says why it was not;
# texts typed into every window's cells, the copy windows' new name and the device
# register keep to the widths of their columns (label whatoperatorssee).
if(TARGET rcsimlib)
  foreach(t tst_inserted_rows tst_text_columns)
    console_test(${t} LABEL whatoperatorssee DB TIMEOUT 600
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
      LIBS consolewindows mainwindow centrelink core rcsimlib)
  endforeach()
endif()
# Every window goes at any moment (a cell being edited, a number typed, an export
# running), closed or freed while shown; a close during a save that waits is refused;
# the exit asks once about every window's edits (label windowwaits: also in the
# sanitizer build).
if(TARGET rcsimlib)
  console_test(tst_window_closes LABEL windowwaits DB TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_closes.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
endif()
# The demo's build needs no test program or benchmark (label operatorday).
add_test(NAME demo_builds_no_tests COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/demo_targets.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
math(EXPR limit "120 * ${CONSOLE_TEST_TIMEOUT_FACTOR}")
set_tests_properties(demo_builds_no_tests PROPERTIES LABELS operatorday TIMEOUT ${limit})
# The console's manual: both help actions open a page of it in each language, a
# missing page is reported, its pages and links are whole (label operatorday).
console_test(tst_manual LABEL operatorday DB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_manual.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWindowTestEnv.h
  LIBS mainwindow centrelink control core)
# The pages of closed map windows are kept and taken by the next one, not made again
# (label weeks). Every page takes seconds to load: the windows are shared among
# eight runs of the program (the first share is tst_map_pages_kept itself), each
# with a database of its own.
if(TARGET rcsimlib)
  console_test(tst_map_pages_kept LABEL weeks DB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_map_pages_kept.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
  get_test_property(tst_map_pages_kept ENVIRONMENT kept_env)
  get_test_property(tst_map_pages_kept TIMEOUT kept_limit)
  set_tests_properties(tst_map_pages_kept PROPERTIES ENVIRONMENT "${kept_env};SC_ROW_SHARE=1/8")
  foreach(share RANGE 2 8)
    add_test(NAME tst_map_pages_kept_${share} COMMAND tst_map_pages_kept WORKING_DIRECTORY ${CONSOLE_BIN_DIR})
    set_tests_properties(tst_map_pages_kept_${share} PROPERTIES LABELS weeks FIXTURES_REQUIRED mariadb
      TIMEOUT ${kept_limit} ENVIRONMENT "${kept_env};SC_ROW_SHARE=${share}/8")
  endforeach()
  # A map window closed while the page it took is still being emptied, and the next
  # one opened at once: the next shows its own map (label weeks).
  # A map page held back past its bound in every real window with one: the window
  # says that its map is late, draws it when it arrives, reloads it for an operator of
  # the least rights, and gives it up at once when it closes. Label neteditor, so it
  # stays out of the sanitizer's run: there the browser library's own teardown of a
  # page held back by a script deletes an object by a type of another size, inside
  # the library, which the sanitizer stops at.
  console_test(tst_map_pages_late LABEL neteditor DB TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_map_pages_late.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
  console_test(tst_map_windows_closed_quickly LABEL weeks DB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_map_windows_closed_quickly.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
endif()
