# cmake --install: the six programs and ostrel-sim, the master library with its two headers, the
# shipped EDS files, the desktop entries with their icons (drawn at build time by ostrel-render),
# and the library's documentation.
include(GNUInstallDirs)

set(ostrel_programs eavesdrop procdata metronome ioresponder dictstore dictfetch)
if(NOT OSTREL_QT)
  return()
endif()

set_target_properties(${ostrel_programs} ostrel-sim PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS ${ostrel_programs} ostrel-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ostrel LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES console/Ostrel.h console/PlovanSDK.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ostrel)
install(DIRECTORY share/eds DESTINATION ${CMAKE_INSTALL_DATADIR}/ostrel FILES_MATCHING PATTERN "*.eds")
install(DIRECTORY share/applications DESTINATION ${CMAKE_INSTALL_DATADIR} FILES_MATCHING PATTERN "*.desktop")
install(FILES docs/library.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(icon_dir ${PROJECT_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${icon_dir}/48x48/apps/ostrel-dictfetch.png
                   COMMAND ostrel-render icons ${icon_dir}
                   DEPENDS ostrel-render
                   COMMENT "Drawing the program icons")
add_custom_target(program_icons ALL DEPENDS ${icon_dir}/48x48/apps/ostrel-dictfetch.png)
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
