# A lost database connection: every kind of window reconnects, says what failed,
# keeps what the operator typed, and the next save works (a server of its own,
# stopped and started again).
console_test(tst_db_resilience LABEL dbresilience SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_db_resilience.cpp
             ${CMAKE_CURRENT_LIST_DIR}/DbResilienceFixture.h
             LIBS testexampleeditor mainwindow control network history windowkit transfer plans core TIMEOUT 300)
target_include_directories(tst_db_resilience PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../network)
# The windows of several grids and pages, the transfer window's centre-side saves
# and the route editor's unanswered commit, through a relay to a server of its own.
console_test(tst_db_resilience_windows LABEL dbresilience
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_db_resilience_windows.cpp ${CMAKE_CURRENT_LIST_DIR}/DbResilienceFixture.h
             LIBS network transfer plans windowkit core TIMEOUT 180)
# The detector status and traffic statistics windows with the server gone (label
# whatoperatorssee).
console_test(tst_stats_connection_lost LABEL whatoperatorssee
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stats_connection_lost.cpp ${CMAKE_CURRENT_LIST_DIR}/DbResilienceFixture.h
             LIBS history windowkit core TIMEOUT 180)
# The searches of the phase history, detector status, traffic statistics and
# analysis windows with a quiet server (paused 30 s) and killed sessions.
console_test(tst_db_resilience_searches LABEL dbresilience
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_db_resilience_searches.cpp ${CMAKE_CURRENT_LIST_DIR}/DbResilienceFixture.h
             LIBS history windowkit core TIMEOUT 240)
# An export on a worker beside map pages that load: nothing writes the environment
# once the threads run (also in the sanitizer build, label threadenv).
console_test(tst_export_beside_page LABEL dbresilience threadenv
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_export_beside_page.cpp LIBS mapview core TIMEOUT 180)
# Every wait of the statistics, analysis and report windows with the window
# closed, the wait cancelled or the console quitting on a paused server, a
# one-instance window's action clicked again while its opener waits, a window
# closed inside another wait, and a save that the console's end lets finish (also
# in the sanitizer build, label windowwaits).
console_test(tst_window_waits LABEL windowwaits dbresilience
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_waits.cpp ${CMAKE_CURRENT_LIST_DIR}/DbResilienceFixture.h
             LIBS mainwindow history windowkit core TIMEOUT 900)
# The console quitting on a paused server after numbers typed and cancelled in a
# statistics window ends within a connection time-out (also in the sanitizer
# build, label windowwaits).
console_test(tst_console_exit LABEL windowwaits dbresilience
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_console_exit.cpp ${CMAKE_CURRENT_LIST_DIR}/DbResilienceFixture.h
             LIBS history windowkit core TIMEOUT 600)
# Commands of the VIP panel and the intersection control window, and the actions
# that read before they act (a copy, a save, the plan sheet, an upload's save), on
# a server of its own paused before the action; the centre-server simulator
# in-process.
if(TARGET rcsimlib)
  console_test(tst_db_stopped_actions LABEL dbresilience control transferdata
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_db_stopped_actions.cpp ${CMAKE_CURRENT_LIST_DIR}/DbResilienceFixture.h
               LIBS mainwindow control intersection plans transfer windowkit centrelinkwin centrelink core rcsimlib
               Qt6::Widgets TIMEOUT 600)
endif()
# Nothing run on a thread of its own outlives what it uses when the console ends: a
# worker's kept connection closed before the wait for the worker returns, the
# threads of one piece of work stopped and waited for, the data module's reconnect
# attempt on a paused server given up with the data module (label signals).
console_test(tst_threads_at_quit LABEL signals
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_threads_at_quit.cpp ${CMAKE_CURRENT_LIST_DIR}/DbResilienceFixture.h
             LIBS core TIMEOUT 600)
