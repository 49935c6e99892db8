# make install: the door, the programs shipped with it, a sample plim.ini and the man pages.
include(GNUInstallDirs)
install(TARGETS plim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool plim-nodectl plim-check plim-fixture plim-pdrive)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The door looks for its transfer driver by the configured name (PDRIVE.EXE -> pdrive).
if(TARGET plim-pdrive)
  install(CODE "execute_process(COMMAND ${CMAKE_COMMAND} -E create_symlink plim-pdrive
                \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pdrive)")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/plim.ini.sample DESTINATION ${CMAKE_INSTALL_DATADIR}/plim OPTIONAL)
foreach(page plim plim-check plim-nodectl plim-fixture plim-pdrive)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
endforeach()
