# The live map's marker deltas at a city's volume on the real main page (label mapscale).
console_test(tst_map_delta LABEL mapscale SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_map_delta.cpp
             LIBS mainwindow TIMEOUT 300)
