# The Debian package of the program, made by `cpack` (see scripts/package). Its runtime dependencies
# are worked out from the installed binaries by dpkg-shlibdeps.

set(DYX_PACKAGE_MAINTAINER "DYX Attendance maintainers <dyx-attendance@ferrolake.cn>"
    CACHE STRING "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${DYX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "attendance companion in the desktop's status area")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Shows today's attendance state and worked time in the status area of a Linux\n"
    "desktop, with a panel of today's punches, countdowns to the 5 h, 7.5 h and 9 h\n"
    "targets and a timeline of the working day. Reminds the employee to punch out,\n"
    "keeps the sign-in token in the desktop keychain and offers the state to\n"
    "desktop bars (waybar and the like) on the command line.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A status-item host for each desktop that has one (GNOME needs the extension), a notification server,
# a name that every desktop's own server provides, XWayland, through which the panel opens under its
# item on a Wayland desktop, and Qt's Wayland platform, for the web sign-in window there and for the
# tray program should XWayland be refused; and the desktop's opener, which hands the website to the
# user's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-shell-extension-appindicator | plasma-workspace | xfce4-panel | lxqt-panel | waybar, notification-daemon, xwayland, qt6-wayland, xdg-utils")
# The token lives in a Secret Service: GNOME's keyring, KDE's wallet or KeePassXC.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager | keepassxc")

# What Debian asks of every package: its copyright and a compressed changelog.
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in copyright @ONLY)
execute_process(COMMAND date -u -R -d ${DYX_RELEASE_DATE} OUTPUT_VARIABLE DYX_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in changelog @ONLY)
execute_process(COMMAND gzip -9nf changelog WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})

include(CPack)
