# cmake -DCHECK=<program> -DPREFIX=<folder> -P run_from_prefix.cmake
file(COPY ${CHECK} DESTINATION ${PREFIX}/bin)
get_filename_component(name ${CHECK} NAME)
execute_process(COMMAND ${PREFIX}/bin/${name} RESULT_VARIABLE result)
file(REMOVE ${PREFIX}/bin/${name})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${name} run from ${PREFIX}/bin failed: ${result}")
endif()
