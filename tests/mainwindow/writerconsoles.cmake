# Two consoles on one centre database, the writers whose rows a window shows in a
# form of its own: each writes only what its operator changed, and a row another
# console touched is named before it is written over (label manyconsoles).
if(TARGET rcsimlib)
  console_test(tst_writer_consoles LABEL manyconsoles DB TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_writer_consoles.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
endif()
