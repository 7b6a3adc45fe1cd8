# What `cmake --install` puts under the prefix: the surface contract, engine and Qt host libraries
# (the host's two halves and the PDF writer they link) with their public headers (under
# include/impaginatore, included as "engine/Impaginatore.h" or "host/desktop/QtHost.h"), a CMake
# package (find_package(Impaginatore) gives Impaginatore::engine and Impaginatore::host), a
# pkg-config file for the engine, and the tool impagina with its printing module and its manual
# page. The demonstration window installs itself (demo/), with its sample text.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(impaginatore_include_root ${CMAKE_INSTALL_INCLUDEDIR}/impaginatore)
set(impaginatore_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Impaginatore)

set(impaginatore_exported impaginatore_options impaginatore_surface impaginatore_engine)
set_target_properties(impaginatore_options PROPERTIES EXPORT_NAME options)
set_target_properties(impaginatore_surface PROPERTIES EXPORT_NAME surface)
set_target_properties(impaginatore_engine PROPERTIES EXPORT_NAME engine)
target_include_directories(impaginatore_surface PUBLIC
                           $<INSTALL_INTERFACE:${impaginatore_include_root}>)
# The engine's public headers: the class, the scoped settings and the room check. Its other
# headers are private to it.
install(FILES engine/Impaginatore.h engine/RoomForText.h engine/SettingsScope.h
        DESTINATION ${impaginatore_include_root}/engine)
file(GLOB impaginatore_surface_headers ${PROJECT_SOURCE_DIR}/surface/*.h)
install(FILES ${impaginatore_surface_headers} DESTINATION ${impaginatore_include_root}/surface)

if(TARGET impaginatore_host)
    # The host's two halves and the library that joins them, and the PDF writer that the
    # printing half links (its headers are its own).
    list(APPEND impaginatore_exported impaginatore_pdf impaginatore_host_printing
         impaginatore_host_desktop impaginatore_host)
    set_target_properties(impaginatore_pdf PROPERTIES EXPORT_NAME pdf)
    set_target_properties(impaginatore_host_printing PROPERTIES EXPORT_NAME host_printing)
    set_target_properties(impaginatore_host_desktop PROPERTIES EXPORT_NAME host_desktop)
    set_target_properties(impaginatore_host PROPERTIES EXPORT_NAME host)
    foreach(half IN ITEMS printing desktop)
        target_include_directories(impaginatore_host_${half} PUBLIC
                                   $<INSTALL_INTERFACE:${impaginatore_include_root}>)
        # Every header of the half but its internal helpers.
        file(GLOB impaginatore_host_headers ${PROJECT_SOURCE_DIR}/host/${half}/*.h)
        list(FILTER impaginatore_host_headers EXCLUDE REGEX "/(CupsQueue|DeviceText)\\.h$")
        install(FILES ${impaginatore_host_headers}
                DESTINATION ${impaginatore_include_root}/host/${half})
    endforeach()
endif()

install(TARGETS ${impaginatore_exported} EXPORT ImpaginatoreTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT ImpaginatoreTargets NAMESPACE Impaginatore:: DESTINATION ${impaginatore_cmake_dir})
if(TARGET impaginatore_host)
    set(IMPAGINATORE_HAS_HOST TRUE)
else()
    set(IMPAGINATORE_HAS_HOST FALSE)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ImpaginatoreConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/ImpaginatoreConfig.cmake
                              INSTALL_DESTINATION ${impaginatore_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ImpaginatoreConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ImpaginatoreConfig.cmake
              ${PROJECT_BINARY_DIR}/ImpaginatoreConfigVersion.cmake
        DESTINATION ${impaginatore_cmake_dir})

# The prefix is found from the file's own place, so that `cmake --install --prefix` anywhere works.
file(RELATIVE_PATH impaginatore_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" impaginatore_pc_to_prefix "${impaginatore_pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/impaginatore-engine.pc.in
               ${PROJECT_BINARY_DIR}/impaginatore-engine.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/impaginatore-engine.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET impagina)
    install(TARGETS impagina RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(TARGETS impagina_printers LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/impaginatore)
    install(FILES ${PROJECT_SOURCE_DIR}/cli/impagina.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
