# The package, as a program that uses the library sees it, in the build tree and installed.
#
# Targets: Impaginatore::engine (the engine and Impaginatore::surface, its contract) and
# Impaginatore::host (the Qt host: Impaginatore::host_desktop, Impaginatore::host_printing and
# the PDF writer Impaginatore::pdf), the same names from add_subdirectory() (ALIAS targets) and
# from find_package(Impaginatore COMPONENTS engine host). Static libraries, or shared ones with
# BUILD_SHARED_LIBS (VERSION and SOVERSION set here).
#
# Headers: each public header is <impaginatore/FOLDER/NAME.h>. Installed under
# include/impaginatore; in the build tree ${PROJECT_BINARY_DIR}/include/impaginatore holds links
# to the same headers in the sources, so both trees give the same paths. The tree's own sources
# include them as "engine/Impaginatore.h" from the source folder too.
#
# `cmake --install` puts under the prefix: the libraries and their headers, the CMake package
# (one export set per component), pkg-config files for both components (impaginatore-engine,
# impaginatore-host), and the tool impagina with its printing module and its manual page. The
# demonstration window installs itself (demo/), with its sample text under share/impaginatore.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(impaginatore_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Impaginatore)
set(impaginatore_build_include ${PROJECT_BINARY_DIR}/include)

# The public headers of each library, relative to the source folder. The engine's other headers,
# the PDF writer's and the host's internal helpers (CupsQueue, DeviceText, SimpleGlyphs) are
# private.
set(impaginatore_engine_headers engine/Impaginatore.h engine/RoomForText.h engine/SettingsScope.h
    engine/MarginTwips.h)
file(GLOB impaginatore_surface_headers RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/surface/*.h)
file(GLOB impaginatore_host_printing_headers RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/host/printing/*.h)
list(FILTER impaginatore_host_printing_headers EXCLUDE REGEX "/(DeviceText|SimpleGlyphs)\\.h$")
file(GLOB impaginatore_host_desktop_headers RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/host/desktop/*.h)
list(FILTER impaginatore_host_desktop_headers EXCLUDE REGEX "/CupsQueue\\.h$")

# The build tree's include folder: made anew at each configuration, so that it holds exactly the
# public headers (links, so an edited header is seen without configuring again).
file(REMOVE_RECURSE ${impaginatore_build_include}/impaginatore)
foreach(header IN LISTS impaginatore_surface_headers impaginatore_engine_headers
                        impaginatore_host_printing_headers impaginatore_host_desktop_headers)
    get_filename_component(folder ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${impaginatore_build_include}/impaginatore/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header}
         ${impaginatore_build_include}/impaginatore/${header} SYMBOLIC)
endforeach()

# The shared libraries find each other beside themselves wherever the prefix is.
set(impaginatore_library_properties VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR} INSTALL_RPATH "$ORIGIN")

# Gives a library of the package its exported name and both include folders, and installs its
# public headers.
function(impaginatore_package_library target name)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${name}
                          ${impaginatore_library_properties})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${impaginatore_build_include}>
                               $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    foreach(header IN LISTS impaginatore_${name}_headers)
        get_filename_component(folder ${header} DIRECTORY)
        install(FILES ${PROJECT_SOURCE_DIR}/${header}
                DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/impaginatore/${folder})
    endforeach()
endfunction()

impaginatore_package_library(impaginatore_surface surface)
impaginatore_package_library(impaginatore_engine engine)
set(impaginatore_components engine)
install(TARGETS impaginatore_surface impaginatore_engine EXPORT ImpaginatoreEngineTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT ImpaginatoreEngineTargets NAMESPACE Impaginatore::
        DESTINATION ${impaginatore_cmake_dir})

if(TARGET impaginatore_host_printing)
    # Also in the fuzz build, which has no desktop half: its headers need the include folder.
    impaginatore_package_library(impaginatore_host_printing host_printing)
endif()
if(TARGET impaginatore_host)
    # The host's two halves, the library that joins them and the PDF writer that the printing
    # half links (its headers are its own).
    set_target_properties(impaginatore_pdf PROPERTIES EXPORT_NAME pdf
                          ${impaginatore_library_properties})
    impaginatore_package_library(impaginatore_host_desktop host_desktop)
    set_target_properties(impaginatore_host PROPERTIES EXPORT_NAME host)
    list(APPEND impaginatore_components host)
    install(TARGETS impaginatore_pdf impaginatore_host_printing impaginatore_host_desktop
                    impaginatore_host EXPORT ImpaginatoreHostTargets
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(EXPORT ImpaginatoreHostTargets NAMESPACE Impaginatore::
            DESTINATION ${impaginatore_cmake_dir})
endif()

# The package's configuration learns which components were installed and whether the libraries
# are shared: static ones need their private dependencies (libdeflate, ISA-L, HarfBuzz's
# subsetter).
if(BUILD_SHARED_LIBS)
    set(IMPAGINATORE_SHARED TRUE)
else()
    set(IMPAGINATORE_SHARED FALSE)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ImpaginatoreConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/ImpaginatoreConfig.cmake
                              INSTALL_DESTINATION ${impaginatore_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ImpaginatoreConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ImpaginatoreConfig.cmake
              ${PROJECT_BINARY_DIR}/ImpaginatoreConfigVersion.cmake
        DESTINATION ${impaginatore_cmake_dir})

# pkg-config files, one per component. The prefix is found from the file's own place, so that
# `cmake --install --prefix` anywhere works. A static host lists what its libraries use
# privately in Libs.private and Requires.private, for `pkg-config --static`.
file(RELATIVE_PATH impaginatore_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" impaginatore_pc_to_prefix "${impaginatore_pc_to_prefix}")
if(BUILD_SHARED_LIBS)
    set(impaginatore_host_requires_private "")
    set(impaginatore_host_libs_private "")
else()
    set(impaginatore_host_requires_private "libdeflate libisal harfbuzz-subset")
    if(CMAKE_DL_LIBS)
        set(impaginatore_host_libs_private "-limpaginatore_pdf -l${CMAKE_DL_LIBS}")
    else()
        set(impaginatore_host_libs_private "-limpaginatore_pdf")
    endif()
endif()
foreach(component IN LISTS impaginatore_components)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/impaginatore-${component}.pc.in
                   ${PROJECT_BINARY_DIR}/impaginatore-${component}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/impaginatore-${component}.pc
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The programs and the tool's module find shared libraries in the prefix's library folder.
file(RELATIVE_PATH impaginatore_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
if(TARGET impagina)
    set_target_properties(impagina PROPERTIES INSTALL_RPATH "$ORIGIN/${impaginatore_bin_to_lib}")
    set_target_properties(impagina_printers PROPERTIES INSTALL_RPATH "$ORIGIN/..")
    install(TARGETS impagina RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(TARGETS impagina_printers LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/impaginatore)
    install(FILES ${PROJECT_SOURCE_DIR}/cli/impagina.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# The CUPS text filter and its .convs file, in a folder of the package's own: nothing reaches a
# machine's CUPS folders until scripts/install-cups-filter copies them there. The copy finds
# shared libraries in the configured prefix.
if(TARGET impagina-texttopdf)
    set_target_properties(impagina-texttopdf PROPERTIES
                          INSTALL_RPATH "$ORIGIN/../../..;${CMAKE_INSTALL_FULL_LIBDIR}")
    install(TARGETS impagina-texttopdf
            RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/impaginatore/cups/filter
            COMPONENT cups-filter)
    install(FILES ${PROJECT_SOURCE_DIR}/cli/filter/impaginatore.convs
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/impaginatore/cups/mime COMPONENT cups-filter)
endif()
if(TARGET impaginatore-demo)
    set_target_properties(impaginatore-demo PROPERTIES
                          INSTALL_RPATH "$ORIGIN/${impaginatore_bin_to_lib}")
endif()
