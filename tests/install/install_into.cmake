# cmake -DBUILD=<build folder> -DPREFIX=<folder> -P install_into.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} --prefix ${PREFIX} failed: ${result}")
endif()
foreach(file bin/pixmend share/pixmend/Pixmend.HLP)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the install put no ${file} into ${PREFIX}")
  endif()
endforeach()
