# An operator's day at the console (label operatorday): the main window's items,
# trees and place; the map page's double click; every window the console opens, at
# 1920 x 1080 in both languages.
console_test(tst_operator_day LABEL operatorday DB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_operator_day.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWindowTestEnv.h
  LIBS consolewindows mainwindow centrelink core Qt6::Network)
if(TARGET rcsimlib)
  console_test(tst_all_windows LABEL operatorday DB TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_all_windows.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWindowTestEnv.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
endif()
