# The one editor path of the grid kit: the example editor, the account editor and
# the code-table dialog through the same save, closing with unsaved edits, the
# number boxes, and the grid models under the item-model checker.
console_test(tst_base_editors LABEL base DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_base_editors.cpp LIBS testexampleeditor core)
console_test(tst_base_model LABEL base SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_base_model.cpp LIBS core)
# The emergency-vehicle services' statements without a window.
console_test(tst_app_emergency_db LABEL base DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_emergency_db.cpp LIBS core)
# Keys of grid rows as values of their own: loaded, edited, found, saved and
# deleted part by part, through the kit's save and the example editor.
console_test(tst_row_keys LABEL base DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_row_keys.cpp LIBS testexampleeditor core)
# The edit session of windows with several grids and pages.
console_test(tst_edit_session LABEL base DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_edit_session.cpp LIBS core)
