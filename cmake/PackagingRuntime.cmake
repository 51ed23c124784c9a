# Run by cpack: Qt WebEngine starts its pages in a helper program of its own
# package, which no library links to, so a viewer that links Qt WebEngine
# depends on that package too.
execute_process(COMMAND objdump -p "${CPACK_KV_VIEWER_BINARY}" OUTPUT_VARIABLE _kv_headers
                RESULT_VARIABLE _kv_result)
if(NOT _kv_result EQUAL 0)
  message(FATAL_ERROR "cannot read ${CPACK_KV_VIEWER_BINARY}: build the viewer first")
endif()
if(_kv_headers MATCHES "NEEDED +libQt6WebEngineCore")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6webenginecore6-bin")
endif()
