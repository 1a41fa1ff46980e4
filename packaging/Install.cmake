# Installation and the Debian package. The programs live in one program folder,
# lib/meridosa, with libmcastlink.so beside them (where the program loads it from); bin holds
# starters that give each user a program folder of their own for settings and NV bit images.
set(MERIDOSA_PROGRAM_DESTINATION lib/meridosa)

# The programs find libmcastlink.so (which the emulator links) in their own folder, also when
# started through the links in bin.
set_target_properties(meridosa meridosa-cli vkm260-sim PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS meridosa meridosa-cli vkm260-sim
        RUNTIME DESTINATION ${MERIDOSA_PROGRAM_DESTINATION})
if(TARGET mcastlink)
    install(TARGETS mcastlink LIBRARY DESTINATION ${MERIDOSA_PROGRAM_DESTINATION})
endif()

foreach(WRAPPED meridosa meridosa-cli)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/meridosa.sh.in
                   ${CMAKE_BINARY_DIR}/packaging/bin/${WRAPPED} @ONLY)
    install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/bin/${WRAPPED} DESTINATION bin)
endforeach()
install(CODE "file(CREATE_LINK ../${MERIDOSA_PROGRAM_DESTINATION}/vkm260-sim
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/vkm260-sim\" SYMBOLIC)")

install(FILES ${CMAKE_CURRENT_LIST_DIR}/meridosa.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/meridosa.svg
        DESTINATION share/icons/hicolor/scalable/apps)

# The manual page of meridosa-cli, written from its --help.
set(man_page ${CMAKE_BINARY_DIR}/packaging/meridosa-cli.1)
add_custom_command(
    OUTPUT ${man_page}.gz
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:meridosa-cli> -DVERSION=${PROJECT_VERSION}
            -DOUT=${man_page} -P ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
    COMMAND gzip -9nf ${man_page}
    DEPENDS meridosa-cli ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
    COMMENT "Manual page of meridosa-cli")
add_custom_target(meridosa_man_page ALL DEPENDS ${man_page}.gz)
install(FILES ${man_page}.gz DESTINATION share/man/man1)

set(CPACK_PACKAGE_NAME meridosa)
set(CPACK_PACKAGE_VENDOR "MERIDOSA developers")
set(CPACK_PACKAGE_CONTACT "MERIDOSA developers <meridosa@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Set up VK-M260 thermal receipt printers")
set(CPACK_PACKAGE_DESCRIPTION
    "MERIDOSA reads and writes the settings of VK-M260 receipt printers over serial, parallel, \
print queue and network links: memory switches, customized values, power-on commands, user \
fonts and NV bit images. With meridosa-cli for scripts and the vkm260-sim emulator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link come from dpkg-shlibdeps; Qt's platform plugins are loaded at
# run time and are not found that way.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Japanese captions need a Japanese font; the display font's substitutes come from these.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-mincho, fonts-dejavu-core")
include(CPack)
