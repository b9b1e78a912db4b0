# A grid editor's save on a worker: a row lock another console holds is waited for,
# the window saying so; a save of many rows leaves the window turning.
console_test(tst_grid_save_waits LABEL manyconsoles DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_grid_save_waits.cpp
             LIBS testexampleeditor core)
