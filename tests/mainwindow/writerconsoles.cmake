# Two consoles on one centre database, the writers whose rows a window shows in a
# form of its own: each writes only what its operator changed, and a row another
# console touched is named before it is written over (label manyconsoles).
if(TARGET rcsimlib)
  console_test(tst_writer_consoles LABEL manyconsoles DB TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_writer_consoles.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
endif()
# Every writer of the statement check's list against another console that changes,
# deletes, renumbers or inserts beside the rows it writes between the read and the
# save: asked once, or nothing of the other console's lost (label manyconsoles).
if(TARGET rcsimlib)
  console_test(tst_writers_listed LABEL manyconsoles DB TIMEOUT 1800
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_writers_listed.cpp ${CMAKE_CURRENT_LIST_DIR}/ConsoleUnderTest.h
    LIBS consolewindows mainwindow centrelink core rcsimlib)
endif()
