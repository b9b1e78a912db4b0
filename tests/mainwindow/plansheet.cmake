# The operation plan sheet's progress panel as the main window gives it (label plansheet).
console_test(tst_plansheet_progress LABEL plansheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_plansheet_progress.cpp
             LIBS mainwindow transfer intersection core)
