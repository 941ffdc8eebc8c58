# Installs both libraries, the core's headers, and a package for find_package(vekswp).

include(GNUInstallDirs)

target_compile_features(vek PUBLIC cxx_std_20)
set_target_properties(vekswp PROPERTIES INSTALL_RPATH $ORIGIN)

install(TARGETS vek vekswp EXPORT vekswp INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY platform/vek TYPE INCLUDE)
install(FILES docs/font-acknowledgement.md TYPE DOC)
install(EXPORT vekswp NAMESPACE vek:: FILE vekswpConfig.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vekswp)
