# What make install adds to the programs: the man pages (compressed, as Debian has them),
# the service units, their user and the package's documents; and make deb, a Debian package
# of it all. dpkg-shlibdeps finds the libraries the programs link; libasound, which they load
# at run time, is recommended.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/common/options.h mv_version_line REGEX "kSystemVersion = ")
string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" MV_VERSION "${mv_version_line}")

set(MV_UNIT_DIR "lib/systemd/system" CACHE STRING "Where the service units go, below the prefix's root")
set(MV_BINDIR "${CMAKE_INSTALL_PREFIX}/bin")
foreach(unit mvmon-watch@.service mvmon-serve@.service)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/systemd/${unit} ${CMAKE_BINARY_DIR}/systemd/${unit} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/systemd/${unit} DESTINATION ${MV_UNIT_DIR})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/mvmon.sysusers DESTINATION lib/sysusers.d RENAME mvmon.conf)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/mvmon)

# The man pages and Debian's changelog are compressed as Debian's tools do it (gzip -9n).
find_program(GZIP gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/deb/changelog.Debian @ONLY)
set(mv_docs ${CMAKE_BINARY_DIR}/deb/changelog.Debian)
foreach(page MVMON.1 MVFRONT.1 bbs-sim.1 MVMON.CFG.5)
  list(APPEND mv_docs ${CMAKE_SOURCE_DIR}/man/${page})
endforeach()
set(mv_gz "")
foreach(src ${mv_docs})
  get_filename_component(name ${src} NAME)
  set(gz ${CMAKE_BINARY_DIR}/deb/${name}.gz)
  add_custom_command(OUTPUT ${gz} COMMAND sh -c "'${GZIP}' -9nc '${src}' >'${gz}'" DEPENDS ${src} VERBATIM)
  list(APPEND mv_gz ${gz})
  if(name MATCHES "\\.([1-9])$")
    install(FILES ${gz} DESTINATION share/man/man${CMAKE_MATCH_1})
  endif()
endforeach()
add_custom_target(mv_docs ALL DEPENDS ${mv_gz})
# A package made from the source itself (native): its changelog is changelog.gz.
install(FILES ${CMAKE_BINARY_DIR}/deb/changelog.Debian.gz DESTINATION share/doc/mvmon RENAME changelog.gz)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mvmon)
set(CPACK_PACKAGE_VERSION ${MV_VERSION})
set(CPACK_PACKAGE_CONTACT "MVMON maintainers <maintainers@users.noreply.c-seed-92100f0f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monitor and control console of a multi-node Morvane! BBS")
# CPack puts the summary first and a blank before each of these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "MVMON shows every node of a multi-node Morvane! BBS and the system totals
on an 80x25 terminal screen, sounds and logs alarms, takes nodes down and up,
logs callers off, joins the chat and runs scheduled events. Headless, it
prints the nodes as a table or JSON, follows their changes, serves a status
page and publishes to an MQTT broker. MVFRONT is its node loader and bbs-sim
a stand-in BBS to try it on.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
                                       ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# cpack packs what is built; make deb and make test build it first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
