# A grid editor's save on a worker: a row lock another console holds is waited for,
# the window saying so; a save of many rows leaves the window turning.
console_test(tst_grid_save_waits LABEL manyconsoles DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_grid_save_waits.cpp
             LIBS testexampleeditor core)
# Stored rows written as a set: compared as a set with what another console stored
# since they were read, named in the one question.
console_test(tst_stored_sets LABEL manyconsoles DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stored_sets.cpp LIBS core)
