# cmake -DNM=<nm> -DPROGRAM=<shipped program> -P program_symbols.cmake
# Fails when the shipped program carries code of the automation that tests
# drive the window system with (platform/testing, platform/qt/testing).
execute_process(COMMAND ${NM} -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${PROGRAM}")
endif()
string(REPLACE "\n" ";" symbols "${symbols}")
set(hits "")
foreach(symbol ${symbols})
  if(symbol MATCHES "[Aa]utomation|qtbackend::testing::")
    string(APPEND hits "\n  ${symbol}")
  endif()
endforeach()
if(hits)
  message(FATAL_ERROR "${PROGRAM} carries the automation:${hits}")
endif()
