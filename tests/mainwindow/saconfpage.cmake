# The group membership editor with its real page offscreen (label groupeditors).
console_test(tst_sa_conf_page LABEL groupeditors DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sa_conf_page.cpp
             LIBS mainwindow plans core TIMEOUT 600)
target_include_directories(tst_sa_conf_page PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
