# Shared records, the utility library and CP949 texts.
console_test(tst_records LABEL foundation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_records.cpp LIBS core)
console_test(tst_quorval LABEL foundation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_quorval.cpp LIBS core)
console_test(tst_quorval_net LABEL foundation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_quorval_net.cpp LIBS core)
console_test(tst_quorval_db LABEL foundation DB SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_quorval_db.cpp LIBS core)
# One literal of a text is a JSON string and a script string at once (quotes,
# controls, line separators, "</script>", Korean, characters outside the BMP).
console_test(tst_js_text LABEL foundation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_js_text.cpp LIBS foundation Qt6::Qml)
