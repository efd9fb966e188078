# The Debian package of the program, made by `cpack` (see scripts/package), and its source package:
# a debian/ folder that builds the same package with dpkg-buildpackage. Its runtime dependencies are
# worked out from the installed binaries by dpkg-shlibdeps. Who makes it and under which terms comes
# from packaging/company.cmake.

option(DYX_PACKAGE_DOCS "Install the package's copyright and changelog (off where debhelper installs them)" ON)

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
# tray program should XWayland be refused; the desktop's opener, which hands the website to the user's
# browser; and libproxy's KDE plugin, without which the desktop portal does not see KDE's proxy setting
# (it stays idle outside a Plasma session).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-shell-extension-appindicator | plasma-workspace | xfce4-panel | lxqt-panel | waybar, notification-daemon, xwayland, qt6-wayland, xdg-utils, libproxy1-plugin-kconfig")
# The token lives in a Secret Service: GNOME's keyring, KDE's wallet or KeePassXC.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager | keepassxc")

# The package's debian/ folder. Its copyright and changelog are also the binary package's own.
set(debian ${CMAKE_BINARY_DIR}/debian)
string(REPLACE "\n" "\n " DYX_PACKAGE_LONG_DESCRIPTION " ${CPACK_PACKAGE_DESCRIPTION}")
string(REGEX REPLACE "\n\n" "\n.\n" DYX_PACKAGE_LICENSE_PARAGRAPH "${DYX_PACKAGE_LICENSE_TEXT}")
string(REPLACE "\n" "\n " DYX_PACKAGE_LICENSE_PARAGRAPH " ${DYX_PACKAGE_LICENSE_PARAGRAPH}")
# A host baked in by the build is baked into a rebuild of the source package too.
set(DYX_DEBIAN_CMAKE_OPTIONS "")
if(DYX_SERVICE_HOST)
    set(DYX_DEBIAN_CMAKE_OPTIONS "-DDYX_SERVICE_HOST=${DYX_SERVICE_HOST}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${debian}/copyright @ONLY)
execute_process(COMMAND date -u -R -d ${DYX_RELEASE_DATE} OUTPUT_VARIABLE DYX_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in ${debian}/changelog @ONLY)
foreach(file control rules source/format source/lintian-overrides)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/${file}.in ${debian}/${file} @ONLY)
endforeach()
file(CHMOD ${debian}/rules PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

# What Debian asks of every package: its copyright and a compressed changelog.
if(DYX_PACKAGE_DOCS)
    execute_process(COMMAND gzip -9nc ${debian}/changelog OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
                    COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${debian}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
endif()

# The autostart entry for everyone is the administrator's to edit: an upgrade keeps the edit.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/conffiles "${DYX_SYSTEM_AUTOSTART_PATH}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Everything the package holds, which a package build makes alone.
add_custom_target(dyx_package)
add_dependencies(dyx_package dyx-attendance dyx-websignin dyx_system_autostart)

include(CPack)
