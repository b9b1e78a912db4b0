# Workbooks a spreadsheet computes with: cell types from the grid's data, number
# and date formats, records over several lines written as drawn (label exports).
console_test(tst_grid_export_types LABEL exports SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_grid_export_types.cpp
             ${CMAKE_SOURCE_DIR}/tests/support/XlsxProbe.h LIBS core)
