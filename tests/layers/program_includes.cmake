# cmake -DSOURCE=<source tree> -P program_includes.cmake
# Fails when a file of the program includes a header of the platform other
# than its API, platform/win16.h and platform/resources.h.
set(program_folders app framework image ops view resources)
set(platform_include "^[ \t]*#[ \t]*include[ \t]*[<\"]platform/[^>\"]+[>\"]")
set(allowed "[<\"]platform/(win16|resources)\\.h[>\"]")
set(hits "")
foreach(folder ${program_folders})
  file(GLOB_RECURSE files ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.hpp ${SOURCE}/${folder}/*.inl
       ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.cc)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${SOURCE} ${file})
    file(STRINGS ${file} lines REGEX "${platform_include}")
    foreach(line ${lines})
      if(NOT line MATCHES "${allowed}")
        string(STRIP "${line}" line)
        string(APPEND hits "\n  ${relative}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(hits)
  message(FATAL_ERROR "The program includes platform internals:${hits}")
endif()
