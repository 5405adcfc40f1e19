# What `cmake --install` puts under the prefix:
#   bin/Tavrel                          the program
#   lib/tavrel/lib{platform,lanpost,rimbrel}.so   its own libraries, found
#                                       through the program's run path
#                                       $ORIGIN/../lib/tavrel
#   share/tavrel/language/*.dll         the interface texts (language/CMakeLists.txt)
#   share/applications/tavrel.desktop   the desktop entry
#   share/icons/hicolor/scalable/apps/tavrel.svg
# The libraries are private to the program, so they live in a folder of
# their own rather than beside the system's.
include(GNUInstallDirs)
set(TAVREL_PRIVATE_LIBDIR lib/tavrel)

foreach(lib platform lanpost rimbrel)
  # A library that needs another of these finds it beside itself.
  set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${lib} LIBRARY DESTINATION ${TAVREL_PRIVATE_LIBDIR})
endforeach()

if(TAVREL_BUILD_GUI)
  set_target_properties(Tavrel PROPERTIES INSTALL_RPATH "$ORIGIN/../${TAVREL_PRIVATE_LIBDIR}")
  install(TARGETS Tavrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/dist/tavrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/tavrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
