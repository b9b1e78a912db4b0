# Hostile names on the main map page: every text reaches the page as text.
console_test(tst_page_texts LABEL hardening DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_page_texts.cpp
             LIBS mainwindow TIMEOUT 600)
# The application server started by the console holds none of the console's descriptors.
if(TARGET OvikAppSvr)
  console_test(tst_appsvr_descriptors LABEL hardening DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_appsvr_descriptors.cpp
               LIBS mainwindow Qt6::Network TIMEOUT 300)
  add_dependencies(tst_appsvr_descriptors OvikAppSvr)
endif()
# The console ended by SIGTERM, SIGINT or SIGHUP runs its shutdown and leaves no
# process or socket behind; a start replaces a layer service left by an earlier run;
# consoles of one account started together or beside a stopped service each keep
# their own.
if(TARGET OvikAppSvr)
  console_test(tst_console_signals LABEL hardening signals DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_console_signals.cpp
               ${CMAKE_CURRENT_LIST_DIR}/MainWindowTestEnv.h LIBS mainwindow TIMEOUT 900)
  add_dependencies(tst_console_signals OvikAppSvr)
endif()
# The demo on two busy cores: its screenshot shows the live map, a second demo on the
# same build folder is refused, and its stop ends the console through its own shutdown
# (the logout row, no socket or process left), then what the demo started:
# scripts/demo run headless from a folder of its own against this build (label signals).
if(TARGET OvikAppSvr AND TARGET rcsim)
  add_test(NAME demo_stop COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/demo_stop.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  math(EXPR limit "900 * ${CONSOLE_TEST_TIMEOUT_FACTOR}")
  set_tests_properties(demo_stop PROPERTIES LABELS "signals;hardening" TIMEOUT ${limit})
endif()
# Every window opened, searched, and edited and saved while the database server
# (one of the program's own) has stopped answering: the window's thread keeps
# turning, one box at most, naming the database; read again without a box once the
# server is back, nothing of an edit lost. The rows are shared among four runs,
# each with a server of its own.
if(TARGET rcsimlib)
  console_test(tst_window_reads_paused LABEL hardening dbresilience TIMEOUT 1200
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_reads_paused.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
      ${CMAKE_CURRENT_LIST_DIR}/SavedRowEdit.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
  get_test_property(tst_window_reads_paused ENVIRONMENT paused_env)
  get_test_property(tst_window_reads_paused TIMEOUT paused_limit)
  set_tests_properties(tst_window_reads_paused PROPERTIES ENVIRONMENT "${paused_env};SC_ROW_SHARE=1/4")
  foreach(share RANGE 2 4)
    add_test(NAME tst_window_reads_paused_${share} COMMAND tst_window_reads_paused WORKING_DIRECTORY ${CONSOLE_BIN_DIR})
    set_tests_properties(tst_window_reads_paused_${share} PROPERTIES LABELS "hardening;dbresilience"
      TIMEOUT ${paused_limit} ENVIRONMENT "${paused_env};SC_ROW_SHARE=${share}/4")
  endforeach()
endif()
