# What the install rules add to the two programs, and the Debian package
# made from them: `cpack -G DEB` in the build folder writes
# morv-filter_VERSION_ARCH.deb.

# A manual page of each program, written from its --help at build time.
set(morv_summary_morv_filter
    "cut simulation meshes and their time steps into octree sub-volumes for a remote volume renderer")
set(morv_summary_morv_inspect "report on, check, export and render the output sets of morv_filter")
set(morv_man_pages)
foreach(program morv_filter morv_inspect)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
            "-DSUMMARY=${morv_summary_${program}}" -DCOMMANDS=$<STREQUAL:${program},morv_inspect>
            -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "Writing the manual page of ${program}")
  list(APPEND morv_man_pages ${page})
  # bash-completion loads a command's completion from the file of its name.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/morv.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
add_custom_target(morv_man_pages ALL DEPENDS ${morv_man_pages})
install(FILES ${morv_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morv-filter)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morv-filter)
set(CPACK_PACKAGE_CONTACT "morv_filter developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch filter of simulation meshes for a remote volume renderer")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "morv_filter reads a mesh and its time steps (AVS UCD, AVS field, STL,\n"
    "PLOT3D, VTK legacy), cuts it into the sub-volumes of an octree and writes\n"
    "their geometry, their values per step, KVSML descriptors and a .qvi index\n"
    "file. morv_inspect reports on, checks, exports and renders those output\n"
    "sets.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_STRIP_FILES ON)
# Depends: the packages of the shared libraries the programs link (VTK's
# among them), at least at the versions they were built against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
