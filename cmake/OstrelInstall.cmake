# cmake --install: the six programs and ostrel-sim, the master library with its two headers, the
# shipped EDS files, the desktop entries with their icons (drawn at build time by ostrel-render),
# and the library's documentation. Each file belongs to one of three components, the packages a
# Debian-based distribution splits them into (packaging/make-debs): `library` (libostrel0, the
# run-time library), `development` (libostrel-dev, what building against it needs) and `programs`
# (ostrel-console).
include(GNUInstallDirs)

set(ostrel_programs eavesdrop procdata metronome ioresponder dictstore dictfetch)
if(NOT OSTREL_QT)
  return()
endif()

set_target_properties(${ostrel_programs} ostrel-sim PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS ${ostrel_programs} ostrel-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS ostrel EXPORT OstrelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(DIRECTORY include/ostrel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
        FILES_MATCHING PATTERN "*.h")

# For programs built against the installed library: find_package(Ostrel) gives Ostrel::ostrel,
# and pkg-config knows "ostrel". Both locate the installation from where their own file is, so
# an installed tree can be moved to another prefix.
set(ostrel_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Ostrel)
install(EXPORT OstrelTargets NAMESPACE Ostrel:: DESTINATION ${ostrel_cmake_dir} COMPONENT development)
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/OstrelConfig.cmake.in ${PROJECT_BINARY_DIR}/OstrelConfig.cmake
                              INSTALL_DESTINATION ${ostrel_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OstrelConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OstrelConfig.cmake ${PROJECT_BINARY_DIR}/OstrelConfigVersion.cmake
        DESTINATION ${ostrel_cmake_dir} COMPONENT development)
file(RELATIVE_PATH pc_prefix_from_pcfiledir ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_prefix_from_pcfiledir "${pc_prefix_from_pcfiledir}")
configure_file(cmake/ostrel.pc.in ${PROJECT_BINARY_DIR}/ostrel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ostrel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
install(DIRECTORY share/eds DESTINATION ${CMAKE_INSTALL_DATADIR}/ostrel COMPONENT programs
        FILES_MATCHING PATTERN "*.eds")
install(DIRECTORY share/applications DESTINATION ${CMAKE_INSTALL_DATADIR} COMPONENT programs
        FILES_MATCHING PATTERN "*.desktop")
# ostrel-sim as a service, an instance a bus; Debian 12 keeps system units in /lib.
set(OSTREL_SYSTEMD_UNIT_DIR ${CMAKE_INSTALL_LIBDIR}/systemd/system CACHE PATH "Where systemd's system units go")
install(FILES packaging/ostrel-sim@.service DESTINATION ${OSTREL_SYSTEMD_UNIT_DIR} COMPONENT programs)
# Documentation lives under the name of the package that ships it.
install(FILES docs/library.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libostrel-dev COMPONENT development)

# The manual pages (man dictfetch, man ostrel-sim, man 7 ostrel-console, man 3 ostrel), compressed as
# Debian installs them; the suite checks that each renders without a warning. Section 3, the
# library's calls, goes with the headers.
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.[1-9])
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
set(compressed_man_pages "")
foreach(page ${man_pages})
  get_filename_component(page_name ${page} NAME)
  string(REGEX MATCH "[1-9]$" section ${page_name})
  set(compressed ${PROJECT_BINARY_DIR}/man/${page_name}.gz)
  add_custom_command(OUTPUT ${compressed} COMMAND gzip -9 -n -c ${page} > ${compressed} DEPENDS ${page})
  if(section STREQUAL 3)
    set(component development)
  else()
    set(component programs)
  endif()
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  list(APPEND compressed_man_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_man_pages})
if(OSTREL_TESTS)
  add_test(NAME man_pages COMMAND ${PROJECT_SOURCE_DIR}/docs/man/check_pages.sh ${man_pages})
  set_tests_properties(man_pages PROPERTIES LABELS docs TIMEOUT 60)
endif()

# Drawn by ostrel-render (tools/screenshots) from each program's own icon settings.
set(icon_dir ${PROJECT_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${icon_dir}/48x48/apps/ostrel-dictfetch.png
                   COMMAND ostrel-render icons ${icon_dir}
                   DEPENDS ostrel-render
                   COMMENT "Drawing the program icons")
add_custom_target(program_icons ALL DEPENDS ${icon_dir}/48x48/apps/ostrel-dictfetch.png)
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor COMPONENT programs)

# What the packages ship, and nothing else: `./ostrel package` builds this target only.
add_custom_target(shipped)
add_dependencies(shipped ${ostrel_programs} ostrel-sim ostrel man_pages program_icons)
