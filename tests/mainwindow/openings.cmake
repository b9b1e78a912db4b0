# What the main window's actions hand the windows they open (label base).
console_test(tst_window_openings LABEL base
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_openings.cpp
  LIBS mainwindow centrelink control intersection plans transfer history network core)
# What the windows that open other windows hand them, in the real windows on the
# fixture database (label base).
console_test(tst_window_openers LABEL base DB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_openers.cpp
  LIBS plans control transfer centrelink core Qt6::Widgets)
# The language setting read as one word whatever its case, the same for texts,
# pages and grids (label startup).
console_test(tst_language_setting LABEL startup DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_language_setting.cpp
  LIBS mainwindow intersection network mapview core)
