# The grid kit's data side linked alone, without the widget library (the
# layering test checks the program's libraries).
console_test(tst_coredata LABEL base DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coredata.cpp LIBS coredata)
