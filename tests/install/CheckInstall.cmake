# Installs the built tree into a fresh prefix, builds the consumer project against it with
# find_package, runs its program and the installed tool, then packs the tree with CPack as a
# Debian package and checks what the package holds.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... [-DCONSUMER_FLAGS=...] [-DJOBS=n]
#         -P CheckInstall.cmake
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "CheckInstall: ${var} not given")
  endif()
endforeach()
if(NOT JOBS)
  set(JOBS 2)
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${shown}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(expected lib/libzyl_jt_util.so include/zyl_jt_util/session/JTUtilOutputStream.h
                 include/zyl_jt_util/platform/jtk/JtkPart.h
                 include/zyl_jt_util/platform/host/memory/MemoryBrep.h
                 lib/cmake/zyl_jt_util/zyl_jt_utilConfig.cmake bin/zyl-jt)
  if(NOT EXISTS ${prefix}/${expected})
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()
file(GLOB_RECURSE seams ${prefix}/include/*Testing.h)
if(seams)
  message(FATAL_ERROR "test seams installed: ${seams}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/consumer -B ${WORK_DIR}/consumer
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer -j ${JOBS})
run(${WORK_DIR}/consumer/consumer)
if(NOT run_output MATCHES "header=Version 8.1 JT name=consumer part shapes=1")
  message(FATAL_ERROR "the consumer read back something else: ${run_output}")
endif()
run(${prefix}/bin/zyl-jt --help)

# The Debian package of the same tree.
run(cpack --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${WORK_DIR}/package)
file(GLOB debs ${WORK_DIR}/package/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${debs}")
endif()
run(dpkg-deb --contents ${debs})
foreach(expected ./usr/lib/libzyl_jt_util.so ./usr/bin/zyl-jt
                 ./usr/include/zyl_jt_util/session/JTUtilOutputStream.h
                 ./usr/lib/cmake/zyl_jt_util/zyl_jt_utilTargets.cmake)
  string(FIND "${run_output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${expected}:\n${run_output}")
  endif()
endforeach()
run(dpkg-deb --field ${debs} Package Depends)
if(NOT run_output MATCHES "Package: zyl-jt-util" OR NOT run_output MATCHES "libc6")
  message(FATAL_ERROR "package control fields: ${run_output}")
endif()
message(STATUS "installed, consumed and packed: ${debs}")
