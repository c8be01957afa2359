# Installing the library for use elsewhere: the shared library, the headers its interface
# needs (the library's own and the stand-ins' interfaces, in their source layout so that
# "session/JTUtilOutputStream.h" and "platform/jtk/JtkPart.h" resolve as they do here), a CMake
# package giving the imported target zyl_jt_util::zyl_jt_util, and the command-line tool.
# `cpack -G DEB` packs the same tree as a Debian package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZYL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zyl_jt_util)
set(ZYL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zyl_jt_util)

# Programs installed beside the library find it relative to themselves.
set_target_properties(zyl_jt_util PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
if(TARGET zyl-jt)
  set_target_properties(zyl-jt PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()

# Headers: the library's folders and the stand-ins' interfaces. The stand-ins' test seams
# (*Testing.h) and the file layer's internals stay out; the file layer's scene contract is
# part of the toolkit's interface.
foreach(dir session export geometry appearance pmi import platform/host platform/host/memory
            platform/jtk)
  # Each folder alone: its subfolders are folders of their own or stay out.
  file(GLOB headers ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(FILTER headers EXCLUDE REGEX "Testing\\.h$")
  install(FILES ${headers} DESTINATION ${ZYL_INSTALL_INCLUDEDIR}/${dir} COMPONENT development)
endforeach()
install(FILES
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/JtScene.h
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/JtWriter.h
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/JtReader.h
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/JtFileInfo.h
  DESTINATION ${ZYL_INSTALL_INCLUDEDIR}/platform/jtk/format
  COMPONENT development)
# The parts' B-rep, as the scene contract and the file view carry it.
install(FILES
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/brep/PartBrep.h
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/brep/BrepElement.h
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/brep/BrepGeometry.h
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/brep/BrepSummary.h
  DESTINATION ${ZYL_INSTALL_INCLUDEDIR}/platform/jtk/format/brep
  COMPONENT development)
install(FILES ${CMAKE_SOURCE_DIR}/platform/jtk/format/codec/Int32Predictor.h
  DESTINATION ${ZYL_INSTALL_INCLUDEDIR}/platform/jtk/format/codec
  COMPONENT development)
# The PMI the scene contract and the structure view carry.
install(FILES
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/pmi/PmiScene.h
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/pmi/PmiManager.h
    ${CMAKE_SOURCE_DIR}/platform/jtk/format/pmi/PmiInfo.h
  DESTINATION ${ZYL_INSTALL_INCLUDEDIR}/platform/jtk/format/pmi
  COMPONENT development)

install(TARGETS zyl_jt_util EXPORT zyl_jt_utilTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
  INCLUDES DESTINATION ${ZYL_INSTALL_INCLUDEDIR})
if(TARGET zyl-jt)
  install(TARGETS zyl-jt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()

install(EXPORT zyl_jt_utilTargets
  NAMESPACE zyl_jt_util::
  DESTINATION ${ZYL_INSTALL_CMAKEDIR}
  COMPONENT development)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zyl_jt_utilConfig.cmake.in
  ${CMAKE_BINARY_DIR}/zyl_jt_utilConfig.cmake
  INSTALL_DESTINATION ${ZYL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zyl_jt_utilConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zyl_jt_utilConfig.cmake
              ${CMAKE_BINARY_DIR}/zyl_jt_utilConfigVersion.cmake
  DESTINATION ${ZYL_INSTALL_CMAKEDIR}
  COMPONENT development)

# Debian package of everything above.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zyl-jt-util)
set(CPACK_PACKAGE_VENDOR "zyl_jt_util developers")
set(CPACK_PACKAGE_CONTACT "zyl_jt_util developers <zyl-jt-util@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "JT (ISO 14306) translation library with host framework and JT toolkit stand-ins, and the zyl-jt tool")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
