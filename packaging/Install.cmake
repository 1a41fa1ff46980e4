# Installation and the Debian package. The programs live in one program folder, the package's
# private folder lib/<multiarch triplet>/meridosa (lib/meridosa where the system has no
# triplet), with libmcastlink.so beside them (where the program loads it from): a private
# library, outside the folders the dynamic linker searches, so the package does not run
# ldconfig. bin holds starters that give each user a program folder of their own for settings
# and NV bit images.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(MERIDOSA_PROGRAM_DESTINATION lib/${CMAKE_LIBRARY_ARCHITECTURE}/meridosa)
else()
    set(MERIDOSA_PROGRAM_DESTINATION lib/meridosa)
endif()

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

# The manual pages: meridosa's written by hand, those of meridosa-cli and vkm260-sim from their
# --help.
set(man_dir ${CMAKE_BINARY_DIR}/packaging/man)
configure_file(${CMAKE_CURRENT_LIST_DIR}/man/meridosa.1 ${man_dir}/meridosa.1 @ONLY)
set(man_pages ${man_dir}/meridosa.1.gz)
add_custom_command(
    OUTPUT ${man_dir}/meridosa.1.gz
    COMMAND gzip -9nkf ${man_dir}/meridosa.1
    DEPENDS ${man_dir}/meridosa.1
    COMMENT "Manual page of meridosa")
foreach(program meridosa-cli vkm260-sim)
    if(program STREQUAL "meridosa-cli")
        set(summary "set up VK-M260 receipt printers from the command line")
    else()
        set(summary "a VK-M260 receipt printer emulated on a pseudo-terminal or the network")
    endif()
    set(page ${man_dir}/${program}.1)
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
                "-DSUMMARY=${summary}" -DVERSION=${PROJECT_VERSION}
                -DEXTRA=${CMAKE_CURRENT_LIST_DIR}/man/${program}.extra -DOUT=${page}
                -P ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
        COMMAND gzip -9nf ${page}
        DEPENDS ${program} ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
                ${CMAKE_CURRENT_LIST_DIR}/man/${program}.extra
        COMMENT "Manual page of ${program}")
    list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(meridosa_man_page ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION share/man/man1)

# What Debian asks of every package: the copyright and the changelog (a native package's,
# changelog.gz).
set(doc_dir ${CMAKE_BINARY_DIR}/packaging/doc)
add_custom_command(
    OUTPUT ${doc_dir}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_dir}
    COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog > ${doc_dir}/changelog.gz
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
    COMMENT "Changelog of the package")
add_custom_target(meridosa_changelog ALL DEPENDS ${doc_dir}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${doc_dir}/changelog.gz
        DESTINATION share/doc/meridosa)

set(CPACK_PACKAGE_NAME meridosa)
set(CPACK_PACKAGE_VENDOR "MERIDOSA developers")
# Whoever answers for the package; the same name and address head packaging/changelog's entry.
set(MERIDOSA_PACKAGE_MAINTAINER
    "MERIDOSA maintainers <maintainers@users.noreply.c-seed-6812e17a.example>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(CPACK_PACKAGE_CONTACT "${MERIDOSA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Set up VK-M260 thermal receipt printers")
# Lines of at most 80 characters, as Debian's control files want them.
# CPack puts the summary above it.
set(CPACK_PACKAGE_DESCRIPTION
    "MERIDOSA reads and writes the settings of VK-M260 receipt printers over
serial, parallel, print queue and network links: memory switches,
customized values, power-on commands, user fonts and NV bit images.
With meridosa-cli for scripts and the vkm260-sim emulator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The package ships stripped programs; their debug information goes into a package of its own,
# meridosa-dbgsym (.ddeb), beside it.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The libraries the programs link come from dpkg-shlibdeps; Qt's platform plugins are loaded at
# run time and are not found that way.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The glyphs of the emulator's paper and of the preview (an X font package is never a
# dependency; without it the characters print blank and preview says so).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base")
# Japanese captions need a Japanese font; the display font's substitutes come from these.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-mincho, fonts-dejavu-core")
include(CPack)
