# What the main window's actions hand the windows they open (label base).
console_test(tst_window_openings LABEL base
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_openings.cpp
  LIBS mainwindow centrelink core)
