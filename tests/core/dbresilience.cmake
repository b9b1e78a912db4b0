# A lost database connection: every kind of window reconnects, says what failed,
# keeps what the operator typed, and the next save works (a server of its own,
# stopped and started again).
console_test(tst_db_resilience LABEL dbresilience SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_db_resilience.cpp
             LIBS mainwindow network history windowkit transfer plans core TIMEOUT 180)
target_include_directories(tst_db_resilience PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../network)
